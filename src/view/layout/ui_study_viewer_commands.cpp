/*
 * Routes every command of the study window, from toolbar clicks and combo boxes to menu choices. A
 * message or a plain id ends up in OnCommand, which tries its handlers in a fixed order and stops
 * at the first that consumes it: right-click, activation, own commands, ratio tools, menu ranges,
 * listed buttons. What the window does not carry out itself goes through ForwardCommand to the
 * frame above the manager, after the study has been made active. ElementMenu builds the menus
 * whose item ids later come back through handleRange. For the display of buttons,
 * CommandSnapshotFor copies the status into a plain value and computeState derives the state from
 * it.
 */
#include "view/layout/ui_study_viewer.h"

// std
#include <algorithm>
// Qt
#include <QPointer>
// Local
#include "app/frame_params.h"
#include "app/process_objects.h"
#include "app/my_config_manager.h"
#include "app/user_item_lists.h"
#include "app/user_param.h"
#include "model/study.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/toolbar_codes.h"
#include "view/layout/frame_rate_request.h"
#include "view/layout/mammo_view_type_list_dlg.h"
#include "view/layout/my_series_list_dlg.h"
#include "view/layout/ui_study_base_manager.h"
#include "view/layout/ui_study_viewer_manager.h"

using namespace studyviewer;

namespace {

// The value of the Win32 WM_COMMAND message, whose wParam packs the command id in the low word and
// the notification code in the high word.
constexpr int kWmCommand = 0x0111;
// Compared with the notification code, not with the id, so it takes effect whatever command id
// comes with it.
constexpr int kCodeActivate = 10;

// The static inside the function is built on the first call and shared by all study windows.
// Returning a reference lets the setter replace it in place.
CUIStudyViewer::PopupOpener &seriesListOpener()
{
    static CUIStudyViewer::PopupOpener opener;
    return opener;
}

CUIStudyViewer::PopupOpener &viewTypeListOpener()
{
    static CUIStudyViewer::PopupOpener opener;
    return opener;
}

// The names keep the order of Entries, so a menu position can be traced back to its entry by
// index.
QStringList freeLineNames(const _USER_FREE_LINE_DATA_ &data)
{
    QStringList names;
    for (const _USER_FREE_LINE_PROPERTY_ &entry : data.Entries)
        names.append(entry.Name);
    return names;
}

} // namespace

// Acts on all study windows at once, because the opener is process-wide. Setting an empty opener
// brings back the built-in series list dialog, as kCmdShowSeries tests it on each click.
void CUIStudyViewer::SetSeriesListOpener(PopupOpener opener)
{
    seriesListOpener() = std::move(opener);
}

// Process-wide like the series list opener. While it is empty, kCmdShowViewType falls back on the
// mammo view type list.
void CUIStudyViewer::SetViewTypeListOpener(PopupOpener opener)
{
    viewTypeListOpener() = std::move(opener);
}

// The text doubles as the translation key and must be Latin-1. Translation comes first, then the
// cell formatting of the translated string.
QString CUIStudyViewer::uiText(const char *text) const
{
    return FormatCellText(Translate(QString::fromLatin1(text)));
}

// The window's own configuration wins over the shared one. The result can be null, when there is
// neither an own configuration nor a set of process objects, so callers have to test it.
const _USER_PARAM_ *CUIStudyViewer::GetUserConfiguration() const
{
    if (m_pUserConfig)
        return m_pUserConfig;
    return ProcessObjectsExist() ? theConfigManager().GetUserParam() : nullptr;
}

// Tells whether the id is one of the manager's listed toolbar elements; without such a manager or
// list nothing is listed. The id > 0 test comes before the cast to unsigned, which would turn -1
// into 4294967295.
bool CUIStudyViewer::isListedElement(int id) const
{
    const auto *manager = qobject_cast<const CUIStudyBaseManager *>(parentWidget());
    const _TOOLBAR_PARAM_ *elements = manager ? manager->GetToolbarElements() : nullptr;
    return id > 0 && elements && elements->ContainsCommand(std::uint32_t(id));
}

