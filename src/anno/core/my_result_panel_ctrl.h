#pragma once

// std
#include <memory>
#include <vector>
// Qt
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

class CMyResultPanelCtrl;
namespace platform {
class Graphics;
} // namespace platform

// Colours of a result panel and its rows: COLORREF numbers, -1 where nothing is painted.
struct _RESULT_PANEL_COLORS_ {
    int Tint = -1;               // over the whole panel
    int TintTransparency = 50;   // percent; 0 paints the tint solid
    int ParentBackground = -1;   // rows with rows of their own
    int HoverBackground = -1;    // the row under the pointer
    int OnBackground = 0x00FFFF; // a row that is on (yellow)
    int Unused = 0x141414;
    int EnabledText = 0xFFFFFF;
    int DisabledText = 0x505050;
    int DragBackground = 0xFF00FF; // a row being dragged, and the insertion line
};

// One row of a result panel: a text the user switches on or off with the mouse, and a value
// the owner attaches (for example the id of the series the row stands for). Rows belong to
// their panel, which numbers them and gives them their rectangles (panel pixels) while they
// are on the current page.
class CMyResultElement {
public:
    CMyResultElement(CMyResultPanelCtrl *owner, const _RESULT_PANEL_COLORS_ *colors);

    // With repaint, the panel repaints the row.
    void SetText(const QString &text, bool repaint = false);
    QString GetText() const { return m_text; }
    // A change repaints the panel.
    void SetOn(bool on);
    bool IsOn() const { return m_on; }
    void SwitchOff() { SetOn(false); }
    void SetData(const QVariant &data) { m_data = data; }
    QVariant GetData() const { return m_data; }
    // In toggle mode a plain click switches the row off again; otherwise only Ctrl+click does.
    void SetToggleMode(bool toggle) { m_toggle = toggle; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // Rows with rows of their own are painted in the parent background colour.
    void SetHasChildren(bool children) { m_children = children; }
    bool IsOnPage() const { return m_onPage; }
    QRect GetRect() const { return m_rect; }
    // 0-based position in the panel; -1 until the panel numbers its rows.
    int GetIndex() const { return m_index; }
    bool IsHovered() const { return m_hovered; }

    void Draw(platform::Graphics &graphics) const;

private:
    friend class CMyResultPanelCtrl;
    void DrawBackground(platform::Graphics &graphics) const;
    void DrawText(platform::Graphics &graphics) const;
    void OnButtonDown(QPoint point);
    // A release after a press on the row: Ctrl+click or toggle mode toggles, a plain click
    // switches it on; every such click notifies the panel's owner (flags: MouseFlag bits).
    void OnButtonUp(QPoint point, unsigned flags);
    void SetRect(const QRect &rect);

    CMyResultPanelCtrl *m_owner;
    const _RESULT_PANEL_COLORS_ *m_colors;
    QVariant m_data;
    QPoint m_pressPoint;
    QRect m_rect;
    QRect m_textRect;
    QString m_text;
    int m_index = -1;
    bool m_enabled = true;
    bool m_onPage = false;
    bool m_pressed = false;
    bool m_on = false;
    bool m_toggle = false;
    bool m_dragging = false;
    bool m_hovered = false;
    bool m_children = false;
};

// The thin scroll indicator of a panel: a rounded white bar at half opacity whose length and
// place show the visible rows among all. Rows are counted in whole rows.
class CMyResultPanelScroll {
public:
    // Vertical when the rectangle is higher than wide.
    void SetRect(const QRectF &rect);
    QRectF GetRect() const { return m_rect; }
    void SetTotal(int total) { m_total = total; }
    void SetPage(int page) { m_page = page; }
    // Clamped to 0 ... total - 1 (0 without rows), written back to position and kept.
    void SetPosition(int &position);
    int GetTotal() const { return m_total; }
    int GetPage() const { return m_page; }
    int GetPosition() const { return m_position; }
    // Nothing when the rectangle is empty or every row is visible.
    void Draw(platform::Graphics &graphics) const;

private:
    QRectF m_rect;
    int m_total = 10;
    int m_page = 0;
    int m_position = 0;
    bool m_vertical = true;
};

// A list of rows that the user switches on and off with the mouse, scrolled row by row with
// the wheel: the body of the series list and the view-type list pop-ups. It knows nothing of
// what the rows stand for and tells its owner about every click (elementClicked) and every row
// it deletes (elementAboutToBeDeleted). Rows are elementSize high (26 x "FontSizeRatio" at
// creation) with 2 pixels around them; the rest of the height goes to the rows, the remainder
// to the last. User-interface thread only.
class CMyResultPanelCtrl : public QWidget {
    Q_OBJECT
public:
    // Scroll codes of OnVScroll, numbered as the scroll-bar messages number them.
    enum ScrollCode {
        SbLineUp = 0,
        SbLineDown = 1,
        SbPageUp = 2,
        SbPageDown = 3,
        SbThumbPosition = 4,
        SbThumbTrack = 5,
        SbTop = 6,
        SbBottom = 7,
        SbEndScroll = 8
    };
    static constexpr int kDefaultElementSize = 26;
    static constexpr int kSpacing = 2;

