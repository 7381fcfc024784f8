// The command dispatch of a viewer frame: the gate, the real-size routing, the table's modes and
// operations and the handlers of the commands that do more (presets, user items, editors, the
// immediate tool, templates, the study list, forwarding to the main viewer window).

#include "frames/viewer/sub_frame_viewer.h"
#include "ui/ribbon/ribbon_progress_host.h"

// Qt
#include <QApplication>
#include <QCursor>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QLayout>
// std
#include <algorithm>
// Local
#include "anno/core/anno_container.h"
#include "app/my_config_manager.h"
#include "app/option_records.h"
#include "app/process_objects.h"
#include "app/user_item_lists.h"
#include "app/user_param.h"
#include "app/zavrix_clinic_global.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "model/instance.h"
#include "model/my_viewer_manager.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "app/frame_params.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/dicom_file_sniff.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

using namespace viewercmd;

// The static inside the function is made at the first call and shared by every viewer frame. The
// code below tests a hook before calling it, so a command whose hook is unset reports false and
// does nothing else.
ViewerFrameHooks &viewerFrameHooks()
{
    static ViewerFrameHooks hooks;
    return hooks;
}

namespace {

constexpr int kCmdPresets = 10350;
constexpr int kCmdThumbnail = 10504;
// An element of the status bar, not a command: updateToolPane looks it up by this id.
constexpr int kToolPaneId = 10500;
constexpr int kCmdMagnifier = 10506;
constexpr int kCmdExit = 14000;
constexpr int kCmdStudyList = 14010;
constexpr int kCmdOpen = 14100;
constexpr int kCmdTagInformation = 14110;
constexpr int kCmdToggleRegionMode = 14830;
// The presets take the ids 14920 to 14929; kCmdPresetEdit is the first id past them and serves as
// the upper bound of the range.
constexpr int kCmdPresetFirst = 14920;
constexpr int kCmdPresetEdit = 14930;
constexpr int kCmdShowImageInfo = 14950;
constexpr int kCmdShowAnnotations = 14960;
constexpr int kCmdShowScaleBar = 14970;
constexpr int kCmdImmediateGrid = 14438;
constexpr int kCmdHideAnnotation = 15580;
constexpr int kCmdSortFirst = 15601;
constexpr int kCmdSortLast = 15604;

// Returns the address inside the configuration, not a copy, so a write through it changes the live
// style. selectUserItem depends on that when it swaps an entry's colour and thickness in for a
// moment.
_FONT_LINE_STYLE_ *styleOf(_USER_PARAM_ *config, UserItemFamily family)
{
    if (!config)
        return nullptr;
    switch (family) {
    case UserItemFamily::FreeLines:
        return &config->Config.StyleInfo.FreeLineStyle;
    case UserItemFamily::CurveLines:
        return &config->Config.StyleInfo.CurveLineStyle;
    case UserItemFamily::ClockFaces:
        return &config->Config.StyleInfo.ClockFaceStyle;
    default:
        return nullptr;
    }
}

} // namespace

