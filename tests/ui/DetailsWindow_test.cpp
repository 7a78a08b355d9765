// The details window: its tables and time chart against an independent computation of the
// panels (tests/reference/panels.py) and against the report command with the same options,
// narrowing to a period, a host or a status, the filter line, a log that cannot be read twice,
// and find.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QAreaSeries>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <map>

#include "WindowTestSupport.h"
#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "engine/input/LogFile.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/PanelTables.h"
#include "res/FormTemplate.h"
#include "res/Resource.h"
#include "tests/TextSortReference.h"
#include "ui/DetailsWindow.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"
#include "ui/TimeChart.h"

namespace quelbrin::test {
namespace {

using Records = std::vector<std::vector<std::string>>;

// What Qt's model tester finds wrong with a table model, over the whole of a test.
std::vector<std::string>& ModelFailures() {
    // The message handler is a plain function and can't reach the fixture, so the list has static
    // storage. It outlives a single test, which is why the fixture's constructor empties it before
    // installing the handler.
    static std::vector<std::string> failures;
    return failures;
}

// Sorts messages by logging category: those of the model tester are kept for the check at the end
// of the test, the rest are printed as usual. The null check comes first because a string_view
// must not be built from a null category.
void RecordModelFailures(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::string_view(context.category) == "qt.modeltest") {
        ModelFailures().push_back(ToBytes(text));
    } else {
        qt_message_output(type, context, text);
    }
}

// Splits on newlines and then on tabs, so an empty field between two tabs is kept as an empty
// string and the column numbers stay right.
Records SplitRecords(const QByteArray& output) {
    Records records;
    for (const QByteArray& line : output.split('\n')) {
        // Output ending in a newline leaves an empty last piece. Skipping it means a record has at
        // least one field, which Kind needs when it looks at record.front().
        if (line.isEmpty()) continue;
        std::vector<std::string> fields;
        for (const QByteArray& field : line.split('\t')) fields.push_back(field.toStdString());
        records.push_back(std::move(fields));
    }
    return records;
}

// The panels as tests/reference/panels.py computes them from the log format, records by type in
// the order of their keys.
Records ReferenceRecords(const std::string& strLog, const QStringList& options) {
    QProcess process;
    QStringList args = {QStringLiteral(QUELBRIN_SOURCE_DIR "/tests/reference/panels.py"),
                        QStringLiteral("--order"), QStringLiteral("natural")};
    // The options go before the log's path, which is the last argument.
    args << options << QString::fromStdString(strLog);
    process.start(QStringLiteral("python3"), args);
    // Blocks for at most 60000 ms; the output is read only after that.
    process.waitForFinished(60000);
    // An EXPECT rather than an ASSERT, since an ASSERT needs a function returning void. On a
    // failure the script's error output becomes the message and whatever records it printed are
    // still returned.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return SplitRecords(process.readAllStandardOutput());
}

// The records of one kind, without the kind.
Records Kind(const Records& records, std::string_view kind) {
    Records out;
    for (const auto& record : records) {
        if (record.front() != kind) continue;
        out.emplace_back(record.begin() + 1, record.end());
    }
    return out;
}

// Gives the first field of the first record of that kind, which must have one after its kind.
// Without such a record the result is an empty string, so the caller's comparison fails instead of
// reading past the end.
std::string Value(const Records& records, std::string_view kind) {
    const Records values = Kind(records, kind);
    return values.empty() ? std::string() : values.front().front();
}

// Rows in the reference's key order sorted as the list sorts a header click on the count column:
// the order every table of the window opens in.
Records InTableOrder(Records rows, std::size_t nCount) {
    std::vector<reference::Row> sorted;
    for (auto& row : rows) sorted.push_back({std::move(row), 0});
    // The last argument is an inclusive end. The size is cast to int before 1 is taken away, so no
    // rows give -1, an empty range, and not a huge unsigned number. The false asks for descending
    // order.
    reference::SortRange(sorted, nCount, SORT_INT, false, 0, static_cast<int>(sorted.size()) - 1);
    Records out;
    for (auto& row : sorted) out.push_back(std::move(row.cells));
    return out;
}

// Reads the cells through the model and not from the screen, so rows scrolled out of sight are
// included. The rows come in the table's present order, and the cells as the text it displays.
Records TableRows(const CReportTable& table) {
    Records rows;
    const QAbstractItemModel* pModel = table.model();
    for (int r = 0; r < pModel->rowCount(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < pModel->columnCount(); ++c)
            row.push_back(ToBytes(pModel->index(r, c).data().toString()));
    }
    return rows;
}

// Holds one application per test. Start creates it, and the helpers that set off an analysis wait
// for it with FinishRun before they return, so assertions see finished results. What the model
// testers report is gathered during the test and judged in the destructor.
class DetailsWindowTest : public testing::Test {
protected:
    DetailsWindowTest() {
        // Stored settings last longer than a test; clearing them keeps one test's choices from
        // reaching the next.
        QSettings("Quelbrin", "Quelbrin").clear();
        ModelFailures().clear();
        m_previousHandler = qInstallMessageHandler(RecordModelFailures);
    }
    // This body runs before the members are destroyed, so the earlier handler is back in place
    // when m_pApp goes and messages from its teardown are not counted. ModelFailures().front() is
    // evaluated only when the expectation fails, and then the list is not empty.
    ~DetailsWindowTest() override {
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(ModelFailures().empty()) << ModelFailures().front();
    }

