// The reader in blocks of 64 bytes: random text crosses a block boundary in nearly every line, so
// the carry of an unfinished line into the next block, a CR and its LF in different blocks, a
// block that grows for a long line and shrinks again, and the end of each log are all reached
// many times over. Every line the reader hands on must be, byte for byte, the line a plain split
// of the text finds.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FileBytes.h"
#include "ReaderLines.h"
#include "engine/input/LogInput.h"
#include "engine/input/LogReader.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;
using test::PlainLines;
using test::ReadAllLines;
using test::ReaderLine;
using test::ReaderOutcome;

constexpr std::size_t kSmallBlock = 64;

// Lines like a log's and lines of anything, with CRs alone, CRs before CRs and LFs, NULs, and now
// and then one far longer than a block.
std::string RandomText(std::mt19937& random, std::size_t nLines) {
    // Sized by the array, not by the NUL in it.
    static constexpr char kByteArray[] =
        "ab \r\r\"[]-\t\0\xe2\x80\xae"
        "9";
    static constexpr std::string_view kBytes(kByteArray, sizeof kByteArray - 1);
    static const std::string kLine =
        R"(10.1.2.3 - - [10/Oct/2012:13:55:36 +0800] "GET /a\"b HTTP/1.1" 200 2326 "-" "ua")";
    std::string text;
    for (std::size_t i = 0; i < nLines; ++i) {
        switch (random() % 5) {
            case 0:
            case 1:
                text += kLine.substr(0, kLine.size() - random() % 12);
                break;
            case 2: {
                const std::size_t nSize = random() % 150;
                for (std::size_t k = 0; k < nSize; ++k) text += kBytes[random() % kBytes.size()];
                break;
            }
            case 3:
                text += std::string(random() % 3000, 'x');
                break;
            default:
                break;  // an empty line
        }
        const char* const kEnds[] = {"\n", "\n", "\n", "\r\n", "\r\r\n", "\r"};
        text += kEnds[random() % std::size(kEnds)];
    }
    // The last line ends with a LF, with a CR alone, or with nothing.
    if (random() % 3 == 0 && !text.empty()) text.pop_back();
    return text;
}

// Logs held in memory, read one after the other, each handed over in pieces of random size: a
// read ends anywhere, between a CR and its LF too, as a pipe may end it.
class CPiecesSource final : public ILogSource {
public:
    CPiecesSource(std::vector<std::string> vecLogs, std::uint32_t nSeed)
        : m_vecLogs(std::move(vecLogs)), m_random(nSeed) {}

    CLogFile::ReadStatus Read(char* pBuffer, std::size_t nCapacity, std::size_t& nRead,
                              const std::function<bool()>& shouldStop) override {
        if (shouldStop()) return CLogFile::ReadStatus::kStopped;
        const std::string& log = m_vecLogs[m_nLog];
        if (m_nPos == log.size()) return CLogFile::ReadStatus::kEnd;
        const std::size_t n = std::min({nCapacity, log.size() - m_nPos, 1 + m_random() % 100});
        std::memcpy(pBuffer, log.data() + m_nPos, n);
        m_nPos += n;
        nRead += n;
        return CLogFile::ReadStatus::kData;
    }
    std::int64_t CompressedOffset() const override { return -1; }
    CLogFile::ReadStatus NextLog() override {
        if (m_nLog + 1 == m_vecLogs.size()) return CLogFile::ReadStatus::kEnd;
        ++m_nLog;
        m_nPos = 0;
        return CLogFile::ReadStatus::kData;
    }

private:
    std::vector<std::string> m_vecLogs;
    std::size_t m_nLog = 0;
    std::size_t m_nPos = 0;
    std::mt19937 m_random;
};

void ExpectSameLines(const ReaderOutcome& outcome, const std::vector<ReaderLine>& expected) {
    EXPECT_EQ(outcome.strFault, "");
    EXPECT_EQ(outcome.endStatus, CLogFile::ReadStatus::kEnd);
    ASSERT_EQ(outcome.vecLines.size(), expected.size());
    // The first line that differs, shown from where it differs (lines may be long).
    const auto shown = [](const std::string& bytes, std::size_t nFrom) {
        return testing::PrintToString(bytes.substr(std::min(nFrom, bytes.size()), 80));
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ReaderLine& line = outcome.vecLines[i];
        const std::size_t nFrom = static_cast<std::size_t>(
            std::mismatch(line.strBytes.begin(), line.strBytes.end(), expected[i].strBytes.begin(),
                          expected[i].strBytes.end())
                .first -
            line.strBytes.begin());
        ASSERT_EQ(line, expected[i])
            << "line " << i << " from byte " << nFrom << ": " << shown(line.strBytes, nFrom)
            << " instead of " << shown(expected[i].strBytes, nFrom) << " (lengths "
            << line.strBytes.size() << ", " << line.nOverlongLength << " and "
            << expected[i].strBytes.size() << ", " << expected[i].nOverlongLength << ")";
    }
}

