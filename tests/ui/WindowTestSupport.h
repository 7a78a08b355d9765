#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/Document.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/Messages.h"

namespace quelbrin::test {

// Answers the document's questions from a script and records what it was asked and told.
class CScriptedPrompts final : public CTextPrompts {
public:
    void ShowWarning(std::string_view text) override { vecWarnings.emplace_back(text); }
    bool AskYesNo(std::string_view text) override {
        vecQuestions.emplace_back(text);
        return bAnswerYes;
    }
    bool bAnswerYes = false;
    std::vector<std::string> vecWarnings;
    std::vector<std::string> vecQuestions;
};

inline std::string FixturePath(const char* pszName) {
    return std::string(QUELBRIN_SOURCE_DIR) + "/tests/ui/fixtures/" + pszName;
}

// Lets the run end and every report it queued reach the window.
inline void FinishRun(CLogAnalyzerDoc& doc) {
    if (doc.m_pAnalyzeThread) doc.m_pAnalyzeThread->Join();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A log big enough that its run is still going long after the test's next step: many distinct
// hosts, so that the run's tables are unlike the small fixture's.
class CBigLog {
public:
    CBigLog() {
        m_strPath = (m_dir.path() + QStringLiteral("/big.log")).toStdString();
        std::ofstream out(m_strPath, std::ios::binary);
        std::string strLine;
        for (int i = 0; i < 800'000; ++i) {
            strLine = "172.16." + std::to_string(i % 251) + "." + std::to_string(i % 13) +
                      " - - [10/Oct/2000:13:55:36 -0700] \"GET /index.html HTTP/1.0\" 200 " +
                      std::to_string(i % 5000) + "\n";
            out << strLine;
        }
    }
    const std::string& Path() const { return m_strPath; }

private:
    QTemporaryDir m_dir;
    std::string m_strPath;
};

// A log that the test writes through a FIFO: the run on it is in progress until the test says it
// is done, however slow or fast the machine. The test holds the writing end from the start, so
// the run never sees the end of the data before Finish.
class CFifoLog {
public:
    CFifoLog() {
        m_strPath = (m_dir.path() + QStringLiteral("/fed.log")).toStdString();
        if (::mkfifo(m_strPath.c_str(), 0600) == 0) m_fd = ::open(m_strPath.c_str(), O_RDWR);
    }
    ~CFifoLog() { Finish(); }
    CFifoLog(const CFifoLog&) = delete;
    CFifoLog& operator=(const CFifoLog&) = delete;

    const std::string& Path() const { return m_strPath; }
    bool IsOpen() const { return m_fd >= 0; }
    // Lines of the log; small enough for the pipe's buffer, so that the test never waits.
    void Write(std::string_view bytes) {
        while (!bytes.empty() && m_fd >= 0) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n <= 0) break;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Closes the writing end: the run reads what is left and ends normally. Waits for the run to
    // have opened the FIFO first: closing the only open end would throw the data away, and the run
    // would then wait for a writer that never comes.
    void Finish() {
        if (m_fd < 0) return;
        for (int i = 0; i < 1000 && OpenCount() < 2; ++i) QTest::qWait(10);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    // How many descriptors of this process have the FIFO open (the test's own among them).
    int OpenCount() const {
        int nCount = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code ecLink;
            if (std::filesystem::read_symlink(entry.path(), ecLink) == m_strPath) ++nCount;
        }
        return nCount;
    }

    QTemporaryDir m_dir;
    std::string m_strPath;
    int m_fd = -1;
};

// One big log for the whole test program: writing it takes a while.
inline const std::string& BigLogPath() {
    static const CBigLog log;
    return log.Path();
}

// The report command's tab-separated records for `strLog`, one vector of fields per line.
inline std::vector<std::vector<std::string>> ReportRecords(const std::string& strLog) {
    QProcess process;
    process.start(
        QStringLiteral(QUELBRIN_EXECUTABLE),
        {QStringLiteral("--report"), QStringLiteral("--tsv"), QString::fromStdString(strLog)});
    process.waitForFinished(60000);
    std::vector<std::vector<std::string>> records;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        std::vector<std::string> fields;
        for (const QByteArray& field : line.split('\t')) fields.push_back(field.toStdString());
        records.push_back(std::move(fields));
    }
    return records;
}

}  // namespace quelbrin::test