    // The prompts and the notice handler are set before InitInstance, so that a notice raised
    // while the first logs open is already recorded. An empty list starts the application without
    // a log.
    void Start(const std::vector<std::string>& vecLogs) {
        m_pApp = std::make_unique<CLogAnalyzerApp>();
        m_pApp->SetPrompts(m_pPrompts);
        m_pApp->SetNoticeHandler(
            [this](const QString& text) { m_vecNotices.push_back(ToBytes(text)); });
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_pApp->InitInstance(vecLogs));
        FinishRun(*m_pApp->GetDocument());
    }
    // Runs a command as a menu click would, through its action. Triggering a disabled action does
    // nothing in Qt, so the check turns that silence into a failure. The wait at the end covers
    // commands that start an analysis.
    void Command(int nId) {
        QAction* pAction = m_pApp->GetMainWnd()->GetCommand(nId);
        ASSERT_TRUE(pAction->isEnabled()) << nId;
        pAction->trigger();
        FinishRun(*m_pApp->GetDocument());
    }
    // Shows the details window, with Qt's model tester on each of its tables.
    CDetailsWindow* ShowDetails() {
        // The command is a toggle, so this helper must be called while the window is hidden;
        // called while it is shown, it would hide it.
        Command(res::ID_VIEW_DETAILS);
        CDetailsWindow* pDetails = m_pApp->GetDetailsWindow();
        EXPECT_NE(pDetails, nullptr);
        // The testers are attached on the first call only; without the flag, showing the window
        // again would put a second tester on each model.
        if (pDetails != nullptr && !m_bTesters) {
            for (std::size_t i = 0; i < kPanelTables; ++i) {
                QAbstractItemModel* pModel = pDetails->Table(static_cast<PanelTable>(i))->model();
                // The model is also the tester's parent and deletes it. In Warning mode a fault is
                // logged under the category that RecordModelFailures looks for, so the test runs
                // on and fails at its end.
                new QAbstractItemModelTester(
                    pModel, QAbstractItemModelTester::FailureReportingMode::Warning, pModel);
            }
            m_bTesters = true;
        }
        return pDetails;
    }
    // The window started, the details shown, the log's run finished, the chart in hours at a
    // size that shows every bucket; nullptr when the log did not open.
    CDetailsWindow* RunWithHourlyChart() {
        // The window is shown before the log is opened, so the log's first run already asks for
        // the panels and no second one is needed to fill them.
        Start({});
        CDetailsWindow* pDetails = ShowDetails();
        if (pDetails == nullptr || !m_pApp->OpenDocumentFile(m_strLog)) return nullptr;
        FinishRun(*m_pApp->GetDocument());
        pDetails->BucketChoice()->setCurrentText(QStringLiteral("小时"));
        pDetails->resize(800, 500);
        // Lets the resize and the layout reach the chart. The tests turn bucket numbers into mouse
        // positions, which would be wrong while the old geometry holds.
        QApplication::processEvents();
        return pDetails;
    }
    CLogAnalyzerView& View() const { return *m_pApp->GetView(); }
    // The id must be that of a label: for another kind of control the cast gives a null pointer.
    std::string Label(int nId) const {
        return ToBytes(qobject_cast<QLabel*>(View().GetDlgItem(nId))->text());
    }
    // The form's counters and host rows (host and hits) as the reference gives them.
    struct Form {
        // The defaulted comparison looks at the hosts in order, so both functions that build a
        // Form sort them first. GoogleTest finds PrintTo by argument lookup and uses it to show
        // both forms when they differ.
        std::string strRequests;
        Records hosts;
        bool operator==(const Form&) const = default;
        friend void PrintTo(const Form& form, std::ostream* os) {
            *os << form.strRequests << " requests;";
            for (const auto& host : form.hosts) *os << " " << host[0] << "=" << host[1];
        }
    };
    Form ShownForm() const {
        Form form{Label(res::IDC_REQUESTS), {}};
        for (const auto& row : TableRows(*View().HostTable()))
            form.hosts.push_back({row[0], row[1]});
        // Sorting takes the table's own order out of the comparison, which is then about content
        // alone; the order has its own test.
        std::sort(form.hosts.begin(), form.hosts.end());
        return form;
    }
    // The hosts and their hits are taken from the first two fields of the host-by-status records.
    // An empty filter gives the form for the whole log.
    static Form ReferenceForm(const std::string& strLog, const QStringList& filter) {
        const Records records = ReferenceRecords(
            strLog, QStringList{QStringLiteral("--panels"), QStringLiteral("hoststatus")} + filter);
        Form form{Value(records, "requests"), {}};
        for (const auto& row : Kind(records, "hoststatus")) form.hosts.push_back({row[0], row[1]});
        std::sort(form.hosts.begin(), form.hosts.end());
        return form;
    }
    // Drags across the chart from the middle of bucket nFrom to the middle of bucket nTo.
    static void DragAcross(CTimeChart& chart, int nFrom, int nTo) {
        // Bucket n covers n to n + 1 on the time axis, so its middle is n + 0.5: bucket 1 is at
        // 1.5. Only the x of the mapped point is used; the y is the middle of the plot, which
        // keeps the pointer inside it. The point then goes from chart to scene to view
        // coordinates.
        const auto at = [&](int nBucket) {
            const QPointF inChart = chart.chart()->mapToPosition(QPointF(nBucket + 0.5, 0));
            const QRectF plot = chart.chart()->plotArea();
            return chart.mapFromScene(
                chart.chart()->mapToScene(QPointF(inChart.x(), plot.center().y())));
        };
        QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, at(nFrom));
        // The move is built by hand to state that the left button is held down while no button
        // changes, which is what makes it part of a drag. It goes to the viewport, where a
        // graphics view receives its mouse events.
        QMouseEvent move(QEvent::MouseMove, at(nTo), chart.viewport()->mapToGlobal(at(nTo)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(chart.viewport(), &move);
        QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, at(nTo));
    }

