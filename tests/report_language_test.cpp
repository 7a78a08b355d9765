// The report's language: English where the locale says English, Chinese (the texts' own) for any
// other; the records for programs the same in both. The English reports in tests/golden-english
// were read against the Chinese golden reports of the same logs, and the test checks again that
// they say the same, line for line, number for number.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "report/TextLanguage.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

TEST(ReportLanguage, TheFirstLocaleSetOfLcAllLcMessagesAndLangChooses) {
    struct Case {
        const char* pszAll;
        const char* pszMessages;
        const char* pszLang;
        TextLanguage expected;
    };
    constexpr TextLanguage kEn = TextLanguage::kEnglish;
    constexpr TextLanguage kZh = TextLanguage::kChinese;
    const Case cases[] = {
        {"", "", "", kZh},  // nothing set
        {"", "", "en", kEn},
        {"", "", "en_US.UTF-8", kEn},
        {"", "", "en_GB@euro", kEn},
        {"", "", "en.UTF-8", kEn},
        {"", "", "C", kZh},
        {"", "", "C.UTF-8", kZh},
        {"", "", "POSIX", kZh},
        {"", "", "zh_CN.UTF-8", kZh},
        {"", "", "de_DE.UTF-8", kZh},
        {"", "", "eno", kZh},  // another language whose name starts with "en"
        {"", "zh_CN.UTF-8", "en_US.UTF-8", kZh},
        {"", "en_US.UTF-8", "zh_CN.UTF-8", kEn},
        {"C", "en_US.UTF-8", "en_US.UTF-8", kZh},
        {"en_US.UTF-8", "C", "zh_CN.UTF-8", kEn},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.pszAll, c.pszMessages, c.pszLang), c.expected)
            << "LC_ALL=" << c.pszAll << " LC_MESSAGES=" << c.pszMessages << " LANG=" << c.pszLang;
    }
}

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

using test::ReadFile;

class ReportLanguageCommand : public testing::Test {
protected:
    void SetUp() override {
        m_out = fs::path(testing::TempDir()) /
                ("quelbrin-language-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove(m_out); }

    // The report command's standard output, run with `environment` (variable assignments, the
    // locale variables unset first) and `args`.
    std::string Run(const std::string& environment, const std::string& args) {
        const std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG " + environment + " " +
                                    Quote(QUELBRIN_BINARY) + " --report " + args + " >" +
                                    Quote(m_out.string());
        const int nStatus = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << command;
        return ReadFile(m_out);
    }

    fs::path m_out;
};

const fs::path kGolden = fs::path(QUELBRIN_SOURCE_DIR) / "tests/golden";
const fs::path kEnglish = fs::path(QUELBRIN_SOURCE_DIR) / "tests/golden-english";

// Per line of a report, its numbers (counts, sizes, shares, times, row counts) in order.
std::vector<std::string> NumbersByLine(const std::string& report) {
    static const std::regex kNumber("[0-9][0-9.:%T+-]*");
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        std::string numbers;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), kNumber);
             it != std::sregex_iterator(); ++it)
            numbers += it->str() + " ";
        lines.push_back(numbers);
    }
    return lines;
}

TEST_F(ReportLanguageCommand, AnEnglishLocaleGetsTheEnglishReportSayingWhatTheChineseOneSays) {
    struct Case {
        const char* pszExpected;  // in tests/golden-english
        std::string args;
    };
    const std::string basic = Quote((kGolden / "basic.log").string());
    const Case cases[] = {
        {"basic.txt", basic},
        {"escapes.txt", Quote((kGolden / "escapes.log").string())},
        {"basic-panels.txt",
         "--panels all --since 2012-10-10T13:55:37 --until 2012-10-11 "
         "--host 10.0.0.0/8 --host 192.168.1.20 --status 2xx --status 404 " +
             basic},
        {"basic-top.txt", "--panels paths,agents --top 2 " + basic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszExpected);
        const std::string english = Run("LANG=en_US.UTF-8", c.args);
        EXPECT_EQ(english, ReadFile(kEnglish / c.pszExpected));
        EXPECT_EQ(NumbersByLine(english), NumbersByLine(Run("LC_ALL=C", c.args)));
    }
    // The golden reports are Chinese for the C locale, for none, and where LC_ALL overrides.
    const std::string chinese = ReadFile(kGolden / "basic.txt");
    EXPECT_EQ(Run("", basic), chinese);
    EXPECT_EQ(Run("LC_ALL=zh_CN.UTF-8 LANG=en_US.UTF-8", basic), chinese);
}

