// The command states of a viewer frame: a snapshot of the screen, computeState over it, and the
// coalesced state pass over the ribbon and the status bar.

#include "frames/viewer/sub_frame_viewer.h"
#include "ui/ribbon/ribbon_progress_host.h"

// std
#include <algorithm>
#include <iterator>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_type_registry.h"
#include "app/user_item_lists.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "model/instance.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

using namespace viewercmd;

namespace {

// The tool modes whose annotation class is registered (what the tool would create exists).
std::bitset<128> creatingModes()
{
    // A mode without a container tool gets type -1, so its bit stays clear, as do all bits outside
    // 13 to 104. The registry is asked again for each snapshot, so a class registered later counts
    // from the next one on.
    std::bitset<128> modes;
    for (int mode = 13; mode <= 104; ++mode) {
        const int tool = ContainerToolOfMode(mode);
        const int type = tool >= 0 ? CAnnoContainer::CreatedTypeId(tool) : -1;
        if (type >= 0 && CAnnoTypeRegistry::Find(type))
            modes.set(std::size_t(mode));
    }
    return modes;
}

QString joined(const QStringList &names)
{
    // The separator is a control character that names are not expected to hold, so the lists {"A
    // B"} and {"A", "B"} give different texts. With a space between them both would read the same,
    // and a changed list would not rebuild its menu.
    return names.join(QChar(0x1F));
}

} // namespace

// Each block fills its fields only when its source exists; without a manager, study view, main
// window, configuration or context cell they keep the defaults of ViewerStateSnapshot. A new field
// therefore needs a default that suits a frame with nothing loaded.
ViewerStateSnapshot CSubFrameViewer::CommandSnapshot() const
{
    ViewerStateSnapshot s;
    s.ready = IsViewerReady();
    s.mode = GetMouseMode();
    if (CUIStudyViewerManager *manager = GetStudyViewerManager()) {
        s.hasManager = true;
        const auto &status = manager->GetDisplayStatus();
        s.showImageInfo = status.m_bShowImageInfo != 0;
        s.showAnnotations = status.m_bShowAnnotations != 0;
        s.showScaleBar = status.m_bShowScaleBar != 0;
        s.displayKind = status.kindCode;
        s.toolName = manager->GetActiveToolParam();
        // The shown real-size window's mode and display mode decide its commands' states.
        if (manager->IsExpansiveWindowVisible()) {
            if (auto *window = dynamic_cast<CUIExpansiveWindowManager *>(manager->GetExpansiveWindowManager())) {
                s.realSizeShown = true;
                s.realSizeMode = window->GetInteractionMode();
                // Without view options the display mode counts as 1, so the field has a definite
                // value whenever realSizeShown is set.
                const _DEFAULT_VIEW_OPTIONS_ *options = manager->GetViewOptions();
                s.realSizeDisplayMode = options ? options->MouseEventLeftButtonDoubleClick : 1;
                s.realSizeToolName = window->GetMarkText();
            }
        }
    }
    if (CUIStudyBase *study = GetActiveStudyView()) {
        // This asks for the study inside the view: a view that holds none leaves hasStudy false
        // but still fills the enable flags below.
        s.hasStudy = study->GetStudy() != nullptr;
        const auto &status = study->GetDisplayStatus();
        s.enableFlags[0] = status.m_bEnableFileCommands != 0;
        s.enableFlags[1] = status.m_bEnableCommand14650 != 0;
        s.enableFlags[2] = status.m_bEnableCommands14130 != 0;
        s.enableFlags[3] = status.m_bEnableCommand14120 != 0;
        s.enableFlags[4] = status.m_bEnableCommand14600 != 0;
    }
    s.thumbnailPaneVisible = IsThumbnailPaneVisible();
    s.currentStudyCommand = m_currentStudyCommand;
    if (m_main) {
        s.layoutCode = m_main->GetScreenLayoutCode();
        s.offeredLayouts = m_main->GetOfferedScreenLayouts();
        s.magnifierRunning = m_main->IsMagnifierRunning();
        s.magnifierProgram = m_main->HasMagnifierProgram();
        s.canPaste = m_main->CanPasteAnnotations();
        if (const _USER_PARAM_ *config = m_main->GetConfiguration()) {
            const auto &misc = config->Config.Misc;
            s.marks = misc.UserMarks;
            s.freeLineSelected = misc.UserFreeLines.SelectedIndex;
            s.curveLineSelected = misc.UserCurveLines.SelectedIndex;
            s.clockFaceSelected = misc.UserClockFaces.SelectedIndex;
            std::vector<_WINDOW_LEVEL_DATA_> presets;
            config->Config.WindowLevelPresets.GetPresetsOfModality(presets);
            s.presetCount = int(presets.size());
        }
        if (CUIInstanceBase *cell = m_main->GetContextCell()) {
            // The cell may have no image, and the image's container may be of another class or
            // absent; the selection fields then keep their defaults.
            const CInstance *instance = cell->GetInstance();
            if (const auto *container
                = instance ? dynamic_cast<const CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr) {
                s.selectedAnnotations = container->CountSelected();
                s.selectedShutters = container->IsShutterSelected() ? 1 : 0;
                s.calibrationSelected = container->IsCalibrationSelected();
                s.drawingToolActive = container->IsCreationPending();
                s.singleSawBladeShown = container->IsTPLOSawBladeShown() != 0;
                s.singleSpineShapeShown
                    = container->IsSingleSelectionSagittalAlignment() && container->IsSpineShapeShown() != 0;
            }
            if (instance) {
                // Both start at zero, so an image whose spacing is not filled in counts as
                // uncalibrated just like one that reports zero. One zero axis is enough to set the
                // flag.
                double x = 0.0, y = 0.0;
                instance->GetPixelSpacing(&x, &y);
                s.pixelSpacingZero = x == 0.0 || y == 0.0;
            }
            std::vector<CInstance *> selected;
            // The cast is there because GetSelectedInstances is not const while this method is;
            // only the local list is filled here. The count is taken only when there is a context
            // cell.
            const_cast<CSubFrameViewer *>(this)->GetSelectedInstances(selected);
            s.studySelectedImages = int(selected.size());
        }
    }
    s.creatingModes = creatingModes();
    // Each hook is tested for being set, not called, so a command whose dialog was never installed
    // can be told apart from one that would open it.
    const ViewerFrameHooks &hooks = viewerFrameHooks();
    s.presetsDialog = bool(hooks.presets);
    s.presetEditor = bool(hooks.editPresets);
    s.markEditor = bool(hooks.editMarks);
    s.freeLineEditor = bool(hooks.editLines);
    s.clockFaceEditor = bool(hooks.editClockFaces);
    // The main viewer window shows the calibration's own dialog without a property dialog.
    s.propertiesDialog = CMainFrameViewer::HasAnnotationPropertyDialog();
    s.specifiedHeightDialog = CMainFrameViewer::HasImageHeightDialog();
    s.openFile = bool(hooks.openFiles);
    return s;
}