// Makes the bar, hands the builder its image holders, status bar and data sources, and only then
// lets it build. The view window must exist before this runs, as its event filter is installed at
// the end.
void CSubFrameViewer::createRibbon()
{
    // The test for the process objects comes first so that the configuration manager is not asked
    // for while they do not exist; tooltips are then on.
    const bool tooltips = !ProcessObjectsExist() || theConfigManager().GetUserParam()->Config.EnableTooltips != 0;
    m_bar = new CMyRibbonBar(this, false, this);
    m_bar->setObjectName(QStringLiteral("ribbonBar"));
    m_bar->SetToolTipsEnabled(tooltips);
    setMenuWidget(m_bar);
    m_ribbon.SetRibbonBar(m_bar);
    m_ribbon.SetPanelImages(&m_panelImages);
    m_ribbon.SetSmallImages(&m_smallImages);
    m_ribbon.SetStatusBar(m_statusBar);
    CViewerRibbonBuilder::Sources sources;
    // Each source looks the configuration up again through m_main when it is called. The main
    // viewer window can be set later or be gone by then, and a source without it gives an empty
    // list instead of using an old pointer.
    sources.presets = [this] {
        std::vector<_WINDOW_LEVEL_DATA_> presets;
        if (_USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr)
            config->Config.WindowLevelPresets.GetPresetsOfModality(presets);
        return presets;
    };
    sources.marks = [this] {
        _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
        return config ? config->Config.Misc.UserMarks : QStringList();
    };
    // Free lines and curve lines share one list type, so one helper serves both. The sources
    // capture it by value because they are called after this function has returned.
    auto names = [](const _USER_FREE_LINE_DATA_ &lines) {
        QStringList out;
        for (const _USER_FREE_LINE_PROPERTY_ &line : lines.Entries)
            out << line.Name;
        return out;
    };
    sources.freeLines = [this, names] {
        _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
        return config ? names(config->Config.Misc.UserFreeLines) : QStringList();
    };
    sources.curveLines = [this, names] {
        _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
        return config ? names(config->Config.Misc.UserCurveLines) : QStringList();
    };
    sources.clockFaces = [this] {
        QStringList out;
        if (_USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr)
            for (const _USER_CLOCK_FACE_PROPERTY_ &face : config->Config.Misc.UserClockFaces.Faces)
                out << face.Name;
        return out;
    };
    sources.offeredLayouts = [this] { return m_main ? m_main->GetOfferedScreenLayouts() : std::vector<int>(); };
    m_ribbon.SetSources(std::move(sources));
    m_ribbon.Build();
    // A single-shot timer with a zero interval fires when control is back in the event loop, so
    // requests made before that end in one state pass instead of one pass each.
    m_stateTimer.setSingleShot(true);
    m_stateTimer.setInterval(0);
    connect(&m_stateTimer, &QTimer::timeout, this, &CSubFrameViewer::RefreshCommandStates);
    // Input anywhere in the frame may change what the commands show.
    m_view->installEventFilter(this);
    setAcceptDrops(true);
}

bool CSubFrameViewer::IsDicomFile(const QString &path)
{
    return IsDicomFileForDrop(path);
}

// Keeps the order of the dropped items but sorts the files inside each folder, because a directory
// iterator promises no order. The sort compares text: 1.dcm, 10.dcm and 2.dcm come out in that
// order. A path that is not a folder is tested as a file.
QStringList CSubFrameViewer::CollectDroppedDicomFiles(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            QStringList files;
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString &file : files)
                if (IsDicomFile(file))
                    out << file;
        } else if (IsDicomFile(path)) {
            out << path;
        }
    }
    return out;
}

bool CSubFrameViewer::OpenDroppedFiles(const QStringList &paths)
{
    // An empty list ends here without a message; the error box below is for a drop that held paths
    // but no DICOM file.
    if (paths.isEmpty())
        return false;
    const QStringList files = CollectDroppedDicomFiles(paths);
    if (files.isEmpty()) {
        platform::messageBox(Translate(QStringLiteral("No valid DICOM file(s).")), platform::MB_ICONERROR, this);
        return false;
    }
    ViewerFrameHooks &hooks = viewerFrameHooks();
    return m_main && hooks.openDroppedFiles && hooks.openDroppedFiles(*m_main, m_screen, files);
}

