/*
 * Runs the ribbon as one widget: it holds the categories, the application button, the tab-row
 * elements and the quick-access toolbar, lays them out, paints them and routes mouse and keys to
 * them. RecalcLayout computes the rectangles that Draw and the hit tests read, so changed content
 * needs a layout before the next paint. Mouse events pass through HoverElement, PressElement and
 * ReleaseElement, which share m_hot and m_pressed; commands go out through SendCommand to the
 * host's target. One popup at a time is tracked in m_popup. Key tips are a state machine on
 * m_keyTipLevel, fed by an application-wide event filter.
 */
#include "ui/ribbon/my_ribbon_bar.h"

// std
#include <algorithm>
// Qt
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
// Local
#include "app/frame_params.h"
#include "platform/qpainter_graphics.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_global_data.h"
#include "ui/my_popup_menu.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "ui/ribbon/my_ribbon_panel_menu.h"
#include "ui/ribbon/my_ribbon_slider.h"
#include "ui/ribbon/ribbon_context_menu.h"
#include "ui/ribbon/ribbon_drawing.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/ui_geometry.h"
#include "ui/ui_text.h"
#include "ui/window_codes.h"

namespace {

// Height of the toolbar's own row below the ribbon. RecalcLayout puts the toolbar 2 pixels into it
// and makes it 22 high; Draw fills the full 26.
constexpr int kQatBelowHeight = 26;

// CommandIDs works as an exclusion list: an id found in it is refused. A null config refuses too,
// so a caller for which "no config" means "allowed" must test for null first, as the context menu
// does for the viewer access toolbar.
bool commandAllowed(const _TOOLBAR_PARAM_ *config, int id)
{
    if (!config)
        return false;
    return std::find(config->CommandIDs.begin(), config->CommandIDs.end(), std::uint32_t(id))
        == config->CommandIDs.end();
}

} // namespace

