/*
 * Runs a toolbar popup from creation to deletion and the menu bar of buttons inside it. Create
 * builds the content, measures and places the window and makes it the active popup; closing by
 * whatever route ends in hideEvent, which notifies the subclass and schedules deletion. The active
 * popup is shared static state, and each popup remembers the one active before it, which forms a
 * chain. The bar lays its buttons out in rows, finds them by those rects under the mouse, and
 * sends a chosen command to the message window after the chain has closed.
 */
#include "ui/toolbar/toolbar_popup_menu.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
// Local
#include "app/desktop_geometry.h"
#include "platform/command_target.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"
#include "ui/toolbar/toolbar_drawing.h"

// A QPointer turns null by itself if the popup is destroyed, so no stale pointer is left here.
QPointer<ToolBarPopupMenu> ToolBarPopupMenu::s_active;

ToolBarPopupMenu::ToolBarPopupMenu(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // The click that closes the popup goes no further: a click on the button that opened it must
    // not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    // Qt does not clear the background first, so DrawFrame and the menu bar together must cover
    // the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

ToolBarPopupMenu::~ToolBarPopupMenu() = default;

ToolBarPopupMenu *ToolBarPopupMenu::GetActiveMenu()
{
    ToolBarPopupMenu *active = s_active;
    // A popup that has begun to close is reported as none, so a new popup does not take it as its
    // parent.
    return active && !active->IsClosing() ? active : nullptr;
}

bool ToolBarPopupMenu::Create(QObject *messageWindow, const QRect &anchor, bool rightAlign)
{
    m_messageWindow = messageWindow;
    // Must be read before s_active is set to this popup below, or the popup would become its own
    // parent.
    m_parentPopup = GetActiveMenu();
    if (ToolBarPopupMenuBar *bar = GetMenuBar())
        bar->move(kFrame, kFrame);
    // On failure the popup has not been shown or made active, so the previous active popup stays
    // as it was. Setting m_closed makes IsClosing true until the deferred delete runs; the caller
    // must not keep the pointer.
    if (!OnCreateMenuBar()) {
        m_closed = true;
        deleteLater();
        return false;
    }
    // Measured only after OnCreateMenuBar, since the size depends on the items it adds.
    const QSize content = ContentSize();
    if (ToolBarPopupMenuBar *bar = GetMenuBar())
        bar->resize(content);
    setGeometry(PopupGeometry(anchor, rightAlign, content + FinalSizeAllowance()));
    // Set before show, so code that runs while the window appears already finds this popup active.
    s_active = this;
    show();
    // The keys go to what the content chose (the list), else to the popup.
    if (QWidget *focus = focusWidget())
        focus->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
    return true;
}

QSize ToolBarPopupMenu::ContentSize()
{
    ToolBarPopupMenuBar *bar = GetMenuBar();
    return bar ? bar->CalcSize() : QSize();
}

void ToolBarPopupMenu::RecalcLayout()
{
    // The bar gets its new width before AdjustLayout, which stretches the items to that width.
    // Only the size changes: the popup keeps its position and is not fitted to the work area
    // again.
    const QSize content = ContentSize();
    if (ToolBarPopupMenuBar *bar = GetMenuBar()) {
        bar->resize(content);
        bar->AdjustLayout();
    }
    resize(content + FinalSizeAllowance());
}

QRect ToolBarPopupMenu::PopupGeometry(const QRect &anchor, bool rightAlign, QSize size) const
{
    // With rightAlign, an anchor at x = 100, 50 wide, and a popup 80 wide give x = 100 + 50 - 80 =
    // 70.
    QPoint pos(rightAlign ? anchor.x() + anchor.width() - size.width() : anchor.x(), anchor.y() + anchor.height());
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    const int monitor = desktop.NearestMonitor(anchor.center().x(), anchor.center().y());
    const DesktopRect work = desktop.MonitorWorkArea(monitor);
    if (work.IsEmpty())
        return QRect(pos, size);
    // It moves above only if it fits there. With a work area from 0 to 1040, an anchor at y =
    // 1000, 20 high, and a popup 200 high, the bottom would be 1220, so it goes to y = 800. If
    // neither side has room it stays below.
    if (pos.y() + size.height() > work.Bottom && anchor.y() - size.height() >= work.Top)
        pos.setY(anchor.y() - size.height());
    // The left limit is applied last, so a popup wider than the work area starts at its left edge
    // and runs over on the right.
    pos.setX(std::max(work.Left, std::min(pos.x(), work.Right - size.width())));
    return QRect(pos, size);
}

void ToolBarPopupMenu::CloseMenu(bool setFocus)
{
    if (IsClosing())
        return;
    // Set before close, because closing hides the window and runs hideEvent, and any nested call
    // to CloseMenu must return at once.
    m_closing = true;
    // The parent becomes active before it is given the focus, so focus handlers already see the
    // right active popup.
    if (s_active == this)
        s_active = m_parentPopup;
    if (setFocus && m_parentPopup)
        m_parentPopup->setFocus(Qt::PopupFocusReason);
    close();
}

void ToolBarPopupMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Every way of closing passes here, also a click outside, which does not go through CloseMenu.
    // The flag lets OnClosed run only once.
    if (m_closed)
        return;
    m_closed = true;
    m_closing = true;
    // Applies when CloseMenu has not already handed the activation back. A parent that is itself
    // closing is passed over.
    if (s_active == this)
        s_active = m_parentPopup && !m_parentPopup->IsClosing() ? m_parentPopup.data() : nullptr;
    OnClosed();
    // Deferred, because this handler is still running on the object, as may be the caller that
    // closed it.
    deleteLater();
}

void ToolBarPopupMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes one level only and returns the focus to the parent popup.
        CloseMenu(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ToolBarPopupMenu::wheelEvent(QWheelEvent *event)
{
    // A wheel over the frame does not reach the windows under the popup.
    event->accept();
}

void ToolBarPopupMenu::DrawFrame(platform::Graphics &g)
{
    CMyVisualManagerWindows7Ex::OnDrawMenuBorder(g, rect());
}

void ToolBarPopupMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    DrawFrame(g);
}

// --- Menu bar -------------------------------------------------------------------------------

ToolBarPopupMenuBar::ToolBarPopupMenuBar(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held and the highlight would not
    // follow the mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ToolBarPopupMenuBar::~ToolBarPopupMenuBar() = default;

ToolBarPopupMenu *ToolBarPopupMenuBar::GetPopup() const
{
    // Looks at the direct parent only. The result is null for a bar placed in some other widget,
    // and ExecuteCommand then does nothing.
    return qobject_cast<ToolBarPopupMenu *>(parentWidget());
}

int ToolBarPopupMenuBar::InsertButton(std::unique_ptr<ToolBarButton> button, int index)
{
    const int count = GetCount();
    // A null button or an index outside 0 to count is refused with -1, and the button passed in is
    // destroyed. An index equal to count appends.
    if (!button || (index != -1 && (index < 0 || index > count)))
        return -1;
    if (index == -1)
        index = count;
    ToolBarButton *raw = button.get();
    m_Buttons.insert(m_Buttons.begin() + index, std::move(button));
    raw->OnChangeParentWnd(this);
    return index;
}

int ToolBarPopupMenuBar::InsertSeparator()
{
    return InsertButton(ToolBarButton::Separator());
}

bool ToolBarPopupMenuBar::RemoveButton(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_Buttons.erase(m_Buttons.begin() + index);
    // Items after the removed one move down by one, so the old index could point at another item
    // or past the end.
    m_iHighlighted = -1;
    return true;
}

ToolBarButton *ToolBarPopupMenuBar::GetButton(int index) const
{
    // Out-of-range indexes give null, so callers can pass on HitTest's -1 unchecked.
    return index >= 0 && index < GetCount() ? m_Buttons[size_t(index)].get() : nullptr;
}

int ToolBarPopupMenuBar::HitTest(QPoint point) const
{
    // The point is in the bar's coordinates. Separators are found as well, and the mouse handlers
    // filter them out.
    for (int i = 0; i < GetCount(); ++i)
        if (m_Buttons[size_t(i)]->Rect().contains(point))
            return i;
    return -1;
}

ToolBarButtonContext ToolBarPopupMenuBar::ButtonContext() const
{
    ToolBarButtonContext ctx;
    // The context points at the bar's own images and must not outlive the bar.
    ctx.images = &m_images;
    ctx.menuMode = true;
    ctx.horizontal = false;
    ctx.font = GetGlobalData().fontRegular.toFont();
    ctx.textHeight = ToolkitTextHeight();
    // The widest image box sets one gutter for all the items: a widest box of 32 gives 40. The
    // default menu image width is the minimum.
    int box = ctx.menuImageSize.width();
    for (const auto &button : m_Buttons)
        if (!button->IsSeparator())
            box = std::max(box, button->MenuImageBox(ctx).width());
    ctx.menuGutter = box + 8;
    return ctx;
}

QSize ToolBarPopupMenuBar::CalcSize() const
{
    const ToolBarButtonContext ctx = ButtonContext();
    // Width is the widest item and height the sum: items of 100 x 22 and 140 x 22 need 140 x 44. A
    // bar without items needs 0 x 0.
    QSize size(0, 0);
    for (const auto &button : m_Buttons) {
        const QSize item = button->OnCalculateSize(ctx);
        size.setWidth(std::max(size.width(), item.width()));
        size.rheight() += item.height();
    }
    return size;
}

void ToolBarPopupMenuBar::AdjustLayout()
{
    // HitTest and Draw use the rects set here, so run this after items or the width change. Create
    // resizes the bar but does not call it.
    const ToolBarButtonContext ctx = ButtonContext();
    int y = 0;
    for (const auto &button : m_Buttons) {
        const int h = button->OnCalculateSize(ctx).height();
        button->SetRect(QRect(0, y, width(), h));
        y += h;
    }
    update();
}

void ToolBarPopupMenuBar::OnUpdateCmdUI(QObject *target)
{
    // A null target, or one that is no CommandTarget, leaves the items as they are.
    auto *commands = dynamic_cast<platform::CommandTarget *>(target);
    if (!commands)
        return;
    for (const auto &button : m_Buttons) {
        if (button->IsSeparator() || button->GetID() <= 0)
            continue;
        platform::CommandState state;
        if (!commands->updateCommand(button->GetID(), state))
            continue;
        // Only these two bits are rebuilt from the answer; the other style bits are kept.
        unsigned style = button->GetStyle() & ~(TBBS_DISABLED | TBBS_CHECKED);
        if (!state.enabled)
            style |= TBBS_DISABLED;
        if (state.checked)
            style |= TBBS_CHECKED;
        button->SetStyle(style);
    }
    update();
}

void ToolBarPopupMenuBar::Draw(platform::Graphics &g)
{
    CMyVisualManagerWindows7Ex::OnFillPopupMenuBackground(g, rect());
    ToolBarButtonContext ctx = ButtonContext();
    for (int i = 0; i < GetCount(); ++i) {
        ToolBarButton *button = m_Buttons[size_t(i)].get();
        // Set anew for each item, because the one context is reused through the loop.
        ctx.highlighted = i == m_iHighlighted;
        button->OnDraw(g, button->Rect(), ctx);
    }
}

void ToolBarPopupMenuBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void ToolBarPopupMenuBar::ExecuteCommand(int id)
{
    ToolBarPopupMenu *popup = GetPopup();
    if (!popup)
        return;
    // Fetched before the chain closes, and held weakly in case closing destroys the target.
    QPointer<QObject> target = popup->GetMessageWindow();
    // Closing only schedules deletion, so each menu still exists when the loop asks for its
    // parent. No focus is handed back, as the parents close too.
    for (ToolBarPopupMenu *menu = popup; menu; menu = menu->GetParentPopup())
        menu->CloseMenu(false);
    if (!target)
        return;
    // After the menu has gone, as a command chosen from a menu arrives.
    QTimer::singleShot(0, target, [target, id] {
        // The target is also the timer's context object, so Qt drops the call if it is destroyed
        // first.
        if (auto *commands = dynamic_cast<platform::CommandTarget *>(target.data()))
            commands->onCommand(id);
    });
}

void ToolBarPopupMenuBar::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    const ToolBarButton *button = GetButton(hit);
    // Separators never light up, but disabled items do. The bar repaints only when the index
    // changes.
    const int hot = button && !button->IsSeparator() ? hit : -1;
    if (hot != m_iHighlighted) {
        m_iHighlighted = hot;
        update();
    }
}

void ToolBarPopupMenuBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    ToolBarButton *button = GetButton(HitTest(event->position().toPoint()));
    // Buttons that open something act on the press, and OnLButtonUp skips the same ones, so one
    // click does not act twice.
    if (button && !button->IsSeparator() && !button->IsDisabled() && button->OpensOnPress())
        button->OnClick(this, false);
}

void ToolBarPopupMenuBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}

void ToolBarPopupMenuBar::OnLButtonUp(QPoint point)
{
    // Only the item under the release counts. The press may have begun on another item, so
    // dragging through the menu and letting go chooses the last one.
    const ToolBarButton *button = GetButton(HitTest(point));
    if (!button || button->IsSeparator() || button->IsDisabled() || button->OpensOnPress())
        return;
    ExecuteCommand(button->GetID());
}

void ToolBarPopupMenuBar::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_iHighlighted >= 0) {
        m_iHighlighted = -1;
        update();
    }
}
