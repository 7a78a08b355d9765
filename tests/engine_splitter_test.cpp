// The splitter searches many bytes at a time and reads several delimiters in one pass; what it
// finds must be what plain searches from the start of each line find, wherever the delimiters
// fall against the blocks it reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/LogReader.h"
#include "engine/lines/AtoiSaturating.h"
#include "engine/lines/LineSearch.h"
#include "engine/tables/HostTable.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// The line rule written as plainly as it reads.
bool ReferenceSplit(std::string_view line, ParsedLine& out) {
    const std::size_t s1 = line.find(' ');
    if (s1 == npos || line.find('[') == npos) return false;
    const std::size_t rb = line.find(']');
    if (rb == npos) return false;
    const std::size_t q1 = line.find('"', rb);
    if (q1 == npos) return false;
    std::size_t q2 = line.find('"', q1 + 1);
    for (;;) {
        if (q2 == npos) return false;
        std::size_t nBackslashes = 0;
        while (q2 - nBackslashes > q1 + 1 && line[q2 - nBackslashes - 1] == '\\') ++nBackslashes;
        if (nBackslashes % 2 == 0) break;
        q2 = line.find('"', q2 + 1);
    }
    const std::size_t s2 = line.find(' ', q2);
    if (s2 == npos) return false;
    const std::size_t s3 = line.find(' ', s2 + 1);
    if (s3 == npos) return false;
    out.host = line.substr(0, s1);
    out.nStatus = AtoiSaturating<std::int32_t>(line.substr(s2 + 1, s3 - s2 - 1));
    out.nSize = AtoiSaturating<std::int64_t>(line.substr(s3 + 1));
    return true;
}

// A line made mostly of delimiters, or a real-looking line with some of its bytes replaced by
// them, so that every search ends early, late, across 16-byte steps or not at all.
std::string RandomLine(std::mt19937& random) {
    static constexpr std::string_view kBytes = " []\"\\\"  ]-12\r\t+ax";
    static const std::string kLine =
        R"(2001:db8::a - - [10/Oct/2012:13:55:36 +0800] "GET /a\"b HTTP/1.1" 200 2326 "-" "ua")";
    std::string line;
    if (random() % 2 == 0) {
        line = kLine.substr(0, random() % (kLine.size() + 1));
        const std::size_t nChanges = random() % 4;
        for (std::size_t i = 0; i < nChanges && !line.empty(); ++i)
            line[random() % line.size()] = kBytes[random() % kBytes.size()];
        line.insert(0, std::string(random() % 40, 'h'));  // move everything across the steps
    } else {
        const std::size_t nSize = random() % 100;
        for (std::size_t i = 0; i < nSize; ++i) line += kBytes[random() % kBytes.size()];
    }
    return line;
}

void ExpectSameSplit(std::string_view line, bool bWellFormed, const ParsedLine& parsed) {
    ParsedLine expected;
    ASSERT_EQ(bWellFormed, ReferenceSplit(line, expected)) << '"' << line << '"';
    if (!bWellFormed) return;
    EXPECT_EQ(parsed.host, expected.host) << '"' << line << '"';
    EXPECT_EQ(parsed.nStatus, expected.nStatus) << '"' << line << '"';
    EXPECT_EQ(parsed.nSize, expected.nSize) << '"' << line << '"';
}

TEST(SplitLogLine, FindsWhatPlainSearchesFind) {
    std::mt19937 random(20261216);
    int nWellFormed = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string line = RandomLine(random);
        ParsedLine parsed;
        const bool bWellFormed = SplitLogLine(line, parsed);
        ExpectSameSplit(line, bWellFormed, parsed);
        nWellFormed += bWellFormed ? 1 : 0;
        if (HasFatalFailure()) return;
    }
    // Both outcomes must be common for the comparison to mean anything.
    EXPECT_GT(nWellFormed, 20000);
    EXPECT_LT(nWellFormed, 180000);
}

TEST(AppendLineRecords, SplitsEachLineAsItsOwn) {
    std::mt19937 random(20261217);
    for (int nRound = 0; nRound < 3000; ++nRound) {
        std::string text;
        std::vector<std::string> vecLines;
        const std::size_t nLines = 1 + random() % 30;
        for (std::size_t i = 0; i < nLines; ++i) {
            std::string line = RandomLine(random);
            text += line;
            const bool bLast = i + 1 == nLines;
            // Without its LF, a last line must have bytes to be a line.
            if (!bLast || line.empty() || random() % 2 == 0) {
                const bool bCrLf = random() % 4 == 0;
                text += bCrLf ? "\r\n" : "\n";
                // One CR directly before the LF is not part of the line.
                if (!bCrLf && !line.empty() && line.back() == '\r') line.pop_back();
            }
            vecLines.push_back(std::move(line));
        }
        // A copy followed by the padding the reader's blocks have, and no more: a read past it is
        // a fault under the sanitizers.
        std::vector<char> vecBytes(text.begin(), text.end());
        vecBytes.resize(text.size() + kLinePadding, '"');
        LineRecords records;
        AppendLineRecords(std::string_view(vecBytes.data(), text.size()), records);
        ASSERT_EQ(records.size(), nLines) << "round " << nRound;
        for (std::size_t i = 0; i < nLines; ++i) {
            const std::string_view line = vecLines[i];
            ASSERT_EQ(records[i].nLength, line.size()) << "round " << nRound << " line " << i;
            ExpectSameSplit(line, records[i].bWellFormed, records[i].parsed);
            if (records[i].bWellFormed) {
                EXPECT_EQ(records[i].nHostHash, HashBytes(records[i].parsed.host));
            }
            if (HasFatalFailure()) return;
        }
    }
}