CMyRibbonBar::CMyRibbonBar(RibbonHost *host, bool replaceFrameCaption, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_replaceCaption(replaceFrameCaption)
{
    // Without tracking, Qt sends move events just while a button is held, and nothing would light
    // up under the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Draw begins by filling the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_appButton.SetOwner(this);
    m_appButton.SetDisplayWidget(this);
    // It opens no menu: its tip says what it does.
    m_appButton.SetToolTip(TranslateUiText(QStringLiteral("Double-click to close the window.")));
    m_qat.FillQuickAccessToolbar(this, {}, TranslateUiText(QStringLiteral("Customize Quick Access Toolbar...")));
    m_tipTimer.setSingleShot(true);
    connect(&m_tipTimer, &QTimer::timeout, this, &CMyRibbonBar::onToolTipTimer);
    connect(&m_repeatTimer, &QTimer::timeout, this, &CMyRibbonBar::onAutoRepeat);
    // Installed on the application because Alt, F10 and the key-tip letters must be seen whichever
    // widget of the window has the focus. eventFilter drops the events of other windows.
    qApp->installEventFilter(this);
}

CMyRibbonBar::~CMyRibbonBar()
{
    // Done first, so that deleting the popups below sends no events back into eventFilter while
    // the bar is being torn down.
    qApp->removeEventFilter(this);
    // Popups closed but not yet deleted are children too; none may give elements back now.
    for (CMyRibbonPanelMenu *popup : findChildren<CMyRibbonPanelMenu *>(Qt::FindDirectChildrenOnly)) {
        // findChildren returned a list of its own, so deleting a child does not disturb the loop.
        // The popups must go here: left to the QWidget destructor, they would outlive the
        // categories and elements they show, which are members of this class.
        popup->Abandon();
        delete popup;
    }
}

// --- Categories -----------------------------------------------------------------------------

CMyRibbonPanel *CMyRibbonBar::AddMainCategory(const QString &name, const RibbonImageStrips &images)
{
    if (name.isEmpty())
        return nullptr;
    // The main category is kept apart from m_categories: it gets no tab, and SetActiveCategory
    // refuses it. The button's parent pointer is renewed right after, so it does not keep pointing
    // at a category replaced here.
    m_main = std::make_unique<CMyRibbonCategory>(name, images);
    m_main->SetOwner(this);
    m_appButton.SetParentCategory(m_main.get());
    return m_main->AddPanel(std::make_unique<CMyRibbonMainPanel>(name));
}

// Puts a category at insertAt, or at the end when that is negative or past the last index: with
// three categories, 1 inserts after the first, while -1 and 3 append. The bar keeps ownership and
// the caller gets a borrowed pointer. No layout runs here; the caller has to start one before the
// next paint, since Draw indexes m_tabRects by category.
CMyRibbonCategory *CMyRibbonBar::AddCategory(int key, const QString &name, const RibbonImageStrips &images,
                                             int insertAt)
{
    if (name.isEmpty())
        return nullptr;
    auto category = std::make_unique<CMyRibbonCategory>(name, images);
    category->SetKey(key);
    category->SetOwner(this);
    category->SetDisplayWidget(this);
    CMyRibbonCategory *added = category.get();
    if (insertAt < 0 || insertAt >= int(m_categories.size()))
        m_categories.push_back(std::move(category));
    else
        m_categories.insert(m_categories.begin() + insertAt, std::move(category));
    // The first category added becomes the active one without the notifications of
    // SetActiveCategory.
    if (!m_active)
        m_active = added;
    return added;
}

CMyRibbonCategory *CMyRibbonBar::GetCategory(int index) const
{
    return index >= 0 && index < int(m_categories.size()) ? m_categories[std::size_t(index)].get() : nullptr;
}

// Switches to a category in one of two ways. An expanded ribbon, or a minimised one with
// forceRestore, shows it in place; a minimised one without forceRestore opens it in a popup below
// the tabs. False means refused: the bar is disabled, or the category is null, hidden, the main
// one or not in this bar.
bool CMyRibbonBar::SetActiveCategory(CMyRibbonCategory *category, bool forceRestore)
{
    if (!isEnabled() || !category || !category->IsVisible() || category == m_main.get())
        return false;
    if (std::none_of(m_categories.begin(), m_categories.end(), [&](const auto &c) { return c.get() == category; }))
        return false;
    const bool viewer = m_host && m_host->RibbonFrameKind() == RibbonHost::FrameKind::Viewer;
    if (!m_minimised || forceRestore) {
        // Choosing the category already shown changes nothing and the host is not told;
        // forceRestore still expands a minimised ribbon. The minimised branch below has no such
        // shortcut, so a click on the active tab opens its popup.
        if (category == m_active) {
            if (m_minimised && forceRestore) {
                setElementsHidden(false);
                RecalcLayout();
            }
            return true;
        }
        ClosePopups();
        // RecalcLayout positions just the active category, so the outgoing one is given an empty
        // rectangle here; otherwise its elements would keep their old places.
        if (m_active && m_active != category)
            m_active->Reposition(Metrics(), QRect());
        m_active = category;
        if (m_minimised && forceRestore)
            setElementsHidden(false);
        // Viewer frames keep one quick-access list per key group. m_active and the minimised flag
        // are set before this, because applying a list already lays the bar out. The recalculation
        // below is still needed, since a key outside groups 1 to 3 applies nothing.
        if (viewer)
            ApplyQuickAccessListForKey(category->GetKey());
        ForceRecalcLayout();
    } else {
        m_active = category;
        if (viewer)
            ApplyQuickAccessListForKey(category->GetKey());
        openMinimisedCategory(category);
    }
    // Runs after the switch, as it collects the elements of the new active category and of a popup
    // just opened.
    UpdateCommandStates();
    if (m_host)
        m_host->OnRibbonCategoryActivated(category->GetKey());
    return true;
}

bool CMyRibbonBar::ActivateCategoryByKey(int key, bool forceRestore)
{
    for (const auto &c : m_categories) {
        if (c->GetKey() == key) {
            // SetActiveCategory refuses a hidden category, so it is shown first. It stays visible
            // even if the activation is then refused, for example because the bar is disabled.
            c->SetVisible(true);
            return SetActiveCategory(c.get(), forceRestore);
        }
    }
    return false;
}

// --- Finders --------------------------------------------------------------------------------

int CMyRibbonBar::GetKeyGroup(int key)
{
    return RibbonKeyGroup(key);
}

// Looks for the command in the categories whose key falls in the same group as the given one, and
// returns the first match in tab order. Key 0 stands for no category and finds nothing.
CMyRibbonBaseElement *CMyRibbonBar::FindByIdInKeyGroup(int key, int id, bool visibleOnly)
{
    if (key == 0)
        return nullptr;
    const int group = RibbonKeyGroup(key);
    for (const auto &c : m_categories) {
        if (RibbonKeyGroup(c->GetKey()) != group || (visibleOnly && !c->IsVisible()))
            continue;
        if (CMyRibbonBaseElement *found = c->FindByID(id, visibleOnly, !visibleOnly))
            return found;
    }
    return nullptr;
}

CMyRibbonBaseElement *CMyRibbonBar::FindHiddenElementById(int id)
{
    for (const auto &c : m_categories)
        for (CMyRibbonBaseElement *e : c->GetHiddenElements())
            if (e->GetID() == id)
                return e;
    return nullptr;
}

// Finds the button whose drop-down holds the command. Each panel element is flattened with
// CollectAll first, so a button nested inside another element is checked too; the first owner in
// tab order wins.
CMyRibbonButton *CMyRibbonBar::FindMenuButtonOwningCommand(int id)
{
    for (const auto &c : m_categories)
        for (int p = 0; p < c->GetPanelCount(); ++p)
            for (CMyRibbonBaseElement *e : c->GetPanel(p)->GetElements()) {
                std::vector<CMyRibbonBaseElement *> all;
                e->CollectAll(all);
                for (CMyRibbonBaseElement *candidate : all) {
                    auto *button = dynamic_cast<CMyRibbonButton *>(candidate);
                    if (!button)
                        continue;
                    for (CMyRibbonBaseElement *sub : button->GetSubItems())
                        if (sub->GetID() == id)
                            return button;
                }
            }
    return nullptr;
}

// Searches the quick-access toolbar, then the tab row, then the categories, and returns the first
// hit. A command with a quick-access copy therefore yields the copy unless excludeQuickAccess is
// set, which a caller needs when it wants the original.
CMyRibbonBaseElement *CMyRibbonBar::FindByID(int id, bool visibleOnly, bool excludeQuickAccess)
{
    if (!excludeQuickAccess)
        if (CMyRibbonBaseElement *found = m_qat.FindAnywhere(id))
            return found;
    for (const auto &e : m_tabElements)
        if (CMyRibbonBaseElement *found = e->FindByID(id, visibleOnly))
            return found;
    for (const auto &c : m_categories)
        if (!visibleOnly || c->IsVisible())
            if (CMyRibbonBaseElement *found = c->FindByID(id, visibleOnly, !visibleOnly))
                return found;
    return nullptr;
}

// A command can stand in several places, for instance in a panel and in the quick-access toolbar,
// so this gathers the matches instead of stopping at the first. Elements that a category holds as
// hidden are included.
std::vector<CMyRibbonBaseElement *> CMyRibbonBar::GetElementsByID(int id)
{
    std::vector<CMyRibbonBaseElement *> out;
    for (CMyRibbonBaseElement *e : m_qat.GetElements())
        e->GetElementsByID(id, out);
    for (const auto &c : m_categories) {
        for (int p = 0; p < c->GetPanelCount(); ++p)
            for (CMyRibbonBaseElement *e : c->GetPanel(p)->GetElements())
                e->GetElementsByID(id, out);
        for (CMyRibbonBaseElement *e : c->GetHiddenElements())
            e->GetElementsByID(id, out);
    }
    return out;
}

CMyRibbonBaseElement *CMyRibbonBar::GetActivePanelElementFromPoint(QPoint point)
{
    if (!m_active || m_minimised)
        return nullptr;
    CMyRibbonPanel *panel = m_active->PanelAt(point);
    return panel ? panel->HitTest(point) : nullptr;
}

CMyRibbonBaseElement *CMyRibbonBar::GetQuickAccessElementFromPoint(QPoint point)
{
    return m_qat.QuickAccessHitTest(point);
}

// --- Quick access ---------------------------------------------------------------------------

void CMyRibbonBar::SetQuickAccessCommands(const std::vector<std::uint32_t> &ids, bool recalc)
{
    // Both may point at toolbar elements that the refill replaces, so they are dropped before it.
    m_hot = m_pressed = nullptr;
    m_qat.FillQuickAccessToolbar(this, ids, TranslateUiText(QStringLiteral("Customize Quick Access Toolbar...")));
    if (recalc)
        ForceRecalcLayout();
}

// Group 1, 2 or 3 selects m_lists[0], [1] or [2]: a key in group 2 loads the list that is saved as
// PrintAccessToolbarCommands. For a key in another group the toolbar keeps its content.
void CMyRibbonBar::ApplyQuickAccessListForKey(int key)
{
    const int group = RibbonKeyGroup(key);
    if (group >= 1 && group <= 3)
        SetQuickAccessCommands(m_lists[group - 1], true);
}

void CMyRibbonBar::ReloadQuickAccessToolbar()
{
    if (m_host && m_host->RibbonFrameKind() == RibbonHost::FrameKind::Viewer && m_active)
        ApplyQuickAccessListForKey(m_active->GetKey());
    ForceRecalcLayout();
    if (m_host)
        m_host->RecalcFrameLayout();
}

const std::vector<std::uint32_t> &CMyRibbonBar::GetAccessList(int group) const
{
    // A static empty list, so that a group outside 1 to 3 still gives a reference that outlives
    // the call.
    static const std::vector<std::uint32_t> none;
    return group >= 1 && group <= 3 ? m_lists[group - 1] : none;
}

void CMyRibbonBar::SetAccessList(int group, const std::vector<std::uint32_t> &ids)
{
    if (group >= 1 && group <= 3)
        m_lists[group - 1] = ids;
}

void CMyRibbonBar::SetQuickAccessToolbarOnTop(bool onTop)
{
    m_qatOnTop = onTop;
    // The position changes the height: below the ribbon the toolbar takes a 26-pixel row, on top
    // it needs the caption row even when the bar does not replace the frame's caption.
    RecalcLayout();
}

// The reverse of ApplyQuickAccessListForKey: it copies the toolbar's current commands into the
// group's list. It must follow an edit of the toolbar, or the next category switch in a viewer
// frame would bring back the old list and SaveState would store it.
void CMyRibbonBar::rebuildKeyGroupList(int key)
{
    const int group = RibbonKeyGroup(key);
    if (group >= 1 && group <= 3)
        m_lists[group - 1] = m_qat.GetCommandIds();
}

// --- Options and state ----------------------------------------------------------------------

void CMyRibbonBar::SetCaptionActive(bool active)
{
    if (active == m_captionActive)
        return;
    m_captionActive = active;
    update();
}

void CMyRibbonBar::SetCaptionText(const QString &text)
{
    m_captionText = text;
    update(m_captionRect);
}

// Changes the fonts and then what depends on them, in that order: the cached widths were measured
// with the old font and are dropped, the global fonts are replaced, and the layout measures with
// the new ones. The host comes last, so that it sees the new height.
void CMyRibbonBar::ApplyFontSettings(const QString &face, float scale)
{
    for (const auto &c : m_categories)
        c->InvalidateWidths();
    GetGlobalData().UpdateFonts(face, scale);
    RecalcLayout();
    update();
    if (m_host) {
        m_host->OnRibbonFontsApplied();
        m_host->RecalcFrameLayout();
    }
}

// The layout to use when texts, elements or fonts have changed. RecalcLayout alone may reuse the
// widths the categories have cached, which is enough for a resize.
void CMyRibbonBar::ForceRecalcLayout()
{
    for (const auto &c : m_categories)
        c->InvalidateWidths();
    RecalcLayout();
    update();
}

// Changes the minimised flag and empties the active category's rectangles when hiding. It runs no
// layout, so callers follow it with RecalcLayout or ForceRecalcLayout. updateGeometry is needed
// because sizeHint depends on the flag.
void CMyRibbonBar::setElementsHidden(bool hidden)
{
    if (m_minimised == hidden)
        return;
    m_minimised = hidden;
    if (hidden && m_active)
        m_active->Reposition(Metrics(), QRect());
    updateGeometry();
}

void CMyRibbonBar::SetMinimized(bool minimised)
{
    // The popup goes first: on a minimised ribbon it may show the elements of the very category
    // the bar is about to lay out itself.
    ClosePopups();
    setElementsHidden(minimised);
    RecalcLayout();
    update();
    if (m_host)
        m_host->RecalcFrameLayout();
}

void CMyRibbonBar::LoadState()
{
    if (!m_host)
        return;
    // The two frame kinds keep different records, one with a single command list and one with
    // three. Other kinds store nothing, and a null record leaves the bar as it is.
    switch (m_host->RibbonFrameKind()) {
    case RibbonHost::FrameKind::StudyList:
        if (_RIBBON_PARAM_ *entry = m_host->RibbonListState())
            LoadState(*entry);
        break;
    case RibbonHost::FrameKind::Viewer:
        if (_VIEWER_RIBBON_PARAM_ *entry = m_host->RibbonViewerState())
            LoadState(*entry);
        break;
    default:
        break;
    }
}

void CMyRibbonBar::SaveState()
{
    if (!m_host)
        return;
    switch (m_host->RibbonFrameKind()) {
    case RibbonHost::FrameKind::StudyList:
        if (_RIBBON_PARAM_ *entry = m_host->RibbonListState())
            SaveState(*entry);
        break;
    case RibbonHost::FrameKind::Viewer:
        if (_VIEWER_RIBBON_PARAM_ *entry = m_host->RibbonViewerState())
            SaveState(*entry);
        break;
    default:
        break;
    }
}

void CMyRibbonBar::LoadState(const _RIBBON_PARAM_ &entry)
{
    m_qatOnTop = entry.QATOnTop != 0;
    // The saved toolbar comes back; the lists of the viewer frames do not apply here.
    SetQuickAccessCommands(entry.QATCommands, false);
    setElementsHidden(entry.MinimizedRB != 0);
    ForceRecalcLayout();
}

void CMyRibbonBar::LoadState(const _VIEWER_RIBBON_PARAM_ &entry)
{
    m_qatOnTop = entry.QATOnTop != 0;
    // Loading twice must not double the lists: they are replaced.
    m_lists[0] = entry.ViewerAccessToolbarCommands;
    m_lists[1] = entry.PrintAccessToolbarCommands;
    m_lists[2] = entry.StitchAccessToolbarCommands;
    setElementsHidden(entry.MinimizedRB != 0);
    // The toolbar shows the list of the active category's group. With no active category there is
    // no group to choose, and the toolbar keeps its content.
    if (m_active)
        ApplyQuickAccessListForKey(m_active->GetKey());
    ForceRecalcLayout();
}

void CMyRibbonBar::SaveState(_RIBBON_PARAM_ &entry) const
{
    entry.QATOnTop = m_qatOnTop ? 1 : 0;
    entry.MinimizedRB = m_minimised ? 1 : 0;
    entry.QATCommands = m_qat.GetCommandIds();
}

// Writes the three stored lists, not the toolbar on screen, which holds just one group's commands.
// This relies on rebuildKeyGroupList having run after each edit.
void CMyRibbonBar::SaveState(_VIEWER_RIBBON_PARAM_ &entry) const
{
    entry.QATOnTop = m_qatOnTop ? 1 : 0;
    entry.MinimizedRB = m_minimised ? 1 : 0;
    entry.ViewerAccessToolbarCommands = m_lists[0];
    entry.PrintAccessToolbarCommands = m_lists[1];
    entry.StitchAccessToolbarCommands = m_lists[2];
}

// Asks the host's command target for the state of the commands now on screen: those of the active
// category, the quick-access toolbar and an open popup. A command the target does not answer for
// keeps its state.
void CMyRibbonBar::UpdateCommandStates()
{
    platform::CommandTarget *target = m_host ? m_host->RibbonCommandTarget() : nullptr;
    if (!target)
        return;
    std::vector<CMyRibbonBaseElement *> elements;
    if (m_active)
        elements = m_active->GetAllElements();
    for (CMyRibbonBaseElement *e : m_qat.GetElements())
        e->CollectAll(elements);
    // A popup of the active category shows elements that are already in the list; the search keeps
    // them from being collected and queried twice.
    if (m_popup)
        for (CMyRibbonBaseElement *e : m_popup->GetMenuBar()->Elements())
            if (std::find(elements.begin(), elements.end(), e) == elements.end())
                e->CollectAll(elements);
    for (CMyRibbonBaseElement *e : elements) {
        // Elements without a positive id have no command to ask about, and items in menu mode are
        // left out.
        if (e->GetID() <= 0 || e->IsMenuMode())
            continue;
        platform::CommandState state;
        if (target->updateCommand(e->GetID(), state))
            e->ApplyCommandState(state);
    }
    update();
    if (m_popup)
        m_popup->GetMenuBar()->update();
}

// --- Layout ---------------------------------------------------------------------------------

RibbonMetrics CMyRibbonBar::Metrics() const
{
    return RibbonMetrics::current();
}

// The top row exists if the bar stands in for the frame's caption or carries the quick-access
// toolbar; otherwise its height is 0 and the tabs start at the top edge.
int CMyRibbonBar::topRowHeight() const
{
    return m_replaceCaption || m_qatOnTop ? GetGlobalData().metrics.cyCaption : 0;
}

int CMyRibbonBar::tabRowHeight() const
{
    return Metrics().textHeight() + 10;
}

int CMyRibbonBar::qatRowHeight() const
{
    return m_qatOnTop ? 0 : kQatBelowHeight;
}

// Takes the tallest category, whichever is active, so that switching tabs does not change the
// ribbon's height: panel heights of 90, 94 and 92 give 94 for each tab.
int CMyRibbonBar::categoryAreaHeight() const
{
    const RibbonMetrics m = Metrics();
    int height = 0;
    for (const auto &c : m_categories)
        height = std::max(height, c->PanelHeight(m));
    return height;
}

// Adds up the rows. With a 22-pixel caption, a text height of 15 (tab row 25), a category area of
// 94 and the toolbar below (26), the height is 167, or 73 when minimised. RecalcLayout must stack
// the rows by the same heights.
QSize CMyRibbonBar::sizeHint() const
{
    const int height = topRowHeight() + tabRowHeight() + (m_minimised ? 0 : categoryAreaHeight()) + qatRowHeight();
    return QSize(400, height);
}

QSize CMyRibbonBar::minimumSizeHint() const
{
    // Width 0 lets the frame shrink freely; below a certain width RecalcLayout hides the content
    // instead of squeezing it.
    return QSize(0, sizeHint().height());
}

// Takes ownership and returns a borrowed pointer, or null for a null element. Owner, size mode and
// display widget are set before the layout, which measures the element at its compact size.
CMyRibbonBaseElement *CMyRibbonBar::AddToTabs(std::unique_ptr<CMyRibbonBaseElement> element)
{
    if (!element)
        return nullptr;
    element->SetOwner(this);
    element->SetSizeMode(CMyRibbonBaseElement::SizeMode::Compact);
    element->SetDisplayWidget(this);
    m_tabElements.push_back(std::move(element));
    ForceRecalcLayout();
    return m_tabElements.back().get();
}

void CMyRibbonBar::layoutTabs(const RibbonMetrics &m)
{
    // One rectangle per category, empty for a hidden one, so that an index into m_tabRects is also
    // an index into m_categories. tabAt, Draw and the key tips rely on this.
    m_tabRects.assign(m_categories.size(), QRect());
    // QRect::right() is the last pixel inside, hence the + 1: a button 60 wide at x = 0 ends at
    // 59, and the tabs start at 60 + 4 = 64.
    const int left = (m_appButton.GetRect().isEmpty() ? 0 : m_appButton.GetRect().right() + 1) + 4;
    // Tab-row elements stand at the right end, last added rightmost; the tabs share the rest.
    int right = m_tabRowRect.right() - 4;
    // Goes from the right edge leftwards, with right as the last free pixel. On an 800-pixel bar
    // it starts at 795; an element 60 wide covers 736 to 795, and the next one ends at 733, two
    // pixels apart.
    for (auto it = m_tabElements.rbegin(); it != m_tabElements.rend(); ++it) {
        const QSize size = (*it)->GetCompactSize(m);
        const int height = std::min(size.height(), m_tabRowRect.height());
        (*it)->SetRect(QRect(right - size.width() + 1, m_tabRowRect.top() + (m_tabRowRect.height() - height) / 2,
                             size.width(), height));
        right -= size.width() + 2;
    }
    // Crowded tab-row elements can push right past left; the tabs then get 0 rather than a
    // negative width.
    const int available = std::max(0, right - left);
    std::vector<int> texts;
    // Maps positions in texts back to category indexes. If categories 0 and 2 are visible, shown
    // is {0, 2}, and the second computed width goes to m_tabRects[2].
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        if (!m_categories[i]->IsVisible())
            continue;
        texts.push_back(m.textWidth(m_categories[i]->GetName()));
        shown.push_back(i);
    }
    const ribbon_layout::TabsResult tabs = ribbon_layout::TabWidths(texts, available);
    m_truncation = tabs.truncationRatio;
    int x = left;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        m_tabRects[shown[k]] = QRect(x, m_tabRowRect.top() + 3, tabs.widths[k], m_tabRowRect.height() - 3);
        x += tabs.widths[k];
    }
}