// Only the presence of URLs is checked, since a drag that is not accepted here would never reach
// dropEvent. Whether the URLs are usable files is decided at the drop.
void CSubFrameViewer::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CSubFrameViewer::dropEvent(QDropEvent *event)
{
    QStringList paths;
    // URLs that are not local files are skipped. If nothing is left, OpenDroppedFiles gets an
    // empty list and returns quietly.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}

// The id 30001 stands for index 0. An index inside the last study-switch menu opens that entry's
// study key; a higher one is passed on as a plain index. With the keys {7, 9}, 30002 opens key 9
// and 30003 asks for index 2.
bool CSubFrameViewer::switchStudy(int id)
{
    const int index = id - 30001;
    ViewerFrameHooks &hooks = viewerFrameHooks();
    if (index >= 0 && index < int(m_studySwitch.size()))
        return hooks.openStudyByKey && hooks.openStudyByKey(m_studySwitch[std::size_t(index)]);
    return hooks.openStudyByIndex && hooks.openStudyByIndex(index);
}

// Only watches: the event goes on to the base class in every case, so nothing is taken from the
// view window. Releases are used rather than presses, so the pass is requested once per click or
// key stroke.
bool CSubFrameViewer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::ChildAdded:
        ScheduleCommandStates();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CSubFrameViewer::OnRibbonCategoryActivated(int key)
{
    // The user switched categories (or the program's request reached the bar): only the key.
    m_categoryKey = key;
    ScheduleCommandStates();
}

// The pointer leads into the live configuration, so what the ribbon writes through it is written
// to the settings. The range test guards the array of four viewer frames.
_VIEWER_RIBBON_PARAM_ *CSubFrameViewer::RibbonViewerState()
{
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    return config && m_screen >= 0 && m_screen < 4 ? &config->Config.ViewerFrames[m_screen].Ribbon : nullptr;
}

// Like RibbonViewerState this gives an address inside the configuration, so adding or erasing a
// button in the returned list edits the saved list itself. A value other than the two named
// toolbars gets the frame's own list.
_TOOLBAR_PARAM_ *CSubFrameViewer::RibbonToolbarConfig(ToolbarConfig which)
{
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    if (!config || m_screen < 0 || m_screen >= 4)
        return nullptr;
    _VIEWER_FRAME_PARAM_ &frame = config->Config.ViewerFrames[m_screen];
    switch (which) {
    case StudyToolbar:
        return &frame.StudyViewerToolbar;
    case EnlargedImageToolbar:
        return &frame.RealSizeViewerToolbar;
    default:
        return &frame.Toolbar;
    }
}

void CSubFrameViewer::RecalcFrameLayout()
{
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->invalidate();
}

// A toolbar other than the study one means the real-size window. Before that window's manager
// exists the cast gives null and nothing happens.
void CSubFrameViewer::OnRibbonToolbarCommandAdded(const _CUSTOM_TOOLBAR_ELEMENT_ &element, FrameToolbar toolbar)
{
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    if (!manager)
        return;
    if (toolbar == StudyFrameToolbar) {
        manager->AddToolbarButtonToAll(&element);
        return;
    }
    if (auto *window = dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager()))
        window->AddCustomButton(&element);
}

void CSubFrameViewer::OnRibbonToolbarCommandRemoved(int id, FrameToolbar toolbar)
{
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    if (id <= 0 || !manager)
        return;
    if (toolbar == StudyFrameToolbar)
        manager->RemoveToolbarButtonFromAll(unsigned(id));
    else if (auto *window = dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager()))
        window->RemoveCustomButton(unsigned(id));
}

// Returns 0, with the saved list untouched, for another message, a zero command id or a viewer
// that is not ready.
qintptr CSubFrameViewer::onMessage(const platform::Message &message)
{
    if (message.id != int(RibbonToolbarCommandRemoved) || message.wParam == 0)
        return 0;
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    if (!manager)
        return 0;
    const int id = int(message.wParam);
    // The two halves of lParam are read separately. 0x00010001 takes the button off the
    // enlarged-image toolbar and its saved list; 0 takes it off the study toolbars and leaves the
    // saved list as it is.
    const bool enlarged = (message.lParam & 0xFFFF) == 1;
    const bool fromSavedList = ((message.lParam >> 16) & 0xFFFF) != 0;
    if (!enlarged)
        manager->RemoveToolbarButtonFromAll(unsigned(id));
    else if (auto *window = dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager()))
        window->RemoveCustomButton(unsigned(id));
    if (fromSavedList) {
        if (_TOOLBAR_PARAM_ *list = RibbonToolbarConfig(enlarged ? EnlargedImageToolbar : StudyToolbar))
            RemoveCustomToolbarElement(*list, id);
    }
    return 1;
}

// The thumbnail pane is handled before the viewer is asked for, so it takes the new size even
// while the study viewer is not ready.
void CSubFrameViewer::SetLargeIcons(bool large)
{
    if (m_thumbPane)
        m_thumbPane->SetLargeIcons(large);
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    if (!manager)
        return;
    // Painting is held back while toolbars are torn down and rebuilt. Nothing may return between
    // this line and the matching call below, or the frame would stop painting.
    setUpdatesEnabled(false);
    manager->CreateToolbar(large);
    if (auto *window = dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager())) {
        window->BuildToolbar(large);
        window->Relayout();
        window->AddCustomButtons();
    }
    setUpdatesEnabled(true);
    update();
}

// Returns straight after erasing because the iterator is no longer valid then. A second button
// with the same command stays in the list.
bool CSubFrameViewer::RemoveCustomToolbarElement(_TOOLBAR_PARAM_ &list, int id)
{
    for (auto it = list.Buttons.begin(); it != list.Buttons.end(); ++it) {
        if (int(it->CommandId) == id) {
            list.Buttons.erase(it);
            return true;
        }
    }
    return false;
}

