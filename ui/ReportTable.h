#pragma once

#include <QTableView>

#include "report/ListCtrlEx.h"

namespace quelbrin {

class CListModel;

// The report-style list control: a CListCtrlEx row store shown in a table with grid lines,
// full-row single selection and the store's column headings, widths and alignments. A header
// click sorts the store (descending first, then toggling); the selection lives in the rows'
// state bits, so it follows its row when rows are exchanged.
class CReportTable final : public QTableView {
    Q_OBJECT
public:
    explicit CReportTable(CListCtrlEx& list, QWidget* pParent = nullptr);

    CListCtrlEx& List() const { return m_list; }

private:
    void ApplyColumns();
    void OnHeaderClicked(int nSection);
    void OnRowsRestated(int nFirst, int nLast);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void SelectRow(int nRow);

    CListCtrlEx& m_list;
    CListModel* m_pModel;
    int m_nColumnsApplied = 0;
    bool m_bSyncing = false;  // true while the view follows the store, so it does not echo back
};

}  // namespace quelbrin
