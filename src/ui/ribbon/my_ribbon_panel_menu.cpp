/*
 * Shows ribbon elements in a popup window and hands them back to the bar afterwards. The outer
 * window supplies frame, position, keys and lifetime; the inner surface lays out, paints and
 * hit-tests one of three contents, fixed by the constructor used: a panel, a category or a plain
 * row of elements. ShowAt lays out before it sizes the window, mouse events go through HitTest to
 * the bar, and the outer destructor releases the content before the bar lays itself out again.
 * After Abandon the bar is no longer touched.
 */
#include "ui/ribbon/my_ribbon_panel_menu.h"

// Qt
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
// Local
#include "platform/qpainter_graphics.h"
#include "ui/my_visual_manager.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/ribbon_drawing.h"

namespace {
// Width of the frame on each side, left free around the inner surface so that the border painted
// by the outer window stays visible.
constexpr int kBorder = 2;
} // namespace

CMyRibbonPanelMenuBar::CMyRibbonPanelMenuBar(CMyRibbonBar *bar, CMyRibbonPanel *panel, QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_panel(panel)
{
    // Without tracking, Qt reports moves only while a button is held, and hovering would not work.
    setMouseTracking(true);
    // Menu mode keeps the panel from drawing its strip while it is in the popup; Release turns it
    // off again.
    panel->SetMenuMode(true);
    panel->SetDisplayWidget(this);
}

CMyRibbonPanelMenuBar::CMyRibbonPanelMenuBar(CMyRibbonBar *bar, CMyRibbonCategory *category, int width,
                                             QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_category(category)
    , m_categoryWidth(width)
{
    setMouseTracking(true);
    category->SetDisplayWidget(this);
}

CMyRibbonPanelMenuBar::CMyRibbonPanelMenuBar(CMyRibbonBar *bar, std::vector<CMyRibbonBaseElement *> elements,
                                             QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_elements(std::move(elements))
{
    setMouseTracking(true);
    for (CMyRibbonBaseElement *e : m_elements)
        e->SetDisplayWidget(this);
}

std::vector<CMyRibbonBaseElement *> CMyRibbonPanelMenuBar::Elements() const
{
    if (m_panel)
        return m_panel->GetElements();
    if (m_category)
        return m_category->GetAllElements();
    return m_elements;
}

// Asks the same content that Relayout placed, in this widget's coordinates. Null means that no
// element is under the point.
CMyRibbonBaseElement *CMyRibbonPanelMenuBar::HitTest(QPoint point) const
{
    if (m_panel)
        return m_panel->HitTest(point);
    if (m_category)
        return m_category->HitTest(point);
    for (CMyRibbonBaseElement *e : m_elements)
        if (CMyRibbonBaseElement *hit = e->HitTest(point))
            return hit;
    return nullptr;
}

// Each branch places its content from this widget's own corner. Without a bar there are no
// metrics, so the size is empty.
QSize CMyRibbonPanelMenuBar::Relayout()
{
    if (!m_bar)
        return QSize();
    const RibbonMetrics m = m_bar->Metrics();
    if (m_panel) {
        CMyRibbonCategory *category = m_panel->GetParentCategory();
        const int height = category ? category->PanelHeight(m) : 100;
        // The list is empty if the panel was never measured or gained an element since. The front
        // entry is the widest, so the panel gets the most room it can use.
        if (m_panel->GetWidths().empty())
            m_panel->RecalcWidths(m, height);
        const int width = m_panel->GetWidths().empty() ? 100 : m_panel->GetWidths().front();
        m_panel->Reposition(m, QRect(0, 0, width, height));
        m_panel->AfterChangeRect(m);
        // The width is read back from the panel, because Reposition may have set another one than
        // was asked for.
        return QSize(m_panel->GetRect().width(), height);
    }
    if (m_category) {
        const int height = m_category->PanelHeight(m);
        m_category->InvalidateWidths();
        m_category->Reposition(m, QRect(0, 0, m_categoryWidth, height));
        return QSize(m_categoryWidth, height);
    }
    // Elements stand in a row with a gap of 1 and a margin of 2. Two of 22 by 22 go to x = 2 and x
    // = 25, x ends at 48, and the size returned is 50 by 26.
    int x = 2;
    int height = 0;
    for (CMyRibbonBaseElement *e : m_elements) {
        const QSize s = e->GetSize(m);
        e->SetRect(QRect(x, 2, s.width(), s.height()));
        e->OnAfterChangeRect(m);
        x += s.width() + 1;
        height = std::max(height, s.height());
    }
    return QSize(x + 2, height + 4);
}

void CMyRibbonPanelMenuBar::Release()
{
    // Runs once; Abandon sets the same flag, so after it nothing is handed back.
    if (m_released)
        return;
    m_released = true;
    if (m_panel) {
        m_panel->SetMenuMode(false);
        // The rects are in popup coordinates and mean nothing in the bar, so they are emptied
        // until the bar's next layout sets new ones.
        m_panel->Hide();
        m_panel->SetDisplayWidget(m_bar);
    }
    if (m_category) {
        m_category->Reposition(m_bar ? m_bar->Metrics() : RibbonMetrics::current(), QRect());
        m_category->SetDisplayWidget(m_bar);
        // Widths worked out for the popup must not be reused when the category is laid out in the
        // bar.
        m_category->InvalidateWidths();
    }
    for (CMyRibbonBaseElement *e : m_elements) {
        e->SetRect(QRect());
        e->SetDisplayWidget(m_bar);
    }
    if (m_bar)
        m_bar->HoverElement(this, nullptr);
}

void CMyRibbonPanelMenuBar::paintEvent(QPaintEvent *)
{
    if (!m_bar || m_released)
        return;
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    const RibbonMetrics m = m_bar->Metrics();
    g.gdiFillRect(rect(), QColor::fromRgba(ribbon_draw::kCategoryFace));
    if (m_panel)
        m_panel->Draw(g, m);
    else if (m_category)
        m_category->Draw(g, m);
    else
        for (CMyRibbonBaseElement *e : m_elements)
            e->Draw(g, m);
    // The bar holds the key tips of several widgets, so only those meant for this one are drawn,
    // and last, to lie on top of the elements.
    for (const CMyRibbonBar::KeyTip &tip : m_bar->KeyTips())
        if (tip.widget == this)
            ribbon_draw::DrawKeyTip(g, tip.rect, tip.keys, m.font, tip.element && tip.element->IsDisabled());
}

void CMyRibbonPanelMenuBar::mousePressEvent(QMouseEvent *event)
{
    if (!m_bar || m_released)
        return;
    const QPoint p = event->position().toPoint();
    CMyRibbonBaseElement *hit = HitTest(p);
    if (event->button() == Qt::RightButton) {
        m_bar->OnShowRibbonContextMenu(this, event->globalPosition().toPoint(), hit);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_category) {
        // The scroll buttons are checked before the press is passed on, so a click on one scrolls
        // the category and presses no element.
        if (m_category->ScrollLeftRect().contains(p) || m_category->ScrollRightRect().contains(p)) {
            m_category->Scroll(m_category->ScrollLeftRect().contains(p) ? -1 : 1);
            update();
            return;
        }
    }
    m_bar->PressElement(this, hit, p);
}

void CMyRibbonPanelMenuBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bar && !m_released)
        m_bar->HoverElement(this, HitTest(event->position().toPoint()), event->position().toPoint());
}

void CMyRibbonPanelMenuBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_bar || m_released || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The element is looked up again at the release point, so it may differ from the one pressed,
    // or be null.
    m_bar->ReleaseElement(this, HitTest(p), p);
}

