#include "frames/viewer/command_states.h"

#include <algorithm>

// Local
#include "frames/viewer/command_table.h"
#include "platform/command_target.h"

namespace {

using namespace viewercmd;

// A check over a group of modes: the split buttons stay checked while any of their tools is.
bool groupCheck(int id, int mode, bool &checked)
{
    auto in = [mode](int first, int last) { return mode >= first && mode <= last; };
    switch (id) {
    case 14420:
        checked = in(27, 29);
        return true;
    case 14438:
    case 14439:
        checked = in(32, 33);
        return true;
    case 14450:
        checked = in(36, 39);
        return true;
    case 14460:
        checked = in(40, 42);
        return true;
    case 14490:
        checked = in(47, 49);
        return true;
    case 14570:
        checked = in(77, 81);
        return true;
    case 15340:
        checked = mode == 17 || in(34, 35);
        return true;
    case 15350:
        checked = mode == 18 || in(58, 60);
        return true;
    case 14762:
    case 14763:
        checked = in(4, 7);
        return true;
    default:
        return false;
    }
}

// The check of a tool command in a mode (single tools and groups); false when the id is none.
bool toolCheck(int id, int mode, bool &checked)
{
    if (groupCheck(id, mode, checked))
        return true;
    if (id == 15540 || id == 15541 || id == 14830)
        return false; // checked by their own rule, whichever window is shown
    const int m = ToolModeOf(id);
    if (m < 0)
        return false;
    checked = mode == m;
    return true;
}

// Stage 2 and 3 for the user-item families: enabled with the annotations, checked when the
// entry is the active one. True when the handler ends here (the split button's face).
bool userItemCheck(const UserItemCommand &item, int id, int mode, const QString &toolName,
                   const ViewerStateSnapshot &s, bool splitButton, platform::CommandState &state)
{
    const UserItemRange range = RangeOf(item.family);
    if (mode != range.mode) {
        state.checked = false;
        return false;
    }
    if (!IsViewerDisplayKind(s.displayKind)) {
        state.checked = false;
        return false;
    }
    if (id == range.button && splitButton) {
        state.checked = true;
        return true;
    }
    if (item.kind == UserItemCommand::Edit) {
        state.checked = false;
        return false;
    }
    if (item.family == UserItemFamily::Marks) {
        const int index = id == range.button ? 0 : item.index;
        state.checked = index >= 0 && index < s.marks.size() && s.marks.at(index) == toolName;
        return false;
    }
    const int selected = item.family == UserItemFamily::FreeLines  ? s.freeLineSelected
        : item.family == UserItemFamily::CurveLines                ? s.curveLineSelected
                                                                   : s.clockFaceSelected;
    state.checked = item.kind == UserItemCommand::Default ? selected == -1 : selected == item.index;
    return false;
}

bool isRealSizeDisabled(int id)
{
    switch (id) {
    case 14000:
    case 14010:
    case 14020:
    case 14021:
    case 14025:
    case 14100:
    case 14110:
    case 14120:
    case 14710:
    case 14720:
    case 14721:
    case 14730:
        return true;
    default:
        return LayoutCodeOf(id) >= 0;
    }
}

bool isZoomCommand(int id)
{
    return id == 14790 || (id >= 14800 && id <= 14804);
}

// Why a disabled command is off, for its tool tip (the frame translates them).
// language table: begin
constexpr const char *kNotBuilt = "This measurement is not available in this version.";
constexpr const char *kNoDialog = "This dialog is not available in this version.";
constexpr const char *kNoStudy = "Open a study first.";
constexpr const char *kNoMagnifier = "The magnifier program is not installed beside the viewer.";
// language table: end

bool creates(int mode, const ViewerStateSnapshot &s)
{
    return mode >= 0 && mode < int(s.creatingModes.size()) && s.creatingModes.test(std::size_t(mode));
}

// The tool a veterinary template draws with.
int templateTool(int id)
{
    switch (id) {
    case 17001:
        return 17000;
    case 17011:
        return 17010;
    case 17021:
        return 17020;
    case 17201:
    case 17202:
        return 17200;
    case 17211:
    case 17212:
        return 17210;
    default:
        return 0;
    }
}

// What the command needs and is missing: the annotation class its tool creates, the dialog it
// opens, the program it starts. Null when nothing is. A command whose part is missing stays on
// the ribbon, disabled, its tip saying why.
const char *missingPart(int id, const ViewerStateSnapshot &s)
{
    switch (id) {
    case 10350:
        return s.presetsDialog ? nullptr : kNoDialog;
    case 10506:
        return s.magnifierProgram ? nullptr : kNoMagnifier;
    case 14100:
        return s.openFile ? nullptr : kNoDialog;
    case 14930:
        return s.presetEditor ? nullptr : kNoDialog;
    case 15472:
        return s.markEditor ? nullptr : kNoDialog;
    case 15512:
        return s.freeLineEditor ? nullptr : kNoDialog;
    case 15532:
        // The curve lines' styles have no editor: their "Edit" does nothing.
        return kNoDialog;
    case 17042:
        return s.clockFaceEditor ? nullptr : kNoDialog;
    case 15615:
        // A calibration has a dialog of its own.
        return s.propertiesDialog || s.calibrationSelected ? nullptr : kNoDialog;
    case 15691:
        return s.specifiedHeightDialog ? nullptr : kNoDialog;
    case 15645:
    case 15646:
    case 15647:
        // A template is saved from a veterinary plan: one of them must be drawable.
        for (int tool : {17000, 17010, 17020, 17200, 17210})
            if (creates(ToolModeOf(tool), s))
                return nullptr;
        return kNotBuilt;
    default:
        break;
    }
    int mode = -1;
    if (FirstVertebraOf(id))
        mode = kSpineLabelMode;
    else if (const UserItemCommand item = UserItemOf(id); item.family != UserItemFamily::None)
        mode = item.kind == UserItemCommand::Edit ? -1 : RangeOf(item.family).mode;
    else if (const int tool = templateTool(id))
        mode = ToolModeOf(tool);
    else
        mode = ToolModeOf(id);
    if (IsAnnotationToolMode(mode) && !creates(mode, s))
        return kNotBuilt;
    return nullptr;
}

// The commands that act on a shown image, and so do nothing without a study.
bool needsStudy(int id)
{
    if (id == 14700 || id == 14701) // the selector is the mode an empty screen rests in
        return false;
    if (const UserItemCommand item = UserItemOf(id); item.family != UserItemFamily::None)
        return item.kind != UserItemCommand::Edit;
    return ToolModeOf(id) >= 0 || ImageOperationOf(id) >= 0 || (id >= 14920 && id <= 14929) || FirstVertebraOf(id)
        || IsTemplateCommand(id) || (id >= 15601 && id <= 15604) || id == 14110 || id == 15691 || id == 15695;
}

} // namespace

