// The statistics form: counters, tables and their sorting, and the document's lifecycle as the
// form shows it.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "WindowTestSupport.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/FormTemplate.h"
#include "res/Strings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"

namespace quelbrin::test {
namespace {

// What Qt's model tester finds wrong with a table model, over the whole of a test.
std::vector<std::string>& ModelFailures() {
    static std::vector<std::string> failures;
    return failures;
}

void RecordModelFailures(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::string_view(context.category) == "qt.modeltest") {
        ModelFailures().push_back(ToBytes(text));
    } else {
        qt_message_output(type, context, text);
    }
}

// A document with its form, as the application puts them together, minus the frame. Qt's model
// tester watches both tables throughout.
class AnalyzerViewTest : public testing::Test {
protected:
    AnalyzerViewTest() {
        ModelFailures().clear();
        m_previousHandler = qInstallMessageHandler(RecordModelFailures);
        for (CReportTable* pTable : {m_pView->HostTable(), m_pView->StatusTable()}) {
            // A child of the model, so that it goes with the model.
            new QAbstractItemModelTester(pTable->model(),
                                         QAbstractItemModelTester::FailureReportingMode::Warning,
                                         pTable->model());
        }
        m_pDoc->AddView(m_pView.get());
        m_pDoc->SetPrompts(m_pPrompts);
        m_pDoc->OnNewDocument();
        m_pView->OnInitialUpdate();
    }
    ~AnalyzerViewTest() override {
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(ModelFailures().empty()) << ModelFailures().front();
    }

    std::string Text(int nId) const {
        return ToBytes(qobject_cast<QLabel*>(m_pView->GetDlgItem(nId))->text());
    }
    static std::vector<std::string> Row(const CReportTable& table, int nRow) {
        std::vector<std::string> cells;
        for (int c = 0; c < table.model()->columnCount(); ++c) {
            cells.push_back(ToBytes(table.model()->index(nRow, c).data().toString()));
        }
        return cells;
    }
    static void ClickHeader(CReportTable& table, int nSection) {
        QHeaderView* pHeader = table.horizontalHeader();
        const QPoint at(
            pHeader->sectionViewportPosition(nSection) + pHeader->sectionSize(nSection) / 2,
            pHeader->height() / 2);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, at);
    }
    // What the form shows: counters, line text, caption and both tables.
    struct ShownForm {
        std::map<std::string, std::string> mapFields;
        std::vector<std::vector<std::string>> vecHostRows;
        std::vector<std::vector<std::string>> vecStatusRows;
        bool operator==(const ShownForm&) const = default;
        friend void PrintTo(const ShownForm& form, std::ostream* os) {
            for (const auto& [strName, strValue] : form.mapFields)
                *os << "\n" << strName << " " << strValue;
            *os << "\n"
                << form.vecHostRows.size() << " hosts, first "
                << (form.vecHostRows.empty() ? "-" : form.vecHostRows.front().front()) << "; "
                << form.vecStatusRows.size() << " statuses, first "
                << (form.vecStatusRows.empty() ? "-" : form.vecStatusRows.front().front());
        }
    };
    ShownForm Shown() const {
        ShownForm form;
        form.mapFields = {{"requests", Text(res::IDC_REQUESTS)},
                          {"traffic", Text(res::IDC_TRAFFIC)},
                          {"malformed", Text(res::IDC_MALFORMED)},
                          {"lines", Text(res::IDC_LINE)},
                          {"caption", Text(res::IDC_HOST_CAPTION)}};
        for (int r = 0; r < m_pView->HostTable()->model()->rowCount(); ++r)
            form.vecHostRows.push_back(Row(*m_pView->HostTable(), r));
        for (int r = 0; r < m_pView->StatusTable()->model()->rowCount(); ++r)
            form.vecStatusRows.push_back(Row(*m_pView->StatusTable(), r));
        return form;
    }
    // The same as the report command's records give it.
    static ShownForm FromRecords(const std::vector<std::vector<std::string>>& records) {
        // The records of the fields the form shows (the exact byte count is the TSV's own).
        static const std::set<std::string> kFormFields = {"requests", "traffic", "malformed",
                                                          "lines", "caption"};
        ShownForm form;
        for (auto record : records) {
            const std::string strKind = record.front();
            record.erase(record.begin());
            if (strKind == "host") {
                form.vecHostRows.push_back(record);
            } else if (strKind == "status") {
                form.vecStatusRows.push_back(record);
            } else if (record.size() == 1 && kFormFields.contains(strKind)) {
                form.mapFields[strKind] = record.front();
            }
        }
        return form;
    }
    void OpenAndFinish(const std::string& strPath) {
        ASSERT_TRUE(m_pDoc->OnOpenDocument(strPath));
        m_pView->OnInitialUpdate();
        FinishRun(*m_pDoc);
    }

