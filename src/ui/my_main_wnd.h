#pragma once

// std
#include <array>
#include <vector>
// Local
#include "platform/rect.h"
#include "ui/my_ribbon_caption_button.h"
#include "ui/my_wnd.h"

// The borderless top-level window of the viewer. It draws an optional caption (title and
// minimise, maximise/restore and close buttons), moves and sizes through its own hit testing,
// and can cut its window region to the areas its registered child windows cover. With the
// caption hidden it has no caption and every point inside it is client area.
//
// Child windows (the viewer frames) are registered, not owned. A client window, when set,
// fills the client area below the caption. User-interface thread only.
class CMyMainWnd : public CMyWnd {
    Q_OBJECT
public:
    explicit CMyMainWnd(QWidget *parent = nullptr);

    // A top-level window (not yet shown) over parent.
    bool Create(QWidget *parent, int id) override;
    void ShowCaption(bool show);
    bool IsCaptionShown() const { return m_bCaptionShown; }
    // Whether the window offers minimise and maximise (both by default).
    void SetBoxes(bool minimizeBox, bool maximizeBox);

    void AddChildWindow(QWidget *window);
    void RemoveChildWindow(QWidget *window);
    // Sets a window that fills the client area below the caption; it becomes a child of this
    // window (owned by it) and a registered child window.
    void SetClientWindow(QWidget *window);
    QWidget *ClientWindow() const { return m_clientWindow; }

    virtual int GetCaptionHeight() const;
    // The HT* answer for a point in screen coordinates; captionOnly answers HTCAPTION for the
    // whole caption band.
    int HitTest(QPoint global, bool captionOnly) const;
    // As the window answers it: a sizing answer of a maximised window is HTNOWHERE.
    int OnNcHitTest(QPoint global) const;
    // Cuts the window region to the registered child windows (the caption stays). False when the
    // window is not yet visible.
    virtual bool UpdateWindowRegion();
    // The region UpdateWindowRegion sets, in client coordinates.
    QRegion WindowRegion() const;

    platform::Rect CaptionRect() const { return m_rectCaption; }
    platform::Rect TitleRect() const { return m_rectTitle; }
    // 0 minimise, 1 maximise/restore, 2 close.
    const CMyRibbonCaptionButton &CaptionButton(int index) const { return m_btnCaption.at(index); }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active);

    void Draw(platform::Graphics &g) const;
    virtual void DrawCaption(platform::Graphics &g) const;
    // Derived windows that draw a frame border return true; the caption fill then stays inside it.
    virtual bool DrawFrameBorder(platform::Graphics &g) const { return false; }

protected:
    // Lays out the caption band, its buttons and the title again.
    virtual void RecalcCaptionLayout();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    QColor m_clrBackground {0, 0, 0};

private:
    std::vector<platform::Rect> childRects() const;
    void placeClientWindow();

    std::vector<QPointer<QWidget>> m_childWindows;
    QPointer<QWidget> m_clientWindow;
    std::array<CMyRibbonCaptionButton, 3> m_btnCaption;
    bool m_bCaptionShown = false;
    platform::Rect m_rectCaption;
    platform::Rect m_rectTitle;
    bool m_bActive = false;
    bool m_bMinimizeBox = true;
    bool m_bMaximizeBox = true;
};
