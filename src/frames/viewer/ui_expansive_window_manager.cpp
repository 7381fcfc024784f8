// Self
#include "frames/viewer/ui_expansive_window_manager.h"

// std
#include <algorithm>
#include <exception>
#include <new>
// Qt
#include <QCloseEvent>
#include <QWheelEvent>
// Local
#include "anno/core/anno_container.h"
#include "app/date_time_format.h"
#include "app/desktop_geometry.h"
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_ribbon_builder.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "platform/widget_ancestors.h"
#include "ui/picture_tables.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/window_codes.h"
#include "view/layout/study_viewer_artwork.h"
#include "view/layout/ui_expansive_viewer.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// Wraps a plain Latin-1 literal for Translate; non-Latin characters would not survive fromLatin1,
// so texts passed here have to stay within that range.
QString translated(const char *text)
{
    return Translate(QString::fromLatin1(text));
}

// Null both for a null instance and for one whose annotation container is of another class, so
// callers test one pointer only.
CAnnoContainer *containerOf(CInstance *instance)
{
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

// A window of its owner's, kept above the viewer's main window while the user works its ribbon;
// as a plain window the window system would raise the main window over it at the first click.
constexpr Qt::WindowFlags kWindowFlags = Qt::Tool | Qt::FramelessWindowHint;

} // namespace

CUIExpansiveWindowManager::CUIExpansiveWindowManager(QWidget *parent)
    : CMyCaptionWnd(parent, kWindowFlags)
{
    setObjectName(QStringLiteral("UIExpansiveWindowManager"));
    SetMargins(1, 1);
    SetMinTrackSize(kMinimumSize);
}

CUIExpansiveWindowManager::~CUIExpansiveWindowManager()
{
    // Nothing is written back while the screen goes: its images may be gone already.
    if (m_viewer)
        m_viewer->ForgetSource();
}

// On failure m_viewer stays null and the half-built window is left to the caller; the factory
// below deletes it.
bool CUIExpansiveWindowManager::Create(QWidget *parent, int id)
{
    Q_UNUSED(id);
    // setParent with flags is used because the plain overload would clear the window flags and
    // turn this into a child widget inside parent.
    if (parent && parentWidget() != parent)
        setParent(parent, kWindowFlags);
    setWindowFlags(kWindowFlags);
    CreateDefaultFonts();
    auto *viewer = new CUIExpansiveViewer(this);
    if (!viewer->Create(this, nullptr))
        return false;
    // The keys typed in the window reach the program's key routing through its cell.
    viewer->setFocusPolicy(Qt::StrongFocus);
    // m_viewer is set before BuildToolbar, because the Relayout at the end of that call places the
    // hosted cell only once the pointer is there.
    m_viewer = viewer;
    BuildToolbar(m_largeIcons);
    hide();
    return true;
}

// The hosted viewer gets the manager only if it already exists, so this has to follow a successful
// Create.
void CUIExpansiveWindowManager::SetOwnerManager(CUIStudyViewerManager *manager)
{
    m_owner = manager;
    SetOwnerWnd(manager);
    if (m_viewer)
        m_viewer->SetManager(manager);
}

// The record is kept by pointer, not copied: the show and hide events write its Word and
// AddCustomButtons reads it again, so it must outlive the window or be replaced. The toolbar
// should exist by now, otherwise no buttons are added although the answer is still true.
bool CUIExpansiveWindowManager::SetCustomElementRecord(_TOOLBAR_PARAM_ *record)
{
    if (!record)
        return false;
    m_record = record;
    AddCustomButtons();
    return true;
}

// --- toolbar ---

CMyToolBar *CUIExpansiveWindowManager::GetToolBar() const
{
    return m_toolbar.data();
}

