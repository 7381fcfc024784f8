/*
 * Lays out, draws and feeds mouse input to two lists of owned ribbon elements. Adding or removing
 * an element, resizing the widget or changing the information text ends in RecalcLayout, which
 * measures the elements, has LayoutItems compute rectangles and hands these back to them. A press
 * is kept in m_pressed until the left button is released, and m_hot holds the element under the
 * mouse. Both are plain pointers into elements the lists own, so removal has to clear them.
 * Commands from the elements go on to the target when one is set.
 */
#include "ui/ribbon/my_ribbon_status_bar.h"

// Qt
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_global_data.h"
#include "ui/ribbon/ribbon_drawing.h"

CMyRibbonStatusBar::CMyRibbonStatusBar(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and the hover highlight in
    // mouseMoveEvent would not follow the mouse.
    setMouseTracking(true);
    // Qt does not erase the background of an opaque widget, so Draw has to fill the whole
    // rectangle before the elements paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMyRibbonStatusBar::~CMyRibbonStatusBar() = default;

// Gives up ownership and returns a raw pointer: the caller must put it into one of the lists at
// once, or the element leaks. The element must not be null.
CMyRibbonBaseElement *CMyRibbonStatusBar::adopt(std::unique_ptr<CMyRibbonBaseElement> element)
{
    element->SetOwner(this);
    element->SetDisplayWidget(this);
    return element.release();
}

CMyRibbonBaseElement *CMyRibbonStatusBar::AddElement(std::unique_ptr<CMyRibbonBaseElement> element)
{
    if (!element)
        return nullptr;
    CMyRibbonBaseElement *e = adopt(std::move(element));
    m_main.emplace_back(e);
    RecalcLayout();
    return e;
}

CMyRibbonBaseElement *CMyRibbonStatusBar::AddExtendedElement(std::unique_ptr<CMyRibbonBaseElement> element)
{
    if (!element)
        return nullptr;
    CMyRibbonBaseElement *e = adopt(std::move(element));
    m_extended.emplace_back(e);
    RecalcLayout();
    return e;
}

CMyRibbonBaseElement *CMyRibbonStatusBar::AddDynamicElement(std::unique_ptr<CMyRibbonBaseElement> element)
{
    return AddElement(std::move(element));
}

bool CMyRibbonStatusBar::RemoveElement(int id)
{
    // Compares the ids of the listed elements themselves, main before extended, whereas
    // FindElement asks each element through FindByID.
    for (auto *list : {&m_main, &m_extended}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if ((*it)->GetID() == id) {
                // Cleared before the erase destroys the element; otherwise the next mouse event
                // would use a dangling pointer.
                if (m_hot == it->get())
                    m_hot = nullptr;
                if (m_pressed == it->get())
                    m_pressed = nullptr;
                // Erasing invalidates the iterator, so the loop must not go on after this.
                list->erase(it);
                RecalcLayout();
                update();
                return true;
            }
        }
    }
    return false;
}

CMyRibbonBaseElement *CMyRibbonStatusBar::FindElement(int id) const
{
    for (const auto *list : {&m_main, &m_extended})
        for (const auto &e : *list)
            if (CMyRibbonBaseElement *found = e->FindByID(id, false))
                return found;
    return nullptr;
}

CMyRibbonBaseElement *CMyRibbonStatusBar::GetElement(int index) const
{
    return index >= 0 && index < int(m_main.size()) ? m_main[std::size_t(index)].get() : nullptr;
}

CMyRibbonBaseElement *CMyRibbonStatusBar::GetExElement(int index) const
{
    return index >= 0 && index < int(m_extended.size()) ? m_extended[std::size_t(index)].get() : nullptr;
}

void CMyRibbonStatusBar::SetInformation(const QString &text)
{
    m_information = text;
    RecalcLayout();
    update();
}

QSize CMyRibbonStatusBar::sizeHint() const
{
    // A text height of 18 gives 28 pixels; heights up to 14 give the least value, 24.
    return QSize(400, std::max(24, RibbonMetrics::current().textHeight() + 10));
}

QSize CMyRibbonStatusBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

CMyRibbonStatusBar::Layout CMyRibbonStatusBar::LayoutItems(const QRect &client, const std::vector<Item> &main,
                                                         const std::vector<Item> &extended, bool informationMode)
{
    Layout out;
    out.main.assign(main.size(), QRect());
    out.extended.assign(extended.size(), QRect());
    const QRect area = client.adjusted(0, 2, 0, -2);
    // One past the last pixel, since QRect::right() is left + width - 1. A client 400 wide and 24
    // high gives an area 20 high from y = 2, and right = 400.
    int right = area.right() + 1;
    for (std::size_t k = extended.size(); k-- > 0;) {
        const Item &item = extended[k];
        // An item without room is passed over and the loop goes on: a narrower one before it in
        // the list may still fit.
        if (!item.visible || right - item.size.width() < area.left())
            continue;
        // With widths 50 and 60 in a bar 400 wide, the last item starts at 340 and the first at
        // 290; after the gap, main items may reach up to 280.
        right -= item.size.width();
        const int h = std::min(item.size.height(), area.height());
        out.extended[k] = QRect(right, area.top() + (area.height() - h) / 2, item.size.width(), h);
    }
    right -= 10;
    if (informationMode) {
        // The main rectangles stay empty in this mode; the text gets all the width left of the
        // gap, or 0 when nothing is left.
        out.information = QRect(area.left(), area.top(), std::max(0, right - area.left()), area.height());
        return out;
    }
    int x = area.left();
    bool lastWasSeparator = true; // a separator in first place gets no room
    int lastPlaced = -1;
    for (std::size_t k = 0; k < main.size(); ++k) {
        const Item &item = main[k];
        // A skipped item leaves lastWasSeparator as it was, so the separators on both sides of a
        // hidden item collapse into one.
        if (!item.visible || (item.separator && lastWasSeparator) || x + item.size.width() > right)
            continue;
        const int h = std::min(item.size.height(), area.height());
        // Centred vertically: an item 16 high in an area 20 high from y = 2 starts at y = 4.
        out.main[k] = QRect(x, area.top() + (area.height() - h) / 2, item.size.width(), h);
        x += item.size.width();
        lastWasSeparator = item.separator;
        lastPlaced = int(k);
    }
    // One check is enough, because two separators are never placed in a row.
    if (lastPlaced >= 0 && main[std::size_t(lastPlaced)].separator)
        out.main[std::size_t(lastPlaced)] = QRect();
    return out;
}