    std::shared_ptr<CScriptedPrompts> m_pPrompts = std::make_shared<CScriptedPrompts>();
    std::shared_ptr<CLogAnalyzerDoc> m_pDoc = CLogAnalyzerDoc::Create();
    std::unique_ptr<CLogAnalyzerView> m_pView = std::make_unique<CLogAnalyzerView>();
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(AnalyzerViewTest, StartsWithZeroCountersAndEmptyTablesWithTheirColumns) {
    EXPECT_EQ(Text(res::IDC_REQUESTS), "0");
    EXPECT_EQ(Text(res::IDC_TRAFFIC), "0 KB");
    EXPECT_EQ(Text(res::IDC_MALFORMED), "0");
    EXPECT_EQ(Text(res::IDC_HOST_CAPTION), "主机地址分析结果:");
    EXPECT_EQ(Text(res::IDC_LINE), "");

    struct Column {
        CReportTable* pTable;
        int nCol;
        const char* pszHeading;
        Qt::Alignment align;
        int nWidth;
    };
    const Column columns[] = {
        {m_pView->HostTable(), 0, "IP地址", Qt::AlignLeft, 130},
        {m_pView->HostTable(), 1, "访问次数", Qt::AlignRight, 72},
        {m_pView->HostTable(), 2, "总流量(字节)", Qt::AlignRight, 100},
        {m_pView->HostTable(), 3, "百分比", Qt::AlignRight, 60},
        {m_pView->StatusTable(), 0, "错误码", Qt::AlignLeft, 55},
        {m_pView->StatusTable(), 1, "次数", Qt::AlignRight, 70},
        {m_pView->StatusTable(), 2, "百分比", Qt::AlignRight, 55},
    };
    for (const Column& column : columns) {
        SCOPED_TRACE(column.pszHeading);
        QAbstractItemModel* pModel = column.pTable->model();
        EXPECT_EQ(ToBytes(pModel->headerData(column.nCol, Qt::Horizontal).toString()),
                  column.pszHeading);
        const auto align = pModel->headerData(column.nCol, Qt::Horizontal, Qt::TextAlignmentRole)
                               .value<Qt::Alignment>();
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, column.align);
        EXPECT_EQ(column.pTable->horizontalHeader()->sectionSize(column.nCol), column.nWidth);
    }
    EXPECT_EQ(m_pView->HostTable()->model()->columnCount(), 4);
    EXPECT_EQ(m_pView->StatusTable()->model()->columnCount(), 3);
    EXPECT_EQ(m_pView->HostTable()->model()->rowCount(), 0);
    EXPECT_EQ(m_pView->StatusTable()->model()->rowCount(), 0);

    // The framework repeats the initial update for every document: the columns come once.
    m_pView->OnInitialUpdate();
    EXPECT_EQ(m_pView->HostTable()->model()->columnCount(), 4);
    EXPECT_EQ(m_pView->StatusTable()->model()->columnCount(), 3);
}