// Without a hint the top-level window is the target. A hint that is not a study viewer manager
// gives null, so a study placed in another kind of parent forwards nothing.
QWidget *CUIStudyViewer::GetCommandTarget(QWidget *hint) const
{
    if (!hint)
        return window();
    if (!qobject_cast<CUIStudyViewerManager *>(hint))
        return nullptr;
    // The screen's frame: the nearest window above the manager that takes commands.
    for (QWidget *w = hint->parentWidget(); w; w = w->parentWidget()) {
        // A dynamic_cast is needed here, because it casts across from QWidget to an interface that
        // the widget's class may also implement.
        if (dynamic_cast<platform::CommandTarget *>(w))
            return w;
    }
    return nullptr;
}

// Returns false only when there is no target. True means a target was found, even if it
// disappeared during activation and the command was dropped.
bool CUIStudyViewer::ForwardCommand(int id)
{
    QWidget *target = GetCommandTarget(parentWidget());
    if (!target)
        return false;
    // ActivateStudy can run arbitrary window code. The guard turns null if the target is deleted
    // meanwhile, so the cast below never touches a dead widget.
    const QPointer<QWidget> guard(target);
    ActivateStudy();
    if (auto *frame = guard ? dynamic_cast<platform::CommandTarget *>(guard.data()) : nullptr)
        frame->onCommand(id);
    return true;
}

void CUIStudyViewer::showMenu(const MenuSpec &menu)
{
    const QPoint at = CursorService::instance().position();
    GetMyContextMenuManager().ShowPopupMenu(menu, at.x(), at.y(), this, true, true, true);
}

// An empty opener is tested before the call and reports false; otherwise the opener's own answer
// is passed on.
bool CUIStudyViewer::openPopup(const PopupOpener &opener)
{
    return opener && opener(this, CursorService::instance().position());
}

// Builds the drop-down menu of a listed button. An empty MenuSpec is a meaningful answer:
// OnCommand then forwards the button's id itself instead of showing a menu.
MenuSpec CUIStudyViewer::ElementMenu(int id) const
{
    const _USER_PARAM_ *config = GetUserConfiguration();
    switch (id) {
    case kCmdMark: {
        const QStringList marks = config ? config->Config.Misc.UserMarks : QStringList();
        // With one mark the button applies it; with none it has nothing to offer but the tool.
        return marks.size() > 1 ? MarkMenu(marks) : MenuSpec();
    }
    // Without user entries there would be nothing but the default to choose, so the empty menu
    // sends the click straight to the frame.
    case kCmdFreeLine:
        if (config && !config->Config.Misc.UserFreeLines.Entries.empty())
            return UserListMenu(kCmdFreeLineDefault, kCmdFreeLineLast, uiText("Default"),
                                freeLineNames(config->Config.Misc.UserFreeLines));
        return {};
    case kCmdCurveLine:
        if (config && !config->Config.Misc.UserCurveLines.Entries.empty())
            return UserListMenu(kCmdCurveLineDefault, kCmdCurveLineLast, uiText("Default"),
                                freeLineNames(config->Config.Misc.UserCurveLines));
        return {};
    case kCmdClockFace:
        // Clock faces are a different entry type from the lines, so their names are collected here
        // instead of by freeLineNames.
        if (config && !config->Config.Misc.UserClockFaces.Faces.empty()) {
            QStringList names;
            for (const _USER_CLOCK_FACE_PROPERTY_ &face : config->Config.Misc.UserClockFaces.Faces)
                names.append(face.Name);
            return UserListMenu(kCmdClockFaceDefault, kCmdClockFaceLast, uiText("Default"), names);
        }
        return {};
    // This case does not test for an empty list: without a configuration the menu is built from no
    // presets.
    case kCmdWindowLevel: {
        std::vector<_WINDOW_LEVEL_DATA_> presets;
        if (config)
            config->Config.WindowLevelPresets.GetPresetsOfModality(presets);
        return WindowLevelMenu(presets);
    }
    case kCmdRatio:
        return RatioMenu({uiText("4 Points Ratio"), uiText("3 Points Ratio"), uiText("CT Ratio")});
    case kCmdSpineLabel:
        return SpineLabelMenu({uiText("Cervical Spine"), uiText("Thoracic Spine"), uiText("Lumbar Spine"),
                               uiText("Sacral Spine"), uiText("Cervical Disc"), uiText("Thoracic Disc"),
                               uiText("Lumbar Disc"), uiText("Sacral Disc")});
    default:
        return {};
    }
}

// --- dispatch ---