void CMyRibbonPanelMenuBar::leaveEvent(QEvent *)
{
    if (m_bar && !m_released)
        m_bar->HoverElement(this, nullptr);
}

CMyRibbonPanelMenu::CMyRibbonPanelMenu(CMyRibbonBar *bar, CMyRibbonPanel *panel)
    : QWidget(bar, Qt::Popup | Qt::FramelessWindowHint)
    , m_bar(bar)
{
    m_menuBar = new CMyRibbonPanelMenuBar(bar, panel, this);
    init();
}

CMyRibbonPanelMenu::CMyRibbonPanelMenu(CMyRibbonBar *bar, CMyRibbonCategory *category, int width)
    : QWidget(bar, Qt::Popup | Qt::FramelessWindowHint)
    , m_bar(bar)
{
    // The given width is that of the whole popup: 600 leaves 596 for the category, and ShowAt adds
    // the 4 back.
    m_menuBar = new CMyRibbonPanelMenuBar(bar, category, width - 2 * kBorder, this);
    init();
}

CMyRibbonPanelMenu::CMyRibbonPanelMenu(CMyRibbonBar *bar, std::vector<CMyRibbonBaseElement *> elements)
    : QWidget(bar, Qt::Popup | Qt::FramelessWindowHint)
    , m_bar(bar)
{
    m_menuBar = new CMyRibbonPanelMenuBar(bar, std::move(elements), this);
    init();
}

void CMyRibbonPanelMenu::init()
{
    // Closing deletes the window, and the destructor then gives the elements back. The popup must
    // therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setFont(m_bar ? m_bar->font() : font());
}

// Release comes first, so that the elements belong to the bar again when RecalcLayout places them.
// The inner surface is a child widget and still exists here, as Qt deletes children only after
// this body.
CMyRibbonPanelMenu::~CMyRibbonPanelMenu()
{
    m_menuBar->Release();
    if (m_ownerElement)
        m_ownerElement->SetDroppedDown(false);
    if (m_bar) {
        m_bar->RecalcLayout();
        m_bar->update();
    }
}

void CMyRibbonPanelMenu::ShowAt(QPoint global)
{
    const QSize content = m_menuBar->Relayout();
    m_menuBar->setGeometry(kBorder, kBorder, content.width(), content.height());
    QRect r(global, content + QSize(2 * kBorder, 2 * kBorder));
    // The right edge is corrected before the left, so a popup wider than the screen keeps its left
    // part visible. On a work area from 0 to 1919, a 304 wide popup asked for at 1800 moves to
    // 1616. A point on no screen is used as it is.
    if (QScreen *screen = QGuiApplication::screenAt(global)) {
        const QRect work = screen->availableGeometry();
        if (r.right() > work.right())
            r.moveRight(work.right());
        if (r.left() < work.left())
            r.moveLeft(work.left());
    }
    setGeometry(r);
    show();
    setFocus();
    if (m_bar)
        m_bar->UpdateCommandStates();
}

void CMyRibbonPanelMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    g.gdiFillRect(rect(), QColor::fromRgba(ribbon_draw::kCategoryFace));
    CMyVisualManagerWindows7Ex::OnDrawMenuBorder(g, rect());
}

void CMyRibbonPanelMenu::keyPressEvent(QKeyEvent *event)
{
    // Visible key tips get the key first; if they use up Escape, the popup stays open.
    if (m_bar && m_bar->IsKeyTipsShown() && m_bar->ProcessKeyTipKey(event->key(), event->text()))
        return;
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMyRibbonPanelMenu::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}

// Clearing the bar and the owner element leaves the destructor nothing to call on them, and the
// flag set in the inner surface turns its Release into a no-op.
void CMyRibbonPanelMenu::Abandon()
{
    m_menuBar->Abandon();
    m_bar = nullptr;
    m_ownerElement = nullptr;
}