TEST_F(AnalyzerViewTest, RunFillsCountersAndBothTablesInTheReportCommandsOrder) {
    const std::string strLog = FixturePath("window.log");
    OpenAndFinish(strLog);
    const ShownForm expected = FromRecords(ReportRecords(strLog));
    ASSERT_FALSE(expected.vecHostRows.empty());
    ASSERT_FALSE(expected.vecStatusRows.empty());
    EXPECT_EQ(Shown(), expected);
    // The bar is full at the end of the data.
    EXPECT_EQ(m_pView->m_ctrlProgress->value(), m_pView->m_ctrlProgress->maximum());
    EXPECT_GT(m_pView->m_ctrlProgress->maximum(), 0);
}

// A run that ends in damaged data leaves one form, the same whichever comes last, the run's end
// or the window's own update: the line text, the counters and both tables all show the lines read
// before the damage, beside the read-error message, and nothing of the log shown before.
TEST_F(AnalyzerViewTest, AFailedRunShowsTheLinesBeforeTheDamageInTheWholeForm) {
    QTemporaryDir dir;
    const std::string strDir = dir.path().toStdString();
    {
        std::ofstream out(strDir + "/full.log", std::ios::binary);
        for (int i = 0; i < 40'000; ++i) {
            out << "10.20." << i % 97 << "." << i % 7 << " - - [10/Oct/2000:13:55:36 -0700] \"GET /"
                << i << " HTTP/1.0\" " << (i % 11 == 0 ? 404 : 200) << " " << i % 3000 << "\n";
            if (i % 1000 == 999) out << "not a log line\n";
        }
    }
    // Cut short in the middle of a line; what gzip itself decodes before the cut, to its last
    // line feed, is what the run must show.
    const std::string strCut = strDir + "/cut.gz";
    const std::string strBefore = strDir + "/before-the-damage.log";
    ASSERT_EQ(std::system(
                  ("gzip -c '" + strDir + "/full.log' | head -c 200000 >'" + strCut + "'").c_str()),
              0);
    const std::string strDecoded = strDir + "/decoded";
    std::system(("gzip -dc '" + strCut + "' >'" + strDecoded + "' 2>/dev/null").c_str());
    {
        std::ifstream in(strDecoded, std::ios::binary);
        const std::string decoded(std::istreambuf_iterator<char>(in), {});
        std::ofstream(strBefore, std::ios::binary) << decoded.substr(0, decoded.rfind('\n') + 1);
    }

    // The run ends before the window's update that follows every open.
    OpenAndFinish(FixturePath("window.log"));
    ASSERT_TRUE(m_pDoc->OnOpenDocument(strCut));
    m_pDoc->m_pAnalyzeThread->Join();
    m_pView->OnInitialUpdate();
    QCoreApplication::processEvents();
    const ShownForm afterTheEnd = Shown();

    // The window's update comes while the run still waits for its data.
    OpenAndFinish(FixturePath("window.log"));
    CFifoLog log;
    ASSERT_TRUE(m_pDoc->OnOpenDocument(log.Path()));
    m_pView->OnInitialUpdate();
    ASSERT_TRUE(m_pDoc->IsAnalysisRunning());
    std::ifstream in(strCut, std::ios::binary);
    log.Write(std::string(std::istreambuf_iterator<char>(in), {}));
    log.Finish();
    FinishRun(*m_pDoc);
    const ShownForm duringTheRun = Shown();

    // Asked only now: the thread sanitizer cannot follow a QProcess child and the threads after it.
    const ShownForm expected = FromRecords(ReportRecords(strBefore));
    ASSERT_GT(expected.vecHostRows.size(), 50U);
    EXPECT_EQ(afterTheEnd, expected) << "the run ended before the window's update";
    EXPECT_EQ(duringTheRun, expected) << "the window's update came during the run";
    EXPECT_EQ(m_pPrompts->vecWarnings,
              std::vector<std::string>(2, std::string(res::kFileReadError)));
}

