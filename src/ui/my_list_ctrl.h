#pragma once

// Qt
#include <QColor>
#include <QPointer>
// Local
#include "ui/my_global_data.h"
#include "ui/my_tree_ctrl.h"
#include "ui/my_wnd.h"

class CMyConfigManager;
class CMyHeaderCtrl;
class QAbstractItemModel;

// The toolkit's multi-column list: a tree (CMyTreeCtrl) whose header (CMyHeaderCtrl) shows the
// columns, scrolled sideways together by the tree's scroll bar, 15 pixels a line and a
// viewport's width a page. A derived list gives the tree its model, fills the columns, decides
// the widths, and implements the update, removal and sorting hooks and the handling of the
// tree's notifications. The list paints the rows itself (PrePaintRow, PostPaintRow): each
// field in the band of its header column.
//
// Column widths are kept by display position (32 at most); hidden columns count 0 pixels. The
// removal and deletion guards refuse the caret a removal would move to a neighbouring row.
// User-interface thread only.
class CMyListCtrl : public CMyWnd, protected TreeRowPainter {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 32;

    explicit CMyListCtrl(QWidget *parent = nullptr);
    ~CMyListCtrl() override;

    // The configuration derived lists read their settings from; set once at start-up, not owned.
    static void SetConfigManager(CMyConfigManager *manager);
    static CMyConfigManager *GetConfigManager();

    // Makes the list a visible child of parent, then runs OnCreate; false when either fails.
    bool Create(QWidget *parent, int id) override;

    virtual void SetHighlightColor1(const QColor &color) { m_highlight[0] = color; }
    virtual void SetHighlightColor2(const QColor &color) { m_highlight[1] = color; }
    virtual void SetHighlightColor4(const QColor &color) { m_highlight[3] = color; }
    virtual void SetRowTextColor(const QColor &color) { m_textColor = color; }
    virtual void SetAccentColor(const QColor &color) { m_accentColor = color; }
    QColor HighlightColor(int which) const { return which >= 1 && which <= 4 ? m_highlight[which - 1] : QColor(); }
    QColor RowTextColor() const { return m_textColor; }
    QColor AccentColor() const { return m_accentColor; }

    // Stops (false) or resumes (true) drawing; a repeated call with the same value does nothing,
    // so one true resumes after any number of false.
    virtual void SetRedraw(bool redraw);
    bool IsRedrawLocked() const { return m_redrawLocked; }
    // RecalcLayout, then a repaint.
    virtual void Refresh(int = 0, int = 0);
    // UpdateScrollBar, then LayoutChildren.
    virtual void RecalcLayout();
    virtual void UpdateItem(quintptr itemData) { }
    virtual void RemoveItem(quintptr itemData) { }
    virtual void SortItems() { }
    // The header's sort state of the current pair.
    virtual int GetSortState() const;
    // The scroll bar's range, page and position from the content and client widths.
    virtual void UpdateScrollBar();
    // The tree (with its header) over the client area.
    virtual void LayoutChildren();
    virtual void CreateFonts();
    // Takes the header's widths into the width table (by display position) and the content
    // width, then RecalcLayout. Returns the number of columns read.
    virtual int UpdateColumnWidths();

    // Rebuilds the fonts from a face (31 characters at most) and a size in points.
    void SetListFont(const QString &face, int points);
    const LogFont &ListRegularFont() const { return m_fontRegular; }
    const LogFont &ListItalicFont() const { return m_fontItalic; }
    const LogFont &ListBoldFont() const { return m_fontBold; }

    CMyHeaderCtrl *GetHeaderCtrl() const { return m_header; }
    CMyTreeCtrl *GetTreeCtrl() const { return m_tree; }
    // The caret row's item data; 0 when there is no caret.
    quintptr GetSelectedItemData() const;
    int GetColumnWidth(int position) const;
    int GetContentWidth() const { return m_contentWidth; }
    int GetScrollPosition() const;
    int GetColumnTextMargin() const { return m_columnTextMargin; }
    // Set by a derived list right before it removes rows: the caret is then not moved to a
    // neighbour.
    void SetRemovalGuard() { m_removalGuard = true; }

protected:
    // The third highlight colour (the label colour of the lists that use one) has no public
    // setter of its own.
    void SetHighlightColor3(const QColor &color) { m_highlight[2] = color; }
    // Runs after the window exists; derived lists load their settings here.
    virtual bool OnCreate() { return true; }
    // Gives the tree its model (not owned), with the guards watching its removals.
    void SetModel(QAbstractItemModel *model);
    // The tree's notifications; the base handles none.
    virtual void OnTreeNotify(const TreeNotification &notification) { }
    // A click on a header item: it becomes the sort column (the direction flips when it was the
    // sort column already), then SortItems.
    virtual void OnHeaderItemClick(int item);
    // A right click on the header; the base does nothing.
    virtual void OnHeaderRClick(const QPoint &global) { }
    // The user moved a column of the pair: the header takes the new order and the sort column's
    // new place.
    virtual void OnColumnOrderChanged(int mode, int view);
    // The width of a header item changed.
    virtual void OnColumnResized(int item);
    // The field at a display position of a row; the base reads the model's display text of the
    // column shown there.
    virtual QString CellText(const QModelIndex &row, int position) const;
    // Header items the rows are drawn for.
    int HeaderItemCount() const;
    // The band of the header column at a display position, in tree viewport coordinates; empty
    // for a hidden column.
    QRect ColumnBand(int position, const QRect &rowRect) const;

    void PrePaintRow(platform::Graphics &g, const TreeRowPaint &row) override;
    void PostPaintRow(platform::Graphics &g, const TreeRowPaint &row) override;
    void resizeEvent(QResizeEvent *event) override;

    // While set, the header's resizes are not read back (the list is rebuilding its columns).
    bool m_rebuildingColumns = false;

private:
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

    static CMyConfigManager *s_configManager;

    CMyTreeCtrl *m_tree = nullptr;
    CMyHeaderCtrl *m_header = nullptr;
    QPointer<QAbstractItemModel> m_model;
    int m_columnWidths[kMaxColumns] = {};
    int m_columnTextMargin = 9;
    bool m_removalGuard = false;
    bool m_deletionGuard = false;
    bool m_inRemoval = false;
    bool m_clearCaretAfterRemoval = false;
    bool m_redrawLocked = false;
    LogFont m_fontRegular, m_fontItalic, m_fontBold;
    int m_contentWidth = 0;
    QColor m_highlight[4]
        = {QColor(166, 202, 240), QColor(166, 202, 240), QColor(166, 202, 240), QColor(166, 202, 240)};
    QColor m_textColor {255, 255, 255};
    QColor m_accentColor {220, 30, 75};
};