// Replaces the whole bar by a new one holding just the fixed buttons. The user's buttons are not
// put back here; AddCustomButtons appends them from the record afterwards.
bool CUIExpansiveWindowManager::BuildToolbar(bool large)
{
    // Deleting the bar also clears the QPointer, so m_toolbar never points to the old one while
    // the new one is made.
    if (m_toolbar)
        delete m_toolbar.data();
    m_largeIcons = large;
    const int size = large ? 32 : 16;
    // The ribbon's set: the user's buttons keep their ribbon picture.
    CMyToolBar *bar = CreateViewerToolBar(this, CViewerRibbonBuilder::kImageCount, CViewerRibbonBuilder::Picture, size);
    m_toolbar = bar;
    using picture_tables::ViewerImage;
    {
        // The hold covers the inserts and ends with this block, before Relayout asks the bar for
        // its size hint.
        const CMyToolBar::LayoutHold hold(bar);
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdFitToScreen, ViewerImage("fit-to-screen"),
                                                             translated("Fit Window to Screen")));
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdRestoreWindow, ViewerImage("restore-window"),
                                                             translated("Restore Window")));
        bar->InsertSeparator();
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdPreviousImage, ViewerImage("previous-image"),
                                                             translated("Previous Image")));
        bar->InsertButton(
            std::make_unique<CMyToolBarButton>(kCmdNextImage, ViewerImage("next-image"), translated("Next Image")));
        bar->InsertSeparator();
        bar->InsertButton(
            std::make_unique<CMyToolBarButton>(kCmdSelector, ViewerImage("selector"), translated("Selector")));
        bar->InsertButton(std::make_unique<CMyToolBarButton>(kCmdPan, ViewerImage("pan"), translated("Pan")));
        bar->InsertSeparator();
    }
    // A child created under a window already on screen stays hidden until shown, so a rebuild has
    // to show it. With the window hidden this hides the bar explicitly, and showEvent then has to
    // show it by name.
    bar->setVisible(isVisible());
    Relayout();
    return true;
}

// False means there is no record or no bar yet; a record with an empty list still gives true.
// Entries whose command id is 0 are skipped, since a button without a command could do nothing.
bool CUIExpansiveWindowManager::AddCustomButtons()
{
    if (!m_record || !m_toolbar)
        return false;
    for (const _CUSTOM_TOOLBAR_ELEMENT_ &element : m_record->Buttons) {
        if (element.CommandId != 0)
            m_toolbar->InsertButton(
                std::make_unique<CMyToolBarButton>(int(element.CommandId), element.SmallImageIndex, element.Text));
    }
    m_toolbar->AdjustLayout();
    return true;
}

// Changes the bar alone, not the record. Without a bar the answer is still true: only a null
// element or id 0 is refused.
bool CUIExpansiveWindowManager::AddCustomButton(const _CUSTOM_TOOLBAR_ELEMENT_ *element)
{
    if (!element || element->CommandId == 0)
        return false;
    if (!m_toolbar)
        return true;
    m_toolbar->InsertButton(
        std::make_unique<CMyToolBarButton>(int(element->CommandId), element->SmallImageIndex, element->Text));
    m_toolbar->AdjustLayout();
    return true;
}

// An id that has no button is not an error: the bar is merely laid out again and the answer is
// true. As in AddCustomButton, the record is left as it is.
bool CUIExpansiveWindowManager::RemoveCustomButton(unsigned id)
{
    if (id == 0)
        return false;
    if (!m_toolbar)
        return true;
    if (m_toolbar->FindButtonById(int(id)))
        m_toolbar->RemoveButton(m_toolbar->CommandToIndex(int(id)));
    m_toolbar->AdjustLayout();
    return true;
}

// Stacks caption, toolbar and hosted cell. For a window of 800 x 600 with margins of 1, a caption
// of 24 and a toolbar hint of 40, the bar goes to (1, 24) with size 798 x 40 and the cell to (1,
// 64) with height 600 - 40 - 2 - 24 = 534, ending 2 pixels above the bottom. The max calls keep
// the sizes from going negative in a very small window.
void CUIExpansiveWindowManager::Relayout()
{
    if (!m_toolbar)
        return;
    const int m = m_nMarginX, n = m_nMarginY;
    const int H = GetCaptionHeight();
    const int W = width(), Hc = height();
    const int T = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(m, H, std::max(0, W - 2 * m), T);
    if (m_viewer)
        m_viewer->setGeometry(m, H + T, std::max(0, W - 2 * m), std::max(0, Hc - T - 2 * n - CaptionRect().height()));
}

bool CUIExpansiveWindowManager::RefreshToolbar()
{
    if (m_toolbar)
        m_toolbar->UpdateButtons();
    return true;
}

// --- showing ---

