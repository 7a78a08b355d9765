/*
 * Feeds a Qt table view from the row store it is bound to. Reads go straight through: the view
 * asks for a cell or heading, and the model fetches it from the store and turns it into display
 * text or an alignment. Changes come the other way, as observer callbacks that arrive in pairs
 * around a reset or a sort, and singly for changed rows. The first callback of a pair must reach
 * Qt before the rows move and the second after, or the view would work from stale row numbers.
 */
#include "ui/ListModel.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "report/ReportPrinter.h"
#include "ui/Text.h"

namespace quelbrin {
namespace {

// A cell as the table shows it. Log text may hold control bytes, bidirectional overrides (a host
// "rtl", U+202E, "evil" read "rtllive") and bytes that are not UTF-8: they show escaped, as the
// report command prints them for a terminal. The store keeps the raw bytes, which the sort reads.
QString ShownCell(std::string_view bytes) {
    // Bytes from 0x80 up fail this test whether char is signed or unsigned, so only printable
    // ASCII takes the short path. Empty cells take it too.
    const bool bPlain =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (bPlain) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return ToQString(EscapeForTerminal(bytes));
}

}  // namespace

CListModel::CListModel(CListCtrlEx& list, QObject* pParent)
    : QAbstractTableModel(pParent), m_list(list) {
    // The model holds the store by reference and uses it again in its destructor, so the store
    // must outlive the model.
    m_list.SetObserver(this);
}

CListModel::~CListModel() {
    // Without this the store would go on calling a destroyed observer.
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
            return ShownCell(m_list.GetItemText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            // Cells take their column's alignment from the header, so the two cannot drift apart.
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
            return Tr(column.strHeading);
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

// Entry i of vecOldRows is the old row now standing at nFirst + i. With nFirst 2 and {4, 2, 3},
// old row 4 is now row 2, so the inverse sends row 2 to 3, 3 to 4 and 4 to 2.
void CListModel::OnRowsSorted(int nFirst, const std::vector<int>& vecOldRows) {
    // Read only now, because selection models add persistent indexes of their own while handling
    // layoutAboutToBeChanged.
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
            // Rows outside the sorted range keep their index, but still need an entry: both lists
            // must match one to one.
            to.append(
                bMoved ? createIndex(vecNewRows[static_cast<std::size_t>(nOffset)], index.column())
                       : index);
        }
        changePersistentIndexList(from, to);
    }
    // Sent even when no index had to move, to close the layout change already announced.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CListModel::OnRowsChanged(int nFirst, int nLast) {
    // With no columns the last column would be -1, which gives no valid corner index.
    if (nFirst > nLast || m_list.GetColumnCount() == 0) return;
    emit dataChanged(index(nFirst, 0), index(nLast, m_list.GetColumnCount() - 1));
}

}  // namespace quelbrin
