/*
 * Implements a docking pane on top of QDockWidget, with its own caption widget in place of Qt's
 * title bar. Whenever the pane changes between docked and floating, Qt emits topLevelChanged; its
 * handler makes or deletes the floating frame and has the caption's height asked for again. Move
 * and resize events record the floating rectangle that FloatPane later restores. The docked
 * caption height depends on a configuration pointer shared by all panes, which has to be set
 * before the user's font-size ratio takes effect.
 */
#include "ui/my_dockable_pane.h"

// std
#include <algorithm>
#include <cmath>
// Qt
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QPainter>
// Local
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/my_global_data.h"
#include "ui/my_pane_frame_wnd.h"
#include "ui/my_tabbed_pane.h"
#include "ui/my_visual_manager.h"
#include "ui/ui_text.h"

namespace {

// One pointer for all panes, returned by reference so that the setter and the getter share it;
// null until SetConfigManager is called.
CMyConfigManager *&configManager()
{
    static CMyConfigManager *manager = nullptr;
    return manager;
}

// The pane's caption: black, the title in white on one line with an ellipsis. Docked it is as
// high as the pane's caption; floating it is the floating frame's caption band, by which the
// user moves the pane.
class PaneCaptionBar : public QWidget {
public:
    explicit PaneCaptionBar(CMyDockablePane *pane)
        : QWidget(pane)
        , m_pane(pane)
    { }