bool CUIStudyViewer::onCommand(int id)
{
    // Code 0 and lParam 0 mark a plain command. Neither the right-click branch nor the activation
    // branch can match, and the combo box commands, which wait for CBN_SELENDOK, are consumed
    // without effect.
    return OnCommand(id, 0, 0);
}

// Returns 1 for a message that was handled and 0 otherwise, so a WM_COMMAND that OnCommand
// declines is reported as unhandled.
qintptr CUIStudyViewer::onMessage(const platform::Message &message)
{
    if (message.id == WM_LBUTTONUP && message.wParam == kToolBarButtonUpNotice) {
        // A click on one of the study's toolbars makes the study the active one.
        SelectInstance(m_status.kindCode, nullptr, nullptr);
        return 1;
    }
    if (message.id != kWmCommand)
        return 0;
    // Example: wParam 0x000A0064 splits into id 100 and code 10. The code equals kCodeActivate, so
    // OnCommand only activates the study and command 100 is not run.
    return OnCommand(LowWord(qint64(message.wParam)), HighWord(qint64(message.wParam)), message.lParam) ? 1 : 0;
}

// Returns true once a step has consumed the command. The order matters: the right-click and
// activation tests look at lParam and code, and must come before the id is read as a command, or
// an activation notice would also run the command whose id it carries.
bool CUIStudyViewer::OnCommand(int id, int code, qintptr lParam)
{
    // 1. A right-click on a button the user added offers to remove it.
    if (lParam != 0 && HighWord(lParam) == WM_RBUTTONUP) {
        // For a right-click the low word of lParam holds the button id. A button that is not
        // listed gets no menu and the click stays unhandled.
        if (!isListedElement(LowWord(lParam)))
            return false;
        // The menu item later arrives as kCmdRemoveFromToolbar with no hint of the button, so the
        // id has to be stored before the menu opens.
        m_nContextButtonId = LowWord(lParam);
        showMenu(ToolbarButtonMenu(uiText("Remove from Study Toolbar...")));
        return true;
    }
    // 2. A click on a toolbar makes the study the active one.
    if (code == kCodeActivate) {
        // With a null series the override in this class skips the cross lines and goes straight to
        // CUIStudyBase::SelectInstance.
        SelectInstance(m_status.kindCode, nullptr, nullptr);
        return true;
    }
    // 3, 4. The window's own commands.
    if (id >= kCmdOwnFirst && id <= kCmdOwnLast && handleOwnCommand(id, code, lParam))
        return true;
    // 5. The ratio tools of the ratio menu.
    if (id == kCmdRatio4Points || id == kCmdRatio3Points || id == kCmdRatioCt) {
        // The result is ignored: a ratio command counts as handled even when there is no frame to
        // take it.
        ForwardCommand(id);
        return true;
    }
    // 6. The item ranges of the menus.
    if (handleRange(id))
        return true;
    // 7. The buttons the user added: a menu or the frame.
    if (!isListedElement(id) || !GetCommandTarget(parentWidget()))
        return false;
    // ForwardCommand activates the study too, but the branch that shows a menu does not pass
    // through it until an item is chosen.
    ActivateStudy();
    // Example: with two user marks kCmdMark opens a menu here; with one mark ElementMenu returns
    // an empty menu and kCmdMark itself goes to the frame.
    const MenuSpec menu = ElementMenu(id);
    if (!menu.IsEmpty())
        showMenu(menu);
    else
        ForwardCommand(id);
    return true;
}

