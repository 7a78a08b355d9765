// Several logs in the window: from the command line and from a drop they are analysed as one
// run, in their order, with the report command's numbers; one that cannot be opened is named and
// no run starts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <map>

#include "WindowTestSupport.h"
#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/FormTemplate.h"
#include "res/Strings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"

namespace quelbrin::test {
namespace {

// What a form shows, in the report command's TSV terms: the counters by record name, and the
// rows of both tables in their order.
struct FormFields {
    std::map<std::string, std::string> mapFields;
    std::vector<std::vector<std::string>> vecHosts;
    std::vector<std::vector<std::string>> vecStatuses;
};

// The report command's TSV for `vecLogs`, read into the fields the window shows.
FormFields ReportFields(const std::vector<std::string>& vecLogs) {
    QStringList args{QStringLiteral("--report"), QStringLiteral("--tsv"), QStringLiteral("--")};
    for (const std::string& strLog : vecLogs) args << QString::fromStdString(strLog);
    QProcess process;
    process.start(QStringLiteral(QUELBRIN_EXECUTABLE), args);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    FormFields form;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        std::vector<std::string> fields;
        for (const QByteArray& field : line.split('\t')) fields.push_back(field.toStdString());
        const std::string strKind = fields.front();
        fields.erase(fields.begin());
        if (strKind == "host") {
            form.vecHosts.push_back(fields);
        } else if (strKind == "status") {
            form.vecStatuses.push_back(fields);
        } else if (strKind == "requests" || strKind == "traffic" || strKind == "malformed" ||
                   strKind == "lines" || strKind == "caption") {
            form.mapFields[strKind] = fields.front();
        }
    }
    return form;
}

std::vector<std::vector<std::string>> TableRows(const CReportTable& table) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table.model()->rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < table.model()->columnCount(); ++c)
            cells.push_back(ToBytes(table.model()->index(r, c).data().toString()));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// What the window's form shows.
FormFields WindowFields(const CLogAnalyzerApp& app) {
    const auto text = [&app](int nId) {
        return ToBytes(qobject_cast<QLabel*>(app.GetView()->GetDlgItem(nId))->text());
    };
    FormFields form;
    form.mapFields = {{"requests", text(res::IDC_REQUESTS)},
                      {"traffic", text(res::IDC_TRAFFIC)},
                      {"malformed", text(res::IDC_MALFORMED)},
                      {"lines", text(res::IDC_LINE)},
                      {"caption", text(res::IDC_HOST_CAPTION)}};
    form.vecHosts = TableRows(*app.GetView()->HostTable());
    form.vecStatuses = TableRows(*app.GetView()->StatusTable());
    return form;
}

void ExpectSameForm(const FormFields& window, const FormFields& report) {
    EXPECT_EQ(window.mapFields, report.mapFields);
    EXPECT_EQ(window.vecHosts.size(), report.vecHosts.size());
    EXPECT_TRUE(window.vecHosts == report.vecHosts) << "host rows differ";
    EXPECT_EQ(window.vecStatuses, report.vecStatuses);
}

// Drags `files` onto the frame and drops them; true when the drop was taken. The posted open
// has run when this returns.
bool DropFiles(CMainFrame& frame, const std::vector<std::string>& vecFiles) {
    QList<QUrl> urls;
    for (const std::string& strFile : vecFiles)
        urls << QUrl::fromLocalFile(QString::fromStdString(strFile));
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = frame.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&frame, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&frame, &drop);
    QCoreApplication::sendPostedEvents();
    return drop.isAccepted();
}

class SeveralLogsWindowTest : public testing::Test {
protected:
    SeveralLogsWindowTest() {
        QSettings("Quelbrin", "Quelbrin").clear();
        // A rotated set as logrotate leaves it: the oldest compressed, then the newer ones.
        const std::string strDir = m_dir.path().toStdString();
        m_strOld = strDir + "/access.log.2.gz";
        m_strMiddle = strDir + "/access.log.1";
        m_strNew = strDir + "/access.log";
        WriteLog(strDir + "/access.log.2", 0);
        EXPECT_EQ(std::system(("gzip '" + strDir + "/access.log.2'").c_str()), 0);
        WriteLog(m_strMiddle, 1);
        WriteLog(m_strNew, 2);
    }

    // Log `nPart` of the set: hosts of its own and hosts that all parts share (whose rows must
    // add up over the parts), statuses and sizes that differ by part, and a malformed line.
    static void WriteLog(const std::string& strPath, int nPart) {
        std::ofstream out(strPath, std::ios::binary);
        const int kStatuses[] = {200, 304, 404, 500, 206};
        for (int i = 0; i < 300 + 70 * nPart; ++i) {
            if (i == 100 + nPart) out << "not a log line\n";
            const std::string strHost = i % 3 == 0 ? "192.168.0." + std::to_string(i % 7)
                                                   : "10." + std::to_string(nPart) + ".0." +
                                                         std::to_string(i % (11 + nPart));
            out << strHost << " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" << i << " HTTP/1.0\" "
                << kStatuses[(i + nPart) % (3 + nPart)] << ' ' << (i * 137 + nPart * 1000) % 9000
                << '\n';
        }
    }

    std::unique_ptr<CLogAnalyzerApp> Start(const std::vector<std::string>& args,
                                           bool bExpectOk = true) {
        auto pApp = std::make_unique<CLogAnalyzerApp>();
        pApp->SetPrompts(m_pPrompts);
        EXPECT_EQ(pApp->InitInstance(args), bExpectOk);
        return pApp;
    }

    QTemporaryDir m_dir;
    std::string m_strOld;
    std::string m_strMiddle;
    std::string m_strNew;
    std::shared_ptr<CScriptedPrompts> m_pPrompts = std::make_shared<CScriptedPrompts>();
};