TEST_F(ReportLanguageCommand, TheRecordsForProgramsAreTheSameInEveryLanguage) {
    const std::string basic = Quote((kGolden / "basic.log").string());
    for (const char* pszFormat : {"--tsv", "--json"}) {
        SCOPED_TRACE(pszFormat);
        std::string args = pszFormat;
        args += " --panels all --status 2xx --status 404 " + basic;
        const std::string chinese = Run("LC_ALL=C", args);
        EXPECT_NE(chinese, "");
        EXPECT_EQ(Run("LANG=en_US.UTF-8", args), chinese);
        EXPECT_EQ(Run("LC_MESSAGES=en", args), chinese);
    }
    EXPECT_EQ(Run("LANG=en_US.UTF-8", "--tsv " + basic), ReadFile(kGolden / "basic.tsv"));
}

// Chinese text is three UTF-8 bytes from 0xE4 to 0xE9 each: an English report has none, from
// a log or from saved runs, whose own section comes after the report's.
TEST_F(ReportLanguageCommand, AnEnglishReportFromSavedRunsHasNoChineseText) {
    const fs::path db = m_out.string() + ".db";
    const std::string basic = Quote((kGolden / "basic.log").string());
    Run("", "--panels all --save " + Quote(db.string()) + " --label web1 " + basic);
    const auto hasChinese = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0xE4 && byte <= 0xE9;
        });
    };
    const std::string from = "--panels all --from " + Quote(db.string());
    const std::string english = Run("LANG=en_US.UTF-8", from + " --since 2012-01-01");
    EXPECT_NE(english.find("Saved runs: 1"), std::string::npos) << english;
    EXPECT_FALSE(hasChinese(english)) << english;
    EXPECT_TRUE(hasChinese(Run("LC_ALL=C", from)));
    fs::remove(db);
}

// The page speaks the report's language too, and says which it is; a log of ASCII text leaves
// no Chinese in the English one, outside its script and style sheet as inside them.
TEST_F(ReportLanguageCommand, AnEnglishLocaleGetsAnEnglishPage) {
    const fs::path page = m_out.string() + ".html";
    const std::string args = "--panels all --html " + Quote(page.string()) + " " +
                             Quote((kGolden / "basic.log").string());
    const auto hasChinese = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0xE4 && byte <= 0xE9;
        });
    };
    Run("LANG=en_US.UTF-8", args);
    const std::string english = ReadFile(page);
    EXPECT_NE(english.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.find(">Failed requests (status 400 and above)<"), std::string::npos);
    EXPECT_FALSE(hasChinese(english));
    Run("LC_ALL=C", args);
    const std::string chinese = ReadFile(page);
    EXPECT_NE(chinese.find("<html lang=\"zh-CN\">"), std::string::npos);
    EXPECT_TRUE(hasChinese(chinese));
    fs::remove(page);
}

TEST_F(ReportLanguageCommand, AFailureIsToldInTheLocalesLanguage) {
    const std::string missing = Quote((fs::path(testing::TempDir()) / "no-such.log").string());
    const auto stderrOf = [&](const std::string& environment) {
        const std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG " + environment + " " +
                                    Quote(QUELBRIN_BINARY) + " --report " + missing + " 2>" +
                                    Quote(m_out.string()) + " >/dev/null";
        const int nStatus = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 1) << command;
        return ReadFile(m_out);
    };
    const std::string english = stderrOf("LANG=en_US.UTF-8");
    EXPECT_NE(english.find("Failed to open the document."), std::string::npos) << english;
    EXPECT_NE(english.find("was not found."), std::string::npos) << english;
    const std::string chinese = stderrOf("LC_ALL=C");
    EXPECT_NE(chinese.find("打开文档失败。"), std::string::npos) << chinese;
}

}  // namespace
}  // namespace quelbrin