TEST(ReaderBlocks, EveryLineIsThePlainSplitsInPiecesOfAnySize) {
    std::mt19937 random(20261217);
    for (int nRound = 0; nRound < 300; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        std::vector<std::string> vecLogs(1 + random() % 4);
        for (std::string& log : vecLogs) log = RandomText(random, random() % 40);
        const std::vector<ReaderLine> expected = PlainLines(vecLogs);
        for (const std::size_t nBlock : {std::size_t{1}, kSmallBlock, CLogReader::kBlockSize}) {
            SCOPED_TRACE("blocks of " + std::to_string(nBlock));
            CPiecesSource source(vecLogs, static_cast<std::uint32_t>(nRound));
            ExpectSameLines(ReadAllLines(source, nBlock), expected);
            if (HasFatalFailure()) return;
        }
    }
}

// A line too long to keep, in small blocks: the block grows to the cap, the line is read past,
// and the block is small again for the lines after it.
TEST(ReaderBlocks, ALineBeyondTheCapIsItsLengthBetweenWholeLines) {
    std::mt19937 random(7);
    const std::string before = RandomText(random, 20) + "\n";
    const std::string after = RandomText(random, 20);
    const std::vector<std::string> vecLogs = {
        before + std::string(CLogReader::kMaxLineBytes + 3, 'y') + "\r\n" + after,
        std::string(CLogReader::kMaxLineBytes + 1, 'z'), after};
    const std::vector<ReaderLine> expected = PlainLines(vecLogs);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const ReaderLine& line) { return line.nOverlongLength > 0; }));
    CPiecesSource source(vecLogs, 11);
    ExpectSameLines(ReadAllLines(source, kSmallBlock), expected);
}

using test::ReadFile;

// Files on disk, plain, in gzip members and in zstd frames (as the gzip and zstd programs write
// them), read as one run: a member or frame ends inside a line and inside a block.
TEST(ReaderBlocks, EveryLineIsThePlainSplitsThroughGzipMembersAndZstdFrames) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("quelbrin-reader-blocks-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937 random(1217);
    const char* const kTools[] = {"", "gzip -c", "zstd -q -c"};
    for (int nRound = 0; nRound < 12; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        std::vector<std::string> vecLogs(1 + random() % 4);
        std::vector<std::string> vecPaths;
        for (std::string& log : vecLogs) {
            const std::string strTool = kTools[random() % std::size(kTools)];
            const fs::path path = dir / (std::to_string(vecPaths.size()) + ".log");
            std::ofstream(path, std::ios::binary).close();
            // One to three members or frames, each its own part of the log's text.
            const std::size_t nParts = strTool.empty() ? 1 : 1 + random() % 3;
            for (std::size_t k = 0; k < nParts; ++k) {
                const std::string part = RandomText(random, random() % 60);
                log += part;
                const fs::path partPath = dir / "part";
                std::ofstream(partPath, std::ios::binary) << part;
                const std::string command =
                    strTool.empty()
                        ? "cat '" + partPath.string() + "' >>'" + path.string() + "'"
                        : strTool + " <'" + partPath.string() + "' >>'" + path.string() + "'";
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
            }
            ASSERT_TRUE(strTool.empty() || ReadFile(path) != log) << "not compressed";
            vecPaths.push_back(path.string());
        }
        const std::vector<ReaderLine> expected = PlainLines(vecLogs);
        for (const std::size_t nBlock : {kSmallBlock, CLogReader::kBlockSize}) {
            SCOPED_TRACE("blocks of " + std::to_string(nBlock));
            CLogInputChain input(vecPaths);
            ASSERT_TRUE(input.Open());
            ExpectSameLines(ReadAllLines(input, nBlock), expected);
            if (HasFatalFailure()) return;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quelbrin