// Computes the rectangles from top to bottom: caption row, tab row, category area and, if it is
// not on top, the toolbar row. Later steps read earlier results, so the order matters: the tabs
// start after the application button, and a toolbar on top ends before the caption buttons.
void CMyRibbonBar::RecalcLayout()
{
    const RibbonMetrics m = Metrics();
    const int w = width();
    m_hideAll = ribbon_layout::IsHiddenWidth(w);
    // Too narrow to show anything: each rectangle is emptied rather than skipped, because hit
    // tests and key tips read them, and an old rectangle would still answer to the mouse.
    if (m_hideAll) {
        m_captionRect = m_tabRowRect = m_categoryRect = m_qatRect = QRect();
        m_tabRects.assign(m_categories.size(), QRect());
        m_appButton.SetRect(QRect());
        for (const auto &e : m_tabElements)
            e->SetRect(QRect());
        m_qat.Layout(m, QRect(), m_qatOnTop);
        for (const auto &c : m_categories)
            c->Reposition(m, QRect());
        for (auto &b : m_captionButtons)
            b.SetRect(QRect());
        update();
        return;
    }
    const int top = topRowHeight();
    m_captionRect = top > 0 ? QRect(0, 0, w, top) : QRect();
    const int tabHeight = tabRowHeight();
    m_tabRowRect = QRect(0, top, w, tabHeight);

    // Caption buttons of a replaced caption, right to left: close, maximise or restore, minimise.
    int captionRight = w;
    if (m_replaceCaption) {
        QWidget *frame = window();
        const int size = std::min(GetGlobalData().metrics.systemCaptionButtonSize, top - 2);
        const CaptionButtonLayout buttons = LayoutCaptionButtons(platform::Rect::fromQRect(m_captionRect), size, true,
                                                                 true, frame && frame->isMaximized());
        // Same order as the rectangles from LayoutCaptionButtons. The ids are set again at each
        // layout, as the middle button changes between maximise and restore with the window's
        // state.
        const int commands[3] = {SC_MINIMIZE, buttons.maximizeCommand, SC_CLOSE};
        for (int i = 0; i < 3; ++i) {
            m_captionButtons[std::size_t(i)].SetID(commands[i]);
            m_captionButtons[std::size_t(i)].SetTarget(frame);
            m_captionButtons[std::size_t(i)].SetRect(buttons.rects[std::size_t(i)].toQRect());
        }
        captionRight = buttons.left - 2;
    } else {
        for (auto &b : m_captionButtons)
            b.SetRect(QRect());
    }

    // The application button spans the tab row at the left.
    if (m_main || !m_appButton.GetText().isEmpty()) {
        // Must come before layoutTabs, which reads the button's rectangle to find where the tabs
        // begin.
        const QSize app = m_appButton.GetRegularSize(m);
        m_appButton.SetRect(QRect(0, m_tabRowRect.top(), app.width(), tabHeight));
    } else {
        m_appButton.SetRect(QRect());
    }
    layoutTabs(m);

    const int categoryHeight = m_minimised ? 0 : categoryAreaHeight();
    m_categoryRect = m_minimised ? QRect() : QRect(0, m_tabRowRect.bottom() + 1, w, categoryHeight);

    // The quick-access toolbar: in the top row after the icon, at most 50 pixels short of the
    // caption text's end; or in its own row below the ribbon.
    if (m_qatOnTop) {
        // With a replaced caption and its icon the toolbar starts at 24, otherwise at 4. If the
        // caption buttons leave captionRight at 700, it must end by 650 and can be 626 wide; a
        // desired width of 200 gives 202.
        const int left = 4 + (m_replaceCaption && m_showCaptionIcon ? 20 : 0);
        const int right = m_replaceCaption ? captionRight - 50 : w - 4;
        const int width = std::min(m_qat.DesiredWidth(m) + 2, std::max(0, right - left));
        m_qatRect = QRect(left, 1, std::max(0, width), std::max(0, top - 2));
    } else {
        const int y = m_tabRowRect.bottom() + 1 + categoryHeight;
        m_qatRect = QRect(4, y + 2, std::max(0, w - 8), kQatBelowHeight - 4);
    }
    m_qat.SetDisplayWidget(this);
    m_qat.Layout(m, m_qatRect, m_qatOnTop);

    // While minimised the active category may be shown in a popup, which has its own coordinates,
    // so the bar leaves its display widget and position alone.
    if (m_active && !m_minimised) {
        m_active->SetDisplayWidget(this);
        m_active->Reposition(m, m_categoryRect);
    }
    // Asks the parent layout for a new size just when the height is off. A resize calls this
    // method again, and the test ends that exchange once the heights agree.
    if (height() != sizeHint().height())
        updateGeometry();
    update();
    emit layoutChanged();
}

