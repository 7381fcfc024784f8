/*
 * A dockable pane with a small toolbar above a thumbnail view, for one screen from 0 to 3. Toolbar
 * buttons, the layout box and the image commands of the pane menu end in OnCommand, which runs a
 * callback from m_actions and then reads the layout and page text back through UpdateCommands.
 * CreatePane restores the saved place and keeps the settings pointer, which later layout choices
 * and SaveState write through, so the settings must outlive that use. Call it before
 * HostThumbnailManager or SetActions, or the saved layout will not reach the thumbnails.
 */
#include "frames/viewer/dockable_pane_viewer_thumb.h"

// Qt
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
// std
#include <algorithm>
// Local
#include "app/display_config.h"
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "model/my_viewer_manager.h"
#include "view/layout/ui_study_display_status.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"

namespace {

constexpr int kAlignLeft = 0x1000;
constexpr int kAlignTop = 0x2000;
constexpr int kAlignRight = 0x4000;
constexpr int kAlignBottom = 0x8000;

// A saved rectangle is used only while some monitor still shows part of it.
bool isOnSomeMonitor(const QRect &rect)
{
    if (!rect.isValid())
        return false;
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen *screen) { return screen->geometry().intersects(rect); });
}

} // namespace

CDockablePaneViewerThumb::CDockablePaneViewerThumb(int screen, QWidget *parent)
    : CMyDockablePane(parent)
    , m_screen(std::clamp(screen, 0, 3))
{
    setObjectName(QStringLiteral("ThumbnailPane%1").arg(m_screen));
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);

    m_toolbar = new QWidget(m_body);
    m_toolbar->setObjectName(QStringLiteral("ThumbnailToolbar"));
    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    row->addWidget(addButton(kCmdPreviousPage, QStringLiteral("Previous Page")));
    row->addWidget(addButton(kCmdNextPage, QStringLiteral("Next Page")));
    row->addSpacing(6);
    m_pageText = new QLabel(QStringLiteral("1 of 1"), m_toolbar);
    m_pageText->setObjectName(QString::number(kCmdPageText));
    row->addWidget(m_pageText);
    row->addWidget(addButton(kCmdShowAll, QStringLiteral("Show All Images")));
    row->addWidget(addButton(kCmdShowFirst, QStringLiteral("Show First Image on All Series")));
    row->addSpacing(6);
    m_layout = new QComboBox(m_toolbar);
    m_layout->setObjectName(QString::number(kCmdLayout));
    m_layout->setToolTip(Translate(QStringLiteral("Thumbnail Layout")));
    // language table: begin
    static const char *const kLayouts[] = {"Auto", "1 Layout", "2 Layouts", "3 Layouts"};
    // language table: end
    for (const char *text : kLayouts)
        m_layout->addItem(Translate(QString::fromLatin1(text)));
    m_layout->setFixedWidth(80);
    // activated fires for a choice by the user only, so the setCurrentIndex calls in CreatePane
    // and UpdateCommands do not run the command again or overwrite the saved layout.
    connect(m_layout, &QComboBox::activated, this, [this](int) { OnCommand(kCmdLayout); });
    row->addWidget(m_layout);
    row->addStretch(1);
    m_bodyLayout->addWidget(m_toolbar, 0);
    setWidget(m_body);
}

CDockablePaneViewerThumb::~CDockablePaneViewerThumb() = default;

// The id is both the object name and the value the click passes to OnCommand. The parent is
// m_toolbar, so that must exist before the first call.
QToolButton *CDockablePaneViewerThumb::addButton(int id, const QString &text)
{
    auto *button = new QToolButton(m_toolbar);
    button->setObjectName(QString::number(id));
    button->setText(Translate(text));
    button->setToolTip(Translate(text));
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(id); });
    return button;
}

void CDockablePaneViewerThumb::SetLargeIcons(bool large)
{
    m_largeIcons = large;
    const int side = large ? 32 : 16;
    for (QToolButton *button : m_toolbar->findChildren<QToolButton *>()) {
        button->setIconSize(QSize(side, side));
        button->setMinimumHeight(side + 6);
    }
    m_bodyLayout->activate();
}

