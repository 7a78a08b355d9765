// The report command end to end: the built program on small logs, its output compared with
// texts worked out from the formatting and sorting rules.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FileBytes.h"
#include "RealData.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUELBRIN_SOURCE_DIR) / "tests/golden";

using test::ReadFile;

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Result {
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

class ReportCommand : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("quelbrin_cli_" + std::to_string(::getpid()) + "_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the program with `args` (already quoted) and an optional shell redirection of stdin.
    Result Run(const std::string& args, const std::string& stdinFrom = "") {
        const fs::path out = m_dir / "out";
        const fs::path err = m_dir / "err";
        std::string command = Quote(QUELBRIN_BINARY) + " " + args + " >" +
                              (m_bStdoutFull ? std::string("/dev/full") : Quote(out)) + " 2>" +
                              Quote(err);
        if (!m_strCwd.empty()) command = "cd " + Quote(m_strCwd) + " && " + command;
        if (!stdinFrom.empty()) command += " <" + stdinFrom;
        const int nStatus = std::system(command.c_str());
        Result result;
        result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        result.strOut = ReadFile(out);
        result.strErr = ReadFile(err);
        return result;
    }

    fs::path m_dir;
    std::string m_strCwd;        // where the program runs; the test's own when empty
    bool m_bStdoutFull = false;  // standard output on a device where every write fails
};

TEST_F(ReportCommand, PrintsTheFormForReaders) {
    const Result result = Run("--report " + Quote(kFixtures / "basic.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, ReadFile(kFixtures / "basic.txt"));
    EXPECT_EQ(result.strErr, "");
}

TEST_F(ReportCommand, PrintsRecordsWithTsv) {
    const Result result = Run("--tsv --report " + Quote(kFixtures / "basic.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, ReadFile(kFixtures / "basic.tsv"));
    EXPECT_EQ(result.strErr, "");
}

TEST_F(ReportCommand, ReadsStandardInputForDash) {
    const std::string expected = ReadFile(kFixtures / "basic.tsv");
    // A redirected file and a pipe.
    Result result = Run("--report --tsv -", Quote(kFixtures / "basic.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, expected);
    WriteFile(m_dir / "pipe.sh", "cat " + Quote(kFixtures / "basic.log") + " | " +
                                     Quote(QUELBRIN_BINARY) + " --report --tsv - >" +
                                     Quote(m_dir / "piped") + "\n");
    ASSERT_EQ(std::system(("sh " + Quote(m_dir / "pipe.sh")).c_str()), 0);
    EXPECT_EQ(ReadFile(m_dir / "piped"), expected);
}

// The program run with `fdStdin` as its standard input, as a parent process hands one over: no
// shell, no path. With bDropPrivileges (when run as root) it runs as nobody, as a server does
// after it opened its files. nExit is 126 when that could not be done.
Result RunWithStdin(const std::vector<std::string>& args, int fdStdin, const fs::path& dir,
                    bool bDropPrivileges = false) {
    const fs::path out = dir / "out";
    const fs::path err = dir / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fdOut < 0 || fdErr < 0 || ::dup2(fdStdin, 0) < 0 || ::dup2(fdOut, 1) < 0 ||
            ::dup2(fdErr, 2) < 0) {
            ::_exit(126);
        }
        if (bDropPrivileges && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(126);
        }
        std::vector<const char*> argv{QUELBRIN_BINARY};
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        ::execv(QUELBRIN_BINARY, const_cast<char* const*>(argv.data()));
        ::_exit(126);
    }
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    Result result;
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    result.strOut = ReadFile(out);
    result.strErr = ReadFile(err);
    return result;
}

// "-" reads descriptor 0 as the program was given it, from where it stands, once: a socket (as
// some language runtimes hand a child), a file whose start the parent has already read, a file
// that the program could not open itself.
TEST_F(ReportCommand, ReadsStandardInputAsItIsFromWhereItStandsOnce) {
    const std::string basic = ReadFile(kFixtures / "basic.log");
    const std::string expected = ReadFile(kFixtures / "basic.tsv");

    int sockets[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    // The log is small enough for the socket's buffer: written before the program reads.
    ASSERT_EQ(::write(sockets[0], basic.data(), basic.size()), static_cast<ssize_t>(basic.size()));
    ::shutdown(sockets[0], SHUT_WR);
    Result result = RunWithStdin({"--report", "--tsv", "-"}, sockets[1], m_dir);
    ::close(sockets[0]);
    ::close(sockets[1]);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut, expected) << "a socket";

    // The shell's read takes the first line and leaves the file's position after it; the program
    // counts the rest. A gzip archive after a text line is recognised where it stands.
    WriteFile(m_dir / "rest.log", basic.substr(basic.find('\n') + 1));
    const std::string restExpected = Run("--report --tsv " + Quote(m_dir / "rest.log")).strOut;
    ASSERT_NE(restExpected, expected);
    WriteFile(m_dir / "after-read.sh", "(read -r line; exec " + Quote(QUELBRIN_BINARY) +
                                           " --report --tsv -) <\"$1\" >" + Quote(m_dir / "out") +
                                           "\n");
    ASSERT_EQ(
        std::system(("sh " + Quote(m_dir / "after-read.sh") + " " + Quote(kFixtures / "basic.log"))
                        .c_str()),
        0);
    EXPECT_EQ(ReadFile(m_dir / "out"), restExpected) << "a file read in part";
    ASSERT_EQ(std::system(("(echo 'a header line'; gzip -c " + Quote(kFixtures / "basic.log") +
                           ") >" + Quote(m_dir / "headed.gz"))
                              .c_str()),
              0);
    ASSERT_EQ(
        std::system(
            ("sh " + Quote(m_dir / "after-read.sh") + " " + Quote(m_dir / "headed.gz")).c_str()),
        0);
    EXPECT_EQ(ReadFile(m_dir / "out"), expected) << "an archive after the part read";

    // Given twice, it is a usage error rather than the same text counted twice.
    result = Run("--report --tsv - -", Quote(kFixtures / "basic.log"));
    EXPECT_EQ(result.nExit, 2);
    EXPECT_EQ(result.strOut, "");
    EXPECT_NE(result.strErr.find("standard input given twice"), std::string::npos) << result.strErr;
}

// A log that only the parent could open (a server that drops its privileges, a file made
// unreadable after it was opened) is read through the descriptor; the program never opens
// standard input by a name.
TEST_F(ReportCommand, ReadsStandardInputThatItCouldNotOpenByName) {
    const fs::path log = m_dir / "private.log";
    fs::copy_file(kFixtures / "basic.log", log);
    fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write);
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Root reads any file by name: the program runs as nobody instead, which may not read the
    // log. Anyone else takes the permission away from itself once the file is open.
    const bool bRoot = ::geteuid() == 0;
    if (!bRoot) fs::permissions(log, fs::perms::none);
    const Result result = RunWithStdin({"--report", "--tsv", "-"}, fd, m_dir, bRoot);
    ::close(fd);
    if (result.nExit == 126) GTEST_SKIP() << "could not run the program as nobody";
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut, ReadFile(kFixtures / "basic.tsv"));
}

// Under a limit on the address space (sanitizers reserve far more than any limit would allow).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELBRIN_NO_MEMORY_LIMIT_TESTS 1
#endif

TEST_F(ReportCommand, MemoryDoesNotFollowTheInputAndRunningOutIsAFailedRun) {
#ifdef QUELBRIN_NO_MEMORY_LIMIT_TESTS
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
#endif
    const auto runLimited = [this](const std::string& strProducer, int nLimitKiB) {
        WriteFile(m_dir / "limited.sh", strProducer + " | (ulimit -v " + std::to_string(nLimitKiB) +
                                            "; exec " + Quote(QUELBRIN_BINARY) +
                                            " --report --tsv - >" + Quote(m_dir / "out") + " 2>" +
                                            Quote(m_dir / "err") + ")\n");
        const int nStatus = std::system(("sh " + Quote(m_dir / "limited.sh")).c_str());
        Result result;
        result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        result.strOut = ReadFile(m_dir / "out");
        result.strErr = ReadFile(m_dir / "err");
        return result;
    };
    // 400 MB without a line feed: one malformed line, read in blocks of bounded size.
    Result result = runLimited("head -c 400000000 /dev/zero", 300'000);
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_NE(result.strOut.find("malformed\t1\nlines\t1\n"), std::string::npos);
    EXPECT_NE(result.strOut.find("\nbad\t1\n"), std::string::npos);

    // Millions of distinct hosts that do not fit: the run fails with the read-error message.
    result = runLimited(
        "awk 'BEGIN { for (i = 0; i < 2500000; i++) "
        "printf \"host-%060d - - [t] \\\"GET /\\\" 200 1\\n\", i }'",
        200'000);
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_NE(result.strErr.find("文件读取错误!"), std::string::npos) << result.strErr;
}

TEST_F(ReportCommand, EscapesControlBytesInTsvFields) {
    // Hosts with a backslash, a CR, a NUL and a TAB; each with 100 bytes of 400, one hit each,
    // so no row is exchanged and they stay in byte order. The last line has no LF.
    const std::string strRest = R"( - - [d] "GET / HTTP/1.1" 200 100)";
    WriteFile(m_dir / "odd.log", "t\tu" + strRest + "\n" + "a\\b" + strRest + "\n" +
                                     std::string("n\0m", 3) + strRest + "\n" + "c\rd" + strRest +
                                     "\r\n" + "\\" + "\n" + "bad\rline");
    const Result result = Run("--report --tsv " + Quote(m_dir / "odd.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut,
              "requests\t4\n"
              "traffic\t0 KB\n"
              "bytes\t400\n"
              "malformed\t2\n"
              "lines\t6\n"
              "caption\t主机地址分析结果(IP数4):\n"
              "host\ta\\\\b\t1\t100\t25.00%\n"
              "host\tc\\rd\t1\t100\t25.00%\n"
              "host\tn\\0m\t1\t100\t25.00%\n"
              "host\tt\\tu\t1\t100\t25.00%\n"
              "status\t200\t4\t100.00%\n"
              "bad\t5\n"
              "bad\t6\n");

    // For a terminal, control bytes show as hexadecimal escapes; a backslash stays itself.
    const Result human = Run("--report " + Quote(m_dir / "odd.log"));
    EXPECT_EQ(human.nExit, 0);
    EXPECT_NE(human.strOut.find("\na\\b "), std::string::npos);
    EXPECT_NE(human.strOut.find("\nc\\x0Dd "), std::string::npos);
    EXPECT_NE(human.strOut.find("\nn\\x00m "), std::string::npos);
    EXPECT_NE(human.strOut.find("\nt\\x09u "), std::string::npos);
}

// Whatever the log holds, neither report sends a terminal a control: no C0 byte but the TAB and
// LF that lay the records out, no DEL, no C1 control, no bidirectional control. A clipboard write
// (OSC 52), a screen clear and a right-to-left override come out as escapes.
TEST_F(ReportCommand, NoControlReachesATerminal) {
    const std::string strRest = R"( - - [d] "GET / HTTP/1.1" 200 1)";
    std::string strLog;
    for (const std::string_view host :
         {std::string_view("\x1b]52;c;SGVsbG8=\x07"), std::string_view("\x1b[2J"),
          std::string_view("rtl\xe2\x80\xae"
                           "evil"),
          std::string_view("\xe2\x81\xa6iso"), std::string_view("csi\xc2\x9b"),
          std::string_view("del\x7f")}) {
        strLog.append(host).append(strRest).append(1, '\n');
    }
    for (char c = 1; c < 0x20; ++c)
        strLog.append(1, 'c').append(1, c).append(strRest).append(1, '\n');
    WriteFile(m_dir / "controls.log", strLog);
    const auto controlAt = [](std::string_view text, bool bTsv) -> std::size_t {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\n' || (bTsv && c == '\t')) continue;
            if (c < 0x20 || c == 0x7F) return i;
            const auto next = [&](std::size_t k) {
                return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
            };
            if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return i;
            if (c == 0xE2 && next(1) == 0x80 && next(2) >= 0xAA && next(2) <= 0xAE) return i;
            if (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return i;
        }
        return std::string_view::npos;
    };
    for (const bool bTsv : {true, false}) {
        SCOPED_TRACE(bTsv ? "tsv" : "human");
        const Result result =
            Run(std::string("--report ") + (bTsv ? "--tsv " : "") + Quote(m_dir / "controls.log"));
        EXPECT_EQ(result.nExit, 0);
        const std::size_t at = controlAt(result.strOut, bTsv);
        EXPECT_EQ(at, std::string_view::npos)
            << testing::PrintToString(result.strOut.substr(at == std::string::npos ? 0 : at, 16));
        const std::string_view expected[] = {
            bTsv ? "\\x1b]52;c;SGVsbG8=\\x07\t1" : "\\x1B]52;c;SGVsbG8=\\x07 ",
            bTsv ? "rtl\\xe2\\x80\\xaeevil\t1" : "rtl\\xE2\\x80\\xAEevil ",
            bTsv ? "\\xe2\\x81\\xa6iso\t1" : "\\xE2\\x81\\xA6iso ",
            bTsv ? "csi\\xc2\\x9b\t1" : "csi\\xC2\\x9B ",
            bTsv ? "del\\x7f\t1" : "del\\x7F ",
            bTsv ? "c\\x1b\t1" : "c\\x1B ",
            bTsv ? "c\\t\t1" : "c\\x09 ",
        };
        for (const std::string_view text : expected) {
            EXPECT_NE(result.strOut.find(text), std::string::npos) << text;
        }
    }
}

// The two outputs for programs hold the same numbers and rows in the same order, and their escapes
// give back the same bytes: a script reads the JSON document (which must be strictly valid UTF-8
// and JSON) and the TSV records of the same run and compares them.
TEST_F(ReportCommand, JsonHoldsWhatTheTsvRecordsHold) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string strRest =
        R"( - - [10/Oct/2000:13:55:36 -0700] "GET /a\"b?q=1 HTTP/1.1" 404 7 "ref\\x" "agentâ®")";
    std::string strLog;
    for (const std::string_view host :
         {std::string_view("\x1b"), std::string_view("[2J"), std::string_view("ÿþ"),
          std::string_view("quo\"te"), std::string_view("c1Â"), std::string_view("ok")}) {
        strLog.append(host).append(strRest).append(1, '\n');
    }
    strLog += "not a log line\n";
    WriteFile(m_dir / "hostile.log", strLog);
    // The real logs are compared the same way in cli_panels_test, one test per log.
    const std::vector<fs::path> vecLogs = {kFixtures / "basic.log", m_dir / "hostile.log"};
    const fs::path script = fs::path(QUELBRIN_SOURCE_DIR) / "tests/json_matches_tsv.py";
    for (const fs::path& log : vecLogs) {
        for (const char* pszPanels :
             {"", "--panels all ", "--panels all --keep-query --bucket hour "}) {
            SCOPED_TRACE(log.string() + " " + pszPanels);
            const Result json = Run(std::string("--report --json ") + pszPanels + Quote(log));
            ASSERT_EQ(json.nExit, 0) << json.strErr;
            WriteFile(m_dir / "report.json", json.strOut);
            const Result tsv = Run(std::string("--report --tsv ") + pszPanels + Quote(log));
            ASSERT_EQ(tsv.nExit, 0) << tsv.strErr;
            WriteFile(m_dir / "report.tsv", tsv.strOut);
            const std::string command = "python3 " + Quote(script) + " " +
                                        Quote(m_dir / "report.json") + " " +
                                        Quote(m_dir / "report.tsv") + " >" + Quote(m_dir / "why");
            const int nStatus = std::system(command.c_str());
            EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << ReadFile(m_dir / "why");
        }
    }
}

TEST_F(ReportCommand, AlignsCellsByTheColumnsATerminalGivesThem) {
    // A Chinese host takes two columns a character (four for six bytes); an escaped control byte
    // takes the four columns of its escape. The widest host, "10.0.0.1", sets its column at 8.
    const std::string strRest = R"( - - [d] "GET / HTTP/1.1" )";
    WriteFile(m_dir / "wide.log", "中文" + strRest + "200 100\n" + "中文" + strRest + "200 100\n" +
                                      "中文" + strRest + "200 100\n" + "a\x01" + strRest +
                                      "200 100\n" + "a\x01" + strRest + "404 100\n" + "10.0.0.1" +
                                      strRest + "200 1000000\n");
    const Result result = Run("--report " + Quote(m_dir / "wide.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_NE(result.strOut.find("IP地址    访问次数  总流量(字节)  百分比\n"
                                 "中文             3           300   0.03%\n"
                                 "a\\x01            2           200   0.02%\n"
                                 "10.0.0.1         1       1000000  99.95%\n\n"),
              std::string::npos)
        << result.strOut;
}

// Sizes whose sum passes 2^63: the traffic, its exact byte count and the host's bytes are the
// exact sums, printed in full (the 64-bit sums wrapped to a negative traffic and shares).
TEST_F(ReportCommand, PrintsExactSumsPastSixtyFourBits) {
    const std::string strRest = R"( - - [d] "GET / HTTP/1.1" 200 )";
    WriteFile(m_dir / "huge.log", "h" + strRest + "9223372036854775807\n" + "h" + strRest + "1\n" +
                                      "g" + strRest + "99999999999999999999\n");
    const Result result = Run("--report --tsv " + Quote(m_dir / "huge.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut,
              "requests\t3\n"
              "traffic\t17179869184.00 GB\n"
              "bytes\t18446744073709551615\n"
              "malformed\t0\n"
              "lines\t3\n"
              "caption\t主机地址分析结果(IP数2):\n"
              "host\th\t2\t9223372036854775808\t50.00%\n"
              "host\tg\t1\t9223372036854775807\t50.00%\n"
              "status\t200\t3\t100.00%\n");
    const Result human = Run("--report " + Quote(m_dir / "huge.log"));
    EXPECT_EQ(human.nExit, 0);
    EXPECT_NE(human.strOut.find(" 17179869184.00 GB\n"), std::string::npos) << human.strOut;
    EXPECT_NE(human.strOut.find("\nh              2  9223372036854775808  50.00%\n"),
              std::string::npos)
        << human.strOut;
}

TEST_F(ReportCommand, EmptyLogGivesEmptyTables) {
    WriteFile(m_dir / "empty.log", "");
    const Result result = Run("--report --tsv " + Quote(m_dir / "empty.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut,
              "requests\t0\ntraffic\t0 "
              "KB\nbytes\t0\nmalformed\t0\nlines\t0\ncaption\t主机地址分析结果(IP数0):\n");
}

TEST_F(ReportCommand, UnreadableLogFailsWithTheWindowsMessage) {
    const fs::path missing = m_dir / "missing.log";
    Result result = Run("--report " + Quote(missing));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr, "打开文档失败。\n没有找到 " + missing.string() + "。\n");

    result = Run("--report --tsv " + Quote(m_dir));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr, "打开文档失败。\n拒绝访问 " + m_dir.string() + "。\n");
}

struct UsageCase {
    const char* name;
    const char* args;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.args;
}

class ReportUsage : public ReportCommand, public testing::WithParamInterface<UsageCase> {};

TEST_P(ReportUsage, IsAnErrorWithStatus2) {
    const Result result = Run(GetParam().args);
    EXPECT_EQ(result.nExit, 2);
    EXPECT_EQ(result.strOut, "");
    EXPECT_NE(result.strErr.find("quelbrin --help"), std::string::npos) << result.strErr;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReportUsage,
    testing::Values(UsageCase{"NoLog", "--report"}, UsageCase{"NoLogTsv", "--report --tsv"},
                    UsageCase{"UnknownOption", "--report --csv a.log"},
                    UsageCase{"TsvWithoutReport", "--tsv a.log"},
                    UsageCase{"JsonWithoutReport", "--json a.log"},
                    UsageCase{"TsvAndJson", "--report --tsv --json a.log"},
                    UsageCase{"UnknownPanel", "--report --panels tim a.log"},
                    UsageCase{"PanelsWithoutList", "--report a.log --panels"},
                    UsageCase{"BadBucket", "--report --panels time --bucket week a.log"},
                    UsageCase{"BucketWithoutTime", "--report --bucket day a.log"},
                    UsageCase{"TopZero", "--report --panels paths --top 0 a.log"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST_F(ReportCommand, HelpAndVersionSucceed) {
    Result result = Run("--help");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut.rfind("Usage: ", 0), 0u);
    EXPECT_NE(result.strOut.find("--report [--tsv | --json]"), std::string::npos);
    // Help wins over an otherwise incomplete command line.
    EXPECT_EQ(Run("--report -h").nExit, 0);

    result = Run("--version");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, "quelbrin " QUELBRIN_VERSION "\n");
}

TEST_F(ReportCommand, AReportThatCannotBeWrittenHasItsOwnStatus) {
    m_bStdoutFull = true;
    const Result result = Run("--report " + Quote(kFixtures / "basic.log"));
    EXPECT_EQ(result.nExit, 3);
    EXPECT_NE(result.strErr.find("cannot write"), std::string::npos) << result.strErr;
    EXPECT_EQ(Run("--help").nExit, 3);
}

// Every real log gives the same records read plain, as .gz and as .zst.
TEST_F(ReportCommand, CompressedRealLogsPrintTheirPlainRecords) {
    const fs::path real = QUELBRIN_REAL_DATA_DIR;
    QUELBRIN_NEED_REAL_DATA(real);
    int nLogs = 0;
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().extension() != ".log") continue;
        ++nLogs;
        const fs::path& log = entry.path();
        const fs::path gz = m_dir / (log.filename().string() + ".gz");
        const fs::path zst = m_dir / (log.filename().string() + ".zst");
        ASSERT_EQ(std::system(("gzip -c " + Quote(log) + " >" + Quote(gz) + " && zstd -q -c " +
                               Quote(log) + " >" + Quote(zst))
                                  .c_str()),
                  0);
        const Result plain = Run("--report --tsv " + Quote(log));
        ASSERT_EQ(plain.nExit, 0) << log;
        for (const fs::path& compressed : {gz, zst}) {
            const Result result = Run("--report --tsv " + Quote(compressed));
            EXPECT_EQ(result.nExit, 0) << compressed;
            EXPECT_EQ(result.strOut, plain.strOut) << compressed;
            EXPECT_EQ(result.strErr, "") << compressed;
        }
    }
    EXPECT_GT(nLogs, 0);
}

// Plain, gzip, zstd and standard input together equal their text concatenated on standard input.
TEST_F(ReportCommand, SeveralLogsEqualTheirConcatenation) {
    const std::string basic = ReadFile(kFixtures / "basic.log");
    // Without its last line feed, the first log's last line still ends with it.
    WriteFile(m_dir / "a.log", "bad line\n" + basic + "10.1.1.1 - - [d] \"GET / HTTP/1.0\" 30");
    WriteFile(m_dir / "b.log", "4 99\nbroken\n" + basic);
    WriteFile(m_dir / "c.log", basic + "still broken\n");
    WriteFile(m_dir / "d.log", "x\n" + basic);
    ASSERT_EQ(
        std::system(("gzip -k " + Quote(m_dir / "b.log") + " && zstd -q " + Quote(m_dir / "c.log") +
                     " && (cat " + Quote(m_dir / "a.log") + " && echo && cat " +
                     Quote(m_dir / "b.log") + " " + Quote(m_dir / "c.log") + " " +
                     Quote(m_dir / "d.log") + ") >" + Quote(m_dir / "all.log"))
                        .c_str()),
        0);
    const Result together = Run("--report --tsv -", Quote(m_dir / "all.log"));
    ASSERT_EQ(together.nExit, 0);
    EXPECT_NE(together.strOut.find("bad\t"), std::string::npos);
    const Result result =
        Run("--report --tsv " + Quote(m_dir / "a.log") + " " + Quote(m_dir / "b.log.gz") + " " +
                Quote(m_dir / "c.log.zst") + " -",
            Quote(m_dir / "d.log"));
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, together.strOut);
    EXPECT_EQ(result.strErr, "");
}

// The value of the record `name` in TSV output, or -1 without one.
long long TsvValue(const std::string& tsv, const std::string& name) {
    const std::size_t at = tsv.rfind(name + "\t", 0) == 0 ? 0 : tsv.find("\n" + name + "\t");
    if (at == std::string::npos) return -1;
    return std::stoll(tsv.substr(tsv.find('\t', at) + 1));
}

// Real logs, three of them without a final line feed: read together, they count the lines,
// requests and malformed lines that each counts alone.
TEST_F(ReportCommand, RealLogsTogetherCountWhatEachCountsAlone) {
    const fs::path real = QUELBRIN_REAL_DATA_DIR;
    QUELBRIN_NEED_REAL_DATA(real);
    std::string strAll;
    long long nLines = 0;
    long long nRequests = 0;
    long long nMalformed = 0;
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().extension() != ".log") continue;
        const Result alone = Run("--report --tsv " + Quote(entry.path()));
        ASSERT_EQ(alone.nExit, 0) << entry.path();
        nLines += TsvValue(alone.strOut, "lines");
        nRequests += TsvValue(alone.strOut, "requests");
        nMalformed += TsvValue(alone.strOut, "malformed");
        strAll += " " + Quote(entry.path());
    }
    const Result together = Run("--report --tsv" + strAll);
    ASSERT_EQ(together.nExit, 0);
    EXPECT_EQ(TsvValue(together.strOut, "lines"), nLines);
    EXPECT_EQ(TsvValue(together.strOut, "requests"), nRequests);
    EXPECT_EQ(TsvValue(together.strOut, "malformed"), nMalformed);
}

