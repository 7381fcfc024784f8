// The commands of the real-size window: its toolbar and pop-up menus and those the viewer frame
// forwards while it is shown. Tools and image operations come from the frame's command table;
// every command acts on the hosted cell only.
// Self
#include "frames/viewer/ui_expansive_window_manager.h"

// Local
#include "app/frame_params.h"
#include "app/option_records.h"
#include "app/process_objects.h"
#include "app/style_info.h"
#include "app/user_item_lists.h"
#include "app/user_param.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/cursor_service.h"
#include "platform/widget_ancestors.h"
#include "ui/menu_spec.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/window_codes.h"
#include "view/layout/study_viewer_commands.h"
#include "anno/core/anno_container.h"

using namespace viewercmd;

namespace {

// The value of WM_RBUTTONUP; onMessage looks for it in the upper word of lParam.
constexpr int kRightButtonUp = 517;
constexpr int kCmdRatioMenu = 14490;
constexpr int kCmdSpineLabelMenu = 14200;
constexpr int kCmdPresetMenu = 14760;
constexpr int kCmdHideAnnotation = 15580;
constexpr int kCmdForwardToFrame = 14650;
// The ten preset ids are consecutive, and an entry's place in the preset list is its id minus this
// one: 14923 is entry 3.
constexpr int kPresetFirst = 14920;
constexpr int kPresetLast = 14929;
// The image operations that delete annotations (the selected ones, all).
constexpr int kDeleteSelectedOperation = 28;
constexpr int kDeleteAllOperation = 29;

// The zoom commands, which only the fitted modes take.
bool isZoomCommand(int id)
{
    // Both runCommand and updateCommand ask this list, so a zoom id added here is refused and
    // greyed outside the fitted modes alike.
    switch (id) {
    case 14780:
    case 14790:
    case 14800:
    case 14801:
    case 14802:
    case 14803:
    case 14804:
    case 14820:
        return true;
    default:
        return false;
    }
}

// Rows of the frame's table that are not the enlarged image's to take: selecting and resetting
// the study's images, the calibration tools and the hidden zoom id. The ratio button only opens
// its menu here.
bool isStudyOnlyCommand(int id)
{
    // These ids are kept away from the table step in runCommand, and updateCommand declines them,
    // with the ratio button as its one exception.
    switch (id) {
    case 14490:
    case 14710:
    case 14720:
    case 14721:
    case 14730:
    case 14910:
    case 15540:
    case 15541:
        return true;
    default:
        return false;
    }
}

// Through the language table; a member's plain tr() would be QObject's, which bypasses it.
QString translated(const char *text)
{
    return Translate(QString::fromLatin1(text));
}

} // namespace

CSubFrameViewer *CUIExpansiveWindowManager::GetOwnerFrame() const
{
    return m_owner ? platform::nearestAncestor<CSubFrameViewer>(m_owner) : nullptr;
}

void CUIExpansiveWindowManager::showMenu(const MenuSpec &menu)
{
    // Lets callers pass a menu built from an empty list: nothing opens.
    if (menu.IsEmpty())
        return;
    const QPoint at = CursorService::instance().position();
    GetMyContextMenuManager().ShowPopupMenu(menu, at.x(), at.y(), this, true, true, false);
}

// The one way to a tool in this window. A missing cell, a cell without an image or a negative mode
// gives false, so callers need not check these themselves. The result also tells whether the cell
// took the tool, which the marks in userItem depend on.
bool CUIExpansiveWindowManager::selectTool(int mode, const QString &text)
{
    if (!m_viewer || !m_viewer->GetInstance() || mode < 0)
        return false;
    return m_viewer->SelectTool(mode, text) != 0;
}

CSubFrameViewer *CUIExpansiveWindowManager::frame() const
{
    return m_owner ? platform::nearestAncestor<CSubFrameViewer>(m_owner.data()) : nullptr;
}