CUIInstanceViewer *CUIExpansiveWindowManager::GetSourceCell() const
{
    // The weak pointer covers a destroyed cell; IsLive covers one that still exists as an object
    // but is no longer in use. Callers see null for both.
    CUIInstanceViewer *cell = m_source.data();
    return cell && cell->IsLive() ? cell : nullptr;
}

// 0 stands for no live source or no study view around it.
int CUIExpansiveWindowManager::GetSourceViewMode() const
{
    const CUIInstanceViewer *cell = GetSourceCell();
    const CUIStudyViewer *study = cell ? cell->GetStudyViewer() : nullptr;
    return study ? study->GetViewMode() : 0;
}

// Checks the cell, prepares title and options, then has the hosted viewer swap its copy. m_source
// is set only at the end, after success, and cleared on each failure past the checks. A refusal by
// the checks leaves the image shown so far and its source untouched.
bool CUIExpansiveWindowManager::ShowInstance(CUIInstanceViewer *cell)
{
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = instance ? instance->GetAttributeInfo() : nullptr;
    if (!record || record->IsNonImageObject() || !m_viewer)
        return false;
    if (instance->IsMultiFrame()) {
        platform::messageBox(translated("This multiframe image cannot be displayed to real size."),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    // The factory normally sets the configuration; this fetches it on first use when the frame or
    // its main window was not there at that time.
    if (!m_config && m_owner) {
        if (const CSubFrameViewer *frame = platform::nearestAncestor<CSubFrameViewer>(m_owner.data()))
            m_config = frame->GetMainViewerWindow() ? frame->GetMainViewerWindow()->GetConfiguration() : nullptr;
    }
    // Both are read before AttachInstance, which replaces the viewer's source. The weak copy of
    // the cell tells afterwards whether the previous source was still alive.
    CInstance *previous = m_viewer->GetSourceInstance();
    const QPointer<CUIInstanceViewer> before = m_source;
    bool attached = false;
    try {
        // The date and the time in the user's patterns, side by side.
        const auto dated = [](const QDateTime &value) {
            return value.isValid()
                ? FormatWithPattern(value, GetDateFormatString() + QLatin1Char(' ') + GetTimeFormatString())
                : QString();
        };
        // The content date is preferred and the acquisition date stands in when it is invalid.
        // With neither, the title ends in an empty date.
        QString date = dated(record->contentDateTime);
        if (date.isEmpty())
            date = dated(record->acquisitionDateTime);
        // The options must be handed over first, since the double-click mode for the title is read
        // back from the viewer just below.
        m_viewer->SetViewerOptions(cell->GetViewerOptions());
        const _DEFAULT_VIEW_OPTIONS_ *options = m_viewer->GetViewerOptions();
        const int mode = options ? options->MouseEventLeftButtonDoubleClick : 0;
        const QString word = mode == 1 || mode == 2 ? translated("Real Size")
            : mode == 3 || mode == 4                ? translated("Screen Size")
                                                    : QString();
        // The four texts are filled in by one call, so a percent sign and digit inside a patient's
        // name are not taken for another placeholder. Mode 3, for example, gives a title that
        // starts with the translated "Screen Size".
        setWindowTitle(QStringLiteral("%1 - %2 - %3 - %4").arg(word, record->patientName, record->patientId, date));
        const _IMAGE_PIXEL_INFO_ *window = cell->GetImageGeometry();
        m_viewer->SetStartingWindow(window->WindowLow, window->WindowHigh);
        // The copy of the previous image goes back to it here, before the new one is made.
        attached = m_viewer->AttachInstance(instance) != 0;
    } catch (const std::bad_alloc &) {
        // The copy is dropped before the message box opens, so memory is given back first. This
        // handler has to precede the general one, because bad_alloc is itself a std::exception.
        m_viewer->ForgetSource();
        platform::messageBox(translated("Not enough memory.\r\nPlease close some open exams and try again."),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        m_source = nullptr;
        return false;
    } catch (const std::exception &error) {
        qCWarning(lcFramesViewer) << "real-size window: the image could not be shown:" << error.what();
        m_viewer->ForgetSource();
        m_source = nullptr;
        return false;
    }
    // The previous image is saved only now, after AttachInstance has brought its changes back, and
    // even if the new image could not be attached. Showing the same image again saves nothing, and
    // neither does a previous cell that has gone.
    if (previous && previous != instance && before)
        saveSource(previous);
    if (!attached) {
        m_source = nullptr;
        return false;
    }
    m_source = cell;
    refreshMode();
    update();
    return true;
}

// Lets the source cell go and hides the window. The argument is only compared by address, so a
// cell can pass itself without a cast, and any cell other than the current source is ignored.
void CUIExpansiveWindowManager::ReleaseViewer(QObject *cell)
{
    CUIInstanceViewer *source = m_source.data();
    if (!source) {
        // A source that went without a word: what it held is not written anywhere.
        if (m_viewer && m_viewer->GetWorkingCopy())
            m_viewer->ForgetSource();
        hide();
        return;
    }
    if (cell != source)
        return;
    // Cleared before hide() at the end, because hideEvent calls ReleaseViewer again as long as a
    // source is set.
    m_source = nullptr;
    source->CalcTextScale();
    if (source->isVisible())
        source->setFocus();
    // Fetched before CloseView, after which the viewer may no longer know its source.
    CInstance *instance = m_viewer ? m_viewer->GetSourceInstance() : nullptr;
    if (m_viewer && !m_viewer->CloseView())
        m_viewer->ForgetSource();
    // Saving follows closing, so that the review file receives the image with the changes already
    // brought back.
    if (instance)
        saveSource(instance);
    hide();
}

// Reaches the review records through owner, viewer frame and main window; if one of them is
// missing, nothing is saved and nothing is reported.
void CUIExpansiveWindowManager::saveSource(CInstance *instance)
{
    const CSubFrameViewer *frame = m_owner ? platform::nearestAncestor<CSubFrameViewer>(m_owner.data()) : nullptr;
    CMainFrameViewer *main = frame ? frame->GetMainViewerWindow() : nullptr;
    if (main && instance)
        main->ReviewRecords().Save({instance});
}

// Hands over the viewer, not an image, so that what it shows can be looked up when the delayed
// save runs.
void CUIExpansiveWindowManager::saveShownLater()
{
    const CSubFrameViewer *frame = m_owner ? platform::nearestAncestor<CSubFrameViewer>(m_owner.data()) : nullptr;
    CMainFrameViewer *main = frame ? frame->GetMainViewerWindow() : nullptr;
    if (main && m_viewer)
        main->ReviewRecords().SaveLater(main, m_viewer.data());
}

// An image counts as the copy only if its view is an expansive viewer and that viewer's working
// copy is this very object. Anything else, null included, is returned unchanged. For a copy, null
// means its changes could not be brought back, and the caller has no image to save.
CInstance *CUIExpansiveWindowManager::SourceWrittenBack(const CInstance *image)
{
    const auto *viewer = image ? dynamic_cast<const CUIExpansiveViewer *>(image->GetImageView()) : nullptr;
    if (!viewer || viewer->GetWorkingCopy() != image)
        return const_cast<CInstance *>(image);
    auto *window = dynamic_cast<CUIExpansiveWindowManager *>(viewer->GetHostWindow());
    // Only a source whose cell still lives is written to (ReleaseViewer).
    if (!window || !window->GetSourceCell() || window->m_viewer.data() != viewer)
        return nullptr;
    if (!window->m_viewer->WriteBackToSource())
        return nullptr;
    return window->m_viewer->GetSourceInstance();
}

// Copies the mode first, so that GetInteractionMode is current when the toolbar and the frame's
// command states are refreshed.
void CUIExpansiveWindowManager::refreshMode()
{
    if (m_viewer)
        m_interactionMode = m_viewer->GetInteractionMode();
    RefreshToolbar();
    // The ribbon shows the window's tool and annotation switch too.
    if (CSubFrameViewer *owner = frame())
        owner->ScheduleCommandStates();
}

void CUIExpansiveWindowManager::resizeEvent(QResizeEvent *event)
{
    CMyCaptionWnd::resizeEvent(event);
    if (width() > 0 && height() > 0)
        Relayout();
}

void CUIExpansiveWindowManager::showEvent(QShowEvent *event)
{
    CMyCaptionWnd::showEvent(event);
    // BuildToolbar hid the bar explicitly if the window was hidden then, and Qt does not show such
    // a child along with its parent.
    if (m_toolbar)
        m_toolbar->show();
    if (m_viewer) {
        m_viewer->show();
        // The hosted cell takes the focus so that keys work at once, without a click into the
        // image.
        m_viewer->setFocus();
    }
    RefreshToolbar();
    if (m_record)
        m_record->Word = 1;
}

// Runs however the window came to be hidden. When ReleaseViewer hid it, the source is already null
// and the last step does nothing; after a direct hide() the source is still set and is released
// here.
void CUIExpansiveWindowManager::hideEvent(QHideEvent *event)
{
    CMyCaptionWnd::hideEvent(event);
    if (m_record)
        m_record->Word = 0;
    if (m_owner)
        m_owner->OnExpansiveWindowHidden();
    if (m_source)
        ReleaseViewer(m_source.data());
}

void CUIExpansiveWindowManager::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window; it lives as long as its manager.
    event->ignore();
    // ReleaseViewer hides the window itself, after the changes are brought back; the plain hide is
    // for a window with no source left.
    if (m_source)
        ReleaseViewer(m_source.data());
    else
        hide();
}

// Turning the wheel up goes to the previous image, down to the next, one image per event whatever
// the size of the turn.
void CUIExpansiveWindowManager::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    onCommand(delta > 0 ? kCmdPreviousImage : kCmdNextImage);
    event->accept();
}

// --- placement ---

void CUIExpansiveWindowManager::placeAndCentreCursor(const QRect &rect)
{
    setGeometry(rect);
    // The geometry is read back because the window may be held to its size limits and differ from
    // rect. A window placed at (0, 0) with 1920 x 1040 puts the cursor at (960, 520). The cursor
    // thus ends up on the window, and a later FitToScreen, which looks for the monitor under it,
    // finds the same one.
    const QRect placed = geometry();
    CursorService::instance().moveTo(QPoint(placed.left() + placed.width() / 2, placed.top() + placed.height() / 2));
}

bool CUIExpansiveWindowManager::FitToScreen()
{
    const DesktopGeometry desktop = CurrentDesktopGeometry();
    const QPoint at = CursorService::instance().position();
    int monitor = -1;
    for (int i = 0; i < int(desktop.Monitors.size()); ++i) {
        if (desktop.Monitors[size_t(i)].Contains(at.x(), at.y())) {
            monitor = i;
            break;
        }
    }
    // The cursor may lie on no listed monitor; the primary one is taken then, or the nearest if no
    // primary is known.
    if (monitor < 0)
        monitor = desktop.PrimaryMonitor >= 0 ? desktop.PrimaryMonitor : desktop.NearestMonitor(at.x(), at.y());
    const DesktopRect work = desktop.MonitorWorkArea(monitor);
    // An empty work area leaves window and cursor where they are.
    if (work.IsEmpty())
        return false;
    placeAndCentreCursor(QRect(work.Left, work.Top, work.Width(), work.Height()));
    return true;
}

bool CUIExpansiveWindowManager::RestoreWindow()
{
    if (!m_owner)
        return false;
    // The manager is a child widget with coordinates relative to its parent, while this top-level
    // window is placed in screen coordinates, hence the mapping of its corner.
    placeAndCentreCursor(QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size()));
    return true;
}

