#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/Document.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/Messages.h"
#include "report/ReportPrinter.h"
#include "res/FormTemplate.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"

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

// The compiled English, installed for one test.
class CEnglish {
public:
    CEnglish() {
        m_bLoaded = m_translator.load(QStringLiteral(":/i18n/quelbrin_en.qm"));
        if (m_bLoaded) QCoreApplication::installTranslator(&m_translator);
    }
    ~CEnglish() { QCoreApplication::removeTranslator(&m_translator); }
    CEnglish(const CEnglish&) = delete;
    CEnglish& operator=(const CEnglish&) = delete;
    bool Loaded() const { return m_bLoaded; }

private:
    QTranslator m_translator;
    bool m_bLoaded = false;
};

// A log that the test writes through a FIFO: the run on it is in progress until the test says it
// is done, however slow or fast the machine. The test holds the writing end from the start, so
// the run never sees the end of the data before Finish.
class CFifoLog {
public:
    CFifoLog() {
        m_strPath = (m_dir.path() + QStringLiteral("/fed.log")).toStdString();
        if (::mkfifo(m_strPath.c_str(), 0600) == 0) m_fd = ::open(m_strPath.c_str(), O_RDWR);
        // Watched only after the test's own open: the next open is the run's.
        m_fdOpens = ::inotify_init1(IN_CLOEXEC);
        if (m_fdOpens >= 0) ::inotify_add_watch(m_fdOpens, m_strPath.c_str(), IN_OPEN);
    }
    // Closes the writing end without waiting for a run: the test is done with it.
    ~CFifoLog() {
        if (m_fd >= 0) ::close(m_fd);
        if (m_fdOpens >= 0) ::close(m_fdOpens);
    }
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
    // have opened the FIFO first (the kernel reports the open): closing the only open end would
    // throw the data away, and the run would then wait for a writer that never comes.
    void Finish() {
        if (m_fd < 0) return;
        alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
        if (m_fdOpens >= 0) static_cast<void>(::read(m_fdOpens, events, sizeof events));
        ::close(m_fd);
        m_fd = -1;
    }

private:
    QTemporaryDir m_dir;
    std::string m_strPath;
    int m_fd = -1;
    int m_fdOpens = -1;  // reports the opens of the FIFO
};

// Records as the report command writes them with --tsv: one vector of fields per line.
inline std::vector<std::vector<std::string>> ParseRecords(std::string_view tsv) {
    std::vector<std::vector<std::string>> records;
    while (!tsv.empty()) {
        const std::size_t nEnd = std::min(tsv.find('\n'), tsv.size());
        std::string_view line = tsv.substr(0, nEnd);
        tsv.remove_prefix(std::min(nEnd + 1, tsv.size()));
        if (line.empty()) continue;
        std::vector<std::string> fields;
        for (;;) {
            const std::size_t nTab = line.find('\t');
            fields.emplace_back(line.substr(0, nTab));
            if (nTab == std::string_view::npos) break;
            line.remove_prefix(nTab + 1);
        }
        records.push_back(std::move(fields));
    }
    return records;
}

// The report command's tab-separated records for `strLog` with `options`, one vector of fields
// per line.
inline std::vector<std::vector<std::string>> ReportRecords(const std::string& strLog,
                                                           const QStringList& options = {}) {
    QProcess process;
    process.start(QStringLiteral(QUELBRIN_EXECUTABLE),
                  QStringList{QStringLiteral("--report"), QStringLiteral("--tsv")} + options +
                      QStringList{QStringLiteral("--"), QString::fromStdString(strLog)});
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return ParseRecords(process.readAllStandardOutput().toStdString());
}

// What the form shows: counters, line text, caption and both tables, named as the report's
// records name them.
struct ShownForm {
    std::map<std::string, std::string> mapFields;
    std::vector<std::vector<std::string>> vecHostRows;
    std::vector<std::vector<std::string>> vecStatusRows;
    bool operator==(const ShownForm&) const = default;
    friend void PrintTo(const ShownForm& form, std::ostream* os) {
        for (const auto& [strName, strValue] : form.mapFields)
            *os << "\n" << strName << " " << strValue;
        for (const auto* pRows : {&form.vecHostRows, &form.vecStatusRows}) {
            *os << "\n" << (pRows == &form.vecHostRows ? "hosts:" : "statuses:");
            for (const auto& row : *pRows) {
                *os << "\n ";
                for (const std::string& strCell : row)
                    *os << " " << testing::PrintToString(strCell);
            }
        }
    }
};

inline std::vector<std::vector<std::string>> ShownRows(const CReportTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table.model()->rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < table.model()->columnCount(); ++c)
            cells.push_back(ToBytes(table.model()->index(r, c).data().toString()));
        rows.push_back(std::move(cells));
    }
    return rows;
}

inline ShownForm ShownIn(const CLogAnalyzerView& view) {
    const auto text = [&view](int nId) {
        return ToBytes(qobject_cast<QLabel*>(view.GetDlgItem(nId))->text());
    };
    ShownForm form;
    form.mapFields = {{"requests", text(res::IDC_REQUESTS)},
                      {"traffic", text(res::IDC_TRAFFIC)},
                      {"malformed", text(res::IDC_MALFORMED)},
                      {"lines", text(res::IDC_LINE)},
                      {"caption", text(res::IDC_HOST_CAPTION)}};
    form.vecHostRows = ShownRows(*view.HostTable());
    form.vecStatusRows = ShownRows(*view.StatusTable());
    return form;
}

// A TSV field's bytes: \\, \t, \n, \r, \0 and \xhh back to the bytes they stand for.
inline std::string UnescapeTsvField(std::string_view field) {
    std::string bytes;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            bytes += field[i];
            continue;
        }
        const char c = field[++i];
        if (c == 'x' && i + 2 < field.size()) {
            bytes += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            bytes += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
        }
    }
    return bytes;
}

// The same as the report command's records give it: the records of the fields the form shows
// (the exact byte count and the malformed line numbers are the TSV's own) and the table rows,
// each cell escaped as the window shows it (as for a terminal) instead of as the TSV writes it.
inline ShownForm FromRecords(const std::vector<std::vector<std::string>>& records) {
    static const std::set<std::string> kFormFields = {"requests", "traffic", "malformed", "lines",
                                                      "caption"};
    ShownForm form;
    for (auto record : records) {
        const std::string strKind = record.front();
        record.erase(record.begin());
        if (strKind == "host" || strKind == "status") {
            for (std::string& strCell : record)
                strCell = EscapeForTerminal(UnescapeTsvField(strCell));
            (strKind == "host" ? form.vecHostRows : form.vecStatusRows).push_back(record);
        } else if (record.size() == 1 && kFormFields.contains(strKind)) {
            form.mapFields[strKind] = record.front();
        }
    }
    return form;
}

}  // namespace quelbrin::test