bool CUIExpansiveWindowManager::IsFittedMode() const
{
    return m_owner && m_owner->IsFittedSizeMode();
}

bool CUIExpansiveWindowManager::onCommand(int id)
{
    // An lParam of 0 is the plain press, for which a family button in userItem opens its menu
    // instead of selecting at once.
    return RunCommand(id, 0);
}

// The work sits in runCommand, which returns early in many places; refreshMode here follows each
// of those paths. The result is true even for an id that did nothing.
bool CUIExpansiveWindowManager::RunCommand(int id, qintptr lParam)
{
    runCommand(id, lParam);
    refreshMode();
    return true;
}

// Tries the window's own commands first, then zoom, then the frame's table, then the menus and
// their entries. The order matters, because an id that matches early may not reach the later
// steps.
void CUIExpansiveWindowManager::runCommand(int id, qintptr lParam)
{
    switch (id) {
    case kCmdFitToScreen:
        FitToScreen();
        return;
    case kCmdRestoreWindow:
        RestoreWindow();
        return;
    case kCmdPreviousImage:
        Step(0);
        return;
    case kCmdNextImage:
        Step(1);
        return;
    case kCmdRemoveCustomButton:
        // Set by onMessage when one of the user's buttons is right-clicked; zero means that no
        // button has been picked.
        if (m_pendingButton != 0) {
            if (CSubFrameViewer *owner = frame())
                owner->onMessage(platform::Message {0x9A06, m_pendingButton, 0x10001});
        }
        return;
    case kCmdForwardToFrame:
        if (CSubFrameViewer *frame = GetOwnerFrame())
            frame->onCommand(id);
        return;
    default:
        break;
    }

    // Zoom: only where the image is fitted; "Dynamic Zoom" is the zoom drag there too.
    if (isZoomCommand(id)) {
        if (!IsFittedMode())
            return;
        // 14801 runs as 14800 here. A tool mode is preferred to an image operation, and only an id
        // without a mode is tried as an operation.
        const int as = id == 14801 ? 14800 : id;
        if (const int mode = ToolModeOf(as); mode >= 0)
            selectTool(mode, QString());
        else if (const int operation = ImageOperationOf(as); operation >= 0 && m_viewer)
            m_viewer->ApplyImageOperation(operation);
        return;
    }

    // Tools and image operations, from the frame's table.
    const UserItemCommand item = UserItemOf(id);
    // User items and vertebra labels are left for the end of this method, where their text, style
    // or defaults are set before the tool is selected. This step does not return, so an id handled
    // here still passes the checks below.
    if (item.family == UserItemFamily::None && !FirstVertebraOf(id) && !isStudyOnlyCommand(id)) {
        if (const int mode = ToolModeOf(id); mode >= 0) {
            selectTool(mode, QString());
        } else if (const int operation = ImageOperationOf(id); operation >= 0 && m_viewer && m_viewer->GetInstance()) {
            m_viewer->ApplyImageOperation(operation);
            // A deletion goes into the review file as the user makes it, as in a cell.
            if (operation == kDeleteSelectedOperation || operation == kDeleteAllOperation)
                saveShownLater();
        }
    }

    if (id == kCmdHideAnnotation) {
        // The switch is flipped in the owner's display status and then applied. Mode 9, the one
        // shown as checked for kCmdPan, is asked for in both directions, so hiding the annotations
        // does not leave a drawing tool selected once the cell accepts it.
        if (m_owner) {
            auto &status = m_owner->GetDisplayStatus();
            status.m_bShowAnnotations = status.m_bShowAnnotations ? 0 : 1;
            m_owner->ApplyDisplaySwitches();
            selectTool(9, QString());
        }
        return;
    }

    // Menus and their entries.
    if (id == kCmdPresetMenu) {
        // With no preset to list, the command goes to the cell's own handler instead of opening an
        // empty menu.
        if (m_config) {
            const MenuSpec menu = CMainFrameViewer::BuildPresetMenu(m_config->Config.WindowLevelPresets);
            if (!menu.IsEmpty())
                showMenu(menu);
            else if (m_viewer)
                m_viewer->onCommand(id);
        }
        return;
    }
    if (id >= kPresetFirst && id <= kPresetLast) {
        if (!m_config || !m_viewer || !m_viewer->GetInstance())
            return;
        // An entry without a modality is ignored: neither the last preset nor the image changes.
        const _WINDOW_LEVEL_DATA_ preset = m_config->Config.WindowLevelPresets.GetWindowLevelPresetAt(id - kPresetFirst);
        if (!preset.Modality.isEmpty()) {
            // Stored before the operation runs, since the call below passes only the operation
            // number and not the preset.
            LastWindowLevelPreset() = preset;
            m_viewer->ApplyImageOperation(1);
        }
        return;
    }
    if (id == kCmdRatioMenu) {
        MenuSpec menu;
        menu.AppendItem(14491, translated("4 Points Ratio"));
        menu.AppendItem(14493, translated("3 Points Ratio"));
        menu.AppendItem(14495, translated("CT Ratio"));
        showMenu(menu);
        return;
    }
    if (id == kCmdSpineLabelMenu) {
        showMenu(studyviewer::SpineLabelMenu({translated("Cervical Spine"), translated("Thoracic Spine"),
                                              translated("Lumbar Spine"), translated("Sacral Spine"),
                                              translated("Cervical Disc"), translated("Thoracic Disc"),
                                              translated("Lumbar Disc"), translated("Sacral Disc")}));
        return;
    }
    // The series and the starting vertebra travel through the annotation defaults, because the
    // tool is selected with an empty text. Clearing the words first keeps values of an earlier
    // command out of the slots not set here. Without a configuration the tool is still selected,
    // with no defaults changed.
    if (const std::optional<FirstVertebra> vertebra = FirstVertebraOf(id)) {
        if (m_config) {
            _ANNO_DEFAULT_DATA_ &defaults = m_config->Config.AnnoDefaultData;
            defaults.ClearCommandWords();
            defaults.CommandWords[0] = vertebra->series;
            defaults.CommandWords[3] = vertebra->start;
        }
        selectTool(kSpineLabelMode, QString());
        return;
    }
    // Edit commands of the user item families end here without effect in this window.
    if (item.family != UserItemFamily::None && item.kind != UserItemCommand::Edit)
        userItem(id, item, lParam);
}