// Fills the state of one command; the result says whether the id belongs to this frame, and
// RefreshCommandStates applies the state only on true. The progress stop button and the study
// switches are settled first and need no snapshot.
bool CSubFrameViewer::updateCommand(int id, platform::CommandState &state)
{
    if (id == RibbonProgressHost::kViewerStopId) {
        state.enabled = GetProgressElement() != nullptr;
        return true;
    }
    if (id > 30000 && id <= 35000) {
        // The study shown on this screen cannot be switched to.
        if (id == m_currentStudyCommand)
            state.enabled = false;
        return true;
    }
    // Inside RefreshCommandStates every command reads the one snapshot of that pass, which keeps
    // the states consistent with each other and saves the cost of reading the screen per button. A
    // call from elsewhere takes a fresh one.
    const ViewerStateSnapshot snapshot = m_passSnapshot ? *m_passSnapshot : CommandSnapshot();
    const UserItemCommand item = UserItemOf(id);
    // Only the button that heads a family counts as split, and only when there is a ribbon bar;
    // the entries under it do not.
    const bool split = m_bar && item.family != UserItemFamily::None && RangeOf(item.family).button == id;
    const bool known = computeState(id, snapshot, state, split);
    // computeState leaves its reasons untranslated, so they go through the language table here,
    // once.
    if (!state.disabledReason.isEmpty())
        state.disabledReason = Translate(state.disabledReason);
    // A command forwarded to the main viewer window exists only once that side handles it.
    if ((IsContextForwardCommand(id) || IsTemplateCommand(id)) && !CMainFrameViewer::IsAnnotationCommand(id)
        && !CMainFrameViewer::IsImageCommand(id))
        state.enabled = false;
    // An id from 10000 to 30000 is claimed even when computeState does not know it, so its element
    // still receives the state built here.
    return known || (id >= 10000 && id <= 30000);
}

void CSubFrameViewer::ScheduleCommandStates()
{
    // A running timer is left alone: many requests end in one pass, and a steady stream of them
    // cannot keep pushing it back.
    if (!m_stateTimer.isActive())
        m_stateTimer.start();
}

namespace {

// The menus a frame rebuilds from the configuration, in the order of its signatures.
constexpr int kMenuButtons[5] = {14760, 15370, 15500, 15520, 17030};

} // namespace

