/*
 * Runs a frameless top-level window that draws its own caption and does its own hit testing.
 * RecalcCaptionLayout works out the caption, title and button rectangles; painting, hit testing,
 * the mouse handlers and the window region read them, so it has to run again after a change of
 * size, window state, boxes or caption visibility. Registered children are held through guarded
 * pointers; their rectangles are kept out of the painting and make up the window region below the
 * caption.
 */
#include "ui/my_main_wnd.h"

// std
#include <algorithm>
#include <utility>
// Qt
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"
#include "ui/ui_geometry.h"
#include "ui/window_codes.h"

using platform::Rect;

CMyMainWnd::CMyMainWnd(QWidget *parent)
    : CMyWnd(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_btnCaption {CMyRibbonCaptionButton(SC_MINIMIZE, this), CMyRibbonCaptionButton(SC_MAXIMIZE, this),
                    CMyRibbonCaptionButton(SC_CLOSE, this)}
{
    // Hover and cursor shapes depend on move events with no button held, which Qt sends only with
    // tracking on.
    setMouseTracking(true);
}

bool CMyMainWnd::Create(QWidget *parent, int)
{
    // The flags are passed again because setParent without them would clear Qt::Window and make
    // this an embedded child. The call also leaves the window hidden.
    setParent(parent, Qt::Window | Qt::FramelessWindowHint);
    return true;
}

void CMyMainWnd::ShowCaption(bool show)
{
    m_bCaptionShown = show;
    RecalcCaptionLayout();
    placeClientWindow();
}

void CMyMainWnd::SetBoxes(bool minimizeBox, bool maximizeBox)
{
    m_bMinimizeBox = minimizeBox;
    m_bMaximizeBox = maximizeBox;
    RecalcCaptionLayout();
}

void CMyMainWnd::AddChildWindow(QWidget *window)
{
    if (window && std::find(m_childWindows.begin(), m_childWindows.end(), window) == m_childWindows.end())
        m_childWindows.emplace_back(window);
}

void CMyMainWnd::RemoveChildWindow(QWidget *window)
{
    m_childWindows.erase(std::remove(m_childWindows.begin(), m_childWindows.end(), window), m_childWindows.end());
}

void CMyMainWnd::SetClientWindow(QWidget *window)
{
    if (m_clientWindow)
        RemoveChildWindow(m_clientWindow);
    m_clientWindow = window;
    if (!window)
        return;
    // Reparenting hides the window, so it is placed first and shown last.
    window->setParent(this);
    AddChildWindow(window);
    placeClientWindow();
    window->show();
}

void CMyMainWnd::placeClientWindow()
{
    if (!m_clientWindow)
        return;
    // With a caption of 24 pixels, a window 300 pixels high gives its client 276 pixels from y =
    // 24; a window lower than its caption gives height 0, not a negative one.
    const int top = m_bCaptionShown ? GetCaptionHeight() : 0;
    m_clientWindow->setGeometry(0, top, width(), std::max(0, height() - top));
}

int CMyMainWnd::GetCaptionHeight() const
{
    return GetGlobalData().GetSystemMetrics(SM_CYCAPTION) + 1;
}

void CMyMainWnd::SetActive(bool active)
{
    if (std::exchange(m_bActive, active) == active)
        return;
    // Only the caption (its buttons and title) and a frame border drawn around a window not
    // maximised show the activation: the rest of the window, the image cells below the caption
    // included, is not drawn again for it.
    if (!m_bCaptionShown)
        return;
    // Before the first layout the band falls back on the computed caption height. The border is
    // the ring of one pixel left when the shrunken rectangle is cut out of the whole.
    QRegion changed(0, 0, width(), m_rectCaption.isEmpty() ? GetCaptionHeight() : m_rectCaption.bottom);
    if (!isMaximized())
        changed += QRegion(rect()).subtracted(rect().adjusted(1, 1, -1, -1));
    update(changed);
}

void CMyMainWnd::RecalcCaptionLayout()
{
    // Everything is emptied first, so a hidden caption leaves no button or title rectangle for hit
    // testing or painting to find.
    m_rectCaption = Rect();
    m_rectTitle = Rect();
    for (CMyRibbonCaptionButton &button : m_btnCaption)
        button.SetRect(QRect());
    if (!m_bCaptionShown) {
        update();
        return;
    }
    m_rectCaption = Rect::fromQRect(rect());
    m_rectCaption.left += 5;
    m_rectCaption.bottom = m_rectCaption.top + GetCaptionHeight();
    const CaptionButtonLayout layout
        = LayoutCaptionButtons(m_rectCaption, GetGlobalData().metrics.systemCaptionButtonSize, m_bMinimizeBox,
                               m_bMaximizeBox, isMaximized());
    for (int i = 0; i < 3; ++i)
        m_btnCaption[i].SetRect(layout.rects[i].toQRect());
    // The layout was told whether the window is maximised and returns the command that fits, which
    // is why changeEvent comes back here on a new window state.
    m_btnCaption[1].SetID(layout.maximizeCommand);
    m_rectTitle = m_rectCaption;
    m_rectTitle.right = layout.left - 2;
    update();
}

int CMyMainWnd::HitTest(QPoint global, bool captionOnly) const
{
    const CMyGlobalData &look = GetGlobalData();
    FrameHitTest frame;
    // The point is global, so the window and button rectangles are moved to screen coordinates
    // too. Buttons with an empty rectangle are left out.
    frame.window = Rect(mapToGlobal(QPoint(0, 0)), size());
    frame.captionShown = m_bCaptionShown;
    frame.border = look.GetSystemMetrics(SM_CXFRAME) / 2;
    frame.corner = QSize(look.GetSystemMetrics(SM_CXCURSOR) / 2, look.GetSystemMetrics(SM_CYCURSOR) / 2);
    frame.captionHeight = GetCaptionHeight();
    for (const CMyRibbonCaptionButton &button : m_btnCaption)
        if (!button.GetRect().isEmpty())
            frame.buttons.push_back(Rect(mapToGlobal(button.GetRect().topLeft()), button.GetRect().size()));
    frame.captionOnly = captionOnly;
    return HitTestFrame(frame, global);
}

int CMyMainWnd::OnNcHitTest(QPoint global) const
{
    const int hit = HitTest(global, false);
    // A maximised window has no edges to drag: mousePressEvent then starts no sizing and
    // mouseMoveEvent shows no sizing cursor.
    return IsSizingHitTest(hit) && isMaximized() ? HTNOWHERE : hit;
}

std::vector<Rect> CMyMainWnd::childRects() const
{
    std::vector<Rect> rects;
    for (const QPointer<QWidget> &child : m_childWindows) {
        // A destroyed child reads as null here. isVisibleTo answers even while this window itself
        // is still hidden, so the region can be worked out before the first show.
        if (!child || !child->isVisibleTo(this))
            continue;
        // mapTo works only up a chain of parents, so a child that is a window of its own goes
        // through screen coordinates.
        const QPoint topLeft
            = child->isWindow() ? mapFromGlobal(child->mapToGlobal(QPoint(0, 0))) : child->mapTo(this, QPoint(0, 0));
        rects.emplace_back(topLeft, child->size());
    }
    return rects;
}

QRegion CMyMainWnd::WindowRegion() const
{
    Rect below = Rect::fromQRect(rect());
    // The caption band is no child's: it stays whole, and the strips are cut below it.
    if (!m_rectCaption.isEmpty())
        below.top = m_rectCaption.bottom;
    QRegion region = WindowRegionOf(below, childRects());
    // The band is added from x = 0, as the caption rectangle itself starts 5 pixels in.
    if (!m_rectCaption.isEmpty())
        region += QRect(0, 0, width(), m_rectCaption.bottom);
    return region;
}

bool CMyMainWnd::UpdateWindowRegion()
{
    setMask(WindowRegion());
    return isVisible();
}

void CMyMainWnd::Draw(platform::Graphics &g) const
{
    for (const Rect &child : childRects())
        g.setClip(QRectF(child.toQRect()), platform::ClipMode::Exclude);
    if (m_bCaptionShown)
        DrawCaption(g);
    else
        g.gdiFillRect(rect(), m_clrBackground);
}

void CMyMainWnd::DrawCaption(platform::Graphics &g) const
{
    // The fill covers the whole window, client area included, and not just the caption band.
    Rect r = Rect::fromQRect(rect());
    if (DrawFrameBorder(g))
        r.deflate(1, 1);
    g.gdiFillRect(r.toQRect(), m_clrBackground);
    if (!m_rectCaption.isEmpty())
        for (const CMyRibbonCaptionButton &button : m_btnCaption)
            if (!button.GetRect().isEmpty())
                button.DrawButton(g, m_bActive);
    if (!m_rectTitle.isEmpty()) {
        const CMyGlobalData &look = GetGlobalData();
        // Drawn as a caption off glass: the caption colours of an active or inactive window.
        g.gdiDrawText(windowTitle(), CMyVisualManagerWindows7Ex::GetCaptionFont().toFont(),
                      m_bActive ? look.clrCaptionText : look.clrInactiveCaptionText, m_rectTitle.toQRect(),
                      platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix);
    }
}

void CMyMainWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyMainWnd::resizeEvent(QResizeEvent *event)
{
    CMyWnd::resizeEvent(event);
    if (width() > 0 && height() > 0)
        RecalcCaptionLayout();
    placeClientWindow();
}

void CMyMainWnd::changeEvent(QEvent *event)
{
    CMyWnd::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        SetActive(isActiveWindow());
    else if (event->type() == QEvent::WindowStateChange)
        RecalcCaptionLayout();
}

void CMyMainWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int hit = OnNcHitTest(event->globalPosition().toPoint());
        // The system carries out the move or resize from here on; caption buttons are answered on
        // release, by ReleaseOnButtons.
        if (hit == HTCAPTION || IsSizingHitTest(hit))
            StartSystemMoveOrResize(this, hit);
    }
    CMyWnd::mousePressEvent(event);
}

