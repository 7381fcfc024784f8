/*
 * Paints a window's own frame, caption bar and close button, and lets the user drag the window by
 * the caption. The caption rectangle is computed afresh from the client size, margins and caption
 * height wherever it is needed, while the close button keeps a stored rectangle that
 * layoutCloseButton() renews on resizing and on new margins. Mouse events go first to the button
 * and the drag, then on to the base class.
 */
#include "ui/my_caption_wnd.h"

// Qt
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"
#include "ui/ui_geometry.h"
#include "ui/window_codes.h"

using platform::Rect;

CMyCaptionWnd::CMyCaptionWnd(QWidget *parent, Qt::WindowFlags flags)
    : CMyWnd(parent, flags)
    , m_btnClose(SC_CLOSE, this)
{
    // Without tracking, Qt sends move events only while a button is held, and MoveAt() would miss
    // the pointer passing over the close button.
    setMouseTracking(true);
}

int CMyCaptionWnd::MeasuredCaptionHeight()
{
    // The title is one line, and one line of any text (an empty title included) is as high as
    // the bold font's line.
    const platform::Font bold = GetGlobalData().fontBold.toFont();
    return CaptionHeightForText(int(platform::QtTextMeasurer::instance().metrics(bold).lineSpacing));
}

Rect CMyCaptionWnd::CaptionRect() const
{
    return CaptionBarRect(Rect::fromQRect(rect()), m_nMarginX, m_nMarginY, GetCaptionHeight());
}

// A repaint is enough: the button's rectangle is kept up to date even while it is hidden.
void CMyCaptionWnd::SetShowCloseButton(bool show)
{
    m_bShowCloseButton = show;
    update();
}

// Both margins must be stored before the layout, which reads them for the caption rectangle and
// for the button's position.
void CMyCaptionWnd::SetMargins(int x, int y)
{
    m_nMarginX = x;
    m_nMarginY = y;
    layoutCloseButton();
    update();
}

void CMyCaptionWnd::SetMinTrackSize(QSize size)
{
    // Unless both sides are positive the earlier minimum stays.
    if (size.width() > 0 && size.height() > 0)
        setMinimumSize(size);
}

void CMyCaptionWnd::DrawCaptionFrame(platform::Graphics &g, const Rect &client, const Rect &caption,
                                     const QString &title, const LogFont &font)
{
    const CMyGlobalData &look = GetGlobalData();
    const QRect c = client.toQRect();
    // Three nested outlines, inset by 0, 1 and 2 pixels; the caption is filled after them and the
    // title drawn last, over the fill.
    g.gdiRectangle(look.clrBarFace, 1, c);
    g.gdiRectangle(QColor(255, 255, 255), 1, c.adjusted(1, 1, -1, -1));
    g.gdiRectangle(look.clrBarFace, 2, c.adjusted(2, 2, -2, -2));
    g.gdiFillRect(caption.toQRect(), look.clrActiveCaption);
    // The text starts 10 pixels from the window's left edge, not the caption's, and its width is
    // reduced by the same 10, so it ends at caption.right: 300 gives a width of 290. In a very
    // narrow window the width stops at 0.
    const QRect text(10, caption.top, std::max(0, caption.right - 10), caption.height());
    g.gdiDrawText(title, font.toFont(), look.clrCaptionText, text,
                  platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix);
}

void CMyCaptionWnd::Draw(platform::Graphics &g) const
{
    ExcludeChildrenClip(&g);
    DrawCaptionFrame(g, Rect::fromQRect(rect()), CaptionRect(), windowTitle(), GetGlobalData().fontBold);
    if (m_bShowCloseButton)
        CMyVisualManagerWindows7Ex::DrawCaptionGlyph(g, m_btnClose.GetRect(), SC_CLOSE,
                                                     GetGlobalData().clrInactiveCaptionText);
}

void CMyCaptionWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyCaptionWnd::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    layoutCloseButton();
}

void CMyCaptionWnd::layoutCloseButton()
{
    const Rect client = Rect::fromQRect(rect());
    // An empty client area leaves the button where it was until a later resize.
    if (client.isEmpty())
        return;
    const QSize size = CloseButtonSize();
    const QPoint at = CaptionCloseButtonPos(client, CaptionRect(), size, m_nMarginX, m_nMarginY);
    m_btnClose.SetRect(QRect(at, size));
}

void CMyCaptionWnd::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_bShowCloseButton && event->button() == Qt::LeftButton)
        m_btnClose.PressAt(p, this);
    // A press on the close button must not start a drag; while the button is hidden its area
    // counts as plain caption.
    const bool onClose = m_bShowCloseButton && m_btnClose.GetRect().contains(p);
    if (m_bCaptionDrag && event->button() == Qt::LeftButton && !onClose && CaptionRect().toQRect().contains(p)) {
        m_dragging = true;
        // The grip point relative to the frame's corner. Pressed at (510, 305) on a window at
        // (500, 300) it is (10, 5), and a pointer at (530, 315) then moves the window to (520,
        // 310). It is taken from frameGeometry() because move() also places the frame.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    CMyWnd::mousePressEvent(event);
}

void CMyCaptionWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bShowCloseButton)
        m_btnClose.MoveAt(event->position().toPoint(), this);
    // The button state is tested as well, so a drag whose release never arrived here does not go
    // on with the button up.
    if (m_dragging && m_bCaptionDrag && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    CMyWnd::mouseMoveEvent(event);
}

void CMyCaptionWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    if (m_bShowCloseButton && event->button() == Qt::LeftButton)
        m_btnClose.ReleaseAt(event->position().toPoint(), this);
    CMyWnd::mouseReleaseEvent(event);
}

void CMyCaptionWnd::leaveEvent(QEvent *event)
{
    // No move event reports the pointer outside the window, so the button's state is reset here.
    m_btnClose.SetState(false, false, this);
    CMyWnd::leaveEvent(event);
}
