// A descriptor the program was given, read through CLogFile::Adopt as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/LogFile.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

using ReadStatus = CLogFile::ReadStatus;

// Everything the file reads to its end.
std::string ReadAll(CLogFile& file) {
    std::string text;
    char buffer[7];
    for (;;) {
        std::size_t nRead = 0;
        const ReadStatus status = file.Read(buffer, sizeof buffer, nRead, [] { return false; });
        text.append(buffer, nRead);
        if (status != ReadStatus::kData) {
            EXPECT_EQ(status, ReadStatus::kEnd);
            return text;
        }
    }
}

class AdoptedFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = fs::path(testing::TempDir()) / ("quelbrin-adopt-" + std::to_string(::getpid()));
        std::ofstream(m_path, std::ios::binary) << "first line\nsecond line\nthird line\n";
    }
    void TearDown() override { fs::remove(m_path); }
    fs::path m_path;
};

TEST_F(AdoptedFileTest, AFileIsReadFromWhereItStandsAndLeftAtItsEnd) {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 11, SEEK_SET), 11);
    {
        CLogFile file;
        ASSERT_TRUE(file.Adopt(fd));
        // What is left to read, for the progress bar.
        EXPECT_EQ(file.Size(), 34 - 11);
        EXPECT_EQ(ReadAll(file), "second line\nthird line\n");
    }
    // The duplicate shared the position: whoever holds the descriptor sees it read, and reading
    // it again finds nothing.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 34);
    CLogFile again;
    ASSERT_TRUE(again.Adopt(fd));
    EXPECT_EQ(again.Size(), 0);
    EXPECT_EQ(ReadAll(again), "");
    ::close(fd);
}

TEST_F(AdoptedFileTest, APipeIsAStreamThatAStopReachesWithoutChangingItsMode) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const int nFlagsBefore = ::fcntl(fds[0], F_GETFL);
    CLogFile file;
    ASSERT_TRUE(file.Adopt(fds[0]));
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(::fcntl(fds[0], F_GETFL), nFlagsBefore);

    // Nothing written: each slice of waiting asks whether to stop, and the third answer is yes.
    char buffer[64];
    std::size_t nRead = 0;
    int nAsked = 0;
    EXPECT_EQ(file.Read(buffer, sizeof buffer, nRead, [&] { return ++nAsked == 3; }),
              ReadStatus::kStopped);
    EXPECT_EQ(nAsked, 3);
    EXPECT_EQ(nRead, 0u);

    ASSERT_EQ(::write(fds[1], "a line\n", 7), 7);
    ::close(fds[1]);
    EXPECT_EQ(ReadAll(file), "a line\n");
    ::close(fds[0]);
}

TEST_F(AdoptedFileTest, WhatCannotBeReadIsRefused) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const int fdDir = ::open(m_path.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fdDir, 0);
    CLogFile file;
    EXPECT_FALSE(file.Adopt(fds[1])) << "the writing end";
    EXPECT_FALSE(file.Adopt(fdDir)) << "a directory";
    ::close(fdDir);
    EXPECT_FALSE(file.Adopt(fdDir)) << "a closed descriptor";
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace quelbrin