TEST_F(SeveralLogsWindowTest, CommandLineLogsAreAnalysedAsOneRunWithTheReportCommandsNumbers) {
    const std::vector<std::string> vecLogs{m_strOld, m_strMiddle, m_strNew};
    auto pApp = Start(vecLogs);
    EXPECT_EQ(pApp->GetDocument()->GetLogPaths(), vecLogs);
    FinishRun(*pApp->GetDocument());
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());
    EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread->ExitCode(), 1U);
    ExpectSameForm(WindowFields(*pApp), ReportFields(vecLogs));
    // The caption is the program's whatever is open.
    EXPECT_EQ(pApp->GetMainWnd()->windowTitle(), QStringLiteral("Quelbrin"));
    // No recent entry stands for the three: each entry reopens one file.
    EXPECT_EQ(pApp->GetRecentFiles().GetSize(), 0);
}

TEST_F(SeveralLogsWindowTest, DroppedFilesAreAnalysedTogetherInTheDropsOrder) {
    auto pApp = Start({FixturePath("window.log")});
    FinishRun(*pApp->GetDocument());
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 1);

    // Not the names' order: the drop's.
    const std::vector<std::string> vecDropped{m_strNew, m_strOld, m_strMiddle};
    ASSERT_TRUE(DropFiles(*pApp->GetMainWnd(), vecDropped));
    EXPECT_EQ(pApp->GetDocument()->GetLogPaths(), vecDropped);
    FinishRun(*pApp->GetDocument());
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());
    const FormFields droppedForm = WindowFields(*pApp);
    ASSERT_EQ(pApp->GetRecentFiles().GetSize(), 1);
    EXPECT_EQ(pApp->GetRecentFiles()[0], FixturePath("window.log"));

    // One of them opened alone is not the open document: it is analysed on its own.
    const auto pSeveralRun = pApp->GetDocument()->m_pAnalyzeThread;
    ASSERT_TRUE(pApp->OpenDocumentFile(m_strNew));
    EXPECT_NE(pApp->GetDocument()->m_pAnalyzeThread, pSeveralRun);
    EXPECT_EQ(pApp->GetDocument()->GetLogPaths(), std::vector<std::string>{m_strNew});
    FinishRun(*pApp->GetDocument());

    // The report command runs last: the thread sanitizer ends a program that starts a thread
    // after it has started a child process.
    ExpectSameForm(droppedForm, ReportFields(vecDropped));
    ExpectSameForm(WindowFields(*pApp), ReportFields({m_strNew}));
}

// Wherever the logs come from, one that cannot be opened is named, with its path, before any of
// them is read; the window keeps what it showed.
TEST_F(SeveralLogsWindowTest, AMissingLogAmongSeveralIsNamedAndNoRunStarts) {
    const std::string strMissing = m_dir.path().toStdString() + "/access.log.3.gz";
    const std::vector<std::string> vecLogs{m_strOld, strMissing, m_strNew};
    const auto expectNamed = [&] {
        ASSERT_EQ(m_pPrompts->vecWarnings.size(), 1U);
        const std::string& strWarning = m_pPrompts->vecWarnings.front();
        EXPECT_EQ(strWarning.rfind(res::kOpenFailed, 0), 0U) << strWarning;
        EXPECT_NE(strWarning.find("没有找到 " + strMissing), std::string::npos) << strWarning;
        m_pPrompts->vecWarnings.clear();
    };
    {
        SCOPED_TRACE("command line");
        auto pApp = Start(vecLogs, false);
        expectNamed();
        EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread, nullptr);
    }
    {
        SCOPED_TRACE("drop");
        auto pApp = Start({FixturePath("window.log")});
        FinishRun(*pApp->GetDocument());
        const auto pFirstRun = pApp->GetDocument()->m_pAnalyzeThread;
        const FormFields before = WindowFields(*pApp);
        ASSERT_TRUE(DropFiles(*pApp->GetMainWnd(), vecLogs));
        expectNamed();
        EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread, pFirstRun);
        EXPECT_EQ(pApp->GetDocument()->GetPathName(), FixturePath("window.log"));
        FinishRun(*pApp->GetDocument());
        ExpectSameForm(WindowFields(*pApp), before);
    }
}

TEST_F(SeveralLogsWindowTest, DuringARunOfSeveralLogsOpenAndDropAreRefusedWithoutAMessage) {
    CFifoLog log;
    ASSERT_TRUE(log.IsOpen());
    auto pApp = Start({m_strOld, log.Path()});
    ASSERT_TRUE(pApp->GetDocument()->IsAnalysisRunning());
    const auto pRun = pApp->GetDocument()->m_pAnalyzeThread;

    EXPECT_FALSE(pApp->OpenDocumentFile(m_strNew));
    EXPECT_TRUE(DropFiles(*pApp->GetMainWnd(), {m_strMiddle, m_strNew}));
    EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread, pRun);
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());

    log.Finish();
    FinishRun(*pApp->GetDocument());
    ExpectSameForm(WindowFields(*pApp), ReportFields({m_strOld}));
}

TEST_F(SeveralLogsWindowTest, ADropWithAnItemThatIsNotALocalFileIsRefusedWhole) {
    auto pApp = Start({});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_strOld)),
                  QUrl(QStringLiteral("https://example.com/access.log"))});
    const QPoint at = pApp->GetMainWnd()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(pApp->GetMainWnd(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(pApp->GetMainWnd(), &drop);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pApp->GetDocument()->m_pAnalyzeThread, nullptr);
}

}  // namespace
}  // namespace quelbrin::test
