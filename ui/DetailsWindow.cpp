/*
 * Builds a separate window with a time chart on the first tab and one report table on each tab
 * after it. Report data flows one way, from the view into the widgets. A change of the view's
 * panels or of the bucket choice leads to UpdateChart, which fetches rows for a bucket size,
 * coarsens them if there are too many, fills the gaps and hands them to the chart. A selection on
 * the chart travels back out as a signal, and SelectedPeriod turns it into time bounds from the
 * rows the chart then holds.
 */
#include "ui/DetailsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "res/DetailsStrings.h"
#include "res/Strings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/PanelTexts.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"
#include "ui/TimeChart.h"

namespace quelbrin {
namespace {

// More buckets than this make a chart nobody can read and a drawing that takes seconds: a log of
// years in minutes. The chart then takes the next larger bucket.
constexpr std::size_t kMaxChartBuckets = 20000;

// The rows with a zero row for each empty bucket between two of the same offset, so that the
// chart's time runs evenly (the panel lists only the buckets that have lines). A gap that would
// take the chart past kMaxChartBuckets stays a gap.
std::vector<TimeRow> WithEmptyBuckets(const std::vector<TimeRow>& vecRows, Bucket bucket) {
    // With hour buckets (a step of 3600) and rows starting at 0 and 10800, the gap is 10800 / 3600
    // - 1 = 2, so zero rows go in at 3600 and 7200. Adjacent rows give 0 and add nothing.
    const std::int64_t nStep = BucketSeconds(bucket);
    std::vector<TimeRow> vecAll;
    vecAll.reserve(vecRows.size());
    for (const TimeRow& row : vecRows) {
        if (!vecAll.empty() && nStep > 0) {
            const TimeRow& last = vecAll.back();
            const std::int64_t nGap = (row.nStart - last.nStart) / nStep - 1;
            // The test for a positive gap has to come before the cast, which would turn a negative
            // gap into a huge unsigned number. The limit holds back only the filler: rows from the
            // panel are appended whatever the count.
            if (row.nOffsetMinutes == last.nOffsetMinutes && nGap > 0 &&
                static_cast<std::size_t>(nGap) + vecAll.size() < kMaxChartBuckets) {
                // Start and offset are copied out first because `last` refers into vecAll, and the
                // push_back below may reallocate it.
                TimeRow empty;
                empty.nStart = last.nStart;
                empty.nOffsetMinutes = last.nOffsetMinutes;
                for (std::int64_t i = 1; i <= nGap; ++i) {
                    vecAll.push_back(empty);
                    vecAll.back().nStart += i * nStep;
                }
            }
        }
        vecAll.push_back(row);
    }
    return vecAll;
}

// Plain text keeps markup characters in a message from being rendered. The label starts hidden, so
// it takes no room until there is text to show.
QLabel* NoteLabel() {
    auto* pLabel = new QLabel;
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setWordWrap(true);
    pLabel->hide();
    return pLabel;
}

}  // namespace

// The window keeps a reference to `view`, which must outlive it. Qt::Window makes it a top-level
// window even when it has a parent.
CDetailsWindow::CDetailsWindow(CLogAnalyzerView& view, QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_view(view) {
    setWindowTitle(Tr(res::kDetailsTitle) + QStringLiteral(" - ") + Tr(res::kAppName));
    setObjectName(QStringLiteral("details"));
    resize(760, 520);

    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout;
    m_pFilter = NoteLabel();
    m_pFilter->setObjectName(QStringLiteral("filter"));
    QFont bold = m_pFilter->font();
    bold.setBold(true);
    m_pFilter->setFont(bold);
    m_pCommands = new QToolBar;
    m_pCommands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pTop->addWidget(m_pFilter, 1);
    pTop->addWidget(m_pCommands);
    pLayout->addLayout(pTop);
    m_pNotice = NoteLabel();
    m_pNotice->setObjectName(QStringLiteral("notice"));
    pLayout->addWidget(m_pNotice);

    m_pTabs = new QTabWidget;
    pLayout->addWidget(m_pTabs, 1);

    auto* pTime = new QWidget;
    auto* pTimeLayout = new QVBoxLayout(pTime);
    auto* pControls = new QHBoxLayout;
    pControls->addWidget(new QLabel(Tr(res::kBucketLabel)));
    m_pBucket = new QComboBox;
    const std::pair<const char*, Bucket> kBuckets[] = {
        {res::kBucketAuto, Bucket::kAuto},
        {res::kBucketMinute, Bucket::kMinute},
        {res::kBucketHour, Bucket::kHour},
        {res::kBucketDay, Bucket::kDay},
    };
    // The item data is the enum value, which SetBucket searches for and UpdateChart casts back.
    for (const auto& [pszText, bucket] : kBuckets)
        m_pBucket->addItem(Tr(pszText), static_cast<int>(bucket));
    pControls->addWidget(m_pBucket);
    m_pBytes = new QCheckBox(Tr(res::kShowBytes));
    pControls->addWidget(m_pBytes);
    m_pSelection = new QLabel(Tr(res::kSelectionHint));
    pControls->addWidget(m_pSelection, 1);
    m_pNoTime = NoteLabel();
    m_pNoTime->setWordWrap(false);
    pControls->addWidget(m_pNoTime);
    pTimeLayout->addLayout(pControls);
    m_pChart = new CTimeChart;
    pTimeLayout->addWidget(m_pChart, 1);
    // Added before the tables, so that its index is kTabTime.
    m_pTabs->addTab(pTime, Tr(res::kTabTime));

    // The names must stand in PanelTable order, since the same index picks the view's list, the
    // table and, through Table(), the enum value.
    const char* kTabNames[kPanelTables] = {res::kTabPaths, res::kTabErrors, res::kTabReferrers,
                                           res::kTabAgents, res::kTabHostStatus};
    for (std::size_t i = 0; i < kPanelTables; ++i) {
        m_arrTables[i] = new CReportTable(m_view.m_listPanels[i]);
        m_pTabs->addTab(m_arrTables[i], Tr(kTabNames[i]));
    }

    // Connected only after the combo box is filled: adding its first item changes the index and
    // would call UpdateChart before the chart exists.
    connect(m_pBucket, &QComboBox::currentIndexChanged, this, [this] { UpdateChart(); });
    connect(m_pBytes, &QCheckBox::toggled, m_pChart, &CTimeChart::SetShowBytes);
    connect(m_pChart, &CTimeChart::SelectionChanged, this, [this] {
        const auto period = SelectedPeriod();
        m_pSelection->setText(
            period ? Tr(res::kSelection)
                         .arg(FormatTimeBound(period->first), FormatTimeBound(period->second))
                   : Tr(res::kSelectionHint));
        // Sent after the label is updated, so listeners find the window already showing the new
        // period.
        emit SelectionChanged();
    });
    connect(&m_view, &CLogAnalyzerView::PanelsChanged, this, &CDetailsWindow::UpdatePanels);
    // Shows what the view already holds, as the signal reports only later changes.
    UpdatePanels();
}

void CDetailsWindow::showEvent(QShowEvent* pEvent) {
    QWidget::showEvent(pEvent);
    emit VisibilityChanged(true);
}

void CDetailsWindow::hideEvent(QHideEvent* pEvent) {
    QWidget::hideEvent(pEvent);
    emit VisibilityChanged(false);
}

// Tab 3 gives m_arrTables[2], the referrers. An index of -1, when there is no current tab, also
// gives nullptr.
CReportTable* CDetailsWindow::CurrentTable() const {
    const int nTab = m_pTabs->currentIndex();
    if (nTab < kTabFirstTable) return nullptr;
    return m_arrTables[static_cast<std::size_t>(nTab - kTabFirstTable)];
}

// The toolbar does not take ownership of the action.
void CDetailsWindow::AddCommand(QAction* pAction) {
    m_pCommands->addAction(pAction);
}

void CDetailsWindow::SetFilterText(const QString& text) {
    m_pFilter->setText(text);
    m_pFilter->setVisible(!text.isEmpty());
}

void CDetailsWindow::SetNotice(const QString& text) {
    m_pNotice->setText(text);
    m_pNotice->setVisible(!text.isEmpty());
}

// Changing the index triggers UpdateChart through the combo box's signal; choosing the current
// bucket again does nothing.
void CDetailsWindow::SetBucket(Bucket bucket) {
    m_pBucket->setCurrentIndex(m_pBucket->findData(static_cast<int>(bucket)));
}

// Only the chart needs new rows pushed to it; the tables were given the view's own lists when they
// were built.
void CDetailsWindow::UpdatePanels() {
    UpdateChart();
}

void CDetailsWindow::UpdateChart() {
    const CTimePanel& time = m_view.m_timePanel;
    Bucket bucket = static_cast<Bucket>(m_pBucket->currentData().toInt());
    if (bucket == Bucket::kAuto) bucket = time.AutoBucket();
    std::vector<TimeRow> vecRows = time.Rows(bucket);
    // 30000 minute rows become hour rows, and day rows if those are still too many. Days are the
    // last resort and are shown whatever their count. The combo box keeps the user's choice.
    while (vecRows.size() > kMaxChartBuckets && bucket != Bucket::kDay) {
        bucket = bucket == Bucket::kMinute ? Bucket::kHour : Bucket::kDay;
        vecRows = time.Rows(bucket);
    }
    m_pChart->SetRows(WithEmptyBuckets(vecRows, bucket), bucket);
    m_pNoTime->setText(Tr(res::kNoTime).arg(time.NoTime()));
    m_pNoTime->setVisible(time.NoTime() != 0);
}

std::optional<std::pair<TimeBound, TimeBound>> CDetailsWindow::SelectedPeriod() const {
    const auto selection = m_pChart->Selection();
    if (!selection) return std::nullopt;
    const std::vector<TimeRow>& rows = m_pChart->Rows();
    const TimeRow& first = rows[static_cast<std::size_t>(selection->first)];
    const TimeRow& last = rows[static_cast<std::size_t>(selection->second)];
    const TimeBound since{first.nStart, first.nOffsetMinutes};
    // Uses the chart's own bucket, which may be coarser than the one chosen. With hour buckets, a
    // last row starting at 7200 ends the period at 10800.
    const TimeBound until{last.nStart + BucketSeconds(m_pChart->RowBucket()), last.nOffsetMinutes};
    return std::pair(since, until);
}

}  // namespace quelbrin