bool CDockablePaneViewerThumb::CreatePane(QMainWindow *frame, _VIEWER_FRAME_PARAM_ *settings)
{
    if (!frame)
        return false;
    m_settings = settings;
    const _PANE_PARAM_ state = settings ? settings->ThumbPane : _PANE_PARAM_();
    const Qt::DockWidgetArea area = AreaOfAlignment(state.RecentFrameAlignment);
    // Saved right and bottom edges lie outside the rectangle, while QRect's two-point constructor
    // takes the last point inside: 0 to 200 becomes 0 to 199, width 200. SaveState adds the 1
    // back.
    const QRect docked(QPoint(state.RecentDockedLeft, state.RecentDockedTop),
                       QPoint(state.RecentDockedRight - 1, state.RecentDockedBottom - 1));
    if (!Create(Translate(QStringLiteral("Thumbnail")), frame, docked.isValid() ? docked : QRect(0, 0, 200, 120),
                true, kPaneId, area))
        return false;
    LoadState(state);
    if (settings && m_layout)
        m_layout->setCurrentIndex(std::clamp(settings->RefLayout, 0, m_layout->count() - 1));
    return true;
}

// Takes over the view and drops the old one through deleteLater, which waits for the event loop,
// so code still running in the old view can finish. Passing the current view must do nothing, or
// it would delete the widget it keeps. Null leaves the pane with the toolbar alone.
void CDockablePaneViewerThumb::SetThumbnailView(QWidget *view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->deleteLater();
    m_view = view;
    if (view) {
        view->setParent(m_body);
        m_bodyLayout->addWidget(view, 1);
        view->show();
    }
}

// Callbacks may be left empty; OnCommand and UpdateCommands test each before the call. setLayout
// runs before UpdateCommands so that the layout box shows what the manager took.
void CDockablePaneViewerThumb::SetActions(Actions actions)
{
    m_actions = std::move(actions);
    // The manager starts with the screen's saved layout.
    if (m_settings && m_actions.setLayout)
        m_actions.setLayout(std::clamp(m_settings->RefLayout, 0, 3));
    UpdateCommands();
}

bool CDockablePaneViewerThumb::HostThumbnailManager(CMyViewerManager *viewerManager)
{
    if (!viewerManager)
        return false;
    // The manager fills the widget it is made in and follows its size.
    auto *holder = new QWidget(m_body);
    holder->setObjectName(QStringLiteral("ThumbnailStrip"));
    if (!viewerManager->CreateStudyViewerThumbManager(m_screen, holder)) {
        // The holder already belongs to m_body and would stay there as an empty child.
        delete holder;
        return false;
    }
    // The view must be in place before SetActions below, because that can call setLayout at once
    // and the manager is found through m_view.
    SetThumbnailView(holder);
    // Looked up on each call, not kept, so the actions follow a change of active study and do
    // nothing when there is no manager or study.
    const auto study = [this]() -> CUIStudyViewerThumb * {
        CUIStudyViewerThumbManager *manager = GetThumbnailManager();
        return manager ? qobject_cast<CUIStudyViewerThumb *>(manager->GetActiveStudy()) : nullptr;
    };
    Actions actions;
    actions.previousPage = [study] {
        if (CUIStudyViewerThumb *thumbs = study())
            thumbs->Page(false);
    };
    actions.nextPage = [study] {
        if (CUIStudyViewerThumb *thumbs = study())
            thumbs->Page(true);
    };
    actions.showAllImages = [study] {
        if (CUIStudyViewerThumb *thumbs = study())
            thumbs->ExpandAllSeries();
    };
    actions.showFirstImageOfAllSeries = [study] {
        if (CUIStudyViewerThumb *thumbs = study())
            thumbs->CollapseAllSeries();
    };
    actions.setLayout = [this](int layout) {
        if (CUIStudyViewerThumbManager *manager = GetThumbnailManager())
            manager->SetThumbnailLayout(layout);
    };
    actions.layout = [this] {
        CUIStudyViewerThumbManager *manager = GetThumbnailManager();
        return manager ? manager->GetThumbnailLayout() : -1;
    };
    actions.pageText = [study] {
        CUIStudyViewerThumb *thumbs = study();
        return thumbs ? thumbs->GetDisplayStatus().m_strPageText : QString();
    };
    SetActions(std::move(actions));
    return true;
}

CUIStudyViewerThumbManager *CDockablePaneViewerThumb::GetThumbnailManager() const
{
    return m_view ? m_view->findChild<CUIStudyViewerThumbManager *>() : nullptr;
}