    const std::string m_strLog = FixturePath("details.log");
    std::shared_ptr<CScriptedPrompts> m_pPrompts = std::make_shared<CScriptedPrompts>();
    std::unique_ptr<CLogAnalyzerApp> m_pApp;
    QtMessageHandler m_previousHandler = nullptr;
    bool m_bTesters = false;
    std::vector<std::string> m_vecNotices;
};

TEST_F(DetailsWindowTest, ViewDetailsShowsAResizableWindowBesideTheUnchangedFrame) {
    Start({});
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    const QSize frameSize = pFrame->size();
    // The window does not exist until the command is first used.
    EXPECT_EQ(m_pApp->GetDetailsWindow(), nullptr);
    CDetailsWindow* pDetails = ShowDetails();
    ASSERT_NE(pDetails, nullptr);
    EXPECT_TRUE(pDetails->isVisible());
    EXPECT_TRUE(pDetails->isWindow());
    EXPECT_TRUE(pFrame->GetCommand(res::ID_VIEW_DETAILS)->isChecked());
    // A window of fixed size has equal minimum and maximum sizes.
    EXPECT_NE(pDetails->minimumSize(), pDetails->maximumSize());
    pDetails->resize(900, 640);
    EXPECT_EQ(pDetails->size(), QSize(900, 640));
    EXPECT_EQ(pFrame->size(), frameSize);
    EXPECT_GT(pDetails->pos().x(), pFrame->frameGeometry().left());
    QStringList tabs;
    for (int i = 0; i < pDetails->Tabs()->count(); ++i) tabs << pDetails->Tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"时间", "路径", "错误", "来源页", "客户端", "主机与错误码"}));
    // The toolbar button is the same command.
    QList<int> ids;
    // Each toolbar action carries its command id as data, so the ids can be compared without
    // looking at captions.
    for (QAction* pAction : pFrame->m_pToolBar->actions()) ids << pAction->data().toInt();
    EXPECT_TRUE(ids.contains(res::ID_VIEW_DETAILS));

    Command(res::ID_VIEW_DETAILS);
    EXPECT_FALSE(pDetails->isVisible());
    EXPECT_FALSE(pFrame->GetCommand(res::ID_VIEW_DETAILS)->isChecked());
    // Its own close button hides it the same way.
    Command(res::ID_VIEW_DETAILS);
    // Closing must also clear the command's check mark; if it stayed set, the menu would show as
    // open a window that is gone from the screen.
    pDetails->close();
    EXPECT_FALSE(pFrame->GetCommand(res::ID_VIEW_DETAILS)->isChecked());
}

TEST_F(DetailsWindowTest, ARunAsksForEveryPanelOnlyWhileTheWindowIsShown) {
    Start({m_strLog});
    CLogAnalyzerDoc& doc = *m_pApp->GetDocument();
    // nPanels is a set of bits, and 0 asks for no panel.
    EXPECT_EQ(doc.GetAnalysisOptions().nPanels, 0U);
    EXPECT_EQ(View().m_nPanels, 0U);
    const std::string strRequests = Label(res::IDC_REQUESTS);

    // Shown after a run without panels: the same logs are analysed again, asking for all.
    CDetailsWindow* pDetails = ShowDetails();
    EXPECT_EQ(doc.GetAnalysisOptions().nPanels, unsigned{kPanelAll});
    EXPECT_EQ(View().m_nPanels, unsigned{kPanelAll});
    EXPECT_GT(pDetails->Table(PanelTable::kPaths)->model()->rowCount(), 0);
    EXPECT_TRUE(pDetails->Notice()->isHidden());
    // The second analysis replaces the first one's counts. Had it been added to them, the requests
    // would now be doubled.
    EXPECT_EQ(Label(res::IDC_REQUESTS), strRequests);

    // Hidden: the next run asks for none and leaves the tables empty.
    Command(res::ID_VIEW_DETAILS);
    m_pApp->OnFileNew();
    ASSERT_TRUE(m_pApp->OpenDocumentFile(m_strLog));
    FinishRun(doc);
    EXPECT_EQ(doc.GetAnalysisOptions().nPanels, 0U);
    // Hiding does not destroy the window, so the pointer is still good and its tables can be read.
    EXPECT_EQ(pDetails->Table(PanelTable::kPaths)->model()->rowCount(), 0);
    EXPECT_EQ(Label(res::IDC_REQUESTS), strRequests);
}