// Works on the study and enlarged-image lists only; the frame's own toolbar list is not touched.
// The entries are changed in place in the configuration.
void CSubFrameViewer::RefreshSavedToolbarElements()
{
    if (!m_bar)
        return;
    for (ToolbarConfig which : {StudyToolbar, EnlargedImageToolbar}) {
        _TOOLBAR_PARAM_ *list = RibbonToolbarConfig(which);
        if (!list)
            continue;
        for (_CUSTOM_TOOLBAR_ELEMENT_ &button : list->Buttons) {
            CMyRibbonBaseElement *element = m_bar->FindByID(int(button.CommandId), false, false);
            if (!element)
                continue;
            button.Text = element->GetText();
            button.ToolTip = element->GetToolTip();
            button.Description = element->GetDescription();
            // Image indices exist on ribbon buttons only, so for another kind of element the
            // button keeps the indices it was saved with.
            if (dynamic_cast<CMyRibbonButton *>(element)) {
                button.LargeImageIndex = element->GetImageIndex(true);
                button.SmallImageIndex = element->GetImageIndex(false);
            }
            // A negative index means no image was found. If either size is missing, both are taken
            // from the hidden element, so the pair comes from one source; the texts set above
            // stay.
            if (button.LargeImageIndex < 0 || button.SmallImageIndex < 0)
                if (auto *hidden = dynamic_cast<CMyRibbonButton *>(m_bar->FindHiddenElementById(int(button.CommandId)))) {
                    button.LargeImageIndex = hidden->GetImageIndex(true);
                    button.SmallImageIndex = hidden->GetImageIndex(false);
                }
        }
    }
}

// A second call returns true without making another pane. The member is set only after both the
// pane and its thumbnail manager are in place, so a failure leaves it null and the call can be
// repeated.
bool CSubFrameViewer::CreateThumbnailPane(CMyViewerManager *viewerManager, _VIEWER_FRAME_PARAM_ *settings)
{
    if (m_thumbPane)
        return true;
    auto *pane = new CDockablePaneViewerThumb(m_screen, this);
    if (!pane->CreatePane(this, settings) || !pane->HostThumbnailManager(viewerManager)) {
        delete pane;
        return false;
    }
    // The saved state gives the pane its side and a strip's thickness, not a share of the frame.
    if (settings)
        pane->ApplyFrameLayout(CDockablePaneViewerThumb::SavedFrameLayout(settings->ThumbPane));
    m_thumbPane = pane;
    // The restored state may have left the pane hidden, so the flag follows the pane and not the
    // other way round.
    m_thumbnailShown = !pane->isHidden();
    return true;
}

// Asks isHidden, not isVisible: a pane inside a frame that is not on screen yet is not visible to
// Qt, although nobody has hidden it.
bool CSubFrameViewer::IsThumbnailPaneVisible() const
{
    return m_thumbPane ? !m_thumbPane->isHidden() : m_thumbnailShown;
}

// Starts from the pane's actual state rather than the stored flag, so a pane hidden by some other
// route is shown by the next toggle instead of needing two.
void CSubFrameViewer::ToggleThumbnailPane()
{
    m_thumbnailShown = !IsThumbnailPaneVisible();
    if (m_thumbPane)
        m_thumbPane->setVisible(m_thumbnailShown);
    RecalcFrameLayout();
}

// The command is remembered as the tool only when it acted, so a refused tool leaves the former
// one in place. The text pane is updated after that, because it compares the remembered command
// with the mode now in force.
bool CSubFrameViewer::onCommand(int id)
{
    if (dispatch(id) && toolModeOfCommand(id) >= 0)
        m_toolCommand = id;
    updateToolPane();
    ScheduleCommandStates();
    // The frame takes every command of its ranges, whether it acted or not.
    return id >= 10000 && id <= 35000;
}

