#pragma once

// Qt
#include <QHeaderView>
#include <QRect>
// std
#include <algorithm>
#include <array>
// Local
#include "ui/my_global_data.h"

namespace platform {
class Graphics;
}

// Format bits of a header item, as the item drawing reads them.
enum HeaderItemFormat : int {
    HDF_LEFT = 0x0,
    HDF_RIGHT = 0x1,
    HDF_CENTER = 0x2,
    HDF_JUSTIFYMASK = 0x3,
    HDF_SORTDOWN = 0x200,
    HDF_SORTUP = 0x400,
};

// The column header of the toolkit's multi-column lists. It keeps one layout per (list mode,
// view) pair, three modes by four views, so that a list whose rows change kind (a study list
// showing studies, series or images) restores each kind's own columns: the display order (in
// the form order[k] = the item shown at position k), which columns are shown, and the sort state
// (low 16 bits: the display position of the sorted column; high 16 bits: 1 for descending).
// Items are the view's sections (logical indexes). Painted flat and dark through the toolkit's
// surface; the user may move (drag) and resize columns. User-interface thread only.
class CMyHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kModes = 3;
    static constexpr int kViews = 4;
    static constexpr int kMaxItems = 32;

    explicit CMyHeaderCtrl(QWidget *parent = nullptr);
    ~CMyHeaderCtrl() override;

    // Makes the pair current, applies its order to the items and updates the sort mark. Out of
    // range values are clamped.
    void SetLayout(int mode, int view);
    void GetLayout(int *mode, int *view) const;
    // The 32 entries of a pair; -1 for either index means the current one.
    void GetColumnOrder(int *destination, int mode = -1, int view = -1) const;
    void GetColumnVisibility(int *destination, int mode = -1, int view = -1) const;
    void SetColumnOrder(const int *source, int mode = -1, int view = -1);
    void SetColumnVisibility(const int *source, int mode = -1, int view = -1);
    // The current pair's flag of one item (false out of range).
    bool IsColumnShown(int item) const;
    void ToggleColumnVisibility(int item);
    // Takes the items' present display order into the current pair.
    void ReadColumnOrder();
    // Makes the item the sort column of the current pair: its display position in the low
    // word (the item count when it is not in the order), the pair's descending flag, inverted
    // when toggle is set, in the high word.
    void SetSortColumn(int item, bool toggle);
    void ReapplySortColumn();
    void SetSortState(int state);
    int GetSortState() const;
    // The sort state of any pair (-1: the current mode or view).
    int GetSortState(int mode, int view) const;
    // The item at the sorted position of the current order.
    int GetSortedColumn() const;
    void UpdateSortMark();
    void SetSortMarksOff(bool off) { m_sortMarksOff = off; }
    // The item's HeaderItemFormat bits (alignment and sort mark).
    int ItemFormat(int item) const;
    void SetItemAlignment(int item, int hdfAlignment);

    // The strip's height: the height of "A" in the font plus 7 pixels; sets the font too.
    void SetHeaderFont(const LogFont &font);
    const LogFont &HeaderFont() const { return m_font; }
    int HeaderHeight() const { return m_height; }
    QSize sizeHint() const override;

    // Paints the header on g, as paintEvent does: highlighted is the item under the mouse (-1:
    // none), pressed whether the mouse is down on it.
    void PaintHeader(platform::Graphics &g, int highlighted, bool pressed) const;
    // One item (index -1: the empty strip right of the last item).
    void OnDrawItem(platform::Graphics &g, int item, const QRect &rect, bool pressed, bool highlighted) const;
    // The item's rectangle in widget coordinates; empty when hidden.
    QRect ItemRect(int item) const;
    // The least width an item needs to show the text whole in the header font, beside the sort
    // mark any column gets when it is clicked.
    int TextFitWidth(const QString &text) const;
    // The item whose divider lies at x (the resize grip), or -1.
    int DividerAt(int x) const;

signals:
    // The user moved an item: the current pair still holds the order from before the move.
    // Delivered after the move (queued), with the pair the move happened in.
    void columnOrderChanged(int mode, int view);
    // Right click on the header, at a global position.
    void rightClicked(const QPoint &global);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyOrder();
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    int itemCount() const { return std::min(count(), int(kMaxItems)); }
    void resolvePair(int *mode, int *view) const;

    int m_mode = 1;
    int m_view = 1;
    int m_order[kModes][kViews][kMaxItems];
    int m_sortState[kModes][kViews] = {};
    int m_shown[kModes][kViews][kMaxItems];
    int m_lastSortColumn = 0;
    bool m_sortMarksOff = false;
    std::array<int, kMaxItems> m_format {};
    LogFont m_font;
    int m_height = 20;
    int m_hover = -1;
    bool m_pressed = false;
    bool m_applying = false;
};