// The mask drops other bits, so 0x2003 still reads as top. No side bit, or more than one, falls to
// the bottom.
Qt::DockWidgetArea CDockablePaneViewerThumb::AreaOfAlignment(int alignment)
{
    switch (alignment & 0xF000) {
    case kAlignLeft:
        return Qt::LeftDockWidgetArea;
    case kAlignTop:
        return Qt::TopDockWidgetArea;
    case kAlignRight:
        return Qt::RightDockWidgetArea;
    default:
        return Qt::BottomDockWidgetArea;
    }
}

int CDockablePaneViewerThumb::AlignmentOfArea(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea:
        return kAlignLeft;
    case Qt::TopDockWidgetArea:
        return kAlignTop;
    case Qt::RightDockWidgetArea:
        return kAlignRight;
    default:
        return kAlignBottom;
    }
}

// The docked size is set before the pane is docked, and visibility last, so that the saved flag
// has the final say over what the docking steps did.
void CDockablePaneViewerThumb::LoadState(const _PANE_PARAM_ &state)
{
    SetShownState(state.IsVisible != 0);
    const QRect docked(QPoint(state.RecentDockedLeft, state.RecentDockedTop),
                       QPoint(state.RecentDockedRight - 1, state.RecentDockedBottom - 1));
    if (docked.isValid()) {
        const Qt::DockWidgetArea area = AreaOfAlignment(state.RecentFrameAlignment);
        // Only the thickness matters at an edge: 200 by 120 gives (0, 120) at the top and (200, 0)
        // at the left.
        const bool across = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
        SetDockedSize(across ? QSize(0, docked.height()) : QSize(docked.width(), 0));
    }
    const QRect floating(QPoint(state.RecentFloatLeft, state.RecentFloatTop),
                         QPoint(state.RecentFloatRight - 1, state.RecentFloatBottom - 1));
    if (state.IsFloating && isOnSomeMonitor(floating)) {
        // Floating comes first, since the frame's layout sets the geometry of a pane that is still
        // docked.
        setFloating(true);
        setGeometry(floating);
    } else {
        // A pane saved floating off every monitor comes back docked, where it can be reached.
        DockToFrameWindow(AreaOfAlignment(state.RecentFrameAlignment));
    }
    setVisible(state.IsVisible != 0);
}

bool CDockablePaneViewerThumb::SaveState()
{
    if (!m_settings)
        return false;
    SaveState(m_settings->ThumbPane);
    return true;
}

// Only the rectangle of the present state is written. A floating pane returns before the docked
// fields, so its last docked place and side survive, and a docked one leaves the floating
// rectangle.
void CDockablePaneViewerThumb::SaveState(_PANE_PARAM_ &state) const
{
    state.IsVisible = GetShownState() ? 1 : 0;
    // Not isVisible(): at the end the frame may be hidden already, which hides no pane of its own.
    state.IsDockedVisible = !isFloating() && !isHidden() ? 1 : 0;
    state.IsFloating = isFloating() ? 1 : 0;
    if (isFloating()) {
        const QRect r = geometry();
        state.RecentFloatLeft = r.left();
        state.RecentFloatTop = r.top();
        state.RecentFloatRight = r.right() + 1;
        state.RecentFloatBottom = r.bottom() + 1;
        return;
    }
    if (auto *frame = qobject_cast<QMainWindow *>(parentWidget()))
        state.RecentFrameAlignment = AlignmentOfArea(frame->dockWidgetArea(const_cast<CDockablePaneViewerThumb *>(this)));
    const QRect r = geometry();
    state.RecentDockedLeft = r.left();
    state.RecentDockedTop = r.top();
    state.RecentDockedRight = r.right() + 1;
    state.RecentDockedBottom = r.bottom() + 1;
}

// Turns a saved pane into the form ApplyFrameLayout takes. The shorter side is the thickness, so
// 200 by 120 gives 120; an empty rectangle keeps the default size. Positions 0 to 3 run left, top,
// right, bottom, the order of kSides.
_VIEWER_FRAME_LAYOUT_ CDockablePaneViewerThumb::SavedFrameLayout(const _PANE_PARAM_ &state)
{
    _VIEWER_FRAME_LAYOUT_ layout;
    const int width = state.RecentDockedRight - state.RecentDockedLeft;
    const int height = state.RecentDockedBottom - state.RecentDockedTop;
    if (width > 0 && height > 0)
        layout.ThumbnailSize = short(std::min(width, height));
    switch (state.RecentFrameAlignment) {
    case kAlignLeft:
        layout.ThumbnailPosition = 0;
        break;
    case kAlignTop:
        layout.ThumbnailPosition = 1;
        break;
    case kAlignRight:
        layout.ThumbnailPosition = 2;
        break;
    case kAlignBottom:
        layout.ThumbnailPosition = 3;
        break;
    default:
        break;
    }
    return layout;
}