bool computeState(int id, const ViewerStateSnapshot &s, platform::CommandState &state, bool splitButton)
{
    bool known = true;
    // Stage 1: the id's own rule. Mode checks follow the screen's viewer while the real-size
    // window is hidden; stage 3 gives them while it is shown.
    switch (id) {
    case 10504:
        if (s.ready)
            state.checked = s.thumbnailPaneVisible;
        else
            state.enabled = false;
        break;
    case 10506:
        state.checked = s.magnifierRunning;
        break;
    case 10508:
    case 14025:
        state.enabled = true;
        break;
    case 14830:
        state.checked = s.mode == 11;
        break;
    case 15540:
        state.checked = s.mode == 103;
        break;
    case 15541:
        state.checked = s.mode == 104;
        break;
    case 14950:
        if (s.hasManager)
            state.checked = s.showImageInfo;
        break;
    case 14960:
        if (s.hasManager)
            state.checked = s.showAnnotations;
        break;
    case 14970:
        if (s.hasManager)
            state.checked = s.showScaleBar;
        break;
    case 15580:
        if (s.hasManager)
            state.checked = !s.showAnnotations;
        break;
    case 15614:
        state.enabled = s.selectedShutters == 0 && !s.drawingToolActive;
        break;
    case 15615:
        state.enabled = s.selectedAnnotations + s.selectedShutters <= 1;
        break;
    case 15618:
    case 15619:
        state.enabled = !s.calibrationSelected && s.selectedAnnotations + s.selectedShutters > 0;
        break;
    case 15620:
        state.enabled = s.canPaste;
        break;
    case 15621:
    case 15622:
    case 15623:
    case 15624:
        state.enabled = true;
        break;
    case 15636:
    case 15637:
    case 15638:
        state.enabled = s.singleSawBladeShown;
        break;
    case 15664:
        // Both ways while the outlines show: greyed once used, it left the outlines locked for good.
        state.enabled = s.singleSpineShapeShown;
        break;
    case 15691:
        state.enabled = !s.pixelSpacingZero && s.studySelectedImages <= 1;
        break;
    case 15695:
    case 14020:
    case 14021:
        state.enabled = s.enableFlags[0];
        break;
    case 14120:
        state.enabled = s.enableFlags[3];
        break;
    default:
        if (const int code = LayoutCodeOf(id); code >= 0) {
            state.checked = s.layoutCode == code;
            // "1-1" on one monitor would lay two frames over the window's own caption.
            state.enabled = std::find(s.offeredLayouts.begin(), s.offeredLayouts.end(), code) != s.offeredLayouts.end();
        } else if (!s.realSizeShown) {
            bool checked = false;
            if (toolCheck(id, s.mode, checked))
                state.checked = checked;
            else
                known = IsAnnotationDrawingCommand(id) || UserItemOf(id).family != UserItemFamily::None
                    || ImageOperationOf(id) >= 0 || FirstVertebraOf(id) || IsTemplateCommand(id)
                    || IsContextForwardCommand(id) || (id >= 14920 && id <= 14930) || id == 10350 || id == 14000
                    || id == 14010 || id == 14100 || id == 14110 || (id >= 15601 && id <= 15604);
        }
        break;
    }

    // Stage 2: hidden annotations disable every drawing command; the user-item families.
    if (s.hasManager && IsAnnotationDrawingCommand(id))
        state.enabled = s.showAnnotations;
    const UserItemCommand item = UserItemOf(id);
    if (item.family != UserItemFamily::None && !s.realSizeShown) {
        if (s.hasManager)
            state.enabled = s.showAnnotations;
        if (userItemCheck(item, id, s.mode, s.toolName, s, splitButton, state))
            return true;
    }

    // Stage 3: the real-size window.
    if (s.realSizeShown) {
        known = true;
        const bool fitted = s.realSizeDisplayMode == 3 || s.realSizeDisplayMode == 4;
        if (isRealSizeDisabled(id))
            state.enabled = false;
        if (!fitted && (isZoomCommand(id) || id == 14780 || id == 14820))
            state.enabled = false;
        bool checked = false;
        if (toolCheck(id, s.realSizeMode, checked))
            state.checked = checked;
        if (item.family != UserItemFamily::None
            && userItemCheck(item, id, s.realSizeMode, s.realSizeToolName, s, splitButton, state))
            return true;
    } else if (isZoomCommand(id) && s.specifiedImageHeight) {
        // An image shown at a specified height keeps its zoom.
        state.enabled = false;
    }

    // What does not exist yet stays disabled; what needs an image waits for a study.
    if (const char *missing = missingPart(id, s)) {
        state.enabled = false;
        state.disabledReason = QString::fromLatin1(missing);
    } else if (!s.hasStudy && !s.realSizeShown && needsStudy(id)) {
        state.enabled = false;
        state.disabledReason = QString::fromLatin1(kNoStudy);
    }
    return known;
}