    QSize sizeHint() const override
    {
        // The answer changes when the pane docks or floats, so onTopLevelChanged calls
        // updateGeometry() to have the layout ask again.
        const int height = m_pane->isFloating() ? CMyPaneFrameWnd::CaptionHeight() : m_pane->GetCaptionHeight();
        return QSize(0, height);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        platform::QPainterGraphics g(painter);
        // The caption grows past its band before the fill, so that no seam shows at its edges.
        const QRect band = rect().adjusted(-1, -2, 1, 2);
        const QColor text = CMyVisualManagerWindows7Ex::OnDrawPaneCaption(g, band, isActiveWindow());
        const QRect title = rect().adjusted(4, 1, -4, 1);
        g.gdiDrawText(m_pane->windowTitle(), GetGlobalData().fontRegular.toFont(), text, title,
                      platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        event->accept();
        if (CMyTabbedPane *tabbed = m_pane->GetTabbedPane())
            tabbed->OnShowControlBarMenu(event->globalPos());
        else
            m_pane->OnShowControlBarMenu(event->globalPos());
    }

private:
    CMyDockablePane *m_pane;
};

} // namespace

CMyDockablePane::CMyDockablePane(QWidget *parent)
    : QDockWidget(parent)
{
    // Movable and floatable; never closable.
    setFeatures(DockWidgetMovable | DockWidgetFloatable);
    setTitleBarWidget(new PaneCaptionBar(this));
    connect(this, &QDockWidget::topLevelChanged, this, &CMyDockablePane::onTopLevelChanged);
}

CMyDockablePane::~CMyDockablePane()
{
    // Takes the pane out of its tabbed pane before it is gone. m_tabbed is a QPointer, so a tabbed
    // pane deleted earlier reads as null here.
    if (m_tabbed)
        m_tabbed->RemoveTab(this);
}

bool CMyDockablePane::Create(const QString &caption, QMainWindow *parent, const QRect &rect, bool hasGripper, int id,
                             Qt::DockWidgetArea area, Qt::DockWidgetAreas allowed)
{
    if (!parent)
        return false;
    m_id = id;
    m_hasGripper = hasGripper;
    // QMainWindow saves and restores dock positions by object name, so the id must be unique in
    // the frame and stay the same between runs.
    setObjectName(QStringLiteral("pane%1").arg(id));
    setWindowTitle(caption);
    setAllowedAreas(allowed);
    setParent(parent);
    resize(rect.size());
    // An area outside the allowed ones, as when none is allowed, makes the pane start floating at
    // rect instead.
    if (allowed.testFlag(area)) {
        parent->addDockWidget(area, this);
        if (!rect.isEmpty())
            parent->resizeDocks({this},
                                {area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? rect.width()
                                                                                                   : rect.height()},
                                area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal
                                                                                                  : Qt::Vertical);
    } else {
        setFloating(true);
        setGeometry(rect);
    }
    return true;
}

CMyTabbedPane *CMyDockablePane::GetTabbedPane() const
{
    return m_tabbed;
}

void CMyDockablePane::SetTabbedPane(CMyTabbedPane *tabbed)
{
    m_tabbed = tabbed;
}

CMyPaneFrameWnd *CMyDockablePane::GetFloatingFrame() const
{
    return m_frame;
}

void CMyDockablePane::SetConfigManager(CMyConfigManager *manager)
{
    configManager() = manager;
}

CMyConfigManager *CMyDockablePane::GetConfigManager()
{
    return configManager();
}

int CMyDockablePane::CaptionHeightFor(float ratio, int paneHeight)
{
    // A NaN would pass through std::clamp unchanged, and converting it to int is undefined.
    if (std::isnan(ratio))
        ratio = 1.0f;
    // Ratio 1.25 gives 25. Ratio 1.5 in a pane 12 pixels high gives 30, cut to 12; a negative
    // ratio ends at 0. The clamp works on the double, so a huge ratio cannot overflow the int.
    const double height = std::trunc(20.0 * double(ratio));
    return int(std::clamp(height, 0.0, double(std::max(paneHeight, 0))));
}

int CMyDockablePane::GetCaptionHeight() const
{
    if (isFloating() || !m_hasGripper)
        return 0;
    float ratio = 1.0f;
    if (CMyConfigManager *manager = configManager())
        ratio = manager->GetUserParam()->Config.FontSizeRatio;
    return CaptionHeightFor(ratio, height());
}

MenuSpec CMyDockablePane::BuildControlBarMenu() const
{
    MenuSpec menu;
    if (!CanDock() && !CanFloat())
        return menu;
    menu.AppendItem(kPaneMenuFloating, TranslateUiText(QStringLiteral("Floating")));
    menu.AppendItem(kPaneMenuDocking, TranslateUiText(QStringLiteral("Docking")));
    menu.EnableItem(kPaneMenuFloating, CanFloat());
    if (isFloating())
        menu.CheckItem(kPaneMenuFloating, true);
    else
        menu.CheckItem(kPaneMenuDocking, true);
    if (!CanDock())
        menu.EnableItem(kPaneMenuDocking, false);
    return menu;
}

bool CMyDockablePane::OnShowControlBarMenu(QPoint global)
{
    const MenuSpec menu = BuildControlBarMenu();
    if (menu.IsEmpty())
        return false;
    // The menu runs its own event loop, in which the pane may be deleted; the guard then prevents
    // any further use of this object.
    QPointer<CMyDockablePane> self(this);
    const int chosen = GetMyContextMenuManager().TrackPopupMenu(menu, global.x(), global.y(), this);
    if (!self)
        return true;
    OnControlBarMenuCommand(chosen);
    return true;
}

void CMyDockablePane::OnControlBarMenuCommand(int id)
{
    // Each command acts only from the opposite state, so choosing the checked item, or dismissing
    // the menu (id 0), changes nothing.
    if (id == kPaneMenuDocking && isFloating() && CanDock()) {
        if (m_frame)
            m_frame->DockPane();
        else
            setFloating(false);
    } else if (id == kPaneMenuFloating && CanFloat() && !isFloating()) {
        // Among several tabs the tabbed pane detaches its active one; otherwise this pane floats
        // by itself.
        if (m_tabbed && m_tabbed->GetTabsNum() > 1)
            m_tabbed->DetachActiveTab();
        else
            FloatPane();
    }
}

bool CMyDockablePane::DockToFrameWindow(Qt::DockWidgetArea area)
{
    auto *site = qobject_cast<QMainWindow *>(parentWidget());
    if (!site || !allowedAreas().testFlag(area))
        return false;
    setFloating(false);
    site->addDockWidget(area, this);
    show();
    if (m_dockedSize.width() != 0 && m_dockedSize.height() != 0) {
        const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        // No wider (higher) than the frame: Qt would give the rest to the other docks.
        const QWidget *central = site->centralWidget();
        const int room = across ? site->width() : site->height();
        const int wanted = across ? m_dockedSize.width() : m_dockedSize.height();
        // One pixel is kept back for a central widget: in a frame 800 wide, a docked width of 900
        // becomes 799, or 800 without a central widget.
        const int size = std::clamp(wanted, 0, std::max(room - (central ? 1 : 0), 0));
        site->resizeDocks({this}, {size}, across ? Qt::Horizontal : Qt::Vertical);
    }
    return true;
}

void CMyDockablePane::FloatPane()
{
    if (!CanFloat())
        return;
    // Copied first: setFloating can trigger topLevelChanged and move or resize events, whose
    // handlers overwrite m_recentFloatingRect.
    const QRect recent = m_recentFloatingRect;
    setFloating(true);
    if (!recent.isEmpty())
        setGeometry(recent);
    show();
}

CMyTabbedPane *CMyDockablePane::CreateTabbedPane()
{
    auto *site = qobject_cast<QMainWindow *>(parentWidget());
    if (!site)
        return nullptr;
    // A pane that is already a tab gets its existing tabbed pane back, not a second one.
    if (m_tabbed)
        return m_tabbed;
    auto *tabbed = new CMyTabbedPane(site);
    tabbed->AddTab(this);
    return tabbed;
}

void CMyDockablePane::onTopLevelChanged(bool floating)
{
    if (floating) {
        if (!m_frame)
            m_frame = new CMyPaneFrameWnd(this);
        rememberFloatingRect();
    } else if (m_frame) {
        // Deleting the frame clears the QPointer, so GetFloatingFrame answers null and paintEvent
        // goes back to the docked drawing.
        delete m_frame.data();
    }
    if (QWidget *bar = titleBarWidget())
        bar->updateGeometry();
    update();
}

void CMyDockablePane::rememberFloatingRect()
{
    // The geometry of a docked or hidden pane is not recorded, so the last visible floating place
    // is kept for FloatPane.
    if (isFloating() && isVisible())
        m_recentFloatingRect = geometry();
}

void CMyDockablePane::paintEvent(QPaintEvent *event)
{
    if (!m_frame)
        return QDockWidget::paintEvent(event);
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    m_frame->OnDrawBorder(g, rect());
}

void CMyDockablePane::moveEvent(QMoveEvent *event)
{
    QDockWidget::moveEvent(event);
    rememberFloatingRect();
}

void CMyDockablePane::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    rememberFloatingRect();
}