QRect CMyRibbonBar::TabRect(int index) const
{
    return index >= 0 && index < int(m_tabRects.size()) ? m_tabRects[std::size_t(index)] : QRect();
}

// The index of the category whose tab is at the point, or -1. An empty rectangle contains no
// point, so hidden categories cannot be hit.
int CMyRibbonBar::tabAt(QPoint point) const
{
    for (std::size_t i = 0; i < m_tabRects.size(); ++i)
        if (m_tabRects[i].contains(point))
            return int(i);
    return -1;
}

// The element under a point, by a fixed priority: toolbar, application button, tab-row elements,
// then the category area. Tabs, caption buttons and scroll arrows are not elements, so the mouse
// handlers test for those on their own.
CMyRibbonBaseElement *CMyRibbonBar::elementAt(QPoint point)
{
    if (m_hideAll)
        return nullptr;
    if (CMyRibbonBaseElement *hit = m_qat.QuickAccessHitTest(point))
        return hit;
    if (m_appButton.GetRect().contains(point))
        return &m_appButton;
    for (const auto &e : m_tabElements)
        if (e->GetRect().contains(point))
            return e->HitTest(point);
    if (m_active && !m_minimised && m_categoryRect.contains(point))
        return m_active->HitTest(point);
    return nullptr;
}

// --- Drawing --------------------------------------------------------------------------------

void CMyRibbonBar::Draw(platform::Graphics &g)
{
    const RibbonMetrics m = Metrics();
    // Covers the whole widget, also when the content is hidden, since the widget is marked as
    // painting itself fully.
    g.gdiFillRect(rect(), QColor::fromRgba(ribbon_draw::kTabRow));
    if (m_hideAll)
        return;
    if (!m_captionRect.isEmpty()) {
        if (m_replaceCaption) {
            ribbon_draw::DrawCaption(g, m_captionRect, m_captionActive);
            // The caption text gets the room between the toolbar and the leftmost caption button.
            // The loop below finds that button by taking the minimum, so empty rectangles must be
            // skipped.
            const int left = m_qatRect.isEmpty() ? 8 : m_qatRect.right() + 7;
            int right = m_captionRect.right();
            for (const auto &b : m_captionButtons)
                if (!b.GetRect().isEmpty())
                    right = std::min(right, b.GetRect().left() - 2);
            const QColor text = m_captionActive ? QColor(255, 255, 255) : QColor(118, 118, 118);
            g.gdiDrawText(m_captionText, m.font, text, QRect(left, 0, std::max(0, right - left), m_captionRect.height()),
                          platform::DtCenter | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix
                              | platform::DtEndEllipsis);
            for (const auto &b : m_captionButtons)
                if (!b.GetRect().isEmpty())
                    b.DrawButton(g, m_captionActive || !window()->isActiveWindow() ? true : true);
        } else {
            g.gdiFillRect(m_captionRect, QColor::fromRgba(ribbon_draw::kCaption));
        }
    }
    m_appButton.Draw(g, m);
    for (const auto &e : m_tabElements)
        if (!e->GetRect().isEmpty())
            e->Draw(g, m);
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        const QRect r = m_tabRects[i];
        if (r.isEmpty())
            continue;
        ribbon_draw::TabState state;
        state.active = m_categories[i].get() == m_active;
        state.elementsShown = !m_minimised;
        // The tab looks open while the popup shows this very category; a popup of a panel or of
        // hidden toolbar elements leaves m_poppedCategory null.
        state.droppedDown = m_popup && m_poppedCategory == m_categories[i].get();
        state.highlighted = int(i) == m_hotTab;
        state.truncationRatio = m_truncation;
        const QColor text = ribbon_draw::DrawCategoryTab(g, r, state);
        g.gdiDrawText(m_categories[i]->GetName(), m.font, text, r,
                      platform::DtCenter | platform::DtVCenter | platform::DtSingleLine | platform::DtNoPrefix
                          | platform::DtEndEllipsis);
    }
    if (!m_categoryRect.isEmpty()) {
        g.gdiFillRect(m_categoryRect, QColor::fromRgba(ribbon_draw::kCategoryFace));
        if (m_active)
            m_active->Draw(g, m);
    }
    if (!m_qatOnTop && !m_qatRect.isEmpty())
        g.gdiFillRect(QRect(0, m_qatRect.top() - 2, width(), kQatBelowHeight), QColor(40, 40, 40));
    m_qat.Draw(g, m);
    // Drawn last, so that the tips lie over the elements. Tips that belong to a popup carry that
    // popup's widget and are passed over here.
    for (const KeyTip &tip : m_keyTips)
        if (tip.widget == this)
            ribbon_draw::DrawKeyTip(g, tip.rect, tip.keys, m.font, tip.element && tip.element->IsDisabled());
}

void CMyRibbonBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::QPainterGraphics g(painter);
    Draw(g);
}

void CMyRibbonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Remembered because the layout may cross the hidden width in either direction, and the host
    // then has to arrange the frame again.
    const bool wasHidden = m_hideAll;
    RecalcLayout();
    if (wasHidden != m_hideAll && m_host)
        m_host->RecalcFrameLayout();
}

void CMyRibbonBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RecalcLayout();
    UpdateCommandStates();
}

bool CMyRibbonBar::event(QEvent *event)
{
    // A new font makes the cached text widths wrong, so the full recalculation is needed.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        ForceRecalcLayout();
    return QWidget::event(event);
}

// --- Mouse ----------------------------------------------------------------------------------

void CMyRibbonBar::HoverElement(QWidget *, CMyRibbonBaseElement *element, QPoint point)
{
    // The pressed element keeps receiving moves while the pointer is elsewhere on the bar, so a
    // drag can continue outside its rectangle. A negative x is not passed on.
    if (m_pressed && point.x() >= 0)
        m_pressed->OnMouseMove(point);
    if (element == m_hot)
        return;
    if (m_hot) {
        m_hot->SetHighlighted(false);
        m_hot->Redraw();
    }
    m_hot = element;
    if (m_hot) {
        m_hot->SetHighlighted(true);
        m_hot->Redraw();
    }
    // Moving to another element hides the old tip and starts the 500 ms wait afresh; moving within
    // the same element returns above and leaves the timer running.
    if (m_tip)
        m_tip->hide();
    m_tipElement = element;
    if (element && m_toolTips)
        m_tipTimer.start(500);
    else
        m_tipTimer.stop();
}

void CMyRibbonBar::PressElement(QWidget *, CMyRibbonBaseElement *element, QPoint point)
{
    HideKeyTips();
    m_tipTimer.stop();
    if (m_tip)
        m_tip->hide();
    if (!element)
        return;
    // Set before OnLButtonDown, because that call can open a menu or refill the toolbar, either of
    // which may clear m_pressed. The test after it therefore compares pointers before it touches
    // the element again.
    m_pressed = element;
    element->SetPressed(true);
    element->Redraw();
    element->OnLButtonDown(point);
    int delay = 250;
    if (m_pressed == element && element->IsAutoRepeatMode(delay))
        m_repeatTimer.start(delay);
}

void CMyRibbonBar::ReleaseElement(QWidget *, CMyRibbonBaseElement *element, QPoint point)
{
    m_repeatTimer.stop();
    CMyRibbonBaseElement *pressed = m_pressed;
    // Cleared before the element's handler runs: the handler may send a command that rebuilds the
    // toolbar or leads back into this class, and the press must count as over by then.
    m_pressed = nullptr;
    if (!pressed)
        return;
    pressed->SetPressed(false);
    pressed->Redraw();
    // A click counts when press and release fall on the same element. Released elsewhere, the
    // element comes up and gets a last move instead of a button-up.
    if (pressed == element)
        pressed->OnLButtonUp(point);
    else
        pressed->OnMouseMove(point);
}

void CMyRibbonBar::onAutoRepeat()
{
    // Repeats while the pointer is still on the pressed element. Once it has left, the timer
    // stops, and coming back does not restart it; that takes a new press.
    if (m_pressed && m_pressed == m_hot)
        m_pressed->OnAutoRepeat();
    else
        m_repeatTimer.stop();
}

void CMyRibbonBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    HideKeyTips();
    if (m_hideAll)
        return;
    if (event->button() == Qt::RightButton) {
        // A right click on a tab passes no element, so the menu is built for the ribbon as a
        // whole.
        const int tab = tabAt(p);
        CMyRibbonBaseElement *hit = tab >= 0 ? nullptr : elementAt(p);
        if (auto *customize = dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(hit)) {
            // The flag is read by OnShowRibbonContextMenu while it builds the menu; it is set
            // around the call so that later menus are not taken for the customise menu.
            m_customizeMenuFlag = true;
            OnShowRibbonContextMenu(this, event->globalPosition().toPoint(), customize);
            m_customizeMenuFlag = false;
        } else {
            OnShowRibbonContextMenu(this, event->globalPosition().toPoint(), hit);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    for (auto &b : m_captionButtons) {
        if (!b.GetRect().isEmpty() && b.GetRect().contains(p)) {
            b.SetState(true, true, this);
            return;
        }
    }
    const int tab = tabAt(p);
    if (tab >= 0) {
        CMyRibbonCategory *category = m_categories[std::size_t(tab)].get();
        // A second click on the tab whose popup is open closes it. Without this test
        // SetActiveCategory would just open the popup again.
        if (m_minimised && m_popup && m_poppedCategory == category) {
            ClosePopups();
            return;
        }
        SetActiveCategory(category);
        return;
    }
    if (m_active && !m_minimised) {
        // Tested before the elements, so that a scroll arrow wins over an element under it.
        if (m_active->ScrollLeftRect().contains(p) || m_active->ScrollRightRect().contains(p)) {
            m_active->Scroll(m_active->ScrollLeftRect().contains(p) ? -1 : 1);
            update();
            return;
        }
    }
    if (CMyRibbonBaseElement *hit = elementAt(p)) {
        PressElement(this, hit, p);
        return;
    }
    // What is left of a replaced caption acts as a title bar: the press starts a system move of
    // the window.
    if (m_replaceCaption && m_captionRect.contains(p)) {
        ClosePopups();
        StartSystemMoveOrResize(this, HTCAPTION);
    }
}

void CMyRibbonBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_replaceCaption)
        CMyRibbonCaptionButton::HoverButtons(m_captionButtons, p, this);
    const int tab = tabAt(p);
    if (tab != m_hotTab) {
        m_hotTab = tab;
        update(m_tabRowRect);
    }
    HoverElement(this, elementAt(p), p);
}

void CMyRibbonBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_replaceCaption) {
        for (auto &b : m_captionButtons) {
            // A press that began on a caption button ends there, wherever the pointer is now, and
            // does not reach the ribbon elements.
            if (b.IsPressed()) {
                CMyRibbonCaptionButton::ReleaseOnButtons(m_captionButtons, p, this);
                return;
            }
        }
    }
    ReleaseElement(this, elementAt(p), p);
    UpdateCommandStates();
}

void CMyRibbonBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (tabAt(p) >= 0) {
        // The first click of the pair has already gone through mousePressEvent and chosen the tab;
        // the second one toggles between minimised and expanded.
        SetMinimized(!m_minimised);
        return;
    }
    if (m_appButton.GetRect().contains(p)) {
        m_appButton.OnLButtonDblClk(p);
        return;
    }
    // In viewer frames the double click goes to the element under the pointer and ends here;
    // maximising by the caption applies to the other frame kinds.
    if (m_host && m_host->RibbonFrameKind() == RibbonHost::FrameKind::Viewer) {
        if (CMyRibbonBaseElement *hit = elementAt(p))
            hit->OnLButtonDblClk(p);
        return;
    }
    if (m_replaceCaption && m_captionRect.contains(p))
        if (QWidget *frame = window())
            ApplySystemCommand(frame, frame->isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
}

void CMyRibbonBar::leaveEvent(QEvent *)
{
    if (m_replaceCaption)
        CMyRibbonCaptionButton::LeaveButtons(m_captionButtons, this);
    if (m_hotTab >= 0) {
        m_hotTab = -1;
        update(m_tabRowRect);
    }
    HoverElement(this, nullptr);
}

// --- Commands -------------------------------------------------------------------------------

void CMyRibbonBar::SendCommand(int id)
{
    // Runs a command for an element or a menu item. A popup of a panel or of hidden toolbar
    // elements closes before the command runs, while the popup of a minimised category stays open.
    // The states are refreshed afterwards, as the command may have changed them.
    HideKeyTips();
    if (m_popup && !m_popup->GetMenuBar()->GetCategory())
        ClosePopups();
    platform::CommandTarget *target = m_host ? m_host->RibbonCommandTarget() : nullptr;
    if (target)
        target->onCommand(id);
    UpdateCommandStates();
}

bool CMyRibbonBar::QueryCommandState(int id, platform::CommandState &state)
{
    platform::CommandTarget *target = m_host ? m_host->RibbonCommandTarget() : nullptr;
    return target && target->updateCommand(id, state);
}

// Passes the command straight to the host's target. Unlike SendCommand it closes no popup, keeps
// the key tips and refreshes no states. False when there is no target or it did not handle the id.
bool CMyRibbonBar::onCommand(int id)
{
    platform::CommandTarget *target = m_host ? m_host->RibbonCommandTarget() : nullptr;
    return target && target->onCommand(id);
}

bool CMyRibbonBar::updateCommand(int id, platform::CommandState &state)
{
    return QueryCommandState(id, state);
}