// --- stepping ---

bool CUIExpansiveWindowManager::Step(int which)
{
    CUIInstanceViewer *source = GetSourceCell();
    CUIStudyViewer *study = source ? source->GetStudyViewer() : nullptr;
    if (!study || !m_viewer)
        return false;
    // While images are still loading the study view is laid out again first, so the cells are
    // collected from the new layout.
    if (ProcessObjectsExist() && theGlobal().GetBusyState()->IsLoading())
        study->Relayout();
    std::vector<CUIInstanceViewer *> cells;
    for (CUIInstanceBase *cell : study->GetLayoutCells()) {
        if (auto *viewer = qobject_cast<CUIInstanceViewer *>(cell); viewer && viewer->IsLive())
            cells.push_back(viewer);
    }
    if (cells.empty())
        return false;
    // May be the end iterator if the source is no longer among the laid out cells; previous and
    // next then find nothing, while first and last still work.
    const auto at = std::find(cells.begin(), cells.end(), source);
    CUIInstanceViewer *found = nullptr;
    // There is no wrapping round. With cells A, B, C and source B, 0 gives A, 1 gives C, 2 gives A
    // and 3 gives C; from C, 1 finds nothing and Step answers false.
    switch (which) {
    case 0:
        if (at != cells.end() && at != cells.begin())
            found = *(at - 1);
        break;
    case 1:
        if (at != cells.end() && at + 1 != cells.end())
            found = *(at + 1);
        break;
    case 2:
        found = cells.front();
        break;
    default:
        found = cells.back();
        break;
    }
    if (!found || found == source)
        return false;
    // The cell being left recomputes its text scale, as it does in ReleaseViewer.
    source->CalcTextScale();
    return ShowInstance(found);
}

