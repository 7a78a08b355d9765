#pragma once

#include <QTableView>

#include "report/ListCtrlEx.h"

namespace quelbrin {

class CListModel;

// The report-style list control: a CListCtrlEx row store shown in a table with grid lines,
// full-row single selection and the store's column headings, widths and alignments. A header
// click sorts the store (descending first, then toggling). The selection is the view's own and
// follows its row through a sort, because the model moves the persistent indexes with the rows.
class CReportTable final : public QTableView {
    Q_OBJECT
public:
    explicit CReportTable(CListCtrlEx& list, QWidget* pParent = nullptr);

    CListCtrlEx& List() const { return m_list; }

private:
    void ApplyColumns();
    void OnHeaderClicked(int nSection);

    CListCtrlEx& m_list;
    CListModel* m_pModel;
    int m_nColumnsApplied = 0;
};

}  // namespace quelbrin