void CMyMainWnd::mouseMoveEvent(QMouseEvent *event)
{
    // Over a button the arrow is forced, so a button near the edge shows no sizing cursor.
    const bool overButton = !m_rectCaption.isEmpty()
        && CMyRibbonCaptionButton::HoverButtons(m_btnCaption, event->position().toPoint(), this);
    setCursor(overButton ? Qt::ArrowCursor : CursorForHitTest(OnNcHitTest(event->globalPosition().toPoint())));
    CMyWnd::mouseMoveEvent(event);
}

void CMyMainWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        CMyRibbonCaptionButton::ReleaseOnButtons(m_btnCaption, event->position().toPoint(), this);
    CMyWnd::mouseReleaseEvent(event);
}

// With captionOnly, HitTest answers HTCAPTION for the whole band, buttons included, so the three
// button rectangles are ruled out one by one. Without a maximise box the event goes to the base
// class.
void CMyMainWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the caption maximises or restores, as on any window's caption.
    if (event->button() == Qt::LeftButton && m_bMaximizeBox
        && HitTest(event->globalPosition().toPoint(), true) == HTCAPTION
        && !m_btnCaption[0].GetRect().contains(event->position().toPoint())
        && !m_btnCaption[1].GetRect().contains(event->position().toPoint())
        && !m_btnCaption[2].GetRect().contains(event->position().toPoint())) {
        ApplySystemCommand(this, isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
        return;
    }
    CMyWnd::mouseDoubleClickEvent(event);
}

void CMyMainWnd::leaveEvent(QEvent *event)
{
    CMyRibbonCaptionButton::LeaveButtons(m_btnCaption, this);
    CMyWnd::leaveEvent(event);
}