// --- commands and keys ---

bool CUIExpansiveWindowManager::OnViewerKey(int key, Qt::KeyboardModifiers)
{
    if (!m_viewer)
        return false;
    CInstance *shown = m_viewer->GetInstance();
    CAnnoContainer *container = containerOf(shown);
    // Comes before all other keys: while a text is being edited no key may change the image or
    // delete a mark, and during an unfinished mark Delete acts on that mark and does not reach
    // DeleteSelected below.
    if (viewercmd::IsAnnotationToolMode(m_viewer->GetInteractionMode()) && container) {
        if (container->GetTextEditor())
            return true;
        if (container->IsCreationPending() && key == Qt::Key_Delete) {
            container->MoveCursorToLastPoint();
            shown->NotifyViews(1);
            return true;
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && shown && m_config) {
        // Follows the order of the keyboard row: key 1 gives index 0, key 9 gives index 8 and key
        // 0 gives index 9.
        const int index = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
        const _WINDOW_LEVEL_DATA_ preset = m_config->Config.WindowLevelPresets.GetWindowLevelPresetAt(index);
        // An empty modality marks an unused preset. The digit then falls through to the switch,
        // where it does nothing but is still consumed.
        if (!preset.Modality.isEmpty()) {
            // Stored before the operation runs, because ApplyImageOperation is given only a number
            // and not the preset.
            LastWindowLevelPreset() = preset;
            m_viewer->ApplyImageOperation(1);
            return true;
        }
    }
    switch (key) {
    case Qt::Key_Escape:
        // Escape switches between two tools: from mode 9 to the selector, from every other mode to
        // pan.
        onCommand(m_viewer->GetInteractionMode() == 9 ? kCmdSelector : kCmdPan);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        onCommand(kCmdPreviousImage);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        onCommand(kCmdNextImage);
        break;
    case Qt::Key_End:
        Step(3);
        break;
    case Qt::Key_Home:
        Step(2);
        break;
    case Qt::Key_Delete:
        // Without this test Delete would remove the selected marks while the user is correcting a
        // text outside the tool modes.
        if (container && !container->GetTextEditor()) {
            container->DeleteSelected();
            m_viewer->update();
            saveShownLater();
        }
        break;
    default:
        break;
    }
    return true;
}

// Must run before a manager needs its window; the function it installs is called with that manager
// as owner and parent, so the window is destroyed with it.
void RegisterExpansiveWindowFactory()
{
    CUIStudyViewerManager::SetExpansiveWindowFactory([](CUIStudyViewerManager *owner) -> ExpansiveWindow * {
        auto *window = new CUIExpansiveWindowManager(owner);
        if (!window->Create(owner, CUIStudyViewerManager::kExpansiveWindowId)) {
            delete window;
            return nullptr;
        }
        // The order matters: Create makes the hosted viewer, which SetOwnerManager passes the
        // manager to, and the toolbar, to which SetCustomElementRecord appends the user's buttons.
        window->SetOwnerManager(owner);
        // Without a viewer frame the window is still returned, with its fixed buttons only;
        // ShowInstance looks for the configuration again later.
        if (CSubFrameViewer *frame = platform::nearestAncestor<CSubFrameViewer>(owner)) {
            if (CMainFrameViewer *main = frame->GetMainViewerWindow())
                window->SetConfigManager(main->GetConfiguration());
            window->SetCustomElementRecord(frame->RibbonToolbarConfig(CSubFrameViewer::EnlargedImageToolbar));
        }
        return window;
    });
}
