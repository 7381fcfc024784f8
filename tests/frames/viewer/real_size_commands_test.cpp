// The real-size window's commands: the tool and operation tables, the zoom ids by mode, the
// pop-up menus (presets, marks, user lines, spine labels), the hide-annotation switch, its
// command states, the user's buttons and the viewer frame's routing while it is shown.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QAction>
#include <QDir>
#include <QTest>
// Local
#include "anno/core/anno_container.h"
#include "app/config_readers.h"
#include "app/frame_params.h"
#include "app/ini.h"
#include "app/process_objects.h"
#include "app/style_info.h"
#include "app/user_param.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance.h"
#include "platform/command_target.h"
#include "test_data.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/ribbon_element.h"
#include "ui/toolbar/my_tool_bar.h"
#include "view/layout/ui_expansive_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// Opens one image in a viewer fixture and shows it in the real-size window. `window` stays null
// when the image does not open, the window is not shown or the manager is of another type, so each
// test asserts it before calling mode(), which dereferences it without a check. `f` is declared
// first and so is destroyed last, after the two plain pointers into it.
struct Shown {
    explicit Shown(int mode, const char *file = "CT_small.dcm")
    {
        // The double-click mode is set before the image is opened and the window shown, so that
        // both run under it. The tests use 3 for the fitted picture and 1 for the mode in which
        // the zoom ids do nothing.
        f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = mode;
        cell = f.open(QString::fromLatin1(file));
        QCoreApplication::processEvents();
        if (cell && f.manager(0)->ShowExpansiveWindow(cell))
            window = dynamic_cast<CUIExpansiveWindowManager *>(f.manager(0)->GetExpansiveWindowManager());
    }
    // Read from the hosted viewer, not from the window, so a test can compare the two and see that
    // a tool chosen in the window has reached the picture.
    int mode() const { return window->GetHostedViewer()->GetInteractionMode(); }
    ViewerFixture f;
    CUIInstanceBase *cell = nullptr;
    CUIExpansiveWindowManager *window = nullptr;
};

// The entries of the menu the window opened last: "id text" each, submenus flattened.
QStringList openMenu()
{
    QStringList out;
    CMyPopupMenu *menu = GetMyContextMenuManager().ActivePopupMenu();
    // No open menu gives an empty list, the same result as a menu without entries; the tests use
    // it to show that a command opened nothing.
    if (!menu)
        return out;
    // A std::function, because the lambda calls itself by name for submenus and a lambda held in
    // an `auto` variable cannot do that.
    std::function<void(const QMenu *)> walk = [&](const QMenu *m) {
        for (QAction *action : m->actions()) {
            // A submenu adds its entries but not its own title, so a test that wants the titles
            // has to read them from the menu before calling this.
            if (action->menu())
                walk(action->menu());
            else if (!action->isSeparator())
                out << QStringLiteral("%1 %2").arg(CMyPopupMenu::CommandId(action)).arg(action->text());
        }
    };
    walk(menu);
    // The texts are already copied, so the menu can go. Closing it here keeps a later call from
    // reading this menu again when the next command opens none.
    menu->close();
    return out;
}

// The ids of the checked entries of the menu the window opened last (the menu stays open).
std::vector<int> checkedEntries()
{
    std::vector<int> out;
    // Looks at the top level only and leaves the menu open, so a test calls this before
    // openMenu(), which closes it.
    if (CMyPopupMenu *menu = GetMyContextMenuManager().ActivePopupMenu())
        for (QAction *action : menu->actions())
            if (action->isChecked())
                out.push_back(CMyPopupMenu::CommandId(action));
    return out;
}

// Asks the window for the state of one command, starting from a fresh CommandState so that nothing
// from an earlier query carries over.
platform::CommandState stateOf(CUIExpansiveWindowManager *window, int id)
{
    platform::CommandState state;
    window->updateCommand(id, state);
    return state;
}

} // namespace