// Returns true for an id inside one of the ranges even if the choice behind it is ignored. That
// keeps an item without a matching entry from being tried as a toolbar button afterwards.
bool CUIStudyViewer::handleRange(int id)
{
    const _USER_PARAM_ *config = GetUserConfiguration();
    const auto inRange = [id](int first, int last) { return id >= first && id <= last; };
    if (inRange(kCmdPageFirst, kCmdPageLast)) {
        // Page items count from zero: kCmdPageFirst + 2 calls SetPage(2), which is the third page.
        SetPage(unsigned(id - kCmdPageFirst));
        return true;
    }
    if (inRange(kCmdMarkFirst, kCmdMarkLast)) {
        const QStringList marks = config ? config->Config.Misc.UserMarks : QStringList();
        const int index = id - kCmdMarkFirst;
        // An id past the end of the list, or one that points at an empty mark, is consumed without
        // being forwarded.
        if (index < marks.size() && !marks[index].isEmpty())
            ForwardCommand(id);
        return true;
    }
    // The default item comes first and entry n has the id defaultId + 1 + n. With three entries
    // defaultId + 3 gives index 2 and is forwarded, while defaultId + 4 gives index 3, fails 3 < 3
    // and is only consumed.
    const auto userList = [&](int defaultId, int lastId, int count) {
        if (!inRange(defaultId, lastId))
            return false;
        // The top id of each range lies beyond the ten items a menu lists: it forwards only
        // when the list is long enough to have reached it.
        if (id == defaultId || id - defaultId - 1 < count)
            ForwardCommand(id);
        return true;
    };
    // The chain stops at the first range that contains the id. Without a configuration each count
    // is 0, so only the default items are forwarded.
    if (userList(kCmdFreeLineDefault, kCmdFreeLineLast,
                 config ? config->Config.Misc.UserFreeLines.GetUserItemListCount() : 0)
        || userList(kCmdCurveLineDefault, kCmdCurveLineLast,
                    config ? config->Config.Misc.UserCurveLines.GetUserItemListCount() : 0)
        || userList(kCmdClockFaceDefault, kCmdClockFaceLast,
                    config ? config->Config.Misc.UserClockFaces.GetUserItemListCount() : 0))
        return true;
    if (inRange(kCmdPresetFirst, kCmdPresetLast)) {
        const int index = id - kCmdPresetFirst;
        if (config && index < kPresetMenuLimit) {
            const _WINDOW_LEVEL_DATA_ preset = config->Config.WindowLevelPresets.GetWindowLevelPresetAt(index);
            // A preset with neither modality nor title is taken as an empty slot and ignored.
            if (!preset.Modality.isEmpty() || !preset.Title.isEmpty()) {
                // The forwarded command carries only the id, so the chosen preset is stored first.
                // In the reverse order, whoever reads LastWindowLevelPreset while handling the
                // command would get the previous choice.
                if (ProcessObjectsExist())
                    LastWindowLevelPreset() = preset;
                ForwardCommand(id);
            }
        }
        return true;
    }
    if (inRange(kCmdSpineFirst, kCmdSpineLast)) {
        ForwardCommand(id);
        return true;
    }
    if (inRange(kCmdCineForward, kCmdCineYoyo)) {
        SetCineDirection(id - kCmdCineForward);
        return true;
    }
    return false;
}

