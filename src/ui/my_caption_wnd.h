#pragma once

// Qt
#include <QSize>
// Local
#include "platform/rect.h"
#include "ui/my_ribbon_caption_button.h"
#include "ui/my_wnd.h"

struct LogFont;

// A window with its own caption bar: a three-line border, a dark bar with the window title in
// the bold font and a close button at its right. It is not sized with the mouse, and moved by
// dragging its caption only when SetCaptionDrag allows it; the close button closes it. The rest
// of the client area belongs to its child windows.
class CMyCaptionWnd : public CMyWnd {
    Q_OBJECT
public:
    explicit CMyCaptionWnd(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // 22, or more for a bold title taller than 22 pixels (the title "Title" when it is empty).
    int GetCaptionHeight() const { return MeasuredCaptionHeight(); }
    // The same for any window that draws this caption: one line of the global bold font.
    static int MeasuredCaptionHeight();
    // The caption bar in client coordinates.
    platform::Rect CaptionRect() const;
    const CMyRibbonCaptionButton &CloseButton() const { return m_btnClose; }
    void SetShowCloseButton(bool show);
    void SetMargins(int x, int y);
    // The smallest size the window takes; both components must be non-zero to apply.
    void SetMinTrackSize(QSize size);
    // A left drag on the caption bar (not on its close button) moves the window.
    void SetCaptionDrag(bool on) { m_bCaptionDrag = on; }
    bool IsCaptionDrag() const { return m_bCaptionDrag; }

    // What the window paints: border, caption bar, title and close button.
    void Draw(platform::Graphics &g) const;
    // The three-line border and the caption bar of caption windows and layout dialogs.
    static void DrawCaptionFrame(platform::Graphics &g, const platform::Rect &client, const platform::Rect &caption,
                                 const QString &title, const LogFont &font);
    // The size of the close button.
    static QSize CloseButtonSize() { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    int m_nMarginX = 4;
    int m_nMarginY = 4;
    bool m_bShowCloseButton = true;
    bool m_bCaptionDrag = false;

private:
    void layoutCloseButton();

    CMyRibbonCaptionButton m_btnClose;
    bool m_dragging = false;
    QPoint m_dragOffset; // the pressed point's offset from the window's top-left corner
};