// Each tool id has to change the mode of both the window and its hosted viewer. The operation ids
// are only looked up in the table, except 14770, which is run to show that an operation changes
// the copy and leaves the source cell as it was.
TEST(RealSizeCommands, ToolsAndOperationsComeFromTheTables)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    const std::pair<int, int> tools[] = {{15310, 14}, {14430, 29}, {14571, 77}, {17440, 98}, {15495, 102}};
    for (const auto &[id, tool] : tools) {
        s.window->onCommand(id);
        EXPECT_EQ(s.mode(), tool) << id;
        EXPECT_EQ(s.window->GetInteractionMode(), tool) << id;
    }
    const std::pair<int, int> operations[] = {{14770, 4}, {14981, 10}, {15592, 29}, {15594, 28}};
    for (const auto &[id, operation] : operations)
        EXPECT_EQ(viewercmd::ImageOperationOf(id), operation) << id;
    // Taken before the command and compared with both pictures afterwards: the copy must differ
    // from it, the source must still equal it.
    const int invert = s.window->GetHostedViewer()->GetImageGeometry()->Invert;
    s.window->onCommand(14770);
    EXPECT_NE(s.window->GetHostedViewer()->GetImageGeometry()->Invert, invert);
    EXPECT_EQ(s.cell->GetImageGeometry()->Invert, invert); // the source waits for the close
}

// The same zoom ids are tried in two double-click modes. In mode 1 they are disabled and change
// neither tool nor zoom; in mode 3 they select tools or rescale the picture.
TEST(RealSizeCommands, ZoomIdsActOnlyWhereTheImageIsFitted)
{
    ZAVRIX_REQUIRE_PYDICOM();
    {
        // This window and its fixture live only to the end of the block, so the one in mode 3
        // below starts from a new viewer.
        Shown s(1);
        ASSERT_TRUE(s.window);
        for (int id : {14780, 14790, 14800, 14820}) {
            const double zoom = s.window->GetHostedViewer()->GetDisplayStatus().zoomFactor;
            s.window->onCommand(id);
            EXPECT_EQ(s.mode(), 9) << id;
            EXPECT_DOUBLE_EQ(s.window->GetHostedViewer()->GetDisplayStatus().zoomFactor, zoom) << id;
            EXPECT_FALSE(stateOf(s.window, id).enabled) << id;
        }
    }
    Shown s(3);
    ASSERT_TRUE(s.window);
    for (const auto &[id, tool] : {std::pair{14800, 8}, {14801, 8}, {14820, 10}}) {
        // 14810 puts the tool back to 9 first. 14800 and 14801 both give tool 8, so without this
        // step the second would pass even if it did nothing.
        s.window->onCommand(14810);
        s.window->onCommand(id);
        EXPECT_EQ(s.mode(), tool) << id;
    }
    EXPECT_TRUE(stateOf(s.window, 14800).enabled);
    EXPECT_TRUE(stateOf(s.window, 14801).enabled);

    // The operations: "x 0.5" halves the zoom of the fitted picture, "1:1" shows one image pixel
    // per screen pixel, "Fit" goes back to the fitted picture.
    CUIExpansiveViewer *viewer = s.window->GetHostedViewer();
    // Kept as the reference for all three operations. With a fitted scale of 3.75, for example,
    // 14802 must give 1.875, 14790 exactly 1.0 and 14780 3.75 again. The check that it is above
    // 1.0 keeps "1:1" and "Fit" from being the same result.
    const double fitted = viewer->GetDisplayStatus().displayScale;
    ASSERT_GT(fitted, 1.0); // 128 pixels in a window of at least 640 x 480
    s.window->onCommand(14802);
    EXPECT_DOUBLE_EQ(viewer->GetDisplayStatus().displayScale, fitted * 0.5);
    s.window->onCommand(14790);
    EXPECT_DOUBLE_EQ(viewer->GetDisplayStatus().displayScale, 1.0);
    s.window->onCommand(14780);
    EXPECT_DOUBLE_EQ(viewer->GetDisplayStatus().displayScale, fitted);
}