TEST_F(ReportCommand, ALogThatCannotBeReadIsNamedAndNothingPrinted) {
    const fs::path good = kFixtures / "basic.log";
    const fs::path missing = m_dir / "missing.log";
    Result result = Run("--report " + Quote(good) + " " + Quote(missing));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr, "打开文档失败。\n没有找到 " + missing.string() + "。\n");

    // Compressed data cut short, alone and among others.
    ASSERT_EQ(
        std::system(
            ("gzip -c " + Quote(good) + " | head -c 100 >" + Quote(m_dir / "cut.gz")).c_str()),
        0);
    result = Run("--report --tsv " + Quote(m_dir / "cut.gz"));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr, "文件读取错误!\n");
    result = Run("--report " + Quote(good) + " " + Quote(m_dir / "cut.gz") + " " + Quote(good));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr, "文件读取错误!\n" + (m_dir / "cut.gz").string() + "\n");
}

// An archive that needs a larger zstd window than the memory bound fails with exit status 1 and a
// message whose command reads it: zstd decodes it into standard input.
TEST_F(ReportCommand, AZstdWindowBeyondTheBoundNamesTheCommandThatReadsIt) {
    const fs::path archive = m_dir / "long.zst";
    ASSERT_EQ(
        std::system(("zstd -q --long=31 <" + Quote(kFixtures / "basic.log") + " >" + Quote(archive))
                        .c_str()),
        0);
    const Result result = Run("--report --tsv " + Quote(archive));
    EXPECT_EQ(result.nExit, 1);
    EXPECT_EQ(result.strOut, "");
    const std::string command = "zstd -dc --long=31 " + archive.string() + " | quelbrin --report -";
    EXPECT_EQ(result.strErr, archive.string() +
                                 " 需要 2048 MiB 的 zstd 解压窗口，超过了 128 MiB 的内存上限。\n"
                                 "请先解压再分析: " +
                                 command + "\n");
    WriteFile(m_dir / "as-told.sh", "quelbrin() { " + Quote(QUELBRIN_BINARY) + " \"$@\"; }\n" +
                                        command + " --tsv >" + Quote(m_dir / "told") + "\n");
    ASSERT_EQ(std::system(("bash " + Quote(m_dir / "as-told.sh")).c_str()), 0);
    EXPECT_EQ(ReadFile(m_dir / "told"), ReadFile(kFixtures / "basic.tsv"));
}

TEST_F(ReportCommand, DoubleDashEndsOptions) {
    fs::copy_file(kFixtures / "basic.log", m_dir / "-x.log");
    m_strCwd = m_dir;
    const Result result = Run("--report --tsv -- -x.log");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, ReadFile(kFixtures / "basic.tsv"));
}

}  // namespace
}  // namespace quelbrin