bool CMyRibbonBar::ShowElementMenu(CMyRibbonBaseElement *element, const MenuSpec &menu, QPoint global, bool rightAlign)
{
    if (menu.IsEmpty())
        return false;
    auto *popup = new CMyPopupMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->Fill(menu);
    popup->installEventFilter(this);
    // The menu remembers its owner by id; eventFilter uses it to find the element behind an item
    // that is clicked with the right button.
    popup->setProperty("ribbonOwnerId", element->GetID());
    // The queued call can run after the bar has gone; the guarded pointer is then null and nothing
    // is sent.
    QPointer<CMyRibbonBar> self(this);
    connect(popup, &QMenu::triggered, this, [self](QAction *action) {
        const int id = CMyPopupMenu::CommandId(action);
        if (!id)
            return;
        // Once the menu has gone, as a posted command arrives.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                if (self)
                    self->SendCommand(id);
            },
            Qt::QueuedConnection);
    });
    element->SetDroppedDown(true);
    element->Redraw();
    // The id is captured, not the element: while the menu is open the toolbar can be refilled, and
    // a stored pointer would then be stale. When the menu hides, the elements with this id that
    // are still marked as dropped down are reset.
    const int ownerId = element->GetID();
    connect(popup, &QMenu::aboutToHide, this, [self, ownerId] {
        if (!self)
            return;
        for (CMyRibbonBaseElement *e : self->GetElementsByID(ownerId))
            if (e->IsDroppedDown()) {
                e->SetDroppedDown(false);
                e->Redraw();
            }
        // The menu had the mouse, so the bar saw neither the release of the press that opened
        // it nor the pointer leave: the button comes up, and is lit only while the pointer is
        // still on it.
        if (CMyRibbonBaseElement *pressed = self->m_pressed) {
            self->m_repeatTimer.stop();
            self->m_pressed = nullptr;
            pressed->SetPressed(false);
            pressed->Redraw();
        }
        const QPoint at = self->mapFromGlobal(QCursor::pos());
        self->HoverElement(self, self->rect().contains(at) ? self->elementAt(at) : nullptr);
    });
    popup->PopupAt(global, rightAlign);
    return true;
}

// --- Popups ---------------------------------------------------------------------------------

void CMyRibbonBar::ClosePopups()
{
    if (m_popup)
        m_popup->close();
    m_popup = nullptr;
    // Cleared together with m_popup, because Draw and mousePressEvent read the two as a pair to
    // tell which tab is open.
    m_poppedCategory = nullptr;
}

CMyRibbonPanelMenu *CMyRibbonBar::ShowPanelPopup(CMyRibbonPanel *panel)
{
    if (!panel || !panel->GetParentCategory())
        return nullptr;
    CMyRibbonCategory *category = panel->GetParentCategory();
    // Scrolls the panel into view before its rectangle is read as the anchor.
    category->EnsureVisible(&panel->GetDefaultButton());
    // Element rectangles are relative to the widget that shows them, which can be a popup instead
    // of the bar, so that widget does the mapping.
    QWidget *shownIn = panel->GetDefaultButton().DisplayWidget() ? panel->GetDefaultButton().DisplayWidget() : this;
    QRect anchor = panel->IsCollapsed() ? panel->GetDefaultButton().GetRect() : panel->GetRect();
    if (anchor.isEmpty())
        anchor = QRect(m_categoryRect.left(), m_categoryRect.top(), 1, 1);
    // Converted to global coordinates before ClosePopups: the panel may be shown in the popup
    // about to close, and its widget cannot be relied on afterwards.
    const QPoint at = shownIn->mapToGlobal(anchor.bottomLeft() + QPoint(0, 1));
    ClosePopups();
    auto *popup = new CMyRibbonPanelMenu(this, panel);
    popup->SetOwnerElement(&panel->GetDefaultButton());
    panel->GetDefaultButton().SetDroppedDown(true);
    m_popup = popup;
    popup->ShowAt(at);
    return popup;
}

void CMyRibbonBar::openMinimisedCategory(CMyRibbonCategory *category)
{
    ClosePopups();
    // As wide as the bar and placed just under the tab row, so that the category appears where it
    // would stand when expanded.
    auto *popup = new CMyRibbonPanelMenu(this, category, width());
    m_popup = popup;
    m_poppedCategory = category;
    QPoint at = mapToGlobal(QPoint(0, m_tabRowRect.bottom() + 1));
    popup->ShowAt(at);
    update(m_tabRowRect);
}

void CMyRibbonBar::OnCustomizeButton(CMyRibbonQuickAccessCustomizeButton *button)
{
    if (!button)
        return;
    const QPoint at = button->DisplayWidget() ? button->DisplayWidget()->mapToGlobal(button->GetRect().bottomLeft())
                                              : mapToGlobal(button->GetRect().bottomLeft());
    // The button has two uses. When some toolbar elements did not fit, it opens a popup with them;
    // otherwise it opens the customise menu.
    if (!button->HasHidden()) {
        m_customizeMenuFlag = true;
        OnShowRibbonContextMenu(this, at, button);
        m_customizeMenuFlag = false;
        return;
    }
    ClosePopups();
    auto *popup = new CMyRibbonPanelMenu(this, button->HiddenElements());
    popup->SetOwnerElement(button);
    button->SetDroppedDown(true);
    m_popup = popup;
    popup->ShowAt(at);
}

// --- Context menu ---------------------------------------------------------------------------