// Tries the handlers in a fixed order and the first match wins; the result says whether something
// was done. Stop and study switching stand before the wait for original images, so both still work
// during a load. The real-size window is asked before the tables, otherwise the study behind it
// would take the command.
bool CSubFrameViewer::dispatch(int id)
{
    // Stop is taken while everything else waits for the load.
    if (id == RibbonProgressHost::kViewerStopId)
        return StopProgress();
    if (id > 30000 && id <= 35000)
        return switchStudy(id);
    // Step 1: image commands wait while originals load.
    if (m_main && !m_main->CheckOriginalImagesLoaded(id))
        return false;
    // Step 2: while the screen's real-size window is shown it takes the view and tool commands.
    if (CUIExpansiveWindowManager *window = shownRealSizeWindow();
        window && RoutesToRealSize(id, GetStudyViewerManager()->IsFittedSizeMode()))
        return window->RunCommand(id, 0);

    if (const int mode = ToolModeOf(id); mode >= 0) {
        // The immediate tool has a mode in the table like the others but is put straight into the
        // cells, so it has to be picked out before the general call.
        if (id == kCmdImmediateGrid)
            return placeImmediateTool();
        return SelectAnnotationTool(mode, QString());
    }
    if (const int operation = ImageOperationOf(id); operation >= 0)
        return ApplyImageOperation(operation);
    if (const int code = LayoutCodeOf(id); code >= 0) {
        // Only a layout the monitors can show (a key or a quick-access copy may still ask).
        const std::vector<int> offered = m_main ? m_main->GetOfferedScreenLayouts() : std::vector<int>();
        if (std::find(offered.begin(), offered.end(), code) == offered.end())
            return false;
        // m_main is not null here: without it the offered list is empty and the search above has
        // already returned.
        return m_main->ApplyScreenLayout(code, m_screen);
    }
    // The whole span from 14230 to 14244 is sent on, including ids that name no vertebra, so that
    // those end there with false and do not reach the handlers below.
    if (FirstVertebraOf(id) || (id >= 14230 && id <= 14244))
        return selectFirstVertebra(id);
    if (const UserItemCommand item = UserItemOf(id); item.family != UserItemFamily::None)
        return item.kind == UserItemCommand::Edit ? editUserItems(id) : selectUserItem(id);
    // The offset from the first id is the position in the list: 14923 applies preset 3, counted
    // from 0.
    if (id >= kCmdPresetFirst && id < kCmdPresetEdit)
        return applyPreset(id - kCmdPresetFirst);
    if (IsTemplateCommand(id))
        return applyTemplate(id);
    // The annotation and image commands of the image menu are the main viewer window's.
    if (m_main && CMainFrameViewer::IsAnnotationCommand(id))
        return m_main->RunAnnotationCommand(id);
    // Tag information is held back from the main viewer window's image commands so that it reaches
    // the switch, where this screen's selected images are gathered for it.
    if (m_main && id != kCmdTagInformation && CMainFrameViewer::IsImageCommand(id))
        return m_main->RunImageCommand(id, m_screen);
    // The offset is the sort kind, from 0 for 15601 to 3 for 15604.
    if (id >= kCmdSortFirst && id <= kCmdSortLast)
        return sortImages(id - kCmdSortFirst);

    switch (id) {
    case kCmdPresets:
        if (viewerFrameHooks().presets) {
            viewerFrameHooks().presets(this);
            return true;
        }
        return false;
    case kCmdPresetEdit:
        return editUserItems(id);
    case kCmdThumbnail:
        ToggleThumbnailPane();
        return true;
    case kCmdMagnifier:
        if (m_main)
            m_main->LaunchMagnifier();
        return m_main != nullptr;
    case kCmdExit:
        // The close is queued and runs from the event loop, after onCommand has finished with this
        // frame. A direct call would start closing the window while its own command is still on
        // the stack.
        if (m_main)
            QMetaObject::invokeMethod(m_main, &QWidget::close, Qt::QueuedConnection);
        return m_main != nullptr;
    case kCmdStudyList: {
        if (!viewerFrameHooks().showStudyList || !viewerFrameHooks().showStudyList())
            return false;
        // From one monitor to the other, the cursor goes along to the study list's button.
        OnMove();
        // OnMove has just renewed ViewerRect, so the target is worked out from where the frame
        // lies now. The cursor moves only when SwitchCursorTarget reports a target.
        int x = 0, y = 0;
        if (ProcessObjectsExist()) {
            const _APP_BUSY_STATE_ &busy = *theGlobal().GetBusyState();
            if (_APP_BUSY_STATE_::SwitchCursorTarget(busy.ViewerRect, busy.StudyListRect, &x, &y))
                CursorService::instance().moveTo(QPoint(x, y));
        }
        return true;
    }
    case kCmdOpen: {
        ViewerFrameHooks &hooks = viewerFrameHooks();
        return m_main && hooks.openFiles && hooks.openFiles(*m_main, m_screen);
    }
    case kCmdToggleRegionMode:
        // Mode 11 goes back to mode 0, and any other mode, whatever tool it is, changes to 11.
        return SetMouseMode(GetMouseMode() == 11 ? 0 : 11);
    case kCmdHideAnnotation:
        return hideAnnotations();
    case kCmdShowImageInfo:
    case kCmdShowAnnotations:
    case kCmdShowScaleBar: {
        CUIStudyViewerManager *manager = GetStudyViewerManager();
        if (!manager)
            return false;
        auto &status = manager->GetDisplayStatus();
        // A reference to the one flag the command means, so the same steps serve all three. Any
        // non-zero value counts as on and becomes 0; the switches are applied before the redraw
        // that shows them.
        int32_t &flag = id == kCmdShowImageInfo ? status.m_bShowImageInfo
            : id == kCmdShowAnnotations         ? status.m_bShowAnnotations
                                                : status.m_bShowScaleBar;
        flag = flag ? 0 : 1;
        manager->ApplyDisplaySwitches();
        manager->Redraw(false);
        return true;
    }
    case kCmdTagInformation: {
        std::vector<CInstance *> selected;
        GetSelectedInstances(selected);
        return m_main && m_main->OpenTagInformation(selected);
    }
    default:
        return false;
    }
}

