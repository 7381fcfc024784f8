#pragma once

// Qt
#include <QAbstractItemModel>
// std
#include <memory>
#include <vector>

class DicomHeaderSnapshot;

// The rows a tag list shows, as a tree model over a frozen snapshot: one node per shown row,
// under the node of its parent row, with the six column texts of the row (column identity =
// model column). Nothing is copied out of the snapshot. Each filter pass replaces the shown
// rows with one model reset. The TreeItemDataRole of a node is its row's snapshot index + 1
// (0 stays "no row"). User-interface thread only.
class DicomHeaderListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DicomHeaderListModel(QObject *parent = nullptr);
    ~DicomHeaderListModel() override;

    // Shows the given snapshot rows (file order; every row's parent among them or at the top)
    // in one reset. A row whose parent is not shown goes to the top level.
    void SetRows(std::shared_ptr<const DicomHeaderSnapshot> snapshot, const std::vector<int> &rows);
    void Clear();
    // Stable sort of one parent's children (-1: the top-level rows) by a column identity;
    // every other row keeps its place. Indexes the view keeps follow their rows.
    void SortChildren(int parentRow, int column, bool descending);

    const DicomHeaderSnapshot *Snapshot() const { return m_snapshot.get(); }
    // The snapshot row of an index; -1 for an invalid one.
    int RowOf(const QModelIndex &index) const;
    // Column 0 index of a shown snapshot row; invalid when the row is not shown.
    QModelIndex IndexOfRow(int row) const;
    // Shown rows, depth first (a row, then the rows below it), in their present order.
    std::vector<int> RowsInDisplayOrder() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Header texts of the six columns.
    void SetHeaderTexts(const QStringList &texts);

private:
    struct Node {
        int row = -1;    // snapshot row; -1 for the root
        int parent = -1; // node number of the parent; -1 for top-level nodes
        int place = 0;   // position among the parent's children
        std::vector<int> children;
    };
    const std::vector<int> &childrenOf(int node) const;

    std::shared_ptr<const DicomHeaderSnapshot> m_snapshot;
    std::vector<Node> m_nodes;    // node n is m_nodes[n]
    std::vector<int> m_top;       // node numbers of the top-level rows
    std::vector<int> m_nodeOfRow; // snapshot row -> node number, -1 when not shown
    QStringList m_headerTexts;
};
