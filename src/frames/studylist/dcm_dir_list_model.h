#pragma once

// Qt
#include <QAbstractItemModel>
// std
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CMyDicomItemEx;

// The rows of the DICOMDIR record list as a tree model over the entries the study-list frame
// owns: one node per inserted entry, under the node of the row it was inserted under. Nothing
// is copied out of the entries; the texts are asked for (CellText) when the view needs them.
// Nodes live until Clear. User-interface thread only.
//
// Rows inserted to wait reach the views in batches: a top-level row, or the first rows under a
// row the views know without children, waits for Publish (a view lays out and repaints all of
// itself for each of those); rows below a row that waits come with it. Rows under a row the
// views already know with children are told at once.
class DcmDirListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Node {
        CMyDicomItemEx *record = nullptr; // not owned; null for the invisible root
        Node *parent = nullptr;
        std::vector<Node *> children;
        int row = 0;       // place under the parent
        bool leaf = false; // an image row: no children indicator
        int shown = 0;     // children the views were told of (the first ones)
        bool told = false; // the views know this row
        // A heading row (no record): the first row under a study or a series, naming the
        // columns of the rows under it (1 series, 2 image), which are not the study columns
        // the header shows. 0 for every other row.
        int heading = 0;
    };

    explicit DcmDirListModel(QObject *parent = nullptr);
    ~DcmDirListModel() override;

    // The text of a row's entry shown in a logical column.
    std::function<QString(const CMyDicomItemEx &record, int column)> CellText;
    // The header text of a logical column.
    std::function<QString(int column)> HeaderText;
    // The text of a heading row of a level (1, 2) shown in a logical column.
    std::function<QString(int level, int column)> HeadingText;

    // Appends a row for the entry as the last child of parent (null: a top-level row); told to
    // the views at once, with the rows that waited under parent, unless it may wait. With a
    // heading level, the first row under parent is a heading row of that level, made with the
    // first entry.
    Node *Insert(CMyDicomItemEx *record, Node *parent, bool leaf, bool wait = false, int heading = 0);
    // Tells the views of the rows that wait. False when none waited.
    bool Publish();
    // Removes every row. Returns the rows' storage, freed where the caller lets it go: a list
    // of a hundred thousand rows takes milliseconds to free.
    std::shared_ptr<void> Clear();
    // Changes the number of columns without touching the rows (expansion stays).
    void SetColumnCount(int count);
    // Reorders the children of parent (null: the top-level rows), all told (Publish): order[i] is
    // the old row of the child that goes to row i. Indexes the view keeps follow their rows.
    // False (nothing changed) when order does not fit the children or some are not told yet.
    bool Reorder(Node *parent, const std::vector<int> &order);
    // Tells the views that every text may have changed.
    void TextsChanged();

    // The entries of the rows in list order, each row followed by the rows below it, the
    // top-level rows taken in a given order (heading rows, which have none, left out); a part
    // at a time. The rows must stay as they are
    // until the walk is done.
    class ListOrderWalk {
    public:
        // order[i]: the top-level row that comes i-th (null: as they stand); kept, not copied.
        explicit ListOrderWalk(const DcmDirListModel &model, const std::vector<int> *order = nullptr);
        // Appends entries until over() answers true (asked every few dozen rows). True once
        // every row is in items.
        template<typename Over> bool run(std::vector<CMyDicomItemEx *> &items, Over over)
        {
            for (std::size_t rows = 1;; ++rows) {
                if (!next(items))
                    return true;
                if (rows % 32 == 0 && over())
                    return false;
            }
        }

    private:
        // Appends one entry; false when there is none left.
        bool next(std::vector<CMyDicomItemEx *> &items);

        const std::vector<Node *> &m_top;
        const std::vector<int> *m_order;
        std::size_t m_placed = 0;
        std::vector<std::pair<const Node *, std::size_t>> m_stack;
    };

    Node *Root() { return &m_root; }
    const Node *Root() const { return &m_root; }
    Node *NodeOf(const QModelIndex &index) const;
    // Invalid for the root and for a row the views were not told of yet.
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
    // The node and the rows below it as the views will see them from now on.
    static void markTold(Node *node);
    // Tells the views of the rows under above they do not know yet.
    void tell(Node *above);

    Node m_root;
    // Rows the views know, with rows under them still to be told of.
    std::vector<Node *> m_waiting;
    // In blocks that hold many nodes: a list of a hundred thousand rows is made and freed
    // without as many small allocations, whose deferred freeing the allocator would catch up
    // with in one long step later.
    std::deque<Node> m_nodes;
    int m_columnCount = 0;
};