// Makes the helper of the unnamed namespace reachable from other source files.
_FONT_LINE_STYLE_ *UserItemStyleOf(_USER_PARAM_ *config, UserItemFamily family)
{
    return styleOf(config, family);
}

// The chosen vertebra reaches the tool through the annotation defaults in the configuration, so
// they are filled in before the tool is selected. Without a configuration the tool is still
// selected and the words stay as they were.
bool CSubFrameViewer::selectFirstVertebra(int id)
{
    const std::optional<FirstVertebra> vertebra = FirstVertebraOf(id);
    if (!vertebra)
        return false; // the gaps of the vertebra ranges select nothing
    // Tested before the defaults are written, so a refused command does not change them.
    if (!IsViewerReady())
        return false;
    if (_USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr) {
        _ANNO_DEFAULT_DATA_ &defaults = config->Config.AnnoDefaultData;
        // Clears all words first, so that nothing from an earlier command is left beside the two
        // set here.
        defaults.ClearCommandWords();
        defaults.CommandWords[0] = vertebra->series;
        defaults.CommandWords[3] = vertebra->start;
    }
    return SelectAnnotationTool(kSpineLabelMode, QString());
}

// A non-null result also proves that the study viewer manager exists; dispatch relies on this when
// it asks the manager for its size mode right after.
CUIExpansiveWindowManager *CSubFrameViewer::shownRealSizeWindow() const
{
    CUIStudyViewerManager *manager = GetStudyViewerManager();
    if (!manager || !manager->IsExpansiveWindowVisible())
        return nullptr;
    return dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager());
}