bool CMyRibbonBar::OnShowRibbonContextMenu(QWidget *window, QPoint global, CMyRibbonBaseElement *hit)
{
    HideKeyTips();
    m_repeatTimer.stop();
    // Collects the facts about the click into a plain structure. BuildRibbonContextMenu decides
    // from it which menu to show, and the chosen command is carried out in the switch further
    // down.
    RibbonMenuContext c;
    switch (m_host ? m_host->RibbonFrameKind() : RibbonHost::FrameKind::Other) {
    case RibbonHost::FrameKind::Viewer: c.frame = RibbonMenuContext::Frame::Viewer; break;
    case RibbonHost::FrameKind::StudyList: c.frame = RibbonMenuContext::Frame::StudyList; break;
    default: c.frame = RibbonMenuContext::Frame::Other; break;
    }
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    c.bothButtonsDown = (buttons & Qt::LeftButton) && (buttons & Qt::RightButton);
    c.collapsedPanelButton = dynamic_cast<CMyRibbonDefaultPanelButton *>(hit) != nullptr;
    c.minimised = m_minimised;
    c.customizeButtonMenu = m_customizeMenuFlag;
    CMyRibbonCategory *category = nullptr;
    // The customise button is not treated as a command element, so hasElement keeps its default
    // for it.
    if (hit && !dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(hit)) {
        c.hasElement = true;
        c.id = hit->GetID();
        // The category comes from the element itself, else from the active one, else from the
        // button whose drop-down holds the command. Its key later selects the quick-access list
        // that is updated.
        category = hit->GetParentCategory() ? hit->GetParentCategory() : m_active;
        if (!category)
            if (CMyRibbonButton *owner = FindMenuButtonOwningCommand(c.id))
                category = owner->GetParentCategory();
        if (auto *parent = dynamic_cast<CMyRibbonButton *>(hit->GetParentElement()))
            c.subItemOfFlaggedButton = parent->GetCustomFlag() && !hit->HasMenu();
        c.hasCategory = category != nullptr;
        c.categoryKey = category ? category->GetKey() : 0;
        c.quickAccessCopy = hit->IsQuickAccessMode();
        c.foundInQuickAccess = m_qat.FindQuickAccessCopy(c.id) != nullptr;
        c.inQuickAccessMenu = m_qat.FindQuickAccessCommand(c.id) != nullptr;
        c.quickAccessHasAnywhere = m_qat.FindAnywhere(c.id) != nullptr;
        c.canAddToQuickAccess = hit->CanBeAddedToQuickAccessToolBar();
        if (m_host) {
            // A missing config means no restriction here, whereas commandAllowed answers false for
            // null; hence the separate test.
            c.viewerAccessAllows = !m_host->RibbonToolbarConfig(RibbonHost::ViewerAccessToolbar)
                || commandAllowed(m_host->RibbonToolbarConfig(RibbonHost::ViewerAccessToolbar), c.id);
            if (_TOOLBAR_PARAM_ *study = m_host->RibbonToolbarConfig(RibbonHost::StudyToolbar))
                c.study = {study->Word != 0, commandAllowed(study, c.id), study->ContainsCommand(std::uint32_t(c.id))};
            if (_TOOLBAR_PARAM_ *enlarged = m_host->RibbonToolbarConfig(RibbonHost::EnlargedImageToolbar))
                c.enlarged = {enlarged->Word != 0, commandAllowed(enlarged, c.id),
                              enlarged->ContainsCommand(std::uint32_t(c.id))};
            const int mode = m_host->RibbonEnlargedImageMode();
            c.screenSizeMode = mode == 3 || mode == 4;
        }
    }
    const RibbonMenuDecision decision = BuildRibbonContextMenu(c);
    // The return value tells the caller whether the click is dealt with: false for not handled,
    // true for a click that is handled without showing a menu.
    if (decision.result == RibbonMenuDecision::Result::NotHandled)
        return false;
    if (decision.result == RibbonMenuDecision::Result::HandledNoMenu)
        return true;

    // Taken before the menu opens, since the active category can change while it is up.
    CMyRibbonCategory *activeAtOpen = m_active;
    if (hit) {
        hit->SetHighlighted(true);
        hit->Redraw();
    }
    QPointer<CMyRibbonBar> self(this);
    QPointer<QWidget> clicked(window);
    const int chosen = GetMyContextMenuManager().TrackPopupMenu(decision.menu, global.x(), global.y(), this);
    // The call above returns once the menu is done, and the bar may have been destroyed in the
    // meantime; no member may be touched before this check.
    if (!self)
        return false;
    if (hit) {
        hit->SetHighlighted(false);
        if (m_hot == hit)
            m_hot = nullptr;
        hit->Redraw();
    }
    bool recalc = false;
    switch (chosen) {
    case RibbonMenuAddToQuickAccess: {
        CMyRibbonBaseElement *element = hit;
        // An item inside a drop-down is in menu mode. If the same command also exists outside the
        // quick-access toolbar, that element is copied instead.
        if (element && element->IsMenuMode())
            if (CMyRibbonBaseElement *other = FindByID(c.id, false, true))
                element = other;
        if (element) {
            recalc = m_qat.AddQuickAccessCopy(this, *element);
            if (recalc && dynamic_cast<CMyRibbonSlider *>(element))
                if (auto *copy = dynamic_cast<CMyRibbonSlider *>(m_qat.GetLastQuickAccessCommand()))
                    copy->SetQuickAccessCopy(true);
        }
        // Stores the changed toolbar in the list of the category's key group, so that the addition
        // survives the next switch of category.
        rebuildKeyGroupList(c.categoryKey);
        break;
    }
    case RibbonMenuRemoveFromQuickAccess:
        // Removing the copy can destroy the very element that was clicked, so the pointers to it
        // are dropped first. The removal goes by the id saved in c.
        if (m_hot == hit)
            m_hot = nullptr;
        if (m_pressed == hit)
            m_pressed = nullptr;
        m_qat.RemoveQuickAccessCopy(c.id);
        recalc = true;
        rebuildKeyGroupList(c.categoryKey);
        break;
    case RibbonMenuMinimize:
        if (activeAtOpen)
            SetMinimized(true);
        break;
    case RibbonMenuRestore:
        SetMinimized(false);
        break;
    case RibbonMenuAddToStudyToolbar:
    case RibbonMenuAddToEnlargedToolbar: {
        const bool study = chosen == RibbonMenuAddToStudyToolbar;
        _TOOLBAR_PARAM_ *config = m_host ? m_host->RibbonToolbarConfig(study ? RibbonHost::StudyToolbar
                                                                             : RibbonHost::EnlargedImageToolbar)
                                         : nullptr;
        addToFrameToolbar(hit, config, study ? RibbonHost::StudyFrameToolbar : RibbonHost::EnlargedFrameToolbar);
        break;
    }
    case RibbonMenuRemoveFromStudyToolbar:
    case RibbonMenuRemoveFromEnlargedToolbar: {
        const bool study = chosen == RibbonMenuRemoveFromStudyToolbar;
        _TOOLBAR_PARAM_ *config = m_host ? m_host->RibbonToolbarConfig(study ? RibbonHost::StudyToolbar
                                                                             : RibbonHost::EnlargedImageToolbar)
                                         : nullptr;
        // The record is changed first and the host told afterwards, so that it finds the new
        // content. The loop stops right after the erase, which invalidates the iterator.
        if (config && config->ContainsCommand(std::uint32_t(c.id))) {
            for (auto it = config->Buttons.begin(); it != config->Buttons.end(); ++it)
                if (it->CommandId == std::uint32_t(c.id)) {
                    config->Buttons.erase(it);
                    break;
                }
            m_host->OnRibbonToolbarCommandRemoved(c.id, study ? RibbonHost::StudyFrameToolbar
                                                              : RibbonHost::EnlargedFrameToolbar);
        }
        break;
    }
    default:
        // Closing the menu without a choice ends here, so neither the popup nor the layout is
        // touched.
        return false;
    }
    // The click came from an element in a popup, whose content may now be out of date, so the
    // popup closes. The guarded pointer covers the case that it has already gone.
    if (clicked && clicked != this && qobject_cast<CMyRibbonPanelMenuBar *>(clicked.data()))
        ClosePopups();
    if (recalc) {
        ForceRecalcLayout();
        if (m_host)
            m_host->RecalcFrameLayout();
    }
    return true;
}

void CMyRibbonBar::addToFrameToolbar(CMyRibbonBaseElement *element, _TOOLBAR_PARAM_ *config,
                                     RibbonHost::FrameToolbar which)
{
    // A command stands in a frame toolbar once: a second request for the same id does nothing.
    if (!element || !config || config->ContainsCommand(std::uint32_t(element->GetID())))
        return;
    _CUSTOM_TOOLBAR_ELEMENT_ record;
    record.CommandId = std::uint32_t(element->GetID());
    record.Text = element->GetText();
    record.ToolTip = element->GetToolTip();
    record.Description = element->GetDescription();
    record.LargeImageIndex = element->GetImageIndex(true);
    record.SmallImageIndex = element->GetImageIndex(false);
    // An element without images of its own borrows them from the same command elsewhere in its
    // category. Just the missing index is replaced: with large -1 and small 12, and a counterpart
    // whose large index is 7, the record gets 7 and 12.
    if (!dynamic_cast<CMyRibbonButton *>(element) || record.LargeImageIndex < 0 || record.SmallImageIndex < 0) {
        if (CMyRibbonCategory *category = element->GetParentCategory())
            if (CMyRibbonBaseElement *other = category->FindByID(element->GetID(), false, true)) {
                if (record.LargeImageIndex < 0)
                    record.LargeImageIndex = other->GetImageIndex(true);
                if (record.SmallImageIndex < 0)
                    record.SmallImageIndex = other->GetImageIndex(false);
            }
    }
    config->Buttons.push_back(record);
    if (m_host)
        m_host->OnRibbonToolbarCommandAdded(record, which);
}

// --- Key tips -------------------------------------------------------------------------------

void CMyRibbonBar::ShowKeyTips()
{
    if (m_hideAll || !isVisible())
        return;
    // Level -1 means key tips are off, 0 shows them on the tabs, application button and toolbar, 1
    // on the elements of a category, and higher levels on a popup opened from there.
    m_keyTipLevel = 0;
    m_keyTipTyped.clear();
    collectKeyTips();
}

void CMyRibbonBar::HideKeyTips()
{
    if (m_keyTipLevel < 0)
        return;
    m_keyTipLevel = -1;
    m_keyTipTyped.clear();
    m_keyTips.clear();
    update();
    if (m_popup)
        m_popup->GetMenuBar()->update();
}

// Rebuilds the list of tips for the current level from the rectangles of the last layout. It must
// run again after a change of level, category or popup, because the tips hold pointers to elements
// and widgets.
void CMyRibbonBar::collectKeyTips()
{
    m_keyTips.clear();
    const RibbonMetrics m = Metrics();
    auto add = [&](const QString &keys, const QRect &anchor, bool below, QWidget *widget, CMyRibbonBaseElement *element,
                   CMyRibbonCategory *category, bool app) {
        // An empty rectangle marks something that is not on screen, so it gets no tip and cannot
        // be chosen by key.
        if (keys.isEmpty() || anchor.isEmpty())
            return;
        const QSize text(m.textWidth(keys), m.textHeight());
        const QPoint at = below ? QPoint(anchor.center().x(), anchor.bottom() - text.height() / 2)
                                : QPoint(anchor.left() + 10, anchor.center().y());
        KeyTip tip;
        // Upper case, since ProcessKeyTipKey converts what is typed to upper case before
        // comparing.
        tip.keys = keys.toUpper();
        tip.rect = ribbon_draw::KeyTipRect(at, text);
        tip.element = element;
        tip.category = category;
        tip.applicationButton = app;
        tip.widget = widget;
        m_keyTips.push_back(tip);
    };
    if (m_keyTipLevel == 0) {
        add(m_appButton.GetKeys(), m_appButton.GetRect(), true, this, nullptr, nullptr, true);
        for (std::size_t i = 0; i < m_categories.size(); ++i)
            add(m_categories[i]->GetKeys(), m_tabRects[i], true, this, nullptr, m_categories[i].get(), false);
        for (CMyRibbonBaseElement *e : m_qat.GetElements())
            add(e->GetKeys(), e->GetRect(), true, this, e, nullptr, false);
    } else {
        std::vector<CMyRibbonBaseElement *> elements;
        QWidget *widget = this;
        if (m_popup) {
            // With a popup open the tips belong to its menu bar: their rectangles are in that
            // widget's coordinates, and Draw of the ribbon skips them.
            widget = m_popup->GetMenuBar();
            elements = m_popup->GetMenuBar()->Elements();
            if (CMyRibbonCategory *category = m_popup->GetMenuBar()->GetCategory())
                for (int p = 0; p < category->GetPanelCount(); ++p)
                    elements.push_back(&category->GetPanel(p)->GetDefaultButton());
        } else if (m_active) {
            elements = m_active->GetAllElements();
            for (int p = 0; p < m_active->GetPanelCount(); ++p)
                elements.push_back(&m_active->GetPanel(p)->GetDefaultButton());
        }
        for (CMyRibbonBaseElement *e : elements) {
            if (e->IsMenuMode() || e->GetRect().isEmpty())
                continue;
            const bool large = e->GetSizeMode() == CMyRibbonBaseElement::SizeMode::Large;
            add(e->GetKeys(), e->GetRect(), large, widget, e, nullptr, false);
        }
    }
    update();
    if (m_popup)
        m_popup->GetMenuBar()->update();
}