// Follows a preset from the ini file through the menu to the copy, and on to the source cell when
// the window closes, then checks the limit of ten entries with a list of eleven.
TEST(RealSizeCommands, PresetMenuHoldsAtMostTenAndAPickWindowsTheCopyOnly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    Shown s(3);
    ASSERT_TRUE(s.window);
    const CIni ini(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/window_level_presets.ini"))));
    // Emptied before reading so that the six entries expected below can come only from the ini
    // file.
    s.f.config.Config.WindowLevelPresets.Presets.clear();
    ASSERT_EQ(ReadWindowLevelPresets(&ini, &s.f.config.Config.WindowLevelPresets), 1);
    s.f.config.Config.WindowLevelPresets.CurrentModality = QStringLiteral("CT");
    s.window->onCommand(14760);
    EXPECT_EQ(s.mode(), 1);
    const QStringList six = openMenu();
    ASSERT_EQ(six.size(), 6) << six.join(u'\n').toStdString();
    EXPECT_EQ(six.front(), QStringLiteral("14920 [1] CT - Brain (W:80 L:40)"));

    // A copy of the values, not a pointer: a pointer would show any change made to the cell, and
    // the comparison after the pick could never fail.
    const _IMAGE_PIXEL_INFO_ source = *s.cell->GetImageGeometry();
    s.window->onCommand(14920);
    EXPECT_EQ(s.window->GetHostedViewer()->GetImageGeometry()->GetWindowCenter(), 40);
    EXPECT_EQ(s.window->GetHostedViewer()->GetImageGeometry()->GetWindowWidth(), 80);
    EXPECT_EQ(s.cell->GetImageGeometry()->WindowLow, source.WindowLow);
    // Closing is the step that hands the window over. Just before it the cell still has its old
    // WindowLow; after it the cell reports the preset's width of 80. The window object itself
    // remains and is used again below.
    s.f.manager(0)->CloseExpansiveWindow();
    EXPECT_EQ(s.cell->GetImageGeometry()->GetWindowWidth(), 80);

    // Eleven presets: ten entries, the last "[0]" on 14929.
    _WINDOW_LEVEL_PRESET_LIST_ &list = s.f.config.Config.WindowLevelPresets;
    list.Presets.clear();
    // Width and level differ per entry, so the text shows which preset it came from: the tenth, i
    // = 9, is P9 with W 109 and L 19 on id 14920 + 9 = 14929. P10 gets no entry.
    for (int i = 0; i < 11; ++i)
        list.Presets.push_back({QStringLiteral("CT"), QStringLiteral("P%1").arg(i), 0, 100 + i, 10 + i});
    ASSERT_TRUE(s.f.manager(0)->ShowExpansiveWindow(s.cell));
    s.window->onCommand(14760);
    const QStringList ten = openMenu();
    ASSERT_EQ(ten.size(), 10);
    EXPECT_EQ(ten.back(), QStringLiteral("14929 [0] CT - P9 (W:109 L:19)"));
    // The last preset is held outside the fixture's configuration, so it is cleared here to keep
    // this test's pick from reaching later tests.
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
}

// Marks and free lines follow the same pattern: one id opens the menu, and the ids after it pick
// an entry by its position in the configured list. The tool has to change only when the pick names
// something usable.
TEST(RealSizeCommands, MarksAndUserLines)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    // A reference into the live configuration: each new list assigned to it is what the next
    // command reads.
    QStringList &marks = s.f.config.Config.Misc.UserMarks;
    // With a single mark there is nothing to choose, so the button takes up tool 20 at once and
    // opens no menu.
    marks = {QStringLiteral("R")};
    s.window->onCommand(15370);
    EXPECT_EQ(s.mode(), 20);
    EXPECT_TRUE(openMenu().isEmpty());

    marks = {QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("AP")};
    s.window->onCommand(15370);
    EXPECT_EQ(openMenu(), QStringList({"15372 R", "15373 L", "15374 AP"}));
    // Back to tool 9, so that tool 20 after the next line comes from the pick and not from the
    // button pressed before. Entries count from 15372, which makes 15374 the third mark, "AP".
    s.window->onCommand(14810);
    s.window->onCommand(15374);
    EXPECT_EQ(s.mode(), 20);
    // Past the list, or an empty text: nothing but the refresh.
    s.window->onCommand(14810);
    // 15380 would be the mark at index 8, past the three in the list. The tool therefore stays at
    // the 9 that 14810 has just set.
    s.window->onCommand(15380);
    marks = {QString()};
    s.window->onCommand(15370);
    EXPECT_EQ(s.mode(), 9);

    _USER_FREE_LINE_DATA_ &lines = s.f.config.Config.Misc.UserFreeLines;
    lines.Entries.clear();
    // Three lines give four menu entries: "Default" on 15501, which selects index -1, then 15502
    // to 15504 for indexes 0 to 2.
    for (int i = 0; i < 3; ++i)
        lines.Entries.push_back(_USER_FREE_LINE_PROPERTY_(QStringLiteral("Line %1").arg(i), COLORREF(0x0000FF + i), 3 + i));
    // Copied so the end of the test can show that choosing a user line records only its index and
    // does not overwrite the configured free line style.
    const _FONT_LINE_STYLE_ before = s.f.config.Config.StyleInfo.FreeLineStyle;
    s.window->onCommand(15501);
    EXPECT_EQ(lines.SelectedIndex, -1);
    EXPECT_EQ(s.mode(), 21);
    s.window->onCommand(15500);
    // Has to come before openMenu(), which closes the menu whose check marks are read here.
    EXPECT_EQ(checkedEntries(), std::vector<int>({15501}));
    const QStringList menu = openMenu();
    ASSERT_EQ(menu.size(), 4);
    EXPECT_EQ(menu.front(), QStringLiteral("15501 Default"));
    s.window->onCommand(15504);
    EXPECT_EQ(lines.SelectedIndex, 2);
    EXPECT_EQ(s.mode(), 21);
    s.window->onCommand(15500);
    EXPECT_EQ(checkedEntries(), std::vector<int>({15504}));
    // Called only to close the menu that checkedEntries() left open.
    openMenu();
    EXPECT_TRUE(s.f.config.Config.StyleInfo.FreeLineStyle == before);
}