// Returns true for each id it knows, including when the action is not possible at the moment, and
// false otherwise so that OnCommand goes on with its later steps. The code and lParam matter only
// to the combo boxes.
bool CUIStudyViewer::handleOwnCommand(int id, int code, qintptr lParam)
{
    // Can be null, hence the tests of studyBar in the cases that use it.
    CMyToolBar *studyBar = GetStudyToolBar();
    switch (id) {
    case kCmdImageLayout:
        // The chosen layout is packed into lParam: 0x00030002 calls SetSeriesLayout(2, 3). Other
        // notification codes of the box are consumed without effect.
        if (code == CBN_SELENDOK)
            SetSeriesLayout(LowWord(lParam), HighWord(lParam));
        return true;
    case kCmdViewModeBox:
        if (code == CBN_SELENDOK && studyBar) {
            auto *box = dynamic_cast<CMyToolBarComboBoxButton *>(studyBar->FindButtonById(id));
            // The view mode comes from the item data, so the order of the items need not follow
            // the mode numbers. A selection of -1 means no item is chosen.
            if (box && box->GetCurSel() >= 0)
                SetViewModeAll(int(box->GetItemData(box->GetCurSel())));
        }
        return true;
    case kCmdSelectedSeries:
        if (code == CBN_SELENDOK && studyBar) {
            auto *box = dynamic_cast<CMyToolBarComboBoxButton *>(studyBar->FindButtonById(id));
            // The last item is not a series and maps to -1. In a box of four items, indexes 0 to 2
            // select that series and index 3 passes -1.
            if (box && box->GetCurSel() >= 0)
                SetActiveSeries(box->GetCurSel() == box->GetCount() - 1 ? -1 : box->GetCurSel(), true);
        }
        return true;
    case kCmdShowSeries:
        // Playback is dealt with before the list opens, whichever of the two popups is used below.
        if (m_status.m_nViewMode == 20)
            StopCine();
        else
            StartCellCines(false);
        if (seriesListOpener()) {
            openPopup(seriesListOpener());
        } else {
            // Made on the first use and kept for later clicks; Attach ties it to the study again
            // each time.
            if (!m_pSeriesListPopup)
                m_pSeriesListPopup = new CMySeriesListDlg(this);
            m_pSeriesListPopup->Attach(this);
            m_pSeriesListPopup->move(CursorService::instance().position());
            m_pSeriesListPopup->show();
            // An already visible dialog is not brought forward by show alone, so it is raised as
            // well.
            m_pSeriesListPopup->raise();
        }
        return true;
    case kCmdSelectedImagesOnly:
        ToggleSelectedImagesOnly();
        RefreshToolbars();
        return true;
    case kCmdKeyImagesOnly:
        ShowKeyImagesOnly();
        RefreshToolbars();
        return true;
    case kCmdApplyThisSeries:
    case kCmdApplySelectedImages:
        if (studyBar)
            SetApplyScope(id == kCmdApplyThisSeries ? 0 : 1);
        RefreshToolbars();
        return true;
    case kCmdVerticalScroll:
        m_status.m_seriesLayout.m_bVerticalScroll = m_status.m_seriesLayout.m_bVerticalScroll ? 0 : 1;
        RecalcLayout();
        Relayout();
        return true;
    case kCmdLinkAll: {
        std::vector<int32_t> &linked = m_status.m_seriesLayout.m_pLinked;
        // The empty test is needed because all_of is true for an empty range. The command is a
        // toggle: {1, 0, 1} becomes {1, 1, 1}, and the next click makes it {0, 0, 0}.
        const bool all = !linked.empty() && std::all_of(linked.begin(), linked.end(), [](int32_t v) { return v != 0; });
        std::fill(linked.begin(), linked.end(), all ? 0 : 1);
        RefreshAllCells();
        update();
        RefreshToolbars();
        return true;
    }
    case kCmdPreviousSeries:
        if (m_status.m_seriesLayout.m_nFirstSeries - 1 >= 0) {
            --m_status.m_seriesLayout.m_nFirstSeries;
            Relayout();
        }
        return true;
    case kCmdNextSeries:
        // The last series may become the first one shown: with five series the index stops at 4.
        // The layout is redone only when the index moves.
        if (m_status.m_seriesLayout.m_nFirstSeries + 1 < m_status.m_seriesLayout.m_nCount) {
            ++m_status.m_seriesLayout.m_nFirstSeries;
            Relayout();
        }
        return true;
    case kCmdPageText: {
        if (m_status.m_nTotalImages <= 1)
            return true;
        int pages = 0;
        int current = 0;
        // In this mode the pages are the images of the active region. The slot arrays run in
        // parallel, but each is checked for its own length before it is read.
        if (m_status.m_nViewMode == 50) {
            const _STUDY_VIEW_MODE_FULL_MOUTH_XRAY_LAYOUT_STATUS_ &fm = m_status.m_fullMouthLayout;
            for (size_t s = 0; s < fm.m_pSlotCode.size(); ++s) {
                if (fm.m_pSlotCode[s] == fm.m_nActiveRegion && s < fm.m_pRegionImageCount.size()
                    && s < fm.m_pChosenOrdinal.size()) {
                    pages = fm.m_pRegionImageCount[s];
                    current = fm.m_pChosenOrdinal[s];
                    break;
                }
            }
        } else if (const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = m_status.CurrentLayout()) {
            // The last page is a zero-based index, so m_nLastPage 4 means five pages.
            pages = layout->m_nLastPage + 1;
            current = layout->m_nPage;
        }
        // The count stays 0 when no slot matches the active region or the mode has no layout; no
        // menu opens then.
        if (pages > 0)
            showMenu(PageMenu(pages, current));
        return true;
    }
    case kCmdCineStop:
        StopCine();
        return true;
    case kCmdCinePlay:
        PlayCine();
        return true;
    case kCmdCinePreviousFrame:
        CinePreviousImage();
        return true;
    case kCmdCineNextFrame:
        CineNextImage();
        return true;
    case kCmdCineFirstFrame:
        CineFirstImage();
        return true;
    case kCmdCineLastFrame:
        CineLastImage();
        return true;
    case kCmdCineDirectionText:
        // The menu's ids start at kCmdCineForward, the same base that is subtracted again when a
        // direction is chosen, so Forward gives 0.
        showMenu(DirectionMenu(kCmdCineForward, m_status.m_cineLayout.m_nDirection,
                               {uiText("Forward"), uiText("Backward"), uiText("Yoyo")}));
        return true;
    case kCmdCineForward:
    case kCmdCineBackward:
    case kCmdCineYoyo:
        SetCineDirection(id - kCmdCineForward);
        return true;
    case kCmdCineRateText:
        OpenFrameRatePopup(this, GetViewModeToolBar());
        return true;
    case kCmdSplitScout: {
        _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &cross = m_status.m_crossRefLayout;
        // The split and the rejoin themselves are the study window's (SplitStudyImages and
        // MergeStudyImages); the switch follows what the model then reports.
        if (!cross.m_bSplitScout) {
            // The flag changes only after the study reports a change. A missing scout image or a
            // split without effect leaves it off, and the refresh below shows the button
            // accordingly.
            if (!m_pStudy || !m_pStudy->HasScoutToSeparate()) {
                platform::messageBox(uiText("No scout image found."), platform::MB_OK | platform::MB_ICONWARNING,
                                     this);
            } else if (SplitStudyImagesChanged()) {
                cross.m_bSplitScout = 1;
            }
        } else if (MergeStudyImagesChanged()) {
            cross.m_bSplitScout = 0;
        }
        RefreshToolbars();
        return true;
    }
    case kCmdSyncSlicePosition:
        m_status.m_crossRefLayout.m_bSyncSlicePosition = m_status.m_crossRefLayout.m_bSyncSlicePosition ? 0 : 1;
        RefreshToolbars();
        return true;
    case kCmdAllLines:
        m_status.m_crossRefLayout.m_bAllLines = m_status.m_crossRefLayout.m_bAllLines ? 0 : 1;
        RefreshToolbars();
        return true;
    case kCmd3DCursor: {
        _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &cross = m_status.m_crossRefLayout;
        cross.m_b3DCursor = cross.m_b3DCursor ? 0 : 1;
        // Switching the cursor on clears the slice sync and the all-lines switch; switching it off
        // does not bring them back. The all-lines command can set its flag again afterwards, and
        // AddCrossLinesToInstance needs both flags.
        if (cross.m_b3DCursor) {
            cross.m_bSyncSlicePosition = 0;
            cross.m_bAllLines = 0;
        }
        RefreshToolbars();
        // Places the cursor in the middle of a cell. With the cursor just switched off it returns
        // at once.
        InitReferencePoint();
        return true;
    }
    case kCmdShowToothCode:
        m_status.m_fullMouthLayout.m_bShowToothCode = m_status.m_fullMouthLayout.m_bShowToothCode ? 0 : 1;
        RefreshAllCells();
        RefreshToolbars();
        return true;
    case kCmdShowImageInfo:
        m_status.m_fullMouthLayout.m_bShowFmxImageInfo = m_status.m_fullMouthLayout.m_bShowFmxImageInfo ? 0 : 1;
        RefreshAllCells();
        RefreshToolbars();
        return true;
    case kCmdPreviousView:
        ShowPreviousMammoGroup(true);
        return true;
    case kCmdNextView:
        ShowNextMammoGroup(true);
        return true;
    case kCmdShowViewType:
        // A registered opener replaces the list. The list itself may be unavailable, and then the
        // command is consumed without effect.
        if (viewTypeListOpener()) {
            openPopup(viewTypeListOpener());
        } else if (CMyMammoViewTypeListDlg *list = GetMammoViewTypeList(true)) {
            list->ShowForStudy(this);
            list->move(CursorService::instance().position());
            list->show();
            list->raise();
        }
        return true;
    case kCmdApplyAllViewTypes:
        m_status.m_mammoLayout.m_bApplyToAllViewTypes = m_status.m_mammoLayout.m_bApplyToAllViewTypes ? 0 : 1;
        RefreshToolbars();
        return true;
    // A text field without an action: consuming its id here keeps it from running on into the
    // later steps of OnCommand.
    case kCmdCountText:
        return true;
    case kCmdRemoveFromToolbar:
        // Zero stands for no button. A stored id is greater than zero, because isListedElement
        // accepts no other.
        if (m_nContextButtonId != 0) {
            if (QWidget *target = GetCommandTarget(parentWidget()))
                platform::sendMessage(
                    target, {kMsgRemoveToolbarButton, quintptr(m_nContextButtonId), qintptr(0x10000)});
        }
        return true;
    default:
        break;
    }
    if (id >= kCmdTemplateFirst && id <= kCmdTemplateLast) {
        // Template numbers start at 1, so kCmdTemplateFirst selects template 1. Choosing the
        // current template again skips the recalculation.
        const int fullMouthTemplate = id - kCmdTemplateFirst + 1;
        if (m_status.m_fullMouthLayout.m_nTemplate != fullMouthTemplate) {
            m_status.m_fullMouthLayout.m_nTemplate = fullMouthTemplate;
            CalcFullMouthLayout();
            Relayout();
        }
        return true;
    }
    return false;
}

