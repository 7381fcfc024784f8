/*
 * Presents a tree of nodes to Qt views while controlling when the views learn of new rows. Insert
 * adds a node to its parent's children, and tell announces the children past the parent's shown
 * count, either at once or when Publish works through m_waiting. The index and count methods go by
 * shown and told, so a row that still waits cannot be reached by a view. Model indexes carry node
 * pointers, which works because the deque never moves its elements while it grows at the end.
 */
#include "frames/studylist/dcm_dir_list_model.h"

// Local
#include "frames/studylist/my_dicom_item_ex.h"
#include "ui/my_tree_ctrl.h"

DcmDirListModel::DcmDirListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    // The root counts as known from the start; otherwise Insert would treat every top-level row as
    // lying below an unknown row and never announce it.
    m_root.told = true;
}

DcmDirListModel::~DcmDirListModel() = default;

DcmDirListModel::Node *DcmDirListModel::NodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex DcmDirListModel::IndexOf(const Node *node, int column) const
{
    // The root maps to the invalid index, as Qt expects for the parent of top-level rows.
    if (!node || node == &m_root || !node->told)
        return QModelIndex();
    return createIndex(node->row, column, const_cast<Node *>(node));
}

DcmDirListModel::Node *DcmDirListModel::Insert(CMyDicomItemEx *record, Node *parent, bool leaf, bool wait, int heading)
{
    Node *above = parent ? parent : &m_root;
    // The first row this insertion adds: the heading, when it comes with the first entry.
    const int first = int(above->children.size());
    // Only the first entry under a non-root row brings a heading, which takes row 0, so the entry
    // itself gets row 1. Top-level rows therefore always have a record.
    if (heading > 0 && above != &m_root && above->children.empty()) {
        Node &title = m_nodes.emplace_back();
        title.parent = above;
        title.leaf = true;
        title.row = 0;
        title.heading = heading;
        above->children.push_back(&title);
    }
    const int row = int(above->children.size());
    Node &node = m_nodes.emplace_back();
    node.record = record;
    node.parent = above;
    node.leaf = leaf;
    node.row = row;
    above->children.push_back(&node);
    // Below a row they do not know, it comes with that row. Below a row the views know with
    // children (collapsed, it costs them nothing), it is told at once.
    if (!above->told)
        return &node;
    // Example for waiting inserts under a known row with a heading: the first entry makes rows 0
    // and 1 while shown is 0, so the parent is queued. The second has first = 2 but shown = 0, so
    // it joins that batch without queueing the parent again. After Publish shown is 3, and the
    // next entry, with first = 3, is told at once.
    if (!wait || (above != &m_root && above->shown == first && first > 0))
        tell(above);
    else if (above->shown == first)
        m_waiting.push_back(above);
    return &node;
}

void DcmDirListModel::tell(Node *above)
{
    const int first = above->shown;
    const int last = int(above->children.size()) - 1;
    if (last < first)
        return;
    // Qt wants the range announced before rowCount changes, so shown is raised only between the
    // begin and end calls.
    beginInsertRows(IndexOf(above), first, last);
    for (int row = first; row <= last; ++row)
        markTold(above->children[row]);
    above->shown = last + 1;
    endInsertRows();
}

// Walks the subtree with its own stack instead of recursion. Descendants need no insert signals of
// their own: they become visible together with the announced row, with all their children counted
// as shown.
void DcmDirListModel::markTold(Node *node)
{
    std::vector<Node *> stack {node};
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        n->told = true;
        n->shown = int(n->children.size());
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
}

bool DcmDirListModel::Publish()
{
    std::vector<Node *> waiting;
    // The list is taken over first, so a row queued while the views react to tell goes into a
    // fresh list and does not disturb this loop.
    waiting.swap(m_waiting);
    bool any = false;
    for (Node *above : waiting) {
        // A queued parent may have been told since by an insert that did not wait; it then has
        // nothing left and does not count.
        any = any || above->shown < int(above->children.size());
        tell(above);
    }
    return any;
}

std::shared_ptr<void> DcmDirListModel::Clear()
{
    beginResetModel();
    m_root.children.clear();
    m_root.shown = 0;
    // These pointers lead into the nodes about to be given away, so they must not survive the
    // reset.
    m_waiting.clear();
    // The nodes keep their places while the views let go of them.
    auto nodes = std::make_shared<std::deque<Node>>(std::move(m_nodes));
    // A moved-from deque is valid but its content is unspecified; this makes it certainly empty.
    m_nodes.clear();
    endResetModel();
    return nodes;
}