// Runs one entry, or the button, of a user item family. Marks carry their text to the tool; lines
// and clock faces carry a colour and thickness and remember the chosen entry in the configuration.
void CUIExpansiveWindowManager::userItem(int id, const UserItemCommand &item, qintptr lParam)
{
    if (!m_config)
        return;
    const UserItemRange range = RangeOf(item.family);
    if (item.family == UserItemFamily::Marks) {
        const QStringList &marks = m_config->Config.Misc.UserMarks;
        int index = item.index;
        if (item.kind == UserItemCommand::Default) {
            // A plain press with exactly one mark takes it straight away, and with several it
            // opens the list. With no marks the menu is empty and does not open; a press with a
            // nonzero lParam goes for the first mark.
            if (lParam == 0 && marks.size() != 1) {
                MenuSpec menu;
                const bool marking = m_viewer && m_viewer->GetInteractionMode() == range.mode;
                // Entries stop at the size of the id range, since a further one would get an id
                // belonging to something else. The check needs both the marking tool and the same
                // text.
                for (int i = 0; i < marks.size() && i < range.entries; ++i)
                    menu.AppendItem(range.firstEntry + i, EscapeMenuText(marks.at(i)), marking && m_markText == marks.at(i));
                showMenu(menu);
                return;
            }
            index = 0;
        }
        // The text is remembered only after the cell has taken the tool, so a refused selection
        // does not move the check in the menu.
        if (index >= 0 && index < marks.size() && !marks.at(index).isEmpty() && selectTool(range.mode, marks.at(index)))
            m_markText = marks.at(index);
        return;
    }
    // From here on the family must be one of lines, curves or clock faces: runCommand turns None
    // away and marks have returned above. The code below uses the faces whenever there are no
    // lines, so a new family needs its own branch first.
    _USER_FREE_LINE_DATA_ *lines = item.family == UserItemFamily::FreeLines ? &m_config->Config.Misc.UserFreeLines
        : item.family == UserItemFamily::CurveLines                        ? &m_config->Config.Misc.UserCurveLines
                                                                           : nullptr;
    _USER_CLOCK_FACE_DATA_ *faces =
        item.family == UserItemFamily::ClockFaces ? &m_config->Config.Misc.UserClockFaces : nullptr;
    // A reference into the configuration, so assigning to it changes the remembered choice itself;
    // -1 stands for the default entry.
    int &selected = lines ? lines->SelectedIndex : faces->SelectedIndex;
    const int count = lines ? lines->GetUserItemListCount() : faces->GetUserItemListCount();
    if (item.kind == UserItemCommand::Default) {
        // Only a plain press on the button with entries to show opens the list. The Default entry,
        // a nonzero lParam or an empty list falls through to resetting the choice and selecting
        // the plain tool.
        if (id == range.button && lParam == 0 && count > 0) {
            // The clock face is a tool of its own before it is a menu.
            if (item.family == UserItemFamily::ClockFaces)
                selectTool(range.mode, QString());
            // The family's current entry carries the check while its tool is the cell's.
            const bool current = m_viewer && m_viewer->GetInteractionMode() == range.mode;
            MenuSpec menu;
            menu.AppendItem(range.defaultId, translated("Default"), current && selected == -1);
            for (int i = 0; i < count && i < range.entries; ++i)
                menu.AppendItem(range.firstEntry + i,
                                EscapeMenuText(lines ? lines->Entries.at(size_t(i)).Name : faces->Faces.at(size_t(i)).Name),
                                current && selected == i);
            showMenu(menu);
            return;
        }
        ResetUserItemIndex(selected);
        selectTool(range.mode, QString());
        return;
    }
    // An id can point past the end when the list is shorter than its id range; such a command
    // changes nothing.
    if (item.index < 0 || item.index >= count)
        return;
    selected = item.index;
    // The entry's colour and thickness stand in the family's style for this one selection.
    _FONT_LINE_STYLE_ *style = UserItemStyleOf(m_config, item.family);
    if (!style) {
        selectTool(range.mode, QString());
        return;
    }
    // A copy by value, because the writes below go through the pointer. It is put back as soon as
    // selectTool returns, so the entry's look does not become the family's lasting style; the tool
    // has to read the style during that call.
    const _FONT_LINE_STYLE_ saved = *style;
    style->LineColor = lines ? lines->Entries.at(size_t(item.index)).Colour : faces->Faces.at(size_t(item.index)).Colour;
    style->Thickness =
        lines ? lines->Entries.at(size_t(item.index)).Thickness : faces->Faces.at(size_t(item.index)).Thickness;
    selectTool(range.mode, QString());
    *style = saved;
}

