/*
 * Presents a chosen set of snapshot rows as a Qt tree in which every index carries a node number
 * as its internal id. SetRows builds the nodes; m_nodeOfRow leads from a snapshot row to its node,
 * Node::row leads back, and the child lists with each node's place hold the display order. Sorting
 * permutes only those lists and places, so node numbers stay good until the next SetRows hands out
 * new ones. Column texts are fetched from the shared snapshot whenever a view asks for them.
 */
#include "dicom/dicom_header_list_model.h"

// std
#include <utility>
// Local
#include "dicom/dicom_header_snapshot.h"
#include "ui/my_tree_ctrl.h"

DicomHeaderListModel::DicomHeaderListModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

DicomHeaderListModel::~DicomHeaderListModel() = default;

void DicomHeaderListModel::SetRows(std::shared_ptr<const DicomHeaderSnapshot> snapshot, const std::vector<int> &rows)
{
    // Node numbers are dealt out afresh below, so indexes from before the reset must not be used
    // after it; the reset tells views to drop them.
    beginResetModel();
    m_snapshot = std::move(snapshot);
    m_nodes.clear();
    m_top.clear();
    const int count = m_snapshot ? m_snapshot->Count() : 0;
    m_nodeOfRow.assign(std::size_t(count), -1);
    m_nodes.reserve(rows.size());
    for (int row : rows) {
        // A row listed twice is taken once: on its second turn it already has a node number.
        if (row < 0 || row >= count || m_nodeOfRow[std::size_t(row)] >= 0)
            continue;
        const int parentRow = m_snapshot->Rows()[std::size_t(row)].Parent;
        // The parent is found only if it came earlier in the list. With rows {0, 2, 3}, where row
        // 2 lies under 0 and row 3 under the unlisted row 1, row 2 becomes node 1 below node 0,
        // and row 3 becomes node 2 at the top level with place 1.
        const int parentNode = parentRow >= 0 && parentRow < count ? m_nodeOfRow[std::size_t(parentRow)] : -1;
        Node node;
        node.row = row;
        node.parent = parentNode;
        // This reference may point into a node inside m_nodes, so it has to be finished with
        // before the push_back that adds the new node.
        std::vector<int> &siblings = parentNode >= 0 ? m_nodes[std::size_t(parentNode)].children : m_top;
        node.place = int(siblings.size());
        const int number = int(m_nodes.size());
        siblings.push_back(number);
        m_nodeOfRow[std::size_t(row)] = number;
        m_nodes.push_back(std::move(node));
    }
    endResetModel();
}

void DicomHeaderListModel::Clear()
{
    // The snapshot is passed on rather than dropped, so Snapshot() still returns it while the tree
    // is empty.
    SetRows(m_snapshot, {});
}

const std::vector<int> &DicomHeaderListModel::childrenOf(int node) const
{
    // A negative node number means the invisible root, whose children live in m_top.
    return node >= 0 ? m_nodes[std::size_t(node)].children : m_top;
}

