#include "ui/ListModel.h"

#include <vector>

#include "ui/Text.h"

namespace quelbrin {

CListModel::CListModel(CListCtrlEx& list, QObject* pParent)
    : QAbstractTableModel(pParent), m_list(list) {
    m_list.SetObserver(this);
}

CListModel::~CListModel() {
    m_list.SetObserver(nullptr);
}

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.GetItemCount();
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.GetColumnCount();
}

QVariant CListModel::data(const QModelIndex& index, int nRole) const {
    if (!index.isValid() || index.row() >= m_list.GetItemCount() ||
        index.column() >= m_list.GetColumnCount()) {
        return {};
    }
    switch (nRole) {
        case Qt::DisplayRole:
            return ToQString(m_list.GetItemText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return headerData(index.column(), Qt::Horizontal, nRole);
        default:
            return {};
    }
}

QVariant CListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const {
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= m_list.GetColumnCount()) {
        return QAbstractTableModel::headerData(nSection, orientation, nRole);
    }
    const ListColumn& column = m_list.GetColumn(nSection);
    switch (nRole) {
        case Qt::DisplayRole:
            return ToQString(column.strHeading);
        case Qt::TextAlignmentRole: {
            Qt::Alignment align = Qt::AlignVCenter;
            if (column.nFormat == LVCFMT_RIGHT) {
                align |= Qt::AlignRight;
            } else if (column.nFormat == LVCFMT_CENTER) {
                align |= Qt::AlignHCenter;
            } else {
                align |= Qt::AlignLeft;
            }
            return QVariant::fromValue(align);
        }
        default:
            return {};
    }
}

void CListModel::OnRowsAboutToBeReset() {
    beginResetModel();
}

void CListModel::OnRowsReset() {
    endResetModel();
}

void CListModel::OnRowsAboutToBeSorted() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CListModel::OnRowsSorted(int nFirst, const std::vector<int>& vecOldRows) {
    const QModelIndexList from = persistentIndexList();
    if (!from.isEmpty()) {
        // Where each row of the sorted range went: the inverse of the store's permutation.
        const auto nCount = static_cast<int>(vecOldRows.size());
        std::vector<int> vecNewRows(vecOldRows.size());
        for (int i = 0; i < nCount; ++i) {
            const int nOld = vecOldRows[static_cast<std::size_t>(i)];
            vecNewRows[static_cast<std::size_t>(nOld - nFirst)] = nFirst + i;
        }
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from) {
            const int nOffset = index.row() - nFirst;
            const bool bMoved = nOffset >= 0 && nOffset < nCount;
            to.append(
                bMoved ? createIndex(vecNewRows[static_cast<std::size_t>(nOffset)], index.column())
                       : index);
        }
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CListModel::OnRowsChanged(int nFirst, int nLast) {
    if (nFirst > nLast || m_list.GetColumnCount() == 0) return;
    emit dataChanged(index(nFirst, 0), index(nLast, m_list.GetColumnCount() - 1));
}

}  // namespace quelbrin