// A label id selects tool 63 and writes the chosen label into the shared command words, where the
// next checks read it. The label texts belonging to the ids are checked at the end, from the menu.
TEST(RealSizeCommands, SpineLabelsStartFromTheChosenLabel)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    // Bound to the array in the configuration, so it shows each command's result without being
    // read again.
    const int(&words)[4] = s.f.config.Config.AnnoDefaultData.CommandWords;
    // 14231 is "L1" and 14276 the disc "S4-S5". The first sets words[0] to 0 and words[3] to 20,
    // the second sets them to 1 and 31, so both words have to change between the two picks.
    s.window->onCommand(14231);
    EXPECT_EQ(words[3], 20);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(s.mode(), 63);
    s.window->onCommand(14276);
    EXPECT_EQ(words[3], 31);
    EXPECT_EQ(words[0], 1);
    s.window->onCommand(14810);
    // 14230 lies just below the first label used here and must pick nothing: the tool stays at the
    // 9 set by the line before. 14200 is the button that selects the tool and opens the menu.
    s.window->onCommand(14230);
    EXPECT_EQ(s.mode(), 9);
    s.window->onCommand(14200);
    EXPECT_EQ(s.mode(), 63);
    QStringList submenus;
    // The titles are collected while the menu is still open, since openMenu() drops them when it
    // flattens the submenus.
    if (CMyPopupMenu *popup = GetMyContextMenuManager().ActivePopupMenu())
        for (QAction *action : popup->actions())
            if (action->menu())
                submenus << action->text();
    EXPECT_EQ(submenus,
              QStringList({"Cervical Spine", "Thoracic Spine", "Lumbar Spine", "Sacral Spine", "Cervical Disc",
                           "Thoracic Disc", "Lumbar Disc", "Sacral Disc"}));
    const QStringList menu = openMenu();
    EXPECT_TRUE(menu.contains(QStringLiteral("14231 L1")));
    EXPECT_TRUE(menu.contains(QStringLiteral("14276 S4-S5")));
    EXPECT_TRUE(menu.contains(QStringLiteral("14251 C7-T1")));
}

// One command has to reach three places: the manager's display status, the hosted viewer's display
// status and the state of the drawing buttons. The tool in use is an annotation tool, so it has to
// give way to tool 9.
TEST(RealSizeCommands, HidingAnnotationsPansAndDisablesTheDrawingButtons)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    _CUSTOM_TOOLBAR_ELEMENT_ distance;
    distance.CommandId = 15310;
    distance.Text = QStringLiteral("Distance");
    ASSERT_TRUE(s.window->AddCustomButton(&distance));
    s.window->onCommand(15310);
    EXPECT_TRUE(stateOf(s.window, 15310).checked);
    s.window->onCommand(15580);
    EXPECT_EQ(s.f.manager(0)->GetDisplayStatus().m_bShowAnnotations, 0);
    EXPECT_EQ(s.window->GetHostedViewer()->GetDisplayStatus().showAnnotations, 0);
    EXPECT_EQ(s.mode(), 9);
    EXPECT_TRUE(stateOf(s.window, 15580).checked);
    EXPECT_FALSE(stateOf(s.window, 15310).enabled);
}

