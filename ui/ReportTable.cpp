#include "ui/ReportTable.h"

#include <QHeaderView>

#include "ui/ListModel.h"

namespace quelbrin {

CReportTable::CReportTable(CListCtrlEx& list, QWidget* pParent)
    : QTableView(pParent), m_list(list), m_pModel(new CListModel(list, this)) {
    setModel(m_pModel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::StyledPanel);
    // A column is often wider than the table (a long host name, an IPv6 address, a host column
    // the user widened): scrolling by whole columns would jump over most of it, and a step
    // would move the view by as little as the last column overhangs. Pixels reach every part.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Fixed row heights keep scrolling through a million rows cheap.
    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* pColumns = horizontalHeader();
    pColumns->setSectionsClickable(true);
    pColumns->setSortIndicatorShown(false);
    pColumns->setHighlightSections(false);
    pColumns->setStretchLastSection(false);
    pColumns->setSectionResizeMode(QHeaderView::Interactive);

    connect(pColumns, &QHeaderView::sectionClicked, this, &CReportTable::OnHeaderClicked);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &CReportTable::ApplyColumns);
    ApplyColumns();
}

// Widths are set once per column, when the column appears; the user may drag them afterwards.
void CReportTable::ApplyColumns() {
    const int nColumns = m_list.GetColumnCount();
    for (int c = m_nColumnsApplied; c < nColumns; ++c) {
        const int nWidth = m_list.GetColumn(c).nWidth;
        if (nWidth >= 0) horizontalHeader()->resizeSection(c, nWidth);
    }
    m_nColumnsApplied = nColumns;
}

void CReportTable::OnHeaderClicked(int nSection) {
    m_list.OnColumnClick(nSection);
}

}  // namespace quelbrin