// A mark travels as text in the tool name, while a line or clock face travels as the selected
// index in its list plus a style lent for the call. With the real-size window shown, a numbered
// entry goes to that window alone.
bool CSubFrameViewer::selectUserItem(int id)
{
    const UserItemCommand item = UserItemOf(id);
    const UserItemRange range = RangeOf(item.family);
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    CUIExpansiveWindowManager *window = shownRealSizeWindow();
    if (item.family == UserItemFamily::Marks) {
        const QStringList marks = config ? config->Config.Misc.UserMarks : QStringList();
        // The plain mark command stands for the first mark of the user's list. An empty text is
        // refused like an index past the end.
        const int index = item.kind == UserItemCommand::Default ? 0 : item.index;
        if (index < 0 || index >= marks.size() || marks.at(index).isEmpty())
            return false;
        // The enlarged image takes the mark, not the study behind it.
        if (window)
            return window->RunCommand(id, item.kind == UserItemCommand::Default ? 1 : 0);
        return SelectAnnotationTool(range.mode, marks.at(index));
    }
    if (!config)
        return false;
    _USER_FREE_LINE_DATA_ *lines = item.family == UserItemFamily::FreeLines ? &config->Config.Misc.UserFreeLines
        : item.family == UserItemFamily::CurveLines                        ? &config->Config.Misc.UserCurveLines
                                                                           : nullptr;
    _USER_CLOCK_FACE_DATA_ *faces = item.family == UserItemFamily::ClockFaces ? &config->Config.Misc.UserClockFaces : nullptr;
    // Marks have left above, so exactly one of the two list pointers is set, and the reference is
    // to the selection stored in that list.
    int &selected = lines ? lines->SelectedIndex : faces->SelectedIndex;
    if (item.kind == UserItemCommand::Default) {
        // -1 means that no entry of the list is chosen, so the family's own style applies.
        selected = -1;
        // Unlike a numbered entry, the plain button sets the study's tool as well as that of the
        // real-size window, and the result is the study's.
        const bool done = SelectAnnotationTool(range.mode, QString());
        if (window)
            window->RunCommand(range.button, 1);
        return done;
    }
    const int count = lines ? lines->GetUserItemListCount() : faces->GetUserItemListCount();
    // A menu may still offer an entry that the list has lost. With three entries, index 3 is
    // refused and the selection is cleared rather than left on an older entry.
    if (item.index < 0 || item.index >= count) {
        selected = -1;
        return false;
    }
    selected = item.index;
    // The entry's colour and thickness stand in the family's style while the tool is taken up,
    // then the style is what it was.
    _FONT_LINE_STYLE_ *style = styleOf(config, item.family);
    // This must be a copy, because the lines below write into the style it was taken from. It is
    // put back whether or not the tool was taken, so no return may be added in between.
    const _FONT_LINE_STYLE_ saved = *style;
    if (lines) {
        style->LineColor = lines->Entries.at(std::size_t(item.index)).Colour;
        style->Thickness = lines->Entries.at(std::size_t(item.index)).Thickness;
    } else {
        style->LineColor = faces->Faces.at(std::size_t(item.index)).Colour;
        style->Thickness = faces->Faces.at(std::size_t(item.index)).Thickness;
    }
    const bool done = window ? window->RunCommand(id, 0) : SelectAnnotationTool(range.mode, QString());
    *style = saved;
    return done;
}

// Each editor works on a copy that is written back only when it reports success, so a cancelled
// edit leaves the configuration alone. An id without a matching hook changes nothing and gives
// false.
bool CSubFrameViewer::editUserItems(int id)
{
    ViewerFrameHooks &hooks = viewerFrameHooks();
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    if (!config)
        return false;
    bool done = false;
    // Stays 0 for the window/level presets, which need no gallery call at the end; the other lists
    // set the command id of their menu.
    int refresh = 0;
    // The editor opens over the real-size window while that is shown, where the user works.
    QWidget *parent = shownRealSizeWindow();
    if (!parent)
        parent = this;
    if (id == kCmdPresetEdit && hooks.editPresets) {
        _WINDOW_LEVEL_PRESET_LIST_ copy = config->Config.WindowLevelPresets;
        if (hooks.editPresets(parent, copy)) {
            // The modality describes what is being viewed, not what was edited, so it is kept
            // across the assignment of the edited list.
            const QString modality = config->Config.WindowLevelPresets.CurrentModality;
            config->Config.WindowLevelPresets = copy;
            config->Config.WindowLevelPresets.CurrentModality = modality;
            done = true;
        }
    } else if (id == 15472 && hooks.editMarks) {
        QStringList copy = config->Config.Misc.UserMarks;
        if ((done = hooks.editMarks(parent, copy)))
            config->Config.Misc.UserMarks = copy;
        refresh = 15370;
    } else if (id == 15512 && hooks.editLines) {
        _USER_FREE_LINE_DATA_ copy = config->Config.Misc.UserFreeLines;
        if ((done = hooks.editLines(parent, copy, Translate(QStringLiteral("Edit Free Line")))))
            config->Config.Misc.UserFreeLines = copy;
        refresh = 15500;
    } else if (id == 17042 && hooks.editClockFaces) {
        _USER_CLOCK_FACE_DATA_ copy = config->Config.Misc.UserClockFaces;
        if ((done = hooks.editClockFaces(parent, copy)))
            config->Config.Misc.UserClockFaces = copy;
        refresh = 17030;
    }
    if (!done)
        return false;
    // Every frame's menus follow the lists at its next state pass.
    if (m_main)
        for (int screen = 0; screen < m_main->GetSubFrameCount(); ++screen)
            if (CSubFrameViewer *frame = m_main->GetSubFrame(screen))
                frame->ScheduleCommandStates();
    // This frame is brought up to date at once, while the passes requested above wait for the
    // event loop.
    RefreshCommandStates();
    if (refresh && m_main)
        m_main->RefreshUserItemGalleries(refresh);
    return true;
}