TEST(RealSizeCommands, TheRibbonFollowsCommandsGivenInTheWindow)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    CMyRibbonBar *bar = s.f.frame(0)->GetRibbonBar();
    ASSERT_TRUE(bar->ActivateCategoryByKey(10851));
    // Looks the element up anew for each check instead of keeping a pointer across commands that
    // may change the ribbon.
    const auto distance = [bar] { return bar->FindByID(15310, true, true); };
    ASSERT_TRUE(distance());
    // Given on the window's own toolbar, not through the frame.
    s.window->onCommand(15310);
    // Lets queued updates run before the ribbon is read; the command was given to the window, and
    // the ribbon belongs to the frame.
    QCoreApplication::processEvents();
    EXPECT_TRUE(distance()->IsChecked());
    s.window->onCommand(15580);
    QCoreApplication::processEvents();
    EXPECT_FALSE(distance()->IsChecked());
    EXPECT_TRUE(distance()->IsDisabled());
}

TEST(RealSizeCommands, AnnotationToolCommandsAreTheListedOnes)
{
    static const int listed[] = {
        14200, 14330, 14332, 14334, 14336, 14400, 14410, 14420, 14425, 14430, 14433, 14436, 14438, 14439, 14440,
        14445, 14450, 14453, 14455, 14458, 14460, 14463, 14465, 14470, 14475, 14480, 14485, 14490, 14491, 14493,
        14495, 14500, 14502, 14503, 14504, 14513, 14515, 14518, 14520, 14522, 14525, 14530, 14535, 14540, 14545,
        14547, 14549, 14551, 14553, 14555, 14557, 14559, 14560, 14561, 14570, 14571, 14572, 14573, 14574, 14575,
        14580, 14582, 14584, 14590, 15300, 15310, 15312, 15320, 15330, 15335, 15340, 15350, 15360, 15370, 15480,
        15485, 15490, 15495, 15500, 15520, 15590, 15592, 15594, 17000, 17001, 17010, 17011, 17013, 17020, 17021,
        17030, 17200, 17201, 17202, 17210, 17211, 17212, 17400, 17410, 17420, 17430, 17440};
    // Guards the list itself: an entry dropped or added by mistake is reported as a wrong count
    // before the long comparison below.
    ASSERT_EQ(std::size(listed), 102u);
    std::vector<int> found;
    // Scans a wide range rather than testing the listed ids alone, so an id wrongly accepted is
    // found too. The scan goes upwards, so the list above must stay in ascending order for the
    // vectors to be equal.
    for (int id = 10000; id <= 30000; ++id)
        if (viewercmd::IsAnnotationToolCommand(id))
            found.push_back(id);
    EXPECT_EQ(found, std::vector<int>(std::begin(listed), std::end(listed)));
    // Near neighbours that are not tools, among them 15372 and 17031, which are entries of the
    // mark and clock face menus; only their buttons 15370 and 17030 are in the list.
    for (int id : {14700, 14830, 15540, 15372, 17031})
        EXPECT_FALSE(viewercmd::IsAnnotationToolCommand(id)) << id;
}

