#pragma once

#include <QAbstractTableModel>

#include "report/ListCtrlEx.h"

namespace quelbrin {

// Presents a CListCtrlEx row store to a Qt item view. The store stays the one place that holds
// the rows; the model only reads it on demand, so a table of a million rows costs nothing extra
// and scrolls as fast as the view can paint the visible ones. Lives on the GUI thread, like the
// store it watches. The store announces each change before and after it happens, and the model
// passes that on in Qt's order: a reset as a model reset, a sort as a layout change that moves
// the persistent indexes (and with them the view's selection and current row) along with their
// rows.
class CListModel final : public QAbstractTableModel, private IListObserver {
    Q_OBJECT
public:
    explicit CListModel(CListCtrlEx& list, QObject* pParent = nullptr);
    ~CListModel() override;

    CListCtrlEx& List() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int nRole = Qt::DisplayRole) const override;

private:
    void OnRowsAboutToBeReset() override;
    void OnRowsReset() override;
    void OnRowsAboutToBeSorted() override;
    void OnRowsSorted(int nFirst, const std::vector<int>& vecOldRows) override;
    void OnRowsChanged(int nFirst, int nLast) override;

    CListCtrlEx& m_list;
};

}  // namespace quelbrin
