#pragma once

// Qt
#include <QAbstractItemModel>
// std
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CMyDicomItemEx;

// The rows of the DICOMDIR record list as a tree model over the entries the study-list frame
// owns: one node per inserted entry, under the node of the row it was inserted under. Nothing
// is copied out of the entries; the texts are asked for (CellText) when the view needs them.
// Nodes live until Clear. User-interface thread only.
class DcmDirListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Node {
        CMyDicomItemEx *record = nullptr; // not owned; null for the invisible root
        Node *parent = nullptr;
        std::vector<Node *> children;
        int row = 0;       // place under the parent
        bool leaf = false; // an image row: no children indicator
    };

    explicit DcmDirListModel(QObject *parent = nullptr);
    ~DcmDirListModel() override;

    // The text of a row's entry shown in a logical column.
    std::function<QString(const CMyDicomItemEx &record, int column)> CellText;
    // The header text of a logical column.
    std::function<QString(int column)> HeaderText;

    // Appends a row for the entry as the last child of parent (null: a top-level row).
    Node *Insert(CMyDicomItemEx *record, Node *parent, bool leaf);
    // Removes every row.
    void Clear();
    // Changes the number of columns without touching the rows (expansion stays).
    void SetColumnCount(int count);
    // Reorders the children of parent (null: the top-level rows): order[i] is the old row of
    // the child that goes to row i. Indexes the view keeps follow their rows.
    void Reorder(Node *parent, const std::vector<int> &order);
    // Tells the views that every text may have changed.
    void TextsChanged();

    Node *Root() { return &m_root; }
    const Node *Root() const { return &m_root; }
    Node *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const Node *node, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    Node m_root;
    // In blocks that hold many nodes: a list of a hundred thousand rows is made and freed
    // without as many small allocations, whose deferred freeing the allocator would catch up
    // with in one long step later.
    std::deque<Node> m_nodes;
    int m_columnCount = 0;
};