void ResetUserItemIndex(int &selectedIndex)
{
    selectedIndex = -1;
}

// Takes WM_COMMAND and passes everything else to the base class. The lower word of wParam is the
// command; for a right release lParam holds 517 in its upper word and the button's id in its lower
// one, so 0x02053A98 means a release on button 15000.
qintptr CUIExpansiveWindowManager::onMessage(const platform::Message &message)
{
    if (message.id != WM_COMMAND)
        return CMyCaptionWnd::onMessage(message);
    const int id = int(message.wParam & 0xFFFF);
    // A right release on a toolbar button: the user's own buttons offer their removal.
    if (message.lParam != 0 && ((message.lParam >> 16) & 0xFFFF) == kRightButtonUp) {
        const unsigned button = unsigned(message.lParam & 0xFFFF);
        if (m_record) {
            // Slots with id 0 are skipped, so a release that carries no button id cannot match an
            // unused one.
            for (const _CUSTOM_TOOLBAR_ELEMENT_ &element : m_record->Buttons) {
                if (element.CommandId != 0 && element.CommandId == button) {
                    m_pendingButton = button;
                    MenuSpec menu;
                    menu.AppendItem(kCmdRemoveCustomButton, translated("Remove from Real Size Toolbar..."));
                    showMenu(menu);
                    return 1;
                }
            }
        }
        // A right release on any other button is used up here; passed on, it would run that
        // button's command.
        return 1;
    }
    return RunCommand(id, message.lParam) ? 1 : 0;
}