// Handles one key while tips are shown; true means the key is used up. Letters collect in
// m_keyTipTyped until they equal a tip's keys, and that tip's button, category or element is then
// activated.
bool CMyRibbonBar::ProcessKeyTipKey(int qtKey, const QString &text)
{
    if (m_keyTipLevel < 0)
        return false;
    if (qtKey == Qt::Key_Escape) {
        m_keyTipTyped.clear();
        if (m_keyTipLevel >= 2 || (m_keyTipLevel == 1 && m_popup)) {
            // Read before ClosePopups clears m_popup. From the popup of a minimised category
            // Escape goes back to the tabs (level 0), from a panel's popup back to the category's
            // elements (level 1).
            const bool categoryPopup = m_popup && m_popup->GetMenuBar()->GetCategory();
            ClosePopups();
            m_keyTipLevel = categoryPopup ? 0 : 1;
        } else {
            --m_keyTipLevel;
        }
        if (m_keyTipLevel < 0) {
            HideKeyTips();
            return true;
        }
        collectKeyTips();
        return true;
    }
    const QString typed = text.trimmed().toUpper();
    // Keys without a printable character are swallowed, apart from Alt, Shift and Control, which
    // are passed on so that the window still sees its modifiers.
    if (typed.isEmpty() || !typed[0].isPrint())
        return qtKey != Qt::Key_Alt && qtKey != Qt::Key_Shift && qtKey != Qt::Key_Control;
    m_keyTipTyped += typed;
    std::vector<const KeyTip *> matches;
    const KeyTip *exact = nullptr;
    for (const KeyTip &tip : m_keyTips) {
        if (tip.keys.startsWith(m_keyTipTyped)) {
            matches.push_back(&tip);
            if (tip.keys == m_keyTipTyped)
                exact = &tip;
        }
    }
    // No tip starts with what was typed: the entry starts over and the key is still swallowed, so
    // it does not reach the focused widget.
    if (matches.empty()) {
        m_keyTipTyped.clear();
        return true;
    }
    if (!exact || matches.size() > 1) {
        // Keep only the tips that still match.
        std::vector<KeyTip> kept;
        for (const KeyTip *tip : matches)
            kept.push_back(*tip);
        if (!exact) {
            // With tips HA, HB and Z, typing H leaves HA and HB. matches points into m_keyTips, so
            // the survivors were copied out before the list is replaced.
            m_keyTips = kept;
            update();
            return true;
        }
    }
    // Copied, because exact points into m_keyTips, and the calls below clear that list.
    const KeyTip tip = *exact;
    m_keyTipTyped.clear();
    if (tip.applicationButton) {
        HideKeyTips();
        m_appButton.OnKeyTip();
        return true;
    }
    if (tip.category) {
        // On a minimised ribbon this opens the category's popup, and the tips collected next come
        // from that popup instead of the bar.
        SetActiveCategory(tip.category);
        m_keyTipLevel = 1;
        collectKeyTips();
        return true;
    }
    if (tip.element) {
        CMyRibbonBaseElement *element = tip.element;
        m_keyTips.clear();
        const int level = m_keyTipLevel;
        m_keyTipLevel = -1; // a command run by the element ends the key tips
        const bool popupOpened = element->OnKeyTip();
        // The element opened a popup, so the tips go one level deeper: from 0 to 1 for a toolbar
        // element, from 1 to 2 for one in a category.
        if (popupOpened && m_popup) {
            m_keyTipLevel = level + 1;
            collectKeyTips();
        } else {
            HideKeyTips();
        }
        return true;
    }
    return true;
}

// Watches two sources: the drop-down menus, for right clicks on their items, and the whole
// application, for the keys that start and drive the key tips. True keeps the event from its
// receiver.
bool CMyRibbonBar::eventFilter(QObject *watched, QEvent *event)
{
    // Right clicks on the items of an element's drop-down.
    if (auto *menu = qobject_cast<CMyPopupMenu *>(watched); menu && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            QAction *action = menu->actionAt(me->position().toPoint());
            const int id = CMyPopupMenu::CommandId(action);
            if (id) {
                const int ownerId = menu->property("ribbonOwnerId").toInt();
                CMyRibbonBaseElement *item = nullptr;
                // The menu knows its owner just by id, and several elements can share that id; the
                // first sub-item found with the clicked command is used.
                for (CMyRibbonBaseElement *owner : GetElementsByID(ownerId))
                    for (CMyRibbonBaseElement *sub : owner->GetSubItems())
                        if (!item)
                            item = sub->FindByID(id, false);
                if (item)
                    OnShowRibbonContextMenu(menu, me->globalPosition().toPoint(), item);
            }
            // The right press is swallowed even where there is no command, so the menu does not
            // react to it itself.
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Qt delivers a key to the native window object before the widget, and an application filter
    // sees both. Accepting widgets alone keeps such a key from being counted twice.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !isVisible())
        return false;
    const bool ours = widget->window() == window() || (m_popup && widget->window() == m_popup.data());
    if (!ours)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyPress) {
        // A key held down does not type its letter again; its repeats are swallowed while tips are
        // shown.
        if (key->isAutoRepeat())
            return m_keyTipLevel >= 0;
        if (m_keyTipLevel >= 0)
            return ProcessKeyTipKey(key->key(), key->text());
        if (key->key() == Qt::Key_Alt) {
            // Alt starts the tips on its release, and just if no other key was pressed in between.
            // Another key press clears the flag below, so Alt+F followed by letting go of Alt
            // shows no tips.
            m_altAlone = true;
            return false;
        }
        m_altAlone = false;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            ShowKeyTips();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
        const bool alone = m_altAlone;
        m_altAlone = false;
        if (alone) {
            if (m_keyTipLevel >= 0)
                HideKeyTips();
            else
                ShowKeyTips();
            return true;
        }
    }
    return false;
}

void CMyRibbonBar::keyPressEvent(QKeyEvent *event)
{
    if (m_keyTipLevel >= 0 && ProcessKeyTipKey(event->key(), event->text()))
        return;
    QWidget::keyPressEvent(event);
}

void CMyRibbonBar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
}

// --- Tooltips -------------------------------------------------------------------------------

void CMyRibbonBar::onToolTipTimer()
{
    // m_tipElement can be stale after the toolbar was refilled. It is compared with m_hot, which
    // the refill clears, before it is used.
    if (m_tipElement && m_tipElement == m_hot && m_toolTips)
        showToolTipFor(m_tipElement);
}

void CMyRibbonBar::showToolTipFor(CMyRibbonBaseElement *element)
{
    // The tooltip text, or the element's caption when it has none; the customise button supplies
    // its own. With nothing to say, no tip appears.
    QString label = element->GetToolTip().isEmpty() ? element->GetText() : element->GetToolTip();
    if (auto *customize = dynamic_cast<CMyRibbonQuickAccessCustomizeButton *>(element))
        label = customize->GetToolTipText();
    if (label.isEmpty())
        return;
    if (!m_tip)
        m_tip = new CMyToolTipCtrl(this);
    m_tip->SetLabel(label);
    // A disabled element with a known reason shows that reason in place of its description.
    const bool why = element->IsDisabled() && !element->GetDisabledReason().isEmpty();
    m_tip->SetDescription(why ? element->GetDisabledReason() : element->GetDescription());
    m_tip->SetRibbonTop(mapToGlobal(QPoint(0, 0)).y());
    m_tip->ShowAt(QCursor::pos());
}

CMyRibbonPanelMenu *CMyRibbonBar::ActivePopup() const
{
    return m_popup;
}
