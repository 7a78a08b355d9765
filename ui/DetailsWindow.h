#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "engine/run/AnalysisOptions.h"
#include "report/PanelTables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QToolBar;
class QAction;

namespace quelbrin {

class CLogAnalyzerView;
class CReportTable;
class CTimeChart;

// The details of the current run beside the main frame: the time chart and the paths, errors,
// referrers, agents and host-by-status tables, each on a tab. Resizable, unlike the frame. The
// rows live in the view (its panel lists), as the form's tables do; this window only shows them.
class CDetailsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CDetailsWindow(CLogAnalyzerView& view, QWidget* pParent = nullptr);

    // Tabs, in order: the chart, then the tables in PanelTable order.
    enum Tab { kTabTime, kTabFirstTable };

    QTabWidget* Tabs() const { return m_pTabs; }
    CTimeChart* Chart() const { return m_pChart; }
    CReportTable* Table(PanelTable table) const {
        return m_arrTables[static_cast<std::size_t>(table)];
    }
    // The table on the tab in front, or nullptr when the chart is.
    CReportTable* CurrentTable() const;
    QComboBox* BucketChoice() const { return m_pBucket; }
    QCheckBox* BytesSwitch() const { return m_pBytes; }
    QLabel* FilterLine() const { return m_pFilter; }
    QLabel* Notice() const { return m_pNotice; }

    // The commands shown above the tabs (narrow to the selected period, clear the filter).
    void AddCommand(QAction* pAction);
    // The filter line: what the run's filter keeps; hidden when empty.
    void SetFilterText(const QString& text);
    // A notice instead of the panels (none computed, a log that cannot be read again); hidden
    // when empty.
    void SetNotice(const QString& text);
    // The chart's bucket size: kAuto follows the log's span.
    void SetBucket(Bucket bucket);
    // The period of the buckets selected on the chart, as filter bounds: the first bucket's start
    // to the last one's end, each with its offset. Nothing when none is selected.
    std::optional<std::pair<TimeBound, TimeBound>> SelectedPeriod() const;

signals:
    void SelectionChanged();
    // Shown or hidden, by the View menu or the window's own close button.
    void VisibilityChanged(bool bVisible);

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

public slots:
    // The view's panels changed: shows them.
    void UpdatePanels();

private:
    void UpdateChart();

    CLogAnalyzerView& m_view;
    QTabWidget* m_pTabs = nullptr;
    CTimeChart* m_pChart = nullptr;
    QComboBox* m_pBucket = nullptr;
    QCheckBox* m_pBytes = nullptr;
    QLabel* m_pSelection = nullptr;
    QLabel* m_pNoTime = nullptr;
    QLabel* m_pFilter = nullptr;
    QLabel* m_pNotice = nullptr;
    QToolBar* m_pCommands = nullptr;
    std::array<CReportTable*, kPanelTables> m_arrTables{};
};

}  // namespace quelbrin