TEST_F(DetailsWindowTest, TablesHoldEveryPanelRowInTheFormsOrderAndSortByAHeaderClick) {
    Start({});
    CDetailsWindow* pDetails = ShowDetails();
    ASSERT_TRUE(m_pApp->OpenDocumentFile(m_strLog));
    FinishRun(*m_pApp->GetDocument());
    const Records reference =
        ReferenceRecords(m_strLog, {QStringLiteral("--panels"), QStringLiteral("all")});
    struct Case {
        PanelTable table;
        const char* pszKind;
    };
    const Case cases[] = {{PanelTable::kPaths, "path"},
                          {PanelTable::kErrors, "error"},
                          {PanelTable::kReferrers, "referrer"},
                          {PanelTable::kAgents, "agent"},
                          {PanelTable::kHostStatus, "hoststatus"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKind);
        const Records rows = Kind(reference, c.pszKind);
        // Without this, a kind missing from the reference and an empty table would compare equal
        // and prove nothing.
        ASSERT_FALSE(rows.empty());
        // The same index serves the table and the reference rows, because Kind has removed the
        // leading field.
        const auto nCount = static_cast<std::size_t>(PanelCountColumn(c.table));
        EXPECT_EQ(TableRows(*pDetails->Table(c.table)), InTableOrder(rows, nCount));
    }
    // The host-by-status table lists the form's hosts in the form's order.
    Records formHosts;
    for (const auto& row : TableRows(*View().HostTable())) formHosts.push_back({row[0], row[1]});
    Records statusHosts;
    for (const auto& row : TableRows(*pDetails->Table(PanelTable::kHostStatus)))
        statusHosts.push_back({row[0], row[1]});
    EXPECT_EQ(statusHosts, formHosts);

    // A header click sorts as the form's tables do: descending first, then ascending.
    CReportTable& paths = *pDetails->Table(PanelTable::kPaths);
    // Gives the header enough width for the columns clicked below to lie within its viewport.
    paths.resize(600, 400);
    Records before = TableRows(paths);
    // Clicks the middle of the section, away from its edges, where a press would take hold of the
    // resize handle.
    const auto click = [&](int nSection) {
        QHeaderView* pHeader = paths.horizontalHeader();
        const QPoint at(
            pHeader->sectionViewportPosition(nSection) + pHeader->sectionSize(nSection) / 2,
            pHeader->height() / 2);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, at);
    };
    // The cases build on each other: the first click on column 3 sorts descending, the second
    // reverses it, and the click on column 1 starts again with descending, now comparing text.
    // Changing their order changes what is expected.
    for (const auto& [nColumn, bAscending, nType] :
         {std::tuple{3, false, SORT_INT}, std::tuple{3, true, SORT_INT},
          std::tuple{1, false, SORT_TEXT}}) {
        click(nColumn);
        std::vector<reference::Row> expected;
        // The expected order starts from the rows as the previous click left them, not from the
        // opening order, since each click sorts what the table then holds.
        for (auto& row : before) expected.push_back({row, 0});
        reference::SortRange(expected, static_cast<std::size_t>(nColumn), nType, bAscending, 0,
                             static_cast<int>(expected.size()) - 1);
        Records expectedRows;
        for (auto& row : expected) expectedRows.push_back(row.cells);
        EXPECT_EQ(TableRows(paths), expectedRows) << nColumn << " " << bAscending;
        before = TableRows(paths);
    }
}