void CMyRibbonStatusBar::RecalcLayout()
{
    const RibbonMetrics m = RibbonMetrics::current();
    std::vector<Item> main;
    std::vector<Item> extended;
    for (const auto &e : m_main)
        main.push_back({e->GetSize(m), e->IsVisible(), e->IsSeparator()});
    for (const auto &e : m_extended)
        extended.push_back({e->GetSize(m), e->IsVisible(), e->IsSeparator()});
    const Layout layout = LayoutItems(rect(), main, extended, IsInformationMode());
    // The items were pushed in list order and LayoutItems keeps the indexes, so rectangle i
    // belongs to element i. Elements without room get an empty rectangle, which replaces the one
    // from the last layout.
    for (std::size_t i = 0; i < m_main.size(); ++i) {
        m_main[i]->SetRect(layout.main[i]);
        m_main[i]->OnAfterChangeRect(m);
    }
    for (std::size_t i = 0; i < m_extended.size(); ++i) {
        m_extended[i]->SetRect(layout.extended[i]);
        m_extended[i]->OnAfterChangeRect(m);
    }
    m_infoRect = layout.information;
    update();
}

void CMyRibbonStatusBar::Draw(platform::Graphics &g)
{
    const RibbonMetrics m = RibbonMetrics::current();
    g.gdiFillRect(rect(), QColor::fromRgba(ribbon_draw::kStatusBar));
    if (IsInformationMode()) {
        g.gdiDrawText(m_information, m.font, GetGlobalData().clrBarText, m_infoRect.adjusted(4, 0, 0, 0),
                      platform::DtLeft | platform::DtVCenter | platform::DtSingleLine | platform::DtEndEllipsis
                          | platform::DtNoPrefix);
    } else {
        for (const auto &e : m_main)
            e->Draw(g, m);
    }
    // Extended elements are drawn in both modes.
    for (const auto &e : m_extended)
        e->Draw(g, m);
}

void CMyRibbonStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyRibbonStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

CMyRibbonBaseElement *CMyRibbonStatusBar::hitTest(QPoint point) const
{
    // Main elements are not drawn in information mode, so they must not react to the mouse either.
    if (!IsInformationMode())
        for (const auto &e : m_main)
            if (CMyRibbonBaseElement *hit = e->HitTest(point))
                return hit;
    for (const auto &e : m_extended)
        if (CMyRibbonBaseElement *hit = e->HitTest(point))
            return hit;
    return nullptr;
}

void CMyRibbonStatusBar::mousePressEvent(QMouseEvent *event)
{
    // The right button is consumed: the status bar has no menu.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // A press on empty space stores null, and the matching release then does nothing.
    m_pressed = hitTest(p);
    if (m_pressed) {
        m_pressed->SetPressed(true);
        m_pressed->OnLButtonDown(p);
        m_pressed->Redraw();
    }
}

void CMyRibbonStatusBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The pressed element gets the moves even after the mouse has left it, as dragging needs.
    if (m_pressed)
        m_pressed->OnMouseMove(p);
    CMyRibbonBaseElement *hit = hitTest(p);
    if (hit == m_hot)
        return;
    if (m_hot) {
        m_hot->SetHighlighted(false);
        m_hot->Redraw();
    }
    m_hot = hit;
    if (m_hot) {
        m_hot->SetHighlighted(true);
        m_hot->Redraw();
    }
}

void CMyRibbonStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    CMyRibbonBaseElement *pressed = m_pressed;
    // Forgotten before the command runs, so that code called from it finds no press in progress.
    m_pressed = nullptr;
    if (!pressed)
        return;
    pressed->SetPressed(false);
    pressed->Redraw();
    // The element may be removed by its own command: nothing is touched after it.
    pressed->OnLButtonUp(p);
}

void CMyRibbonStatusBar::leaveEvent(QEvent *)
{
    // Only the hover ends here; m_pressed stays until the button is released.
    if (m_hot) {
        m_hot->SetHighlighted(false);
        m_hot->Redraw();
        m_hot = nullptr;
    }
}

void CMyRibbonStatusBar::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting keeps Qt from passing the event on to the parent widget.
    event->accept();
}

void CMyRibbonStatusBar::SendCommand(int id)
{
    // Without a target the command is dropped, and QueryCommandState returns false.
    if (m_target)
        m_target->onCommand(id);
}

bool CMyRibbonStatusBar::QueryCommandState(int id, platform::CommandState &state)
{
    return m_target && m_target->updateCommand(id, state);
}