    explicit CMyResultPanelCtrl(QWidget *parent = nullptr);
    ~CMyResultPanelCtrl() override;

    // A hidden child of parent with the control id.
    bool Create(QWidget *parent, int id);
    int GetDlgCtrlID() const { return m_id; }

    // Rows of the given height; a height below 1 is refused (the current one stays).
    void SetElementSize(int size);
    int GetElementSize() const { return m_elementSize; }
    static int GetDefaultElementSize() { return kDefaultElementSize; }
    // The row height for a "FontSizeRatio": 26 x ratio, truncated.
    static int ElementSizeForRatio(float ratio);

    CMyResultElement *AddElement();
    // Every row goes, each announced first; the offset returns to 0.
    void RemoveAllElements();
    int GetElementCount() const { return int(m_elements.size()); }
    CMyResultElement *GetElement(int i) const;
    void ShowAllElements();
    void HideAllElements();
    bool NeedsScroll() const;

    // The laid-out rows (panel pixels), the first visible row, and its largest value.
    const std::vector<QRect> &GetCellRects() const { return m_cells; }
    int GetRows() const { return m_rows; }
    int GetOffset() const { return m_offset; }
    int GetMaxOffset() const { return m_maxOffset; }
    const CMyResultPanelScroll &GetScroll() const { return m_vScroll; }
    _RESULT_PANEL_COLORS_ &Colors() { return *m_colors; }

    // Scrolls by a code: up/down by one row, to the top or the bottom; others change nothing.
    void OnVScroll(int code);
    // Background, tint, rows on the page and the scroll indicator.
    void Paint(platform::Graphics &graphics) const;

signals:
    // flags: MouseFlag bits of the click (MkControl, MkShift).
    void elementClicked(CMyResultElement *element, unsigned flags);
    void elementAboutToBeDeleted(CMyResultElement *element);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class CMyResultElement;
    bool LayoutCells();
    void AssignElementsToCells();
    CMyResultElement *ElementAt(QPoint point) const;
    // True when the hovered row changed.
    bool SetHovered(CMyResultElement *element);

    int m_id = 0;
    std::unique_ptr<_RESULT_PANEL_COLORS_> m_colors;
    std::vector<std::unique_ptr<CMyResultElement>> m_elements;
    std::vector<QRect> m_cells;
    CMyResultElement *m_hovered = nullptr;
    int m_elementSize = kDefaultElementSize;
    int m_columns = 1;
    int m_rows = 1;
    int m_scrollThickness = 1;
    CMyResultPanelScroll m_vScroll;
    CMyResultPanelScroll m_hScroll; // kept in step, never drawn
    bool m_drawScroll = true;
    int m_maxOffset = 0;
    int m_offset = 0;
    bool m_pressed = false;
    QPoint m_pressPoint;
};