// Follows a user's button through adding, removal by its menu and a change of icon size. The
// record in the configuration and the toolbar have to agree after each step, because the toolbar
// is filled again from the record when the size changes.
TEST(RealSizeCommands, TheUsersButtonsComeAndGo)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    CMyToolBar *bar = s.window->GetToolBar();
    // The number of fixed buttons, taken while the user has none; the later counts are all
    // relative to it.
    const int fixed = bar->GetCount();
    // As the ribbon's "Add to Real Size Toolbar..." on Distance does.
    _CUSTOM_TOOLBAR_ELEMENT_ distance;
    distance.CommandId = 15310;
    distance.Text = QStringLiteral("Distance");
    distance.SmallImageIndex = 3;
    _TOOLBAR_PARAM_ *record = s.f.frame(0)->RibbonToolbarConfig(CSubFrameViewer::EnlargedImageToolbar);
    ASSERT_TRUE(record);
    // The record keeps the button, and the call after it tells the shown toolbar. Both are needed
    // here; further down only the record is filled, and the change of icon size brings the button
    // in.
    record->Buttons.push_back(distance);
    s.f.frame(0)->OnRibbonToolbarCommandAdded(distance, CSubFrameViewer::EnlargedFrameToolbar);
    ASSERT_EQ(bar->GetCount(), fixed + 1);
    EXPECT_GT(bar->CommandToIndex(15310), bar->CommandToIndex(14810));
    s.window->onCommand(15310);
    s.window->RefreshToolbar();
    EXPECT_TRUE(stateOf(s.window, 15310).checked);

    // A right click on a fixed button opens nothing; on the user's button the removal.
    s.window->onMessage(platform::Message {0x0111, 0, (517 << 16) | 19603});
    EXPECT_TRUE(openMenu().isEmpty());
    // The message carries two values in one number: the event 517 in the upper 16 bits and the
    // button's command id in the lower 16.
    s.window->onMessage(platform::Message {0x0111, 0, (517 << 16) | 15310});
    EXPECT_EQ(openMenu(), QStringList({"19701 Remove from Real Size Toolbar..."}));
    // The command does not say which button is meant; that comes from the right click before it.
    // The button must leave both the toolbar and the record, or it would return the next time the
    // toolbar is filled.
    s.window->onCommand(19701);
    EXPECT_EQ(bar->GetCount(), fixed);
    EXPECT_FALSE(record->ContainsCommand(15310));

    // Larger icons: the fixed buttons again, then the user's.
    record->Buttons.push_back(distance);
    s.f.frame(0)->SetLargeIcons(true);
    // Fetched again after the change of size instead of going on with `bar`.
    CMyToolBar *large = s.window->GetToolBar();
    ASSERT_EQ(large->GetCount(), fixed + 1);
    EXPECT_EQ(large->GetButton(0)->GetID(), 19603);
    EXPECT_GT(large->CommandToIndex(15310), large->CommandToIndex(14810));
    EXPECT_EQ(large->GetImageSize(), QSize(32, 32));

    // A user's button shows its ribbon picture, whatever index it has, never a fixed button's.
    for (int index = 0; index < 60; ++index) {
        distance.SmallImageIndex = index;
        ASSERT_TRUE(s.window->AddCustomButton(&distance));
        // The new button stands last, so its picture is read at GetCount() - 1. It is removed at
        // the end of each round so the next index is tried on a new button.
        const int picture = large->GetButton(large->GetCount() - 1)->GetImage();
        for (int fixedId : {19603, 19606, 19604, 19605, 14700, 14810})
            EXPECT_NE(picture, large->GetButton(large->CommandToIndex(fixedId))->GetImage()) << index << " " << fixedId;
        s.window->RemoveCustomButton(15310);
    }
}

// While the window is shown, the frame passes a tool command to it and the cell keeps its own
// tool. Once the window is closed, the same id on the same frame reaches the cell.
TEST(RealSizeCommands, TheFrameRoutesToTheShownWindow)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    CSubFrameViewer *frame = s.f.frame(0);
    const int before = s.cell->GetDisplayStatus().interactionMode;
    frame->onCommand(15310); // the ribbon's Distance
    EXPECT_EQ(s.mode(), 14);
    EXPECT_EQ(s.cell->GetDisplayStatus().interactionMode, before);
    platform::CommandState state;
    frame->updateCommand(14040, state);
    EXPECT_FALSE(state.enabled);
    // The first query left `enabled` false. Without a fresh state the check on 14010 would pass
    // even if updateCommand() did nothing.
    state = {};
    frame->updateCommand(14010, state);
    EXPECT_FALSE(state.enabled);

    s.f.manager(0)->CloseExpansiveWindow();
    frame->onCommand(15310);
    EXPECT_EQ(s.cell->GetDisplayStatus().interactionMode, 14);
}