TEST_F(DetailsWindowTest, ChartSeriesEqualTheTimePanelForEveryBucketAndTheBytesSwitch) {
    Start({});
    CDetailsWindow* pDetails = ShowDetails();
    ASSERT_TRUE(m_pApp->OpenDocumentFile(m_strLog));
    FinishRun(*m_pApp->GetDocument());
    CTimeChart& chart = *pDetails->Chart();
    struct Case {
        const char* pszChoice;
        const char* pszBucket;
    };
    // The auto bucket follows the log's span as the report command's does.
    for (const Case& c :
         {Case{"自动", "auto"}, Case{"分钟", "minute"}, Case{"小时", "hour"}, Case{"天", "day"}}) {
        SCOPED_TRACE(c.pszBucket);
        pDetails->BucketChoice()->setCurrentText(QString::fromUtf8(c.pszChoice));
        // The pass before this one ended with the bytes shown, and the checks below need the five
        // class series back.
        pDetails->BytesSwitch()->setChecked(false);
        const Records reference = ReferenceRecords(
            m_strLog, {QStringLiteral("--panels"), QStringLiteral("time"),
                       QStringLiteral("--bucket"), QString::fromUtf8(c.pszBucket)});
        const Records time = Kind(reference, "time");
        // The chart's buckets with lines, in order, and their figures.
        Records shown;
        // Holds the chart's index of each bucket with requests, because the chart also keeps empty
        // ones. If only buckets 0 and 2 have requests, this is {0, 2}, and entry k belongs to
        // expected[k].
        std::vector<std::size_t> vecIndex;
        for (std::size_t i = 0; i < chart.Rows().size(); ++i) {
            const TimeRow& row = chart.Rows()[i];
            if (row.nRequests == 0) continue;
            shown.push_back({std::to_string(row.nRequests),
                             ToBytes(QString::number(static_cast<qlonglong>(row.nBytes.Value())))});
            for (std::uint64_t n : row.classes) shown.back().push_back(std::to_string(n));
            vecIndex.push_back(i);
        }
        Records expected;
        // The first field of a time record names the bucket and is left out. The rest is requests,
        // bytes and then five class counts, the layout in which shown was filled.
        for (const auto& row : time) expected.emplace_back(row.begin() + 1, row.end());
        EXPECT_EQ(shown, expected);
        // The series: class c stands on the classes below it, flat across each bucket.
        const QList<QAbstractSeries*> series = chart.chart()->series();
        // Must hold before the loop below indexes the series by class.
        ASSERT_EQ(series.size(), 5);
        for (std::size_t k = 0; k < vecIndex.size(); ++k) {
            double below = 0;
            for (int c = 0; c < 5; ++c) {
                auto* pArea = qobject_cast<QAreaSeries*>(series[c]);
                ASSERT_NE(pArea, nullptr);
                // Each bucket adds two points to the upper line, its left edge at 2 * i and its
                // right edge at 2 * i + 1. Bucket 3 therefore has points 6 and 7, at x = 3 and x =
                // 4.
                const QPointF left = pArea->upperSeries()->at(static_cast<int>(2 * vecIndex[k]));
                const QPointF right =
                    pArea->upperSeries()->at(static_cast<int>(2 * vecIndex[k] + 1));
                EXPECT_EQ(left.x(), static_cast<double>(vecIndex[k]));
                EXPECT_EQ(right.x(), static_cast<double>(vecIndex[k] + 1));
                EXPECT_EQ(left.y(), right.y());
                // A class's own count is its upper line less that of the class below. With counts
                // 0, 5, 1, 0, 0 the lines are at 0, 5, 6, 6, 6, and the differences give the
                // counts back. Class c is field 2 + c, after requests and bytes.
                EXPECT_EQ(left.y() - below, std::stod(expected[k][2 + c])) << c;
                below = left.y();
            }
            // After the last class the stack has reached the bucket's total, so the five classes
            // together account for its requests.
            EXPECT_EQ(below, std::stod(expected[k][0]));
        }
        // Bytes: one series, the bytes per bucket.
        pDetails->BytesSwitch()->setChecked(true);
        ASSERT_EQ(chart.chart()->series().size(), 1);
        auto* pBytes = qobject_cast<QAreaSeries*>(chart.chart()->series().front());
        for (std::size_t k = 0; k < vecIndex.size(); ++k)
            EXPECT_EQ(pBytes->upperSeries()->at(static_cast<int>(2 * vecIndex[k])).y(),
                      std::stod(expected[k][1]));
    }
}

TEST_F(DetailsWindowTest, HoveringABucketShowsItsFigures) {
    CDetailsWindow* pDetails = RunWithHourlyChart();
    ASSERT_NE(pDetails, nullptr);
    CTimeChart& chart = *pDetails->Chart();
    ASSERT_FALSE(chart.Rows().empty());
    // 1.5 is the middle of bucket 1; the y given here is not used.
    const QPointF inChart = chart.chart()->mapToPosition(QPointF(1.5, 0));
    const QPoint at = chart.mapFromScene(
        chart.chart()->mapToScene(QPointF(inChart.x(), chart.chart()->plotArea().center().y())));
    EXPECT_EQ(chart.BucketAt(at), 1);
    const TimeRow& row = chart.Rows()[1];
    const std::string text = ToBytes(chart.BucketFigures(1));
    // Bucket 1 is the log's second hour, written in the log's own offset from UTC.
    EXPECT_NE(text.find("2000-10-10 12:00 (-07:00)"), std::string::npos) << text;
    EXPECT_NE(text.find("访问次数: " + std::to_string(row.nRequests)), std::string::npos) << text;
    EXPECT_NE(text.find("4xx: " + std::to_string(row.classes[kClass4xx])), std::string::npos)
        << text;
    // The view's top left corner is outside the plot, where no bucket is hit.
    EXPECT_EQ(chart.BucketAt(QPoint(0, 0)), -1);
}