void DcmDirListModel::SetColumnCount(int count)
{
    count = std::max(count, 0);
    if (count > m_columnCount) {
        // The range is inclusive: going from 3 to 5 columns inserts 3 to 4, and going back removes
        // 3 to 4.
        beginInsertColumns(QModelIndex(), m_columnCount, count - 1);
        m_columnCount = count;
        endInsertColumns();
    } else if (count < m_columnCount) {
        beginRemoveColumns(QModelIndex(), count, m_columnCount - 1);
        m_columnCount = count;
        endRemoveColumns();
    }
}

bool DcmDirListModel::Reorder(Node *parent, const std::vector<int> &order)
{
    Node *above = parent ? parent : &m_root;
    // Only the length is checked; order must name every old row exactly once. A heading row is one
    // of the children and needs its place too.
    if (order.size() != above->children.size() || above->shown != int(order.size()))
        return false;
    const QPersistentModelIndex parentIndex(IndexOf(above));
    emit layoutAboutToBeChanged({parentIndex}, QAbstractItemModel::VerticalSortHint);
    std::vector<Node *> sorted;
    sorted.reserve(order.size());
    for (int old : order)
        sorted.push_back(above->children[old]);
    above->children = std::move(sorted);
    // IndexOf builds indexes from the stored row, so it has to follow the new place. With order
    // {2, 0, 1}, old row 2 becomes row 0, old row 0 becomes 1 and old row 1 becomes 2.
    for (int row = 0; row < int(above->children.size()); ++row)
        above->children[row]->row = row;
    // Only the indexes of the reordered rows change; the nodes they point to stay.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Both lists must match entry by entry; indexes under other parents are passed through
    // unchanged, and each one keeps its column.
    for (const QModelIndex &index : before) {
        const Node *node = NodeOf(index);
        after.append(node && node->parent == above ? createIndex(node->row, index.column(), index.internalPointer())
                                                   : index);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({parentIndex}, QAbstractItemModel::VerticalSortHint);
    return true;
}

DcmDirListModel::ListOrderWalk::ListOrderWalk(const DcmDirListModel &model, const std::vector<int> *order)
    : m_top(model.m_root.children)
    , m_order(order)
{ }

// Depth-first walk that can pause after any entry: each stack element holds a node and the place
// of its next child. It follows children, not shown, so waiting rows are included.
bool DcmDirListModel::ListOrderWalk::next(std::vector<CMyDicomItemEx *> &items)
{
    while (!m_stack.empty()) {
        auto &[node, next] = m_stack.back();
        if (next == node->children.size()) {
            m_stack.pop_back();
            continue;
        }
        // The position is advanced before anything is pushed, because growing the stack can
        // invalidate the references to its top element.
        const Node *child = node->children[next++];
        if (!child->record)
            continue;
        items.push_back(child->record);
        if (!child->children.empty())
            m_stack.emplace_back(child, 0);
        return true;
    }
    if (m_placed == m_top.size())
        return false;
    const Node *row = m_top[m_order ? std::size_t((*m_order)[m_placed]) : m_placed];
    ++m_placed;
    items.push_back(row->record);
    m_stack.emplace_back(row, 0);
    return true;
}

void DcmDirListModel::TextsChanged()
{
    if (m_columnCount > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
}

QModelIndex DcmDirListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= m_columnCount || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    const Node *above = parent.isValid() ? NodeOf(parent) : &m_root;
    // Checked against shown, not the number of children, so rows not yet announced yield no index.
    if (row < 0 || row >= above->shown)
        return QModelIndex();
    return createIndex(row, column, above->children[row]);
}

QModelIndex DcmDirListModel::parent(const QModelIndex &child) const
{
    const Node *node = NodeOf(child);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int DcmDirListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *above = parent.isValid() ? NodeOf(parent) : &m_root;
    return above->shown;
}

int DcmDirListModel::columnCount(const QModelIndex &) const
{
    return m_columnCount;
}

bool DcmDirListModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root.shown > 0;
    const Node *node = NodeOf(parent);
    // Answers from the leaf flag, so a non-leaf row shows an indicator even before it has
    // children.
    return parent.column() == 0 && node && !node->leaf;
}

QVariant DcmDirListModel::data(const QModelIndex &index, int role) const
{
    const Node *node = NodeOf(index);
    if (node && node->heading > 0 && role == Qt::DisplayRole)
        return HeadingText ? HeadingText(node->heading, index.column()) : QString();
    // Heading rows have no record, so for roles other than display they end here and hand out no
    // entry.
    if (!node || !node->record)
        return QVariant();
    if (role == Qt::DisplayRole)
        return CellText ? CellText(*node->record, index.column()) : QString();
    // The entry's address travels as an integer; it remains owned outside the model.
    if (role == TreeItemDataRole)
        return QVariant::fromValue(quintptr(node->record));
    return QVariant();
}

QVariant DcmDirListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columnCount)
        return QVariant();
    return HeaderText ? HeaderText(section) : QString();
}

Qt::ItemFlags DcmDirListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
