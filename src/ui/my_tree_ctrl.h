#pragma once

// Qt
#include <QColor>
#include <QMetaType>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QTreeView>

namespace platform {
class Graphics;
}

// Codes of the notifications the tree sends instead of handling the mouse itself.
enum TreeNotifyCode : int {
    TreeNotifyLeafButton = 1035,  // left press on the expand button of an item without children
    TreeNotifyClick = 1036,       // left press on an item's icon, label or the area right of it
    TreeNotifyDoubleClick = 1037, // left double-click there
    TreeNotifyRightDown = 1038,   // right press there
    TreeNotifyRightUp = 1039,     // right release there
    TreeNotifyPressedMove = 1040, // mouse move while a pressed item exists
};

// Style bits of the tree's own drawing and hit testing.
enum TreeStyle : unsigned {
    TVS_HASBUTTONS = 0x1,  // items with children show an expand button
    TVS_HASLINES = 0x2,    // dotted lines join the items
    TVS_LINESATROOT = 0x4, // top-level items have buttons and lines too
};

// State bits of an item in a notification.
enum TreeItemState : unsigned {
    TVIS_SELECTED = 0x2, // the item is the caret
    TVIS_EXPANDED = 0x20,
    TVIS_EXPANDEDONCE = 0x40,
};

// The item data role: a model that keeps a record behind each row answers it with the
// record's address (quintptr); notifications carry it.
inline constexpr int TreeItemDataRole = Qt::UserRole + 0x40;

// What a notification tells the owner.
struct TreeNotification {
    int code = 0;
    unsigned action = 0;   // 0x10000 | the mouse key flags (MouseFlag, low byte)
    QModelIndex item;      // column 0 of the row
    unsigned state = 0;    // TreeItemState bits of the item; 0 for TreeNotifyPressedMove
    quintptr itemData = 0; // the item's TreeItemDataRole value
    QPoint point;          // viewport position for 1035, 1036 and 1040; else (0, 0)
};
Q_DECLARE_METATYPE(TreeNotification)

// Where a point of the viewport lies.
enum class TreeHit {
    Nowhere, // below the last row
    Indent,  // a row's indentation, left of its button
    Button,  // a row's expand button
    Item,    // a row's icon, label, or the area right of them
};

// Geometry of one row as the tree paints it, in viewport coordinates.
struct TreeRowPaint {
    QModelIndex index;        // column 0
    int depth = 0;            // 0 for top-level rows
    QRect rowRect;            // the whole row across the viewport
    QRect buttonRect;         // the expand button's cell; empty without one
    QRect labelRect;          // from the label's left to the right end of the tree's column
    bool hasChildren = false; // the model's children indicator
    bool expanded = false;
    bool caret = false;   // the current item
    bool focused = false; // the caret of a tree that has the focus
};

// Draws the rows of a tree that hands its painting over: the row's background first, then
// (after the tree drew its lines and button) its label and columns.
class TreeRowPainter {
public:
    virtual ~TreeRowPainter() = default;
    virtual void PrePaintRow(platform::Graphics &g, const TreeRowPaint &row) = 0;
    virtual void PostPaintRow(platform::Graphics &g, const TreeRowPaint &row) = 0;
    // True when PrePaintRow fills each row's whole rectangle: the tree then leaves the rows'
    // background to it.
    virtual bool FillsRows() const { return false; }
};

// The tree of the toolkit's multi-column lists: a QTreeView that keeps the model's items, their
// expansion and scrolling, but takes the mouse over. Presses, double-clicks and right clicks on
// items are not handled by the view; they go out as notifications (signal `notify`, delivered
// at once), which the owning list turns into selection, opening and menus. Only a press on the
// expand button of an item with children expands or collapses it, and makes it the caret.
// Background black. User-interface thread only.
class CMyTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CMyTreeCtrl(QWidget *parent = nullptr);
    ~CMyTreeCtrl() override;

    // TreeStyle bits; setting them repaints.
    void SetTreeStyle(unsigned style);
    unsigned GetTreeStyle() const { return m_style; }
    void SetBkColor(const QColor &color);
    QColor GetBkColor() const { return m_bkColor; }
    // While set (the default), mouse moves reach the view's own handling only while the left
    // button is down over an item other than the pressed one.
    void SetHoverFilter(bool on) { m_hoverFilter = on; }
    bool IsButtonDown() const { return m_buttonDown; }
    QModelIndex GetPressedItem() const { return m_pressedItem; }

    // Where a viewport point lies; *item receives the row (column 0) for every answer but
    // Nowhere.
    TreeHit HitTest(const QPoint &point, QModelIndex *item = nullptr) const;
    // The geometry of a row (column 0 index), as painted.
    TreeRowPaint RowGeometry(const QModelIndex &index) const;
    // Hands the painting of rows to painter (not owned; null: the view paints itself).
    void SetRowPainter(TreeRowPainter *painter);
    // Paints the rows that meet area (viewport coordinates) on g, as paintEvent does, and returns
    // the bottom of the last row painted (area's top when none).
    int PaintRows(platform::Graphics &g, const QRect &area) const;
    // The lines and expand button of one row, in the tree's style.
    void DrawTreeDecoration(platform::Graphics &g, const TreeRowPaint &row) const;

    // Range, page and steps of the scroll bars from the present columns and rows.
    void UpdateScrollBars() { updateGeometries(); }

    // The item's state bits and data, as notifications carry them.
    unsigned ItemState(const QModelIndex &index) const;
    quintptr ItemData(const QModelIndex &index) const;

signals:
    void notify(const TreeNotification &notification);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void send(int code, const QModelIndex &item, const QMouseEvent *event, bool withPoint, bool withState = true);
    int treeColumnLeft() const;
    int rowAt(int y, QModelIndex *item) const;
    void applyScrollSteps();

    unsigned m_style = 0;
    QColor m_bkColor {0, 0, 0};
    bool m_hoverFilter = true;
    bool m_buttonDown = false;
    QPersistentModelIndex m_pressedItem;
    QSet<QPersistentModelIndex> m_expandedOnce;
    TreeRowPainter *m_rowPainter = nullptr;
};