TEST(RealSizeCommands, TheRibbonsPresetsMarksLinesAndHideReachTheShownWindowOnly)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    Shown s(3);
    ASSERT_TRUE(s.window);
    CSubFrameViewer *frame = s.f.frame(0);
    // Closed for a moment because the frame sends commands to the window while it is shown; only
    // now can 15310 give the study tool 14, which differs from every tool the window takes up
    // below.
    s.f.manager(0)->CloseExpansiveWindow();
    frame->onCommand(15310); // the study draws distances
    ASSERT_EQ(s.cell->GetDisplayStatus().interactionMode, 14);
    ASSERT_TRUE(s.f.manager(0)->ShowExpansiveWindow(s.cell));
    const _IMAGE_PIXEL_INFO_ source = *s.cell->GetImageGeometry();

    _WINDOW_LEVEL_PRESET_LIST_ &presets = s.f.config.Config.WindowLevelPresets;
    // The last two numbers are width and level: 80 and 40, as the two checks after the command
    // expect.
    presets.Presets = {{QStringLiteral("CT"), QStringLiteral("Brain"), 0, 80, 40}};
    presets.CurrentModality = QStringLiteral("CT");
    frame->onCommand(14920); // the ribbon's first preset
    EXPECT_EQ(s.window->GetHostedViewer()->GetImageGeometry()->GetWindowWidth(), 80);
    EXPECT_EQ(s.window->GetHostedViewer()->GetImageGeometry()->GetWindowCenter(), 40);
    EXPECT_EQ(s.cell->GetImageGeometry()->WindowLow, source.WindowLow);
    EXPECT_EQ(s.cell->GetImageGeometry()->WindowHigh, source.WindowHigh);

    s.f.config.Config.Misc.UserMarks = {QStringLiteral("R"), QStringLiteral("L")};
    // Marks start at 15372, so 15373 is the second, "L".
    frame->onCommand(15373);
    EXPECT_EQ(s.mode(), 20);
    EXPECT_EQ(s.window->GetMarkText(), QStringLiteral("L"));

    _USER_FREE_LINE_DATA_ &lines = s.f.config.Config.Misc.UserFreeLines;
    lines.Entries = {_USER_FREE_LINE_PROPERTY_(QStringLiteral("A"), COLORREF(0xFF), 2),
                     _USER_FREE_LINE_PROPERTY_(QStringLiteral("B"), COLORREF(0xFF00), 4)};
    const _FONT_LINE_STYLE_ before = s.f.config.Config.StyleInfo.FreeLineStyle;
    // Lines start at 15502, so 15503 is index 1, the line "B".
    frame->onCommand(15503);
    EXPECT_EQ(s.mode(), 21);
    EXPECT_EQ(lines.SelectedIndex, 1);
    EXPECT_TRUE(s.f.config.Config.StyleInfo.FreeLineStyle == before);

    // Hiding annotations pans the window and leaves the study's tool.
    frame->onCommand(15580);
    EXPECT_EQ(s.mode(), 9);
    EXPECT_EQ(s.window->GetHostedViewer()->GetDisplayStatus().showAnnotations, 0);
    EXPECT_EQ(s.cell->GetDisplayStatus().interactionMode, 14);
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
}

TEST(RealSizeCommands, StudyOnlyRowsClockFaceAndRatio)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    // Reset, select all, the calibration tools and the hidden zoom id act on the study only.
    s.window->onCommand(14770);
    // Read after 14770 has inverted the copy. The picture is thus no longer in its first state,
    // and a reset or a second inversion by one of the ids below would show.
    const int inverted = s.window->GetHostedViewer()->GetImageGeometry()->Invert;
    for (int id : {14710, 14720, 14721, 14730, 14910, 15540, 15541}) {
        s.window->onCommand(id);
        EXPECT_EQ(s.mode(), 9) << id;
        EXPECT_EQ(s.window->GetHostedViewer()->GetImageGeometry()->Invert, inverted) << id;
    }
    // The ratio button offers its three tools and selects none of them itself.
    s.window->onCommand(14490);
    EXPECT_EQ(s.mode(), 9);
    EXPECT_EQ(openMenu(), QStringList({"14491 4 Points Ratio", "14493 3 Points Ratio", "14495 CT Ratio"}));
    // The choice from the menu, not the button, selects the tool: 14490 left it at 9, and 14493
    // sets 48.
    s.window->onCommand(14493);
    EXPECT_EQ(s.mode(), 48);
    // The clock face is taken up before its menu opens.
    _USER_CLOCK_FACE_DATA_ &faces = s.f.config.Config.Misc.UserClockFaces;
    faces.Faces = {_USER_CLOCK_FACE_PROPERTY_(QStringLiteral("Hip"), 0xFF, 2),
                   _USER_CLOCK_FACE_PROPERTY_(QStringLiteral("Knee"), 0xFF00, 3)};
    // Unlike the ratio button, this one selects its tool, 93, by itself; the menu then only
    // chooses the face, with "Default" on 17031 and the user's faces from 17032 on.
    s.window->onCommand(17030);
    EXPECT_EQ(s.mode(), 93);
    EXPECT_EQ(openMenu(), QStringList({"17031 Default", "17032 Hip", "17033 Knee"}));
}