bool CSubFrameViewer::applyPreset(int index)
{
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    // All conditions are checked before the preset is stored, so a command refused here leaves the
    // last preset as it was.
    if (!config || !IsViewerReady() || !ProcessObjectsExist())
        return false;
    const _WINDOW_LEVEL_DATA_ preset = config->Config.WindowLevelPresets.GetWindowLevelPresetAt(index);
    if (preset.Modality.isEmpty())
        return false; // past the presets of the current modality
    // Neither call below is handed the preset itself, only a command id or an operation number, so
    // it has to be stored before them.
    LastWindowLevelPreset() = preset;
    // A preset picked while the real-size window shows windows the enlarged image only.
    if (CUIExpansiveWindowManager *window = shownRealSizeWindow())
        return window->RunCommand(kCmdPresetFirst + index, 0);
    return ApplyImageOperation(1);
}

// Gives tool 32 to the collected cells of the active study one by one, then sets the screen to
// mode 0. The tool is therefore placed once and does not stay the frame's mode. With no cells,
// only the change to mode 0 happens.
bool CSubFrameViewer::placeImmediateTool()
{
    CUIStudyBase *study = GetActiveStudyView();
    if (!study)
        return false;
    std::vector<CUIInstanceBase *> cells;
    study->CollectCells(cells, true);
    for (CUIInstanceBase *cell : cells) {
        if (!cell)
            continue;
        cell->SelectTool(32, QString());
        cell->update();
    }
    return SelectAnnotationTool(0, QString());
}

// When the template cannot be applied the current tool is kept; only a success goes back to mode
// 0.
bool CSubFrameViewer::applyTemplate(int id)
{
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    if (!config || !IsViewerReady())
        return false;
    // The template goes to the selected images; the tool then returns to the selector.
    if (!m_main->ApplyAnnotationTemplate(GetAnnotationTemplateText(config->Config.AnnotationTemplates, id)))
        return false;
    return SelectAnnotationTool(0, QString());
}

// Covers the vertebra and user-item commands besides those of the tool table. An edit command
// gives -1, so onCommand does not remember it as a tool although it succeeded.
int CSubFrameViewer::toolModeOfCommand(int id) const
{
    if (FirstVertebraOf(id))
        return kSpineLabelMode;
    if (const UserItemCommand item = UserItemOf(id); item.family != UserItemFamily::None)
        return item.kind == UserItemCommand::Edit ? -1 : RangeOf(item.family).mode;
    return ToolModeOf(id);
}

QString CSubFrameViewer::toolNameOfCommand(int id) const
{
    if (!m_bar || toolModeOfCommand(id) < 0)
        return QString();
    // A first vertebra or a user item names its entry; the tool is the button's.
    int named = id;
    if (FirstVertebraOf(id)) {
        // Takes the first row of the table that has the spine label mode. Without such a row the
        // command's own id is looked up instead.
        const auto row = std::find_if(ToolTable().begin(), ToolTable().end(),
                                      [](const ToolRow &r) { return r.mode == kSpineLabelMode; });
        named = row != ToolTable().end() ? row->id : id;
    } else if (const UserItemCommand item = UserItemOf(id); item.family != UserItemFamily::None) {
        named = RangeOf(item.family).button;
    }
    if (CMyRibbonBaseElement *element = m_bar->FindByID(named, false))
        return element->GetText();
    return QString();
}

// Names a tool only while the mode still matches the command remembered by onCommand. When a tool
// ends and the mode changes to 0, the names no longer belong together and the pane is emptied.
void CSubFrameViewer::updateToolPane()
{
    // The text pane the ribbon builder puts first in the status bar.
    CMyRibbonBaseElement *pane = m_statusBar ? m_statusBar->FindElement(kToolPaneId) : nullptr;
    if (!pane)
        return;
    const int mode = GetMouseMode();
    // A remembered command of 0 means that no tool has been chosen yet.
    const QString name
        = m_toolCommand && mode == toolModeOfCommand(m_toolCommand) ? toolNameOfCommand(m_toolCommand) : QString();
    // This runs after every command, so an unchanged text stops here and spares the status bar a
    // new layout.
    if (pane->GetText() == name)
        return;
    pane->SetText(name);
    // The space the pane needs depends on its text, so the layout is renewed before the repaint.
    m_statusBar->RecalcLayout();
    m_statusBar->update();
}