void DicomHeaderListModel::SortChildren(int parentRow, int column, bool descending)
{
    if (!m_snapshot)
        return;
    int parentNode = -1;
    if (parentRow >= 0) {
        // A parent that is not shown has no child list to sort, so the call does nothing.
        if (parentRow >= int(m_nodeOfRow.size()) || m_nodeOfRow[std::size_t(parentRow)] < 0)
            return;
        parentNode = m_nodeOfRow[std::size_t(parentRow)];
    }
    std::vector<int> &children = parentNode >= 0 ? m_nodes[std::size_t(parentNode)].children : m_top;
    if (children.size() < 2)
        return;
    // For the top level this is an invalid index, which Qt takes as the root in the list of
    // changed parents.
    const QPersistentModelIndex parentIndex(parentNode >= 0 ? IndexOfRow(parentRow) : QModelIndex());
    emit layoutAboutToBeChanged({parentIndex}, QAbstractItemModel::VerticalSortHint);
    // Read only after layoutAboutToBeChanged, because views may create further persistent indexes
    // in answer to that signal.
    const QModelIndexList before = persistentIndexList();

    // Sorting works on snapshot rows, so node numbers are turned into rows here and back again
    // afterwards. Rows go in as they now stand, so equal keys keep the order an earlier sort left.
    // If nodes {1, 2, 3} hold rows {4, 6, 9} and the sort gives {9, 4, 6}, the children become {3,
    // 1, 2} with places 0, 1 and 2.
    std::vector<int> rows;
    rows.reserve(children.size());
    for (int node : children)
        rows.push_back(m_nodes[std::size_t(node)].row);
    SortSiblingRows(rows, m_snapshot->Rows(), column, descending);
    for (std::size_t place = 0; place < rows.size(); ++place) {
        const int node = m_nodeOfRow[std::size_t(rows[place])];
        children[place] = node;
        m_nodes[std::size_t(node)].place = int(place);
    }

    // Only the indexes of the reordered rows change; the nodes they point to stay.
    QModelIndexList after;
    after.reserve(before.size());
    // The two lists must match entry by entry, so an index under another parent is passed through
    // unchanged instead of being left out.
    for (const QModelIndex &index : before) {
        const int node = int(index.internalId());
        after.append(m_nodes[std::size_t(node)].parent == parentNode
                         ? createIndex(m_nodes[std::size_t(node)].place, index.column(), quintptr(node))
                         : index);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({parentIndex}, QAbstractItemModel::VerticalSortHint);
}

int DicomHeaderListModel::RowOf(const QModelIndex &index) const
{
    // The internal id of another model's index would be meaningless as a node number here.
    if (!index.isValid() || index.model() != this)
        return -1;
    return m_nodes[std::size_t(index.internalId())].row;
}

QModelIndex DicomHeaderListModel::IndexOfRow(int row) const
{
    if (row < 0 || row >= int(m_nodeOfRow.size()) || m_nodeOfRow[std::size_t(row)] < 0)
        return QModelIndex();
    const int node = m_nodeOfRow[std::size_t(row)];
    return createIndex(m_nodes[std::size_t(node)].place, 0, quintptr(node));
}

std::vector<int> DicomHeaderListModel::RowsInDisplayOrder() const
{
    std::vector<int> rows;
    rows.reserve(m_nodes.size());
    // Each entry holds a node and the position of its next child to visit; -1 starts at the root.
    // With top-level nodes 0 and 2 and node 1 below 0, the nodes are visited as 0, 1, 2.
    std::vector<std::pair<int, std::size_t>> stack {{-1, 0}};
    while (!stack.empty()) {
        auto &[node, next] = stack.back();
        const std::vector<int> &children = childrenOf(node);
        if (next == children.size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before emplace_back, which can move the stack's storage and
        // leave the references node and next dangling.
        const int child = children[next++];
        rows.push_back(m_nodes[std::size_t(child)].row);
        if (!m_nodes[std::size_t(child)].children.empty())
            stack.emplace_back(child, 0);
    }
    return rows;
}

QModelIndex DicomHeaderListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, as Qt tree views expect; rowCount and hasChildren follow the
    // same rule.
    if (column < 0 || column >= CMyDicomHeaderInfoItem::ColumnCount || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    const std::vector<int> &children = childrenOf(parent.isValid() ? int(parent.internalId()) : -1);
    if (row < 0 || row >= int(children.size()))
        return QModelIndex();
    return createIndex(row, column, quintptr(children[std::size_t(row)]));
}

QModelIndex DicomHeaderListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int parentNode = m_nodes[std::size_t(child.internalId())].parent;
    if (parentNode < 0)
        return QModelIndex();
    // The parent's own place is its row number, so it has to be kept up to date whenever siblings
    // are reordered.
    return createIndex(m_nodes[std::size_t(parentNode)].place, 0, quintptr(parentNode));
}

int DicomHeaderListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(childrenOf(parent.isValid() ? int(parent.internalId()) : -1).size());
}

int DicomHeaderListModel::columnCount(const QModelIndex &) const
{
    return CMyDicomHeaderInfoItem::ColumnCount;
}

bool DicomHeaderListModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_top.empty();
    if (parent.column() != 0)
        return false;
    // A sequence or item shows its expand glyph even when the filter hides all its children.
    const Node &node = m_nodes[std::size_t(parent.internalId())];
    return !node.children.empty() || m_snapshot->Rows()[std::size_t(node.row)].Leaf == 0;
}

QVariant DicomHeaderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_snapshot)
        return QVariant();
    const int row = m_nodes[std::size_t(index.internalId())].row;
    if (role == Qt::DisplayRole)
        return m_snapshot->Rows()[std::size_t(row)].Field(index.column());
    if (role == TreeItemDataRole)
        return QVariant::fromValue(quintptr(row + 1));
    return QVariant();
}

QVariant DicomHeaderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // QStringList::value gives an empty text for a section without an entry, so this also works
    // before SetHeaderTexts is called.
    return m_headerTexts.value(section);
}

void DicomHeaderListModel::SetHeaderTexts(const QStringList &texts)
{
    m_headerTexts = texts;
    emit headerDataChanged(Qt::Horizontal, 0, CMyDicomHeaderInfoItem::ColumnCount - 1);
}

Qt::ItemFlags DicomHeaderListModel::flags(const QModelIndex &index) const
{
    // Rows are enabled but not selectable or editable through the model.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