// --- update ---

studyviewer::CommandSnapshot CUIStudyViewer::CommandSnapshotFor(int id) const
{
    // Fields that are not filled below keep the defaults of CommandSnapshot, which is how a
    // missing layout or configuration reaches computeState.
    CommandSnapshot s;
    const CUIStudyDisplayStatus &st = m_status;
    s.viewMode = st.m_nViewMode;
    s.filterMode = st.m_nFilterMode;
    s.focusedSeries = st.m_nFocusedSeries;
    s.applyScope = st.m_nApplyScope;
    if (const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = st.CurrentLayout()) {
        s.hasLayoutStatus = true;
        s.rows = layout->m_nRows;
        s.columns = layout->m_nColumns;
    }
    const std::vector<int32_t> &linked = st.m_seriesLayout.m_pLinked;
    s.verticalScroll = st.m_seriesLayout.m_bVerticalScroll != 0;
    // The same rule as in kCmdLinkAll, with an empty list not counting as linked, so the state
    // shown agrees with what the next click does.
    s.allLinked = !linked.empty() && std::all_of(linked.begin(), linked.end(), [](int32_t v) { return v != 0; });
    s.playing = st.m_cineLayout.m_bPlaying != 0;
    s.direction = st.m_cineLayout.m_nDirection;
    s.framesPerSecond = st.m_cineLayout.m_nFramesPerSecond;
    s.splitScout = st.m_crossRefLayout.m_bSplitScout != 0;
    s.syncSlicePosition = st.m_crossRefLayout.m_bSyncSlicePosition != 0;
    s.allLines = st.m_crossRefLayout.m_bAllLines != 0;
    s.cursor3D = st.m_crossRefLayout.m_b3DCursor != 0;
    s.fullMouthTemplate = st.m_fullMouthLayout.m_nTemplate;
    s.showToothCode = st.m_fullMouthLayout.m_bShowToothCode != 0;
    s.showFmxImageInfo = st.m_fullMouthLayout.m_bShowFmxImageInfo != 0;
    s.applyToAllViewTypes = st.m_mammoLayout.m_bApplyToAllViewTypes != 0;
    s.pageText = st.m_strPageText;
    s.statusText = st.m_strStatusText;
    // The only field that depends on the id; the others are the same for each command.
    s.listedElement = isListedElement(id);
    s.toolMode = st.m_nToolMode;
    s.showAnnotations = st.m_bShowAnnotations != 0;
    s.enableFileCommands = st.m_bEnableFileCommands != 0;
    s.enableCommand14120 = st.m_bEnableCommand14120 != 0;
    s.enableCommands14130 = st.m_bEnableCommands14130 != 0;
    s.enableCommand14600 = st.m_bEnableCommand14600 != 0;
    s.enableCommand14650 = st.m_bEnableCommand14650 != 0;
    if (const _USER_PARAM_ *config = GetUserConfiguration()) {
        s.marks = config->Config.Misc.UserMarks;
        s.freeLineIndex = config->Config.Misc.UserFreeLines.SelectedIndex;
        s.curveLineIndex = config->Config.Misc.UserCurveLines.SelectedIndex;
        s.clockFaceIndex = config->Config.Misc.UserClockFaces.SelectedIndex;
    }
    // The mark being applied is the mark tool's parameter.
    s.activeMark = st.m_strToolParam;
    return s;
}

// Takes a fresh snapshot for each id, so no cached state has to be invalidated when the status
// changes.
bool CUIStudyViewer::updateCommand(int id, platform::CommandState &state)
{
    return computeState(id, CommandSnapshotFor(id), state);
}