// Text from a few bytes that the searches look for, then the padding that may be read after it,
// holding the same bytes: what is found there must never count.
struct PaddedText {
    std::vector<char> vecBytes;
    std::string_view text;
};
PaddedText RandomPaddedText(std::mt19937& random, std::string_view bytes, std::size_t nMaxSize) {
    PaddedText padded;
    const std::size_t nSize = random() % (nMaxSize + 1);
    for (std::size_t i = 0; i < nSize + kLinePadding; ++i)
        padded.vecBytes.push_back(bytes[random() % bytes.size()]);
    padded.text = std::string_view(padded.vecBytes.data(), nSize);
    return padded;
}

TEST(PaddedSearches, FindWhatPlainSearchesFind) {
    std::mt19937 random(20270104);
    for (int i = 0; i < 100000; ++i) {
        // Mostly other bytes, so that a search often runs to the end or into the padding.
        const PaddedText padded = RandomPaddedText(random, "aaaaaaaaaaaaaaaaaaaaaaa ?", 70);
        const std::string_view text = padded.text;
        const std::size_t nFrom = random() % (text.size() + 1);
        EXPECT_EQ(FindBytePadded(text, ' ', nFrom), text.find(' ', nFrom)) << '"' << text << '"';
        EXPECT_EQ(FindEitherPadded(text, ' ', '?', nFrom), text.find_first_of(" ?", nFrom))
            << '"' << text << '"';
        if (HasFailure()) return;
    }
}

// The hash has three forms: over bytes that end where they end, over bytes that may be read past,
// and while a quoted field is searched for its end. Lines split by one are counted against keys
// hashed by another, so all must agree on every length and every byte.
TEST(HashBytes, EveryFormGivesTheSameHash) {
    std::mt19937 random(20270105);
    for (int i = 0; i < 100000; ++i) {
        const PaddedText padded =
            RandomPaddedText(random, std::string_view("ab\0\xff\x80 ", 6), 100);
        // An exact copy for the plain form, so that it is caught reading past the key.
        const std::vector<char> vecExact(padded.text.begin(), padded.text.end());
        const std::string_view exact(vecExact.data(), vecExact.size());
        ASSERT_EQ(HashBytesPadded(padded.text), HashBytes(exact)) << exact.size() << " bytes";
    }
    // Keys that differ in one byte or in length only do not share a hash.
    EXPECT_NE(HashBytes("GET /a"), HashBytes("GET /b"));
    EXPECT_NE(HashBytes(std::string_view("a\0", 2)), HashBytes("a"));
    EXPECT_NE(HashBytes(std::string(16, 'x')), HashBytes(std::string(17, 'x')));
}

TEST(ScanQuotedField, FindsTheClosingQuoteAndHashesTheField) {
    std::mt19937 random(20270106);
    for (int i = 0; i < 100000; ++i) {
        // An opening quote, then quotes, backslashes (escaping some) and other bytes; every other
        // field with few quotes, so that long runs without one (a referrer, an agent) come too.
        PaddedText padded = i % 2 == 0
                                ? RandomPaddedText(random, "abcdefgh\"\\", 90)
                                : RandomPaddedText(random, "abcdefghijklmnopqrstuvwxyz\"", 200);
        if (padded.text.empty()) continue;
        padded.vecBytes[0] = '"';
        const std::string_view line = padded.text;
        const QuotedField field = ScanQuotedField(line, 0);
        const std::size_t nClose = FindClosingQuote(line, 0);
        ASSERT_EQ(field.nClose, nClose) << '"' << line << '"';
        if (nClose != npos) {
            ASSERT_EQ(field.nHash, HashBytes(line.substr(1, nClose - 1))) << '"' << line << '"';
        }
    }
}

TEST(ScanPathKey, FindsThePathsEndAndHashesTheKeyBeforeIt) {
    std::mt19937 random(20270107);
    for (int i = 0; i < 100000; ++i) {
        // Spaces and '?' before the path's start (a method with them is not the key's end), in
        // the path, and in the padding, which is not the text's.
        const PaddedText padded = RandomPaddedText(random, "abcdefghij ?", 70);
        const std::string_view text = padded.text;
        const std::size_t nPathStart = random() % (text.size() + 1);
        const char cEnd = random() % 2 == 0 ? '?' : ' ';
        const std::size_t nFound = text.find_first_of(std::string{' ', cEnd}, nPathStart);
        const std::size_t nEnd = nFound == npos ? text.size() : nFound;
        const PathKeyScan scan = ScanPathKey(text, nPathStart, cEnd);
        ASSERT_EQ(scan.nEnd, nEnd) << '"' << text << "\" from " << nPathStart;
        const std::string exact(text.substr(0, nEnd));
        ASSERT_EQ(scan.nHash, HashBytes(exact)) << '"' << text << "\" from " << nPathStart;
    }
}

}  // namespace
}  // namespace quelbrin