// Log text that would act on what shows it (a right-to-left override turned "rtl", U+202E,
// "evil" into "rtllive"; control bytes; C1 controls; bytes that are not UTF-8) shows escaped, as
// the report prints it for a terminal, while the table sorts the raw bytes.
TEST_F(AnalyzerViewTest, HostsShowTheirControlCharactersEscaped) {
    const QTemporaryDir dir;
    const std::string strLog = dir.path().toStdString() + "/controls.log";
    const std::string strRest = R"( - - [d] "GET / HTTP/1.1" 200 1)";
    std::ofstream(strLog, std::ios::binary) << "rtl\xe2\x80\xae"
                                               "evil"
                                            << strRest << "\n"
                                            << "\x1b[2J" << strRest << "\n"
                                            << "c1\xc2\x9b" << strRest << "\n"
                                            << "bad\xff" << strRest << "\n"
                                            << "\xe4\xb8\xad" << strRest << "\n";
    OpenAndFinish(strLog);
    // One hit each: the rows keep the byte order of the raw hosts (ESC sorts first).
    const std::vector<std::string> expected = {"\\x1B[2J", "bad\\xFF", "c1\\xC2\\x9B",
                                               "rtl\\xE2\\x80\\xAEevil", "\xe4\xb8\xad"};
    ASSERT_EQ(m_pView->HostTable()->model()->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < static_cast<int>(expected.size()); ++r)
        EXPECT_EQ(Row(*m_pView->HostTable(), r)[0], expected[static_cast<std::size_t>(r)]);
    EXPECT_EQ(m_pView->m_listHost.GetItemText(3, 0),
              "rtl\xe2\x80\xae"
              "evil");
}

TEST_F(AnalyzerViewTest, HeaderClicksSortDescendingThenAscendingThenDescending) {
    OpenAndFinish(FixturePath("window.log"));
    CReportTable& table = *m_pView->HostTable();
    const int nRows = table.model()->rowCount();
    ASSERT_GE(nRows, 3);

    // Clicks on the bytes column (2), whose order differs from the count order the run left.
    const auto bytesAt = [&](int r) { return std::stoll(Row(table, r)[2]); };
    const bool bDescendingExpected[] = {true, false, true};
    for (int nClick = 0; nClick < 3; ++nClick) {
        SCOPED_TRACE(nClick);
        ClickHeader(table, 2);
        for (int r = 1; r < nRows; ++r) {
            if (bDescendingExpected[nClick]) {
                EXPECT_GE(bytesAt(r - 1), bytesAt(r));
            } else {
                EXPECT_LE(bytesAt(r - 1), bytesAt(r));
            }
        }
    }
}

TEST_F(AnalyzerViewTest, SelectionFollowsItsRowWhenAHeaderClickMovesIt) {
    OpenAndFinish(FixturePath("window.log"));
    CReportTable& table = *m_pView->HostTable();
    const int nLast = table.model()->rowCount() - 1;
    const std::vector<std::string> selected = Row(table, nLast);
    table.selectRow(nLast);

    ClickHeader(table, 0);  // by host text, descending: the row moves
    const QModelIndexList rows = table.selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NE(rows.front().row(), nLast);
    EXPECT_EQ(Row(table, rows.front().row()), selected);
}

TEST_F(AnalyzerViewTest, AHeaderClickIsALayoutChangeThatMovesPersistentIndexesWithTheirRows) {
    OpenAndFinish(FixturePath("window.log"));
    CReportTable& table = *m_pView->HostTable();
    QAbstractItemModel& model = *table.model();
    std::vector<QPersistentModelIndex> persistent;
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        persistent.emplace_back(model.index(r, 3));
        rows.push_back(Row(table, r));
    }
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layoutsBegun(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // Before the layout change the model still shows the old order.
    std::vector<std::string> firstBefore;
    QObject::connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, &table,
                     [&] { firstBefore = Row(table, 0); });

    ClickHeader(table, 0);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layoutsBegun.count(), 1);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(firstBefore, rows.front());
    bool bMoved = false;
    for (std::size_t i = 0; i < persistent.size(); ++i) {
        ASSERT_TRUE(persistent[i].isValid()) << i;
        EXPECT_EQ(persistent[i].column(), 3);
        EXPECT_EQ(Row(table, persistent[i].row()), rows[i]) << i;
        bMoved = bMoved || persistent[i].row() != static_cast<int>(i);
    }
    EXPECT_TRUE(bMoved);
}