TEST(RealSizeCommands, BadInputDoesNothingButRefresh)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Shown s(3);
    ASSERT_TRUE(s.window);
    // 200 marks: the menu holds the first hundred.
    QStringList &marks = s.f.config.Config.Misc.UserMarks;
    marks.clear();
    // The hundredth mark, M99, has id 15372 + 99 = 15471. Two hundred entries would run up to
    // 15571 and over the ids of other tools, such as 15480 and 15500.
    for (int i = 0; i < 200; ++i)
        marks << QStringLiteral("M%1").arg(i);
    s.window->onCommand(15370);
    const QStringList menu = openMenu();
    ASSERT_EQ(menu.size(), 100);
    EXPECT_EQ(menu.back(), QStringLiteral("15471 M99"));
    s.window->onCommand(15471);
    EXPECT_EQ(s.window->GetMarkText(), QStringLiteral("M99"));

    // Buttons of id 0 are skipped; an id the ribbon lacks is kept without a text; forty more fit.
    _TOOLBAR_PARAM_ *record = s.f.frame(0)->RibbonToolbarConfig(CSubFrameViewer::EnlargedImageToolbar);
    ASSERT_TRUE(record);
    CMyToolBar *bar = s.window->GetToolBar();
    const int fixed = bar->GetCount();
    _CUSTOM_TOOLBAR_ELEMENT_ none, unknown;
    unknown.CommandId = 12345;
    // 42 records with the forty added below, of which `none` has id 0 and gets no button: hence
    // fixed + 41 further down.
    record->Buttons = {none, unknown};
    for (int i = 0; i < 40; ++i) {
        _CUSTOM_TOOLBAR_ELEMENT_ e;
        e.CommandId = unsigned(15300 + i);
        record->Buttons.push_back(e);
    }
    EXPECT_FALSE(s.window->AddCustomButton(&none));
    // The buttons were written to the record only; setting the icon size makes the toolbar take
    // them up, and it is fetched again afterwards.
    s.f.frame(0)->SetLargeIcons(false);
    bar = s.window->GetToolBar();
    EXPECT_EQ(bar->GetCount(), fixed + 41);
    s.window->RefreshToolbar();
    s.window->onMessage(platform::Message {0x0111, 0, (517 << 16) | 12345});
    EXPECT_EQ(openMenu(), QStringList({"19701 Remove from Real Size Toolbar..."}));

    // With no image shown every command only refreshes.
    s.f.manager(0)->CloseExpansiveWindow();
    ASSERT_FALSE(s.window->GetHostedViewer()->GetInstance());
    // Covers one id of each kind, along with an unknown one and 0. Each has to be reported as
    // handled, and the window and its viewer must still agree on the tool.
    for (int id : {15310, 14770, 14920, 15372, 15502, 14231, 14802, 12345, 0}) {
        EXPECT_TRUE(s.window->onCommand(id)) << id;
        EXPECT_EQ(s.window->GetInteractionMode(), s.window->GetHostedViewer()->GetInteractionMode()) << id;
    }
}

TEST(RealSizeCommands, TheFramesOwnCommandGoesToTheFrameOfTheWindowsScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Built by hand because Shown works with the first screen only. Here the image opens on the
    // second of two, so a command sent to the wrong frame can be told apart.
    ViewerFixture f(2);
    f.config.Config.DefaultViewOptions.MouseEventLeftButtonDoubleClick = 3;
    CUIInstanceBase *cell = f.open(QStringLiteral("CT_small.dcm"), 1);
    ASSERT_TRUE(cell);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.manager(1)->ShowExpansiveWindow(cell));
    auto *window = dynamic_cast<CUIExpansiveWindowManager *>(f.manager(1)->GetExpansiveWindowManager());
    ASSERT_TRUE(window);
    // 14650 belongs to the frame of the second screen, not to the main window around it.
    EXPECT_EQ(window->GetOwnerFrame(), f.frame(1));
    EXPECT_TRUE(window->RunCommand(14650, 0));
    // The window has to stay open after the frame's command has been run from it.
    EXPECT_TRUE(window->isVisible());
}
