#include "ui/ReportTable.h"

#include <QHeaderView>
#include <algorithm>

#include "ui/ListModel.h"

namespace quelbrin {

namespace {
constexpr unsigned kSelectionBits = LVIS_SELECTED | LVIS_FOCUSED;
}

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
    connect(m_pModel, &CListModel::rowsRestated, this, &CReportTable::OnRowsRestated);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &CReportTable::ApplyColumns);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CReportTable::OnSelectionChanged);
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

void CReportTable::OnRowsRestated(int nFirst, int nLast) {
    if (m_bSyncing) return;
    const int nCount = m_list.GetItemCount();
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, nCount - 1);
    for (int r = nFirst; r <= nLast; ++r) {
        if (m_list.GetItemState(r, LVIS_SELECTED) != 0) {
            SelectRow(r);
            return;
        }
    }
    // No selected row in the range: the view's selection is stale if its row lost the bit.
    const QModelIndexList rows = selectionModel()->selectedRows();
    const bool bStale = std::any_of(rows.begin(), rows.end(), [&](const QModelIndex& index) {
        return index.row() >= nCount || m_list.GetItemState(index.row(), LVIS_SELECTED) == 0;
    });
    if (bStale) SelectRow(-1);
}

void CReportTable::SelectRow(int nRow) {
    m_bSyncing = true;
    if (nRow < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex index = m_pModel->index(nRow, 0);
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_bSyncing = false;
}

void CReportTable::OnSelectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    if (m_bSyncing) return;
    m_bSyncing = true;
    const int nCount = m_list.GetItemCount();
    for (const QModelIndex& index : deselected.indexes()) {
        if (index.column() == 0 && index.row() < nCount)
            m_list.SetItemState(index.row(), 0, kSelectionBits);
    }
    for (const QModelIndex& index : selected.indexes()) {
        if (index.column() == 0 && index.row() < nCount) {
            m_list.SetItemState(index.row(), kSelectionBits, kSelectionBits);
        }
    }
    m_bSyncing = false;
}

}  // namespace quelbrin