TEST_F(AnalyzerViewTest, ARunsNewRowsArriveInsideAModelReset) {
    OpenAndFinish(FixturePath("window.log"));
    QAbstractItemModel& model = *m_pView->HostTable()->model();
    const int nOldRows = model.rowCount();
    std::vector<int> seenAtBegin;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, m_pView.get(),
                     [&] { seenAtBegin.push_back(model.rowCount()); });

    OpenAndFinish(std::string(QUELBRIN_SOURCE_DIR) + "/tests/golden/basic.log");
    ASSERT_NE(model.rowCount(), nOldRows);
    // The reset opened while the model still had the first run's rows.
    ASSERT_EQ(seenAtBegin.size(), 1U);
    EXPECT_EQ(seenAtBegin.front(), nOldRows);
}

TEST_F(AnalyzerViewTest, WideningTheHostColumnLeavesEveryPartOfTheTableReachableByScrolling) {
    OpenAndFinish(FixturePath("window.log"));
    m_pView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
    CReportTable& table = *m_pView->HostTable();
    const int nViewport = table.viewport()->width();
    // As wide as a long IPv6 address in a large font: three times the table.
    table.horizontalHeader()->resizeSection(0, 3 * nViewport);
    QCoreApplication::processEvents();
    QScrollBar* pBar = table.horizontalScrollBar();
    ASSERT_GT(pBar->maximum(), 0);
    ASSERT_EQ(pBar->value(), 0);

    // Clicks on the bar's right arrow until it stops: no part of the table is jumped over.
    int nShownTo = nViewport;  // the content shown so far reaches this far
    for (int nClick = 0; nClick < 1000 && pBar->value() < pBar->maximum(); ++nClick) {
        pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
        const int nOffset = table.horizontalHeader()->offset();
        ASSERT_LE(nOffset, nShownTo)
            << "content from " << nShownTo << " to " << nOffset << " was never in view";
        nShownTo = nOffset + nViewport;
    }
    ASSERT_EQ(pBar->value(), pBar->maximum());
    // Fully right, the last column is whole in view.
    const int nLast = table.model()->columnCount() - 1;
    EXPECT_GE(table.columnViewportPosition(nLast), 0);
    EXPECT_LE(table.columnViewportPosition(nLast) + table.columnWidth(nLast), nViewport);
}

TEST_F(AnalyzerViewTest, ProgressBarMovesWhileTheGuiThreadKeepsRunning) {
    ASSERT_TRUE(m_pDoc->OnOpenDocument(BigLogPath()));
    m_pView->OnInitialUpdate();
    // The GUI thread goes on with its loop; reports reach it while the run is going.
    std::set<int> positions;
    while (m_pDoc->IsAnalysisRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        positions.insert(m_pView->m_ctrlProgress->value());
    }
    FinishRun(*m_pDoc);
    const int nMax = m_pView->m_ctrlProgress->maximum();
    EXPECT_EQ(m_pView->m_ctrlProgress->value(), nMax);
    const auto nBetween =
        std::count_if(positions.begin(), positions.end(), [&](int n) { return n > 0 && n < nMax; });
    EXPECT_GT(nBetween, 0);
}