void CDockablePaneViewerThumb::ApplyFrameLayout(const _VIEWER_FRAME_LAYOUT_ &layout)
{
    const bool show = layout.ShowThumbnail != 0;
    SetShownState(show);
    setVisible(show);
    if (!show)
        return;
    static constexpr Qt::DockWidgetArea kSides[] = {Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea,
                                                    Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea};
    // A position outside 0 to 3 falls back to 1, the top.
    const int position = layout.ThumbnailPosition >= 0 && layout.ThumbnailPosition <= 3 ? layout.ThumbnailPosition : 1;
    const int size = std::max<int>(1, layout.ThumbnailSize);
    // Either measure may be the thickness, depending on the side, so both get the same value.
    SetDockedSize(QSize(size, size));
    DockToFrameWindow(kSides[position]);
}

// Kept as a flag because isVisible() would also be false while the pane itself is hidden, which
// would spoil the menu's check mark and toggle.
void CDockablePaneViewerThumb::SetToolbarVisible(bool visible)
{
    m_toolbarVisible = visible;
    m_toolbar->setVisible(visible);
}

// True means the id belongs to this pane, even if its callback is empty; false lets
// OnControlBarMenuCommand pass it to the base class. The menu has ids of its own for the two image
// commands, with the same effect as the buttons.
bool CDockablePaneViewerThumb::OnCommand(int id)
{
    const auto run = [](const std::function<void()> &action) {
        if (action)
            action();
        return true;
    };
    bool handled = false;
    switch (id) {
    case kCmdPreviousPage:
        handled = run(m_actions.previousPage);
        break;
    case kCmdNextPage:
        handled = run(m_actions.nextPage);
        break;
    case kCmdShowAll:
    case kCmdShowAllMenu:
        handled = run(m_actions.showAllImages);
        break;
    case kCmdShowFirst:
    case kCmdShowFirstMenu:
        handled = run(m_actions.showFirstImageOfAllSeries);
        break;
    case kCmdLayout: {
        const int layout = std::max(0, m_layout->currentIndex());
        if (m_actions.setLayout)
            m_actions.setLayout(layout);
        if (m_settings)
            m_settings->RefLayout = layout;
        handled = true;
        break;
    }
    // The page text is a label: its id is known but has nothing to run or refresh.
    case kCmdPageText:
        return true;
    default:
        return false;
    }
    UpdateCommands();
    return handled;
}

// An index outside the box or an empty text keeps what is shown, so the last page text stays while
// no study is active.
void CDockablePaneViewerThumb::UpdateCommands()
{
    if (m_actions.layout) {
        const int layout = m_actions.layout();
        if (layout >= 0 && layout < m_layout->count())
            m_layout->setCurrentIndex(layout);
    }
    if (m_actions.pageText) {
        const QString text = m_actions.pageText();
        if (!text.isEmpty())
            m_pageText->setText(text);
    }
}

MenuSpec CDockablePaneViewerThumb::BuildControlBarMenu() const
{
    // An empty docking menu means no menu at all, so the pane's own items are not added either.
    const MenuSpec docking = CMyDockablePane::BuildControlBarMenu();
    if (docking.IsEmpty())
        return docking;
    MenuSpec menu;
    menu.AppendItem(kMenuToolbar, Translate(QStringLiteral("Toolbar")), m_toolbarVisible);
    menu.AppendSeparator();
    menu.AppendItem(kCmdShowAllMenu, Translate(QStringLiteral("Show All Images")));
    menu.AppendItem(kCmdShowFirstMenu, Translate(QStringLiteral("Show First Image on All Series")));
    menu.AppendSeparator();
    menu.items.insert(menu.items.end(), docking.items.begin(), docking.items.end());
    return menu;
}

void CDockablePaneViewerThumb::OnControlBarMenuCommand(int id)
{
    // The base class gets only the ids OnCommand does not know, such as those of the docking items
    // appended to the menu.
    if (id == kMenuToolbar)
        SetToolbarVisible(!m_toolbarVisible);
    else if (!OnCommand(id))
        CMyDockablePane::OnControlBarMenuCommand(id);
}