// One text per rebuilt menu, compared by refreshMenusIfChanged to see whether the lists changed.
// Without a configuration all five stay null, which reads as never built.
std::array<QString, 5> CSubFrameViewer::menuSignatures() const
{
    _USER_PARAM_ *config = m_main ? m_main->GetConfiguration() : nullptr;
    if (!config)
        return {};
    const auto &misc = config->Config.Misc;
    QStringList presetTexts;
    std::vector<_WINDOW_LEVEL_DATA_> presets;
    config->Config.WindowLevelPresets.GetPresetsOfModality(presets);
    // Width and centre are part of the text, so changing a preset's values alone rebuilds the
    // menu: modality CT, title Bone, width 2000 and centre 500 give "CT|Bone|2000|500".
    for (const _WINDOW_LEVEL_DATA_ &p : presets)
        presetTexts << QStringLiteral("%1|%2|%3|%4").arg(p.Modality, p.Title).arg(p.WindowWidth).arg(p.WindowCenter);
    // Only names count for lines, and below for clock faces: a new colour or thickness does not
    // rebuild the menu.
    auto names = [](const _USER_FREE_LINE_DATA_ &lines) {
        QStringList out;
        for (const auto &line : lines.Entries)
            out << line.Name;
        return out;
    };
    QStringList faces;
    for (const auto &face : misc.UserClockFaces.Faces)
        faces << face.Name;
    // The slots must keep the order of kMenuButtons, since both are read with the same index;
    // swapping two here would rebuild the wrong menu.
    std::array<QString, 5> now = {joined(presetTexts), joined(misc.UserMarks), joined(names(misc.UserFreeLines)),
                                  joined(names(misc.UserCurveLines)), joined(faces)};
    // An empty list still differs from "never built" (a null text).
    for (QString &signature : now)
        if (signature.isNull())
            signature = QStringLiteral("");
    return now;
}

void CSubFrameViewer::refreshMenusIfChanged()
{
    if (!m_main)
        return;
    QStringList codes;
    for (int code : m_main->GetOfferedScreenLayouts())
        codes << QString::number(code);
    // The closing semicolon makes an empty offer ";" rather than an empty text, so it differs from
    // a signature not yet set; layouts 1 and 2 give "1,2;".
    if (const QString layouts = codes.join(u',') + u';'; layouts != m_layoutSignature) {
        m_layoutSignature = layouts;
        m_ribbon.RefreshLayoutMenu();
    }
    // The stored signatures stay untouched until there is a configuration, so the first pass that
    // has one builds all five menus.
    if (!m_main->GetConfiguration())
        return;
    const std::array<QString, 5> now = menuSignatures();
    for (int i = 0; i < 5; ++i) {
        // The first pass always builds: the ribbon was made before the configuration was known.
        if (now[i] == m_menuSignature[i] && !m_menuSignature[i].isNull())
            continue;
        m_menuSignature[i] = now[i];
        if (i == 0)
            m_ribbon.RefreshPresetMenu();
        else
            m_ribbon.RefreshUserItemMenu(kMenuButtons[i]);
    }
}

// Rebuilds one menu at once, whether or not its signature changed; an id that is not in
// kMenuButtons is ignored. The presets have their own refresh call, the other four share one.
void CSubFrameViewer::RefreshUserItemGallery(int id)
{
    const int *button = std::find(std::begin(kMenuButtons), std::end(kMenuButtons), id);
    if (button == std::end(kMenuButtons))
        return;
    if (id == kMenuButtons[0])
        m_ribbon.RefreshPresetMenu();
    else
        m_ribbon.RefreshUserItemMenu(id);
    // Built now: the next state pass need not build it again.
    if (m_main && m_main->GetConfiguration())
        m_menuSignature[std::size_t(button - kMenuButtons)] = menuSignatures()[std::size_t(button - kMenuButtons)];
}

// One whole state pass. The timer is stopped first, as this pass also serves any request still
// waiting. Menus are rebuilt before the states are computed, so new entries get theirs in the same
// pass.
void CSubFrameViewer::RefreshCommandStates()
{
    m_stateTimer.stop();
    refreshMenusIfChanged();
    m_passSnapshot = CommandSnapshot();
    if (m_bar)
        m_bar->UpdateCommandStates();
    if (m_statusBar) {
        // One index runs over both lists, the ordinary elements first: with 3 of them and 2 extra
        // ones, i = 3 reads extra element 0.
        for (int i = 0; i < m_statusBar->GetCount() + m_statusBar->GetExCount(); ++i) {
            CMyRibbonBaseElement *element
                = i < m_statusBar->GetCount() ? m_statusBar->GetElement(i) : m_statusBar->GetExElement(i - m_statusBar->GetCount());
            std::vector<CMyRibbonBaseElement *> all;
            if (element)
                element->CollectAll(all);
            for (CMyRibbonBaseElement *e : all) {
                // Elements without a positive id stand for no command and are left as they are.
                if (e->GetID() <= 0)
                    continue;
                platform::CommandState state;
                if (updateCommand(e->GetID(), state))
                    e->ApplyCommandState(state);
            }
        }
        m_statusBar->update();
    }
    // Still inside the pass, so state queries made from here share its snapshot. The reset after
    // it matters: a snapshot left in place would feed old values to every later updateCommand
    // call.
    updateToolPane();
    m_passSnapshot.reset();
}