TEST_F(DetailsWindowTest, APeriodDraggedOnTheChartNarrowsTheFormToIt) {
    CDetailsWindow* pDetails = RunWithHourlyChart();
    ASSERT_NE(pDetails, nullptr);
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    EXPECT_FALSE(pFrame->GetCommand(res::ID_FILTER_PERIOD)->isEnabled());
    EXPECT_FALSE(pFrame->GetCommand(res::ID_FILTER_CLEAR)->isEnabled());
    EXPECT_TRUE(pFrame->m_pFilterPane->isHidden());

    // Hours 12:00 and 13:00 of the log.
    DragAcross(*pDetails->Chart(), 1, 2);
    // The selection names its first and last bucket, both included, so a drag from the middle of
    // one to the middle of the other takes both whole.
    ASSERT_EQ(pDetails->Chart()->Selection(), std::optional(std::pair(1, 2)));
    Command(res::ID_FILTER_PERIOD);
    // Bucket 2 starts at 13:00 and is included, so the period ends an hour later, at 14:00.
    const QStringList period = {QStringLiteral("--since"), QStringLiteral("2000-10-10T12:00-07:00"),
                                QStringLiteral("--until"),
                                QStringLiteral("2000-10-10T14:00-07:00")};
    EXPECT_EQ(ShownForm(), ReferenceForm(m_strLog, period));
    // The details window shows the period's panels too.
    const Records reference = ReferenceRecords(
        m_strLog, QStringList{QStringLiteral("--panels"), QStringLiteral("paths")} + period);
    // The count is in column 2, after the two columns that make up a path's key.
    EXPECT_EQ(TableRows(*pDetails->Table(PanelTable::kPaths)),
              InTableOrder(Kind(reference, "path"), 2));
    // Both windows say that a filter is on, and which.
    const std::string strPane = ToBytes(pFrame->m_pFilterPane->text());
    EXPECT_TRUE(pFrame->m_pFilterPane->isVisible());
    EXPECT_NE(strPane.find("筛选: 时段 2000-10-10 12:00 -07:00 至 2000-10-10 14:00 -07:00"),
              std::string::npos)
        << strPane;
    EXPECT_NE(strPane.find("筛除 " + Value(reference, "filtered") + " 行"), std::string::npos)
        << strPane;
    // The details window repeats the frame's filter text to the letter.
    EXPECT_EQ(ToBytes(pDetails->FilterLine()->text()), strPane);

    // One command clears it.
    Command(res::ID_FILTER_CLEAR);
    // Clearing has to analyse the log again, since the filtered run holds only part of its
    // figures.
    EXPECT_EQ(ShownForm(), ReferenceForm(m_strLog, {}));
    EXPECT_TRUE(pFrame->m_pFilterPane->isHidden());
    EXPECT_TRUE(pDetails->FilterLine()->isHidden());
    EXPECT_FALSE(pFrame->GetCommand(res::ID_FILTER_CLEAR)->isEnabled());
}

TEST_F(DetailsWindowTest, DoubleClickingAHostThenAStatusNarrowsToBothTogether) {
    Start({m_strLog});
    // Qt's view turns a double click into this signal.
    const auto doubleClick = [](CReportTable& table, int nRow) {
        // The signal carries the index of the clicked row's first cell.
        emit table.doubleClicked(table.model()->index(nRow, 0));
    };
    // The second host of the form.
    const std::string strHost(View().m_listHost.GetItemText(1, 0));
    // strHost is a copy taken before this call, because the run it starts fills the list anew and
    // row 1 no longer holds that host.
    doubleClick(*View().HostTable(), 1);
    FinishRun(*m_pApp->GetDocument());
    const QStringList host = {QStringLiteral("--host"), QString::fromStdString(strHost)};
    EXPECT_EQ(ShownForm(), ReferenceForm(m_strLog, host));
    ASSERT_EQ(View().m_listHost.GetItemCount(), 1);
    EXPECT_EQ(m_pApp->GetFilter().vecHosts, std::vector<std::string>{strHost});

    // Read after the host filter has taken effect, so it is a status which that host has and the
    // two filters together leave something to show.
    const std::string strStatus(View().m_listStatus.GetItemText(0, 0));
    doubleClick(*View().StatusTable(), 0);
    FinishRun(*m_pApp->GetDocument());
    const QStringList both =
        host + QStringList{QStringLiteral("--status"), QString::fromStdString(strStatus)};
    EXPECT_EQ(ShownForm(), ReferenceForm(m_strLog, both));
    const std::string strPane = ToBytes(m_pApp->GetMainWnd()->m_pFilterPane->text());
    EXPECT_NE(strPane.find("主机 " + strHost), std::string::npos) << strPane;
    EXPECT_NE(strPane.find("错误码 " + strStatus), std::string::npos) << strPane;

    // A status alone, after clearing.
    Command(res::ID_FILTER_CLEAR);
    // Returns true when the narrower analysis can be made; the test with standard input sees it
    // refused for a host.
    ASSERT_TRUE(m_pApp->NarrowToStatus("404"));
    FinishRun(*m_pApp->GetDocument());
    EXPECT_EQ(ShownForm(),
              ReferenceForm(m_strLog, {QStringLiteral("--status"), QStringLiteral("404")}));
}

