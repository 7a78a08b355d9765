// What the printers let through to a terminal: the TSV writer's escapes and the human report's,
// which the window's tables share.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "report/ReportPrinter.h"

namespace quelbrin {
namespace {

std::string Tsv(std::string_view field) {
    std::string out;
    AppendTsvField(out, field);
    return out;
}

// The UTF-8 bytes of one code point (U+0080 to U+FFFF).
std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

std::string HexEscapes(std::string_view bytes, const char* pszFormat) {
    std::string out;
    for (const char c : bytes) {
        char sz[8];
        std::snprintf(sz, sizeof sz, pszFormat, static_cast<unsigned char>(c));
        out += sz;
    }
    return out;
}

// The control characters a terminal acts on or reorders text by: C0 and DEL, C1, and the
// bidirectional embeddings, overrides and isolates.
bool IsControl(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// One byte alone as a TSV field: the five escapes of old by letter, the other controls in hex;
// a byte of 0x80 or more alone is no complete sequence and stands as it is.
std::string ExpectedTsvByte(char c) {
    if (c == '\\') return "\\\\";
    if (c == '\t') return "\\t";
    if (c == '\n') return "\\n";
    if (c == '\r') return "\\r";
    if (c == '\0') return "\\0";
    const std::string byte(1, c);
    const auto n = static_cast<unsigned char>(c);
    return n < 0x80 && IsControl(n) ? HexEscapes(byte, "\\x%02x") : byte;
}

TEST(TsvField, EscapesWhatATerminalWouldActOn) {
    const struct {
        std::string field;
        std::string expected;
    } cases[] = {
        // The escapes of old stay.
        {"a\\b\tc\nd\re", "a\\\\b\\tc\\nd\\re"},
        {std::string("n\0m", 3), "n\\0m"},
        // A clipboard write (OSC 52) and a screen clear.
        {"\x1b]52;c;SGVsbG8=\x07", "\\x1b]52;c;SGVsbG8=\\x07"},
        {"\x1b[2J", "\\x1b[2J"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        // C1 controls (CSI as U+009B) and the bidirectional ones, each byte of the sequence.
        {"x\xc2\x9b"
         "31m",
         "x\\xc2\\x9b31m"},
        {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        {"rtl\xe2\x80\xae"
         "evil",
         "rtl\\xe2\\x80\\xaeevil"},
        {"\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9", "\\xe2\\x80\\xaa\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
        // Their neighbours, other text and broken sequences stand as they are.
        {"\xc2\xa0\xc2\x7f", "\xc2\xa0\xc2\\x7f"},
        {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87", "caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87"},
        {"end\xe2\x80", "end\xe2\x80"},
        {"end\xc2", "end\xc2"},
        {"\xe2\xe2\x80\xae", "\xe2\\xe2\\x80\\xae"},
        {"\xff\xfe", "\xff\xfe"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tsv(c.field), c.expected) << testing::PrintToString(c.field);
}

TEST(TsvField, EachByteAloneAndEachCharacterUpToU0FFFF) {
    for (int n = 0; n < 256; ++n) {
        const char c = static_cast<char>(n);
        EXPECT_EQ(Tsv(std::string_view(&c, 1)), ExpectedTsvByte(c)) << n;
    }
    for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string bytes = Utf8(cp);
        const std::string expected = IsControl(cp) ? HexEscapes(bytes, "\\x%02x") : bytes;
        ASSERT_EQ(Tsv("a" + bytes + "b"), "a" + expected + "b")
            << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(TerminalText, EscapesBidirectionalControlsAsItEscapesTheOthers) {
    EXPECT_EQ(EscapeForTerminal("rtl\xe2\x80\xae"
                                "evil"),
              "rtl\\xE2\\x80\\xAEevil");
    EXPECT_EQ(EscapeForTerminal("\x1b[2J"), "\\x1B[2J");
    EXPECT_EQ(EscapeForTerminal("\xc2\x9b"), "\\xC2\\x9B");
    EXPECT_EQ(EscapeForTerminal("\xff"), "\\xFF");
    for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string bytes = Utf8(cp);
        const std::string expected = IsControl(cp) ? HexEscapes(bytes, "\\x%02X") : bytes;
        ASSERT_EQ(EscapeForTerminal("a" + bytes), "a" + expected)
            << std::hex << static_cast<unsigned>(cp);
    }
}

}  // namespace
}  // namespace quelbrin