TEST_F(AnalyzerViewTest, FileNewAfterARunShowsZerosAndKeepsTheTables) {
    OpenAndFinish(FixturePath("window.log"));
    const std::vector<std::string> firstHost = Row(*m_pView->HostTable(), 0);
    const int nHostRows = m_pView->HostTable()->model()->rowCount();
    const std::string strCaption = Text(res::IDC_HOST_CAPTION);
    ASSERT_NE(Text(res::IDC_REQUESTS), "0");

    ASSERT_TRUE(m_pDoc->OnNewDocument());
    m_pView->OnInitialUpdate();

    EXPECT_EQ(Text(res::IDC_REQUESTS), "0");
    EXPECT_EQ(Text(res::IDC_TRAFFIC), "0 KB");
    EXPECT_EQ(Text(res::IDC_MALFORMED), "0");
    EXPECT_EQ(m_pView->HostTable()->model()->rowCount(), nHostRows);
    EXPECT_EQ(Row(*m_pView->HostTable(), 0), firstHost);
    EXPECT_EQ(Text(res::IDC_HOST_CAPTION), strCaption);
    EXPECT_EQ(m_pDoc->GetPathName(), "");
}

TEST_F(AnalyzerViewTest, FileNewDuringARunStopsItAndShowsZeros) {
    CFifoLog log;
    log.Write("h - - [t] \"GET /\" 200 5\n");
    ASSERT_TRUE(m_pDoc->OnOpenDocument(log.Path()));
    ASSERT_TRUE(m_pDoc->IsAnalysisRunning());

    ASSERT_TRUE(m_pDoc->OnNewDocument());
    m_pView->OnInitialUpdate();
    EXPECT_FALSE(m_pDoc->IsAnalysisRunning());
    QCoreApplication::processEvents();
    // Reports the stopped run left behind do not bring its counters back.
    EXPECT_EQ(Text(res::IDC_REQUESTS), "0");
    EXPECT_EQ(Text(res::IDC_MALFORMED), "0");
    EXPECT_EQ(m_pDoc->m_nRequests, 0);
}

TEST_F(AnalyzerViewTest, OpenWhileARunIsInProgressIsRefusedSilently) {
    CFifoLog log;
    ASSERT_TRUE(m_pDoc->OnOpenDocument(log.Path()));
    ASSERT_TRUE(m_pDoc->IsAnalysisRunning());

    EXPECT_FALSE(m_pDoc->OnOpenDocument(FixturePath("window.log")));
    EXPECT_EQ(m_pDoc->GetPathName(), log.Path());
    EXPECT_TRUE(m_pPrompts->vecWarnings.empty());

    // The first run goes on to its end and fills the tables with its own hosts.
    for (int i = 0; i < 3; ++i) log.Write("172.16.0.1 - - [t] \"GET /\" 200 5\n");
    log.Finish();
    FinishRun(*m_pDoc);
    EXPECT_EQ(Text(res::IDC_REQUESTS), "3");
    EXPECT_EQ(Row(*m_pView->HostTable(), 0)[0], "172.16.0.1");
}

TEST_F(AnalyzerViewTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
    OpenAndFinish(FixturePath("window.log"));
    const std::string strRequests = Text(res::IDC_REQUESTS);

    EXPECT_FALSE(m_pDoc->OnOpenDocument(FixturePath("no-such.log")));
    ASSERT_EQ(m_pPrompts->vecWarnings.size(), 1U);
    EXPECT_EQ(m_pPrompts->vecWarnings.front().rfind(res::kOpenFailed, 0), 0U);
    EXPECT_NE(m_pPrompts->vecWarnings.front().find("no-such.log"), std::string::npos);
    EXPECT_EQ(Text(res::IDC_REQUESTS), strRequests);
}

TEST_F(AnalyzerViewTest, ARunThatOutlivesItsWindowEndsWithoutTouchingIt) {
    CFifoLog log;
    ASSERT_TRUE(m_pDoc->OnOpenDocument(log.Path()));
    ASSERT_TRUE(m_pDoc->IsAnalysisRunning());
    const std::shared_ptr<CWorkerThread> pThread = m_pDoc->m_pAnalyzeThread;

    m_pView.reset();
    m_pDoc.reset();  // the run still shares the document
    log.Write("h - - [t] \"GET /\" 200 5\n");
    log.Finish();
    // Read to the end with nobody to report to: a normal end, not a crash.
    EXPECT_EQ(pThread->Join(), 1U);
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace quelbrin::test