// False means that the id is not this window's to answer, which includes every id while there is
// no cell. Otherwise the check follows the current interaction mode, and the enabled flag is only
// ever cleared.
bool CUIExpansiveWindowManager::updateCommand(int id, platform::CommandState &state)
{
    if (!m_viewer)
        return false;
    const int mode = m_interactionMode;
    if (id == kCmdSelector || id == kCmdPan) {
        state.checked = mode == (id == kCmdSelector ? 0 : 9);
        return true;
    }
    switch (id) {
    case kCmdFitToScreen:
    case kCmdRestoreWindow:
    case kCmdPreviousImage:
    case kCmdNextImage:
        return true;
    default:
        break;
    }
    // The ratio button passes because it opens its menu in this window, although the table step of
    // runCommand leaves it alone.
    if (isStudyOnlyCommand(id) && id != kCmdRatioMenu)
        return false;
    const bool known = ToolModeOf(id) >= 0 || ImageOperationOf(id) >= 0 || isZoomCommand(id)
        || UserItemOf(id).family != UserItemFamily::None || FirstVertebraOf(id) || id == kCmdPresetMenu
        || id == kCmdRatioMenu || id == kCmdSpineLabelMenu || id == kCmdHideAnnotation || id == 14830;
    if (!known)
        return false;
    // Checked with the tool the command selects (the user's buttons show it).
    bool checked = false;
    switch (id) {
    case kCmdPresetMenu:
        checked = mode == 1;
        break;
    case kCmdRatioMenu:
        // One button stands for a range of three tools, so it is checked for modes 47, 48 and 49.
        checked = mode >= 47 && mode <= 49;
        break;
    case 14800:
        checked = mode == 8;
        break;
    case 14820:
        checked = mode == 10;
        break;
    case 14830:
        checked = mode == 11;
        break;
    default: {
        const UserItemCommand item = UserItemOf(id);
        // A user item shows its family's mode and a vertebra the spine label mode, so each entry
        // of a family is checked alike, whichever one was chosen.
        const int tool = item.family != UserItemFamily::None ? RangeOf(item.family).mode
            : FirstVertebraOf(id)                           ? kSpineLabelMode
                                                            : ToolModeOf(id);
        // Mode 0 belongs to the selector, handled above, and a negative value means no tool;
        // neither may check a button here.
        checked = tool > 0 && tool == mode;
        break;
    }
    }
    state.checked = checked;
    const bool annotationsShown = m_viewer->GetDisplayStatus().showAnnotations != 0;
    if (IsAnnotationToolCommand(id))
        state.enabled = annotationsShown;
    // Replaces the check worked out from the tool: this button is checked while annotations are
    // hidden.
    if (id == kCmdHideAnnotation)
        state.checked = !annotationsShown;
    // Mirrors the refusal in runCommand. When the cell has a specified image height, only 14780
    // and 14820 stay available among the zoom commands, so 14800 is disabled even in a fitted
    // mode.
    if (isZoomCommand(id)) {
        if (!IsFittedMode())
            state.enabled = false;
        else if (id != 14780 && id != 14820 && m_viewer->HasSpecifiedImageHeight())
            state.enabled = false;
    }
    return true;
}