// Each way of narrowing, alone and together, against the report command itself run with the
// options that narrowing stands for: the whole form, every panel table and the chart.
TEST_F(DetailsWindowTest, EachNarrowingShowsWhatTheReportCommandPrintsWithTheSameOptions) {
    CDetailsWindow* pDetails = RunWithHourlyChart();
    ASSERT_NE(pDetails, nullptr);
    CTimeChart& chart = *pDetails->Chart();

    // The order of steps within a case matters: the period comes first, while the chart still
    // covers the whole log and buckets 1 and 2 are the hours 12:00 and 13:00.
    enum class Step { kPeriod, kHost, kStatus };
    // Narrows the window one step (a period dragged on the chart and run, a double click on the
    // form's second host or first status) and adds the report command's options for it.
    const auto narrow = [&](Step step, QStringList& options) {
        const auto doubleClick = [&](CReportTable& table, int nRow) {
            emit table.doubleClicked(table.model()->index(nRow, 0));
            FinishRun(*m_pApp->GetDocument());
        };
        switch (step) {
            case Step::kPeriod:
                // Hours 12:00 and 13:00 of the log.
                DragAcross(chart, 1, 2);
                Command(res::ID_FILTER_PERIOD);
                options << QStringLiteral("--since") << QStringLiteral("2000-10-10T12:00-07:00")
                        << QStringLiteral("--until") << QStringLiteral("2000-10-10T14:00-07:00");
                break;
            case Step::kHost: {
                // An earlier step may have left a single host, in which case the first row is
                // used.
                const int nRow = View().m_listHost.GetItemCount() > 1 ? 1 : 0;
                // The host is read before the double click, as the run that follows changes the
                // list.
                options << QStringLiteral("--host")
                        << QString::fromStdString(
                               std::string(View().m_listHost.GetItemText(nRow, 0)));
                doubleClick(*View().HostTable(), nRow);
                break;
            }
            case Step::kStatus:
                options << QStringLiteral("--status")
                        << QString::fromStdString(
                               std::string(View().m_listStatus.GetItemText(0, 0)));
                doubleClick(*View().StatusTable(), 0);
                break;
        }
    };
    // The panel tables' rows as the report's records give them: the key's columns joined by one
    // space, as the record's first field holds them; the host-by-status table without its hits.
    struct Table {
        PanelTable table;
        const char* pszKind;
        // How many of the table's leading columns form the key.
        int nKeyColumns;
    };
    const Table tables[] = {{PanelTable::kPaths, "path", 2},
                            {PanelTable::kErrors, "error", 3},
                            {PanelTable::kReferrers, "referrer", 1},
                            {PanelTable::kAgents, "agent", 1},
                            {PanelTable::kHostStatus, "hoststatus", 1}};
    const auto tableAsRecords = [&](const Table& t) {
        Records rows;
        // A copy of each row, which is then reshaped: with three key columns, {"a", "b", "c", "7"}
        // becomes {"a b c", "7"}.
        for (auto row : TableRows(*pDetails->Table(t.table))) {
            for (int c = 1; c < t.nKeyColumns; ++c)
                row[0].append(" ").append(row[static_cast<std::size_t>(c)]);
            // Removes the key columns already joined into the first. With a single key column the
            // range is empty and nothing goes.
            row.erase(row.begin() + 1, row.begin() + t.nKeyColumns);
            if (t.table == PanelTable::kHostStatus) row.erase(row.begin() + 1);
            rows.push_back(std::move(row));
        }
        // Both sides are sorted, so only the content is compared here.
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    // The empty case compares the whole log without a filter.
    const std::vector<std::vector<Step>> cases = {{},
                                                  {Step::kPeriod},
                                                  {Step::kHost},
                                                  {Step::kStatus},
                                                  {Step::kHost, Step::kStatus},
                                                  {Step::kPeriod, Step::kHost, Step::kStatus}};
    for (const std::vector<Step>& steps : cases) {
        // Filters add up, so the previous case's must go first. The command is disabled when no
        // filter is on, and Command would then fail the test.
        if (m_pApp->GetMainWnd()->GetCommand(res::ID_FILTER_CLEAR)->isEnabled())
            Command(res::ID_FILTER_CLEAR);
        QStringList options;
        // Each step waits for its run, so the next one picks its host or status from the lists
        // already narrowed.
        for (const Step step : steps) narrow(step, options);
        SCOPED_TRACE(ToBytes(options.join(QLatin1Char(' '))));
        // The hour given here must match the bucket chosen for the chart in RunWithHourlyChart.
        const Records report = ReportRecords(
            m_strLog, options + QStringList{QStringLiteral("--panels"), QStringLiteral("all"),
                                            QStringLiteral("--bucket"), QStringLiteral("hour")});
        EXPECT_EQ(ShownIn(View()), FromRecords(report));
        for (const Table& t : tables) {
            Records expected;
            for (auto row : Kind(report, t.pszKind)) {
                // The two sides escape special characters differently. The report's field is first
                // turned back into the raw text, then escaped in the way the tables show it.
                for (std::string& cell : row) cell = EscapeForTerminal(UnescapeTsvField(cell));
                expected.push_back(std::move(row));
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(tableAsRecords(t), expected) << t.pszKind;
        }
        // The chart: its buckets with requests, in order, with their figures, and the top of the
        // stacked series at each of them.
        Records shown;
        const QList<QAbstractSeries*> series = chart.chart()->series();
        ASSERT_EQ(series.size(), 5);
        // The last series lies on top of the other four, so its upper line is the bucket's total.
        auto* pTop = qobject_cast<QAreaSeries*>(series.back());
        ASSERT_NE(pTop, nullptr);
        for (std::size_t i = 0; i < chart.Rows().size(); ++i) {
            const TimeRow& row = chart.Rows()[i];
            if (row.nRequests == 0) continue;
            shown.push_back({std::to_string(row.nRequests),
                             ToBytes(QString::number(static_cast<qlonglong>(row.nBytes.Value())))});
            for (std::uint64_t n : row.classes) shown.back().push_back(std::to_string(n));
            EXPECT_EQ(pTop->upperSeries()->at(static_cast<int>(2 * i)).y(),
                      static_cast<double>(row.nRequests));
        }
        Records expected;
        // The report's time records have two fields before the figures, where those of the
        // reference script have one.
        for (const auto& row : Kind(report, "time"))
            expected.emplace_back(row.begin() + 2, row.end());
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(DetailsWindowTest, ALogFromStandardInputIsNotReadAgainAndTheWindowSaysSo) {
    // Standard input is the fixture, for as long as the test runs.
    const int nSaved = ::dup(STDIN_FILENO);
    const int nLog = ::open(m_strLog.c_str(), O_RDONLY);
    ASSERT_GE(nLog, 0);
    // From here descriptor 0 refers to the fixture, and closing nLog leaves it open there. nSaved
    // keeps the real standard input, which is put back at the end because later tests in the same
    // process share it.
    ASSERT_EQ(::dup2(nLog, STDIN_FILENO), STDIN_FILENO);
    ::close(nLog);
    Start({kStandardInputPath});
    const std::string strRequests = Label(res::IDC_REQUESTS);
    // Shows that the log was really read once; otherwise the comparison at the end could be of two
    // empty results.
    EXPECT_NE(strRequests, "0");
    // The refusal is reported by the return value and by one notice; no run starts and the filter
    // stays unset.
    EXPECT_FALSE(m_pApp->NarrowToHost("10.0.0.1"));
    ASSERT_EQ(m_vecNotices.size(), 1U);
    EXPECT_EQ(m_vecNotices.front(), "日志来自标准输入，只能读取一次，无法按筛选条件重新分析。");
    EXPECT_FALSE(m_pApp->GetDocument()->IsAnalysisRunning());
    EXPECT_FALSE(m_pApp->GetFilter().HasFilter());
    // The details window explains why it is empty instead of reading the pipe again.
    CDetailsWindow* pDetails = ShowDetails();
    EXPECT_FALSE(m_pApp->GetDocument()->IsAnalysisRunning());
    EXPECT_TRUE(pDetails->Notice()->isVisible());
    EXPECT_NE(ToBytes(pDetails->Notice()->text()).find("标准输入"), std::string::npos);
    // The figures of the one possible reading must survive; a second reading would have replaced
    // them.
    EXPECT_EQ(Label(res::IDC_REQUESTS), strRequests);
    ::dup2(nSaved, STDIN_FILENO);
    ::close(nSaved);
}

TEST_F(DetailsWindowTest, FindJumpsToTheNextHostOrTheNextRowOfTheTableInFront) {
    Start({});
    CDetailsWindow* pDetails = ShowDetails();
    ASSERT_TRUE(m_pApp->OpenDocumentFile(m_strLog));
    FinishRun(*m_pApp->GetDocument());
    // The host table: hosts containing "10.0.0." in table order, wrapping around.
    std::vector<int> vecHosts;
    for (int r = 0; r < View().m_listHost.GetItemCount(); ++r) {
        // Only column 0, the host, is searched, as the find under test does for this table.
        if (View().m_listHost.GetItemText(r, 0).find("10.0.0.") != std::string_view::npos)
            vecHosts.push_back(r);
    }
    // With a single match, going to the next one could not be told from staying in place.
    ASSERT_GE(vecHosts.size(), 2U);
    // FindNext searches the table of the active window, so the frame has to be the active one for
    // this part.
    QApplication::setActiveWindow(m_pApp->GetMainWnd());

    // Runs one step past the number of matches to see the search wrap: with three matches, i = 3
    // gives 3 % 3 = 0, the first again.
    for (int i = 0; i <= static_cast<int>(vecHosts.size()); ++i) {
        const int nExpected = vecHosts[static_cast<std::size_t>(i) % vecHosts.size()];
        EXPECT_EQ(m_pApp->FindNext(QStringLiteral("10.0.0.")), nExpected);
        EXPECT_EQ(View().HostTable()->currentIndex().row(), nExpected);
    }
    // Hits are not host text.
    EXPECT_EQ(m_pApp->FindNext(QStringLiteral("zzz")), -1);
    // A text that is not found gives -1 and also a notice, whose text is checked next.
    ASSERT_FALSE(m_vecNotices.empty());
    EXPECT_EQ(m_vecNotices.back(), "找不到“zzz”。");

    // The details window in front: its current table, any column.
    pDetails->Tabs()->setCurrentIndex(CDetailsWindow::kTabFirstTable +
                                      static_cast<int>(PanelTable::kAgents));
    QApplication::setActiveWindow(pDetails);
    // Were the details window not active, the search would go to the host table and the failure
    // below would be hard to read.
    ASSERT_TRUE(pDetails->isActiveWindow());
    // The list behind the table, whose row numbers are also those of the table's model.
    const CListCtrlEx& agents = View().m_listPanels[static_cast<std::size_t>(PanelTable::kAgents)];
    int nCurl = -1;
    // Stops at the first match, which is the row a search in a table without an earlier find
    // should reach.
    for (int r = 0; r < agents.GetItemCount() && nCurl < 0; ++r) {
        if (agents.GetItemText(r, 0).starts_with("curl")) nCurl = r;
    }
    ASSERT_GE(nCurl, 0);
    // The text is in capitals while the row begins in small letters, so the search must ignore
    // case.
    EXPECT_EQ(m_pApp->FindNext(QStringLiteral("CURL")), nCurl);
    EXPECT_EQ(pDetails->CurrentTable()->currentIndex().row(), nCurl);
    // Ctrl+F is the Edit menu's Find in this window too.
    EXPECT_TRUE(pDetails->actions().contains(m_pApp->GetMainWnd()->GetCommand(res::ID_EDIT_FIND)));
    EXPECT_EQ(m_pApp->GetMainWnd()->GetCommand(res::ID_EDIT_FIND)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+F")));
}

}  // namespace
}  // namespace quelbrin::test
