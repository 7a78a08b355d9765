#pragma once

#include <cstddef>
#include <string_view>

namespace quelbrin {

// The length of the UTF-8 sequence at the start of `text` (not empty) and its code point; 0 when
// the bytes there are not a valid, shortest-form sequence of a Unicode scalar value.
inline std::size_t DecodeUtf8(std::string_view text, char32_t& cp) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t n = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The bidirectional embeddings, overrides and isolates: invisible, and they reorder what follows
// them on a terminal, in a table or on a page.
inline bool IsBidiControl(char32_t cp) noexcept {
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// A character that log text never shows as itself on a screen: C0 controls, DEL, C1 controls
// and the bidirectional controls. Such a character, and a byte that is not UTF-8, is shown as
// the \xHH of each of its bytes.
inline bool IsControlShownEscaped(char32_t cp) noexcept {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || IsBidiControl(cp);
}

}  // namespace quelbrin
