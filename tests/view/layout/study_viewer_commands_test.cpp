// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QPointer>
#include <QSet>
#include <QTest>
// std
#include <set>
// Local
#include "app/user_item_lists.h"
#include "app/user_param.h"
#include "model/series.h"
#include "model/study.h"
#include "ui/toolbar/my_tool_bar.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/toolbar_codes.h"
#include "view/layout/my_series_list_dlg.h"
#include "view/layout/study_viewer_commands.h"
#include "view/layout/ui_series_base.h"
#include "viewer_test_support.h"

using namespace studyviewer;
using namespace viewertest;

namespace {

// A frame that takes commands and messages and writes them down.
class RecordingFrame : public TestFrame, public platform::CommandTarget, public platform::MessageReceiver {
public:
    // The two vectors grow together, so activeAtCommand[i] is the study that was active when
    // commands[i] arrived. Returning true tells the caller that the frame took the command.
    bool onCommand(int id) override
    {
        commands.push_back(id);
        activeAtCommand.push_back(activeOnCommand ? activeOnCommand() : nullptr);
        return true;
    }
    // Messages are kept by value, so a test can read their id, wParam and lParam after the sender
    // has returned. The answer 1 stands for handled.
    qintptr onMessage(const platform::Message &message) override
    {
        messages.push_back(message);
        return 1;
    }
    std::vector<int> commands;
    std::vector<CUIStudyBase *> activeAtCommand;
    std::vector<platform::Message> messages;
    // Asked at the moment a command arrives, not later, which is what lets a test prove the order
    // "activate, then forward". Left unset, a null is recorded instead.
    std::function<CUIStudyBase *()> activeOnCommand;
};

// A screen in a recording frame with generated studies.
struct RecordingScreen {
    // The steps build on each other: manager() looks up screen 0, so CreateStudyViewerManager must
    // have run before the geometry is set, and both managers exist before ConnectScreens is
    // called. The viewer gets plain addresses of config and frame, which therefore have to outlive
    // it.
    RecordingScreen()
    {
        RegisterStudyViewerManagerFactory();
        viewer = std::make_unique<CMyViewerManager>(&config);
        viewer->CreateStudyManager(0);
        viewer->CreateStudyViewerManager(0, &frame);
        manager()->setGeometry(frame.rect());
        frame.show();
        viewer->ConnectScreens();
        // The callback captures this, so the struct has to stay where it was built; the unique_ptr
        // member already rules out copying.
        frame.activeOnCommand = [this] { return manager()->GetActiveStudy(); };
    }
    // Takes the viewer down while the frame and the configuration it points to are still alive.
    // Reverse member order would do the same; the explicit reset keeps that true if the members
    // are ever reordered.
    ~RecordingScreen() { viewer.reset(); }
    CUIStudyViewerManager *manager() const
    {
        return dynamic_cast<CUIStudyViewerManager *>(viewer->GetStudyViewerManager(0));
    }
    // Gives null when the window at that index is of another type, so tests assert the result
    // where it matters. The manager itself is not checked.
    CUIStudyViewer *study(int index) const { return qobject_cast<CUIStudyViewer *>(manager()->GetStudyAt(index)); }
    // The record is taken by value so that a temporary from generatedStudy() has an address to
    // pass on. That address is good only for the duration of the call. The tests expect 1 for a
    // study that was added.
    int add(_INSTANCE_ATTRIBUTE_INFO_ record) { return viewer->GetStudyManager(0)->AddStudy(&record); }

    // Tests go on editing this after the studies exist, and expect toolbar menus and forwarding to
    // follow the edits.
    _USER_PARAM_ config;
    RecordingFrame frame;
    std::unique_ptr<CMyViewerManager> viewer;
};

// Leaves all other fields at their defaults, so a difference between two such snapshots can come
// from the view mode alone.
CommandSnapshot snapshotInMode(int mode)
{
    CommandSnapshot s;
    s.viewMode = mode;
    return s;
}

} // namespace

// An id of 0 means that no button stands for the mode: so it is for modes 2 and 3, and for -1 and
// 103. Some modes carry a second id besides the first, as mode 48 does with 14493 and 14490.
TEST(StudyViewerCommands, ToolModesNameTheirButtons)
{
    EXPECT_EQ(ToolModeCommand(0).id, 14700);
    EXPECT_EQ(ToolModeCommand(102).id, 15495);
    EXPECT_EQ(ToolModeCommand(2).id, 0);
    EXPECT_EQ(ToolModeCommand(3).id, 0);
    EXPECT_EQ(ToolModeCommand(4).alternative, 14763);
    EXPECT_EQ(ToolModeCommand(48).id, 14493);
    EXPECT_EQ(ToolModeCommand(48).alternative, 14490);
    EXPECT_EQ(ToolModeCommand(63).id, 14200);
    EXPECT_EQ(ToolModeCommand(103).id, 0);
    EXPECT_EQ(ToolModeCommand(-1).id, 0);
    EXPECT_TRUE(IsAnnotationToolCommand(15370));
    EXPECT_FALSE(IsAnnotationToolCommand(14700));
}

TEST(StudyViewerCommands, UpdateRulesPerViewMode)
{
    // Every own id answers in every mode; the filter and series controls only in 0 and 60.
    for (int mode : {0, 10, 20, 30, 50, 60}) {
        for (int id = kCmdOwnFirst; id <= kCmdOwnLast; ++id) {
            // Fresh for each id, so an enabled or checked flag left by the previous id cannot leak
            // into this check.
            platform::CommandState state;
            const bool known = computeState(id, snapshotInMode(mode), state);
            // The expected set is spelled out by number, apart from the constants, so a changed or
            // dropped id shows up here. Gaps count too: 19903 lies within 19901..19912 but is
            // excluded, so computeState must return false for it.
            const bool own = (id >= 19810 && id <= 19816) || id == 19820 || id == 19825 || id == 19826 || id == 19830
                || id == 19835 || id == 19860 || id == 19862 || id == 19865 || id == 19866 || id == 19880
                || (id >= 19901 && id <= 19912 && id != 19903 && id != 19904) || id == 19915
                || (id >= 19921 && id <= 19924) || (id >= 19931 && id <= 19937) || (id >= 19941 && id <= 19944)
                || id == 19950 || id == 19951;
            // These four ids are computed but not compared, so this loop asserts nothing about
            // them.
            if (id == 19811 || id == 19812 || id == 19813 || id == 19814)
                continue;
            EXPECT_EQ(known, own) << id << " in mode " << mode;
            if (id == kCmdSelectedSeries || id == kCmdSelectedImagesOnly || id == kCmdKeyImagesOnly) {
                EXPECT_EQ(state.enabled, mode == 0 || mode == 60) << id << " in mode " << mode;
            }
        }
    }
    // One snapshot drives several button groups at once. In each group the value picks one button
    // and a neighbour must stay unchecked: filterMode 2 checks the key images and not the selected
    // images, direction 2 checks yoyo and not forward, template 4 checks 19934 and not 19932.
    CommandSnapshot s;
    s.framesPerSecond = 10;
    s.filterMode = 2;
    s.applyScope = 1;
    s.playing = true;
    s.direction = 2;
    s.fullMouthTemplate = 4;
    s.pageText = QStringLiteral("2 of 5");
    s.statusText = QStringLiteral("Srs:3 Img:11");
    // Captures the snapshot by reference, so the changes made to s further down take effect in
    // later calls. The return value of computeState is dropped; an unknown id would show up only
    // as a default state.
    const auto state = [&s](int id) {
        platform::CommandState st;
        computeState(id, s, st);
        return st;
    };
    EXPECT_EQ(state(kCmdCineRateText).text, QStringLiteral("10 fps"));
    EXPECT_EQ(state(kCmdPageText).text, QStringLiteral("2 of 5"));
    EXPECT_EQ(state(kCmdCountText).text, QStringLiteral("Srs:3 Img:11"));
    EXPECT_TRUE(state(kCmdKeyImagesOnly).checked);
    EXPECT_FALSE(state(kCmdSelectedImagesOnly).checked);
    EXPECT_TRUE(state(kCmdApplySelectedImages).checked);
    EXPECT_FALSE(state(kCmdApplyThisSeries).checked);
    EXPECT_TRUE(state(kCmdCinePlay).checked);
    EXPECT_FALSE(state(kCmdCineStop).checked);
    EXPECT_TRUE(state(kCmdCineYoyo).checked);
    EXPECT_FALSE(state(kCmdCineForward).checked);
    EXPECT_TRUE(state(19934).checked);
    EXPECT_FALSE(state(19932).checked);

    // A button the user added shows the tool in use; annotation tools follow the switch.
    s.listedElement = true;
    // Tool mode 20 belongs to button 15370. With annotations hidden the button stays checked,
    // since the tool is still in use, but is disabled; the hide button itself reads as checked.
    s.toolMode = 20;
    s.showAnnotations = false;
    EXPECT_TRUE(state(15370).checked);
    EXPECT_FALSE(state(15370).enabled);
    EXPECT_TRUE(state(kCmdHideAnnotation).checked);
    // Nor can what the user cannot see be deleted.
    EXPECT_FALSE(state(15592).enabled);
    s.listedElement = false;
    // With marks listed, each has its own id counted from 15372: "R" is at index 1, so 15372 + 1 =
    // 15373 is checked and the entry for "L" is not.
    s.marks = QStringList({QStringLiteral("L"), QStringLiteral("R")});
    s.activeMark = QStringLiteral("R");
    EXPECT_TRUE(state(15373).checked);
    EXPECT_FALSE(state(15372).checked);
    // Free lines count from 15502, so index 1 gives 15503. 15501 lies just before the range and
    // must not light up with the tool.
    s.toolMode = 21;
    s.freeLineIndex = 1;
    EXPECT_TRUE(state(15503).checked);
    EXPECT_FALSE(state(15501).checked);
    s.activeImageFlagged = true;
    EXPECT_FALSE(state(14800).enabled);
}

// These builders turn plain data into lists and menus, so they are checked without a window. The
// ids matter as much as the texts, because an entry's id is what later arrives as a command.
TEST(StudyViewerCommands, MenusAndBoxes)
{
    const auto texts = [](const std::vector<BoxItem> &items) {
        QStringList out;
        for (const BoxItem &item : items)
            out << item.text;
        return out;
    };
    // The entries depend on the modality: MG gains mammography, IO gains the full mouth view, and
    // MR gets neither and stays at four. The data value, not the position, is what identifies a
    // mode.
    EXPECT_TRUE(texts(ViewModeItems(QStringLiteral("MG"))).contains(QStringLiteral("Mammography")));
    EXPECT_FALSE(texts(ViewModeItems(QStringLiteral("MG"))).contains(QStringLiteral("Full Mouth Xray")));
    EXPECT_TRUE(texts(ViewModeItems(QStringLiteral("IO"))).contains(QStringLiteral("Full Mouth Xray")));
    EXPECT_FALSE(texts(ViewModeItems(QStringLiteral("IO"))).contains(QStringLiteral("Mammography")));
    EXPECT_EQ(ViewModeItems(QStringLiteral("MR")).size(), 4u);
    EXPECT_EQ(ViewModeItems(QStringLiteral("MG")).back().data, 60);

    // Numbers start at 1 and are padded to two digits. A series without a description reads "..."
    // so that its line is not blank, and the entry for all series comes last, without a number.
    EXPECT_EQ(SeriesItems({QStringLiteral("FAST LOCALIZER"), QString()}, QStringLiteral("All Series")),
              QStringList({"[01] FAST LOCALIZER", "[02] ...", "All Series"}));

    // Window/level presets: ten at most, the tenth numbered 0; ten thousand cost nothing more.
    std::vector<_WINDOW_LEVEL_DATA_> presets(10000);
    for (size_t i = 0; i < presets.size(); ++i)
        presets[i] = {QStringLiteral("CT"), QStringLiteral("P%1").arg(i), 0, 100, 10};
    presets[0].Title = QStringLiteral("Brain");
    presets[0].WindowWidth = 80;
    presets[0].WindowCenter = 40;
    // Ids run from 14920 by position, so the tenth entry is 14920 + 9 = 14929. The leading digit
    // is the position counted from 1, which for the tenth becomes 0.
    const MenuSpec menu = WindowLevelMenu(presets);
    ASSERT_EQ(menu.items.size(), 10u);
    EXPECT_EQ(menu.items[0].text, QStringLiteral("[1] CT - Brain (W:80 L:40)"));
    EXPECT_EQ(menu.items[0].id, 14920);
    EXPECT_EQ(menu.items[9].text, QStringLiteral("[0] CT - P9 (W:100 L:10)"));
    EXPECT_EQ(menu.items[9].id, 14929);

    // The second argument is the index of the current choice. That entry is checked and also
    // disabled, so it cannot be picked again, while the others stay enabled.
    const MenuSpec direction = DirectionMenu(19910, 1, {"Forward", "Backward", "Yoyo"});
    ASSERT_EQ(direction.items.size(), 3u);
    EXPECT_TRUE(direction.items[1].checked);
    EXPECT_FALSE(direction.items[1].enabled);
    EXPECT_TRUE(direction.items[0].enabled);

    // The current page is counted from 0, the labels from 1: index 2 has id 50000 + 2 and reads
    // "3". Index 1 is the current page and is disabled. With no pages the menu is empty.
    const MenuSpec pages = PageMenu(3, 1);
    ASSERT_EQ(pages.items.size(), 3u);
    EXPECT_EQ(pages.items[2].id, 50002);
    EXPECT_EQ(pages.items[2].text, QStringLiteral("3"));
    EXPECT_FALSE(pages.items[1].enabled);
    EXPECT_TRUE(PageMenu(0, 0).IsEmpty());

    const QStringList submenus = {"Cervical Spine", "Thoracic Spine", "Lumbar Spine", "Sacral Spine",
                                  "Cervical Disc",  "Thoracic Disc",  "Lumbar Disc",  "Sacral Disc"};
    const MenuSpec spine = SpineLabelMenu(submenus);
    // Nine entries but eight titles below: one top-level entry is not a submenu, so positions in
    // this list do not match positions in submenus.
    ASSERT_EQ(spine.items.size(), 9u);
    // The disc submenus are named as the discs they hold, not again as the vertebrae.
    QStringList titles;
    for (const MenuSpec::Item &item : spine.items)
        if (item.isSubmenu)
            titles << item.text;
    EXPECT_EQ(titles, submenus);
    EXPECT_EQ(spine.items[5].submenu.front().id, 14245);
    // FindItem looks into the submenus as well. The ids checked are mostly ends of a region, where
    // a slip in the numbering would show: C7 and T12, then the discs that cross from one region to
    // the next, such as C7-T1. 14277 follows the last label and yields null.
    EXPECT_EQ(spine.FindItem(14216)->text, QStringLiteral("C7"));
    EXPECT_EQ(spine.FindItem(14229)->text, QStringLiteral("T12"));
    EXPECT_EQ(spine.FindItem(14251)->text, QStringLiteral("C7-T1"));
    EXPECT_EQ(spine.FindItem(14265)->text, QStringLiteral("T12-L1"));
    EXPECT_EQ(spine.FindItem(14270)->text, QStringLiteral("L5-S1"));
    EXPECT_EQ(spine.FindItem(14276)->text, QStringLiteral("S4-S5"));
    EXPECT_EQ(spine.FindItem(14277), nullptr);
}

// Traces a button the user added through its life: it appears on the toolbar, its command reaches
// the frame, a right-click remembers it, and the removal request names it.
TEST(StudyViewerCommands, ForwardingActivatesTheStudyFirstAndCustomButtonsCanBeRemoved)
{
    RecordingScreen s;
    s.config.Config.ViewerFrames[0].StudyViewerToolbar.Buttons.push_back({14700, QStringLiteral("Window"), {}, {}, -1, -1});
    s.config.Config.ViewerFrames[0].StudyViewerToolbar.Buttons.push_back({15370, QStringLiteral("Mark"), {}, {}, -1, -1});
    // The buttons are put into the configuration and handed to the manager before the first study
    // is added, so both study toolbars are built with them.
    s.manager()->SetToolbarElements(&s.config.Config.ViewerFrames[0].StudyViewerToolbar);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.1"))), 1);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.2"))), 1);
    CUIStudyViewer *second = s.study(1);
    ASSERT_TRUE(second);
    // Makes the other study active on purpose. Otherwise the later check that the second one is
    // active when the frame gets the command would pass without any switch having happened.
    ASSERT_TRUE(s.manager()->SelectStudyAt(0));
    ASSERT_NE(s.manager()->GetActiveStudy(), second);

    // The added buttons sit on the study toolbar.
    CMyToolBar *bar = second->GetStudyToolBar();
    ASSERT_TRUE(bar);
    EXPECT_GE(bar->CommandToIndex(14700), 0);
    EXPECT_GE(bar->CommandToIndex(15370), 0);

    // A command the window does not know goes to the frame, with this study active by then.
    EXPECT_TRUE(second->onCommand(14700));
    ASSERT_EQ(s.frame.commands, std::vector<int>({14700}));
    EXPECT_EQ(s.frame.activeAtCommand[0], second);
    // Without a mark the mark button forwards too, and so it does with one.
    EXPECT_TRUE(second->ElementMenu(15370).IsEmpty());
    EXPECT_TRUE(second->onCommand(15370));
    second->SetUserConfiguration(&s.config);
    // The configuration was handed over before this edit, and the menu still follows it, so the
    // marks are read when asked for. A menu appears only when there is a choice: none for zero or
    // one mark, two entries for two.
    s.config.Config.Misc.UserMarks = QStringList({QStringLiteral("L")});
    EXPECT_TRUE(second->ElementMenu(15370).IsEmpty());
    EXPECT_TRUE(second->onCommand(15370));
    s.config.Config.Misc.UserMarks << QStringLiteral("R");
    EXPECT_EQ(second->ElementMenu(15370).items.size(), 2u);
    EXPECT_EQ(s.frame.commands, std::vector<int>({14700, 15370, 15370}));
    // An id nobody added is not the study's.
    EXPECT_FALSE(second->onCommand(14701));

    // A right-click on an added button, then the menu's item.
    platform::Message rightClick {0x0111, 0, MakeLParam(14700, WM_RBUTTONUP)};
    EXPECT_EQ(second->onMessage(rightClick), 1);
    EXPECT_EQ(second->GetContextButtonId(), 14700);
    // The remove command carries no button id of its own; it acts on the one remembered from the
    // right-click, so the click has to come first. The study passes the request to the frame as a
    // message with the id in wParam.
    EXPECT_TRUE(second->onCommand(kCmdRemoveFromToolbar));
    ASSERT_EQ(s.frame.messages.size(), 1u);
    EXPECT_EQ(s.frame.messages[0].id, 0x9A06);
    EXPECT_EQ(s.frame.messages[0].wParam, 14700u);
    EXPECT_EQ(s.frame.messages[0].lParam, 0x10000);
    // A right-click on one of the window's own buttons opens nothing.
    rightClick.lParam = MakeLParam(kCmdLinkAll, WM_RBUTTONUP);
    // The answer 0 means not handled, and the remembered button stays 14700 instead of being
    // overwritten by the click on a built-in one.
    EXPECT_EQ(second->onMessage(rightClick), 0);
    EXPECT_EQ(second->GetContextButtonId(), 14700);
    // And the manager takes it off every study toolbar.
    EXPECT_TRUE(s.manager()->RemoveToolbarButtonFromAll(14700));
    EXPECT_LT(bar->CommandToIndex(14700), 0);
    EXPECT_LT(s.study(0)->GetStudyToolBar()->CommandToIndex(14700), 0);
}

// Every button of the study toolbar that names a picture shows one with some ink: its own four
// and the ribbon commands the user added (Distance, 22; Cobb Angle, 96) alike; the pictures are
// drawn for the buttons shown, not the whole set of 197.
TEST(StudyViewerCommands, StudyToolbarButtonsShowTheirPictures)
{
    RecordingScreen s;
    s.config.Config.ViewerFrames[0].StudyViewerToolbar.Buttons.push_back(
        {15310, QStringLiteral("Distance"), {}, {}, 22, 22});
    s.config.Config.ViewerFrames[0].StudyViewerToolbar.Buttons.push_back(
        {15350, QStringLiteral("Cobb"), {}, {}, 96, 96});
    s.manager()->SetToolbarElements(&s.config.Config.ViewerFrames[0].StudyViewerToolbar);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.1"))), 1);
    CMyToolBar *bar = s.study(0)->GetStudyToolBar();
    ASSERT_TRUE(bar);
    std::set<int> pictures;
    for (int id : {19825, 19826, 19830, 19835, 15310, 15350}) {
        SCOPED_TRACE(id);
        const int index = bar->CommandToIndex(id);
        ASSERT_GE(index, 0);
        // GetImage gives an index into the toolbar's image list, not the picture itself; the
        // pointer is checked for null before its pixels are read.
        const QImage *picture = bar->Images().at(bar->GetButton(index)->GetImage());
        ASSERT_TRUE(picture);
        int inked = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                inked += qAlpha(picture->pixel(x, y)) > 40 ? 1 : 0;
        // A pixel counts as ink when its alpha is above 40 of 255, and more than a twentieth of
        // the area must be inked. For a 20 by 20 picture that means at least 21 pixels, so a blank
        // or nearly blank picture fails.
        EXPECT_GT(inked, picture->width() * picture->height() / 20);
        pictures.insert(bar->GetButton(index)->GetImage());
    }
    EXPECT_EQ(pictures.size(), 6u);
    ASSERT_TRUE(bar->Images().drawn);
    EXPECT_LE(bar->Images().drawn->pictures.size(), 12u);
}

// Within an id range that belongs to a list, the study always answers true, but forwards the
// command only if the list has that entry. The frame's record, not the return value, shows the
// difference.
TEST(StudyViewerCommands, ListRangesForwardOnlyWhatExists)
{
    RecordingScreen s;
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.1"))), 1);
    CUIStudyViewer *study = s.study(0);
    study->SetUserConfiguration(&s.config);
    // Ten lines take the ids 15502 to 15511. The id 15512 is therefore beyond the end until the
    // eleventh line is added below, after which the same command goes through.
    for (int i = 0; i < 10; ++i)
        s.config.Config.Misc.UserFreeLines.Add(QStringLiteral("Line %1").arg(i), 0xFF, 1);
    EXPECT_TRUE(study->onCommand(15511));
    EXPECT_TRUE(study->onCommand(15512)); // the eleventh line does not exist: ignored
    EXPECT_EQ(s.frame.commands, std::vector<int>({15511}));
    s.config.Config.Misc.UserFreeLines.Add(QStringLiteral("Line 10"), 0xFF, 1);
    EXPECT_TRUE(study->onCommand(15512));
    EXPECT_EQ(s.frame.commands.back(), 15512);
    // The default of an empty list still forwards; an item of it does not.
    s.frame.commands.clear();
    // 17031 stands for the default and needs no entry, whereas 17032 is a list entry and is
    // swallowed while the list is empty.
    EXPECT_TRUE(study->onCommand(17031));
    EXPECT_TRUE(study->onCommand(17032));
    EXPECT_EQ(s.frame.commands, std::vector<int>({17031}));
    // Presets: the eleventh is never listed.
    s.config.Config.WindowLevelPresets.CurrentModality = QStringLiteral("CT");
    // Twelve presets exist, yet the menu stops at ten. So 14930 is dropped although an eleventh
    // preset is there: the limit is the menu's length, not the size of the list.
    for (int i = 0; i < 12; ++i)
        s.config.Config.WindowLevelPresets.Presets.push_back({"CT", QStringLiteral("P%1").arg(i), 0, 100 + i, 10});
    s.frame.commands.clear();
    EXPECT_TRUE(study->onCommand(14929));
    EXPECT_TRUE(study->onCommand(14930));
    EXPECT_EQ(s.frame.commands, std::vector<int>({14929}));
    EXPECT_EQ(study->ElementMenu(kCmdWindowLevel).items.size(), 10u);
}

TEST(StudyViewerCommands, ToolbarBoxesFollowTheStudy)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerScreens s;
    const QString dir = testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/"));
    int opened = 0;
    // The counter is captured by reference and read straight after the call, so this relies on the
    // worker having finished by then. The four results add up to 4 only if each file opened.
    runOnWorker([&] {
        for (const char *f : {"MR1/5641", "MR2/6273", "MR2/6605", "MR2/6935"})
            opened += s.open(dir + QLatin1String(f));
    });
    ASSERT_EQ(opened, 4);
    auto *study = qobject_cast<CUIStudyViewer *>(s.manager()->GetStudyAt(0));
    ASSERT_TRUE(study);
    CMyToolBar *bar = study->GetStudyToolBar();
    ASSERT_TRUE(bar);
    study->UpdateToolbarBoxes();
    auto *modes = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdViewModeBox));
    auto *series = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdSelectedSeries));
    ASSERT_TRUE(modes && series);
    EXPECT_EQ(modes->GetCount(), 4); // MR: neither mammography nor full mouth
    // Two series plus the closing "All Series" entry. Its index 2 is also the selection at the
    // start, as no single series has the focus.
    ASSERT_EQ(series->GetCount(), 3);
    EXPECT_EQ(series->GetItem(0), QStringLiteral("[01] FAST LOCALIZER"));
    EXPECT_EQ(series->GetItem(2), QStringLiteral("All Series"));
    EXPECT_EQ(series->GetCurSel(), 2);

    // Picking a series, then "All Series".
    series->SelectItem(1);
    EXPECT_EQ(study->onMessage({0x0111, MakeWParam(kCmdSelectedSeries, CBN_SELENDOK), 0}), 1);
    EXPECT_EQ(study->GetDisplayStatus().m_nFocusedSeries, 1);
    series = dynamic_cast<CMyToolBarComboBoxButton *>(bar->FindButtonById(kCmdSelectedSeries));
    // The last entry is not a series index: it maps to -1, meaning no focused series, rather than
    // to 2.
    series->SelectItem(series->GetCount() - 1);
    study->onMessage({0x0111, MakeWParam(kCmdSelectedSeries, CBN_SELENDOK), 0});
    EXPECT_EQ(study->GetDisplayStatus().m_nFocusedSeries, -1);

    // The view mode box switches the study; the view-mode toolbar follows.
    modes->SelectItemByData(10);
    study->onMessage({0x0111, MakeWParam(kCmdViewModeBox, CBN_SELENDOK), 0});
    EXPECT_EQ(study->GetViewMode(), 10);
    ASSERT_TRUE(study->GetViewModeToolBar());
    EXPECT_GE(study->GetViewModeToolBar()->CommandToIndex(kCmdLinkAll), 0);
    // The series controls rest outside the image mode.
    platform::CommandState state;
    study->updateCommand(kCmdSelectedSeries, state);
    EXPECT_FALSE(state.enabled);
    // Grids out of range are brought into 1..10; a pick without the pick code does nothing.
    study->onMessage({0x0111, MakeWParam(kCmdImageLayout, CBN_SELENDOK), MakeLParam(11, 11)});
    EXPECT_EQ(study->GetDisplayStatus().m_seriesLayout.m_nRows, 10);
    study->onMessage({0x0111, MakeWParam(kCmdImageLayout, CBN_SELENDOK), MakeLParam(0, 0)});
    EXPECT_EQ(study->GetDisplayStatus().m_seriesLayout.m_nRows, 1);
    EXPECT_EQ(study->GetDisplayStatus().m_seriesLayout.m_nColumns, 1);
    study->onMessage({0x0111, MakeWParam(kCmdImageLayout, 0), MakeLParam(3, 3)});
    EXPECT_EQ(study->GetDisplayStatus().m_seriesLayout.m_nRows, 1);
    // The page menu needs more than one image; this study has four.
    EXPECT_TRUE(study->onCommand(kCmdPageText));
}

// Checks the command twice: first with the built-in dialog, then with an opener in its place,
// which can observe the state of the study at the very moment the list would open.
TEST(StudyViewerCommands, ShowSeriesOpensTheListAndStopsTheCine)
{
    RecordingScreen s;
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.1"))), 1);
    CUIStudyViewer *study = s.study(0);
    platform::CommandState state;
    study->updateCommand(kCmdShowSeries, state);
    EXPECT_TRUE(state.enabled);
    // The series list itself.
    EXPECT_TRUE(study->onCommand(kCmdShowSeries));
    // The dialog is found as a child of the study window, so Qt destroys it together with the
    // study.
    CMySeriesListDlg *list = study->findChild<CMySeriesListDlg *>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->GetViewer(), study);
    list->hide();
    int opened = 0;
    // The opener is static and so shared by all study viewers. Its check that the cine no longer
    // plays runs inside the call, which proves that stopping comes before opening and not after.
    CUIStudyViewer::SetSeriesListOpener([&](CUIStudyViewer *viewer, QPoint) {
        EXPECT_EQ(viewer, study);
        EXPECT_FALSE(viewer->IsCinePlaying());
        ++opened;
        return true;
    });
    study->SetViewModeAll(20);
    platform::ManualClock clock;
    study->SetClock(&clock);
    study->PlayCine();
    ASSERT_TRUE(study->IsCinePlaying());
    EXPECT_TRUE(study->onCommand(kCmdShowSeries));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(study->IsCinePlaying());
    // Not playing is not enough: the cine must not stay armed either.
    EXPECT_FALSE(study->IsCineArmed());
    // The opener refers to this test's local variables, so it has to be cleared before they go out
    // of scope; a later call from another test would otherwise use dead references.
    CUIStudyViewer::SetSeriesListOpener(nullptr);
}

// The close button of the study's title bar shows only where the window offers it: a grey cross
// that neither lit up nor closed once stood at the right end of every title bar. Offered, it
// turns red under the mouse and closes the study (below).
TEST(StudyViewerCommands, TheTitleCloseButtonShowsOnlyWhereItCloses)
{
    RecordingScreen s;
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.1"))), 1);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.2"))), 1);
    CUIStudyViewer *study = s.study(1);
    study->Relayout();
    const QRect button = study->CloseButtonRect().toQRect();
    ASSERT_FALSE(button.isEmpty());
    // The colours within the button's square, as the window shows it.
    const auto colours = [&] {
        const QImage shot = study->grab().toImage();
        QSet<QRgb> seen;
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x)
                seen.insert(shot.pixel(x, y) & 0xFFFFFF);
        return seen;
    };

    // Not offered: the title bar's own colour alone, and a click there closes nothing.
    EXPECT_EQ(colours().size(), 1);
    QTest::mouseMove(study, button.center());
    QTest::mouseClick(study, Qt::LeftButton, Qt::NoModifier, button.center());
    QCoreApplication::processEvents();
    // Deferred deletes are delivered explicitly, since processEvents alone can leave them queued.
    // Without this the count of 2 might merely mean that a close was still pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.manager()->GetStudyCount(), 2);
    EXPECT_EQ(colours().size(), 1);

    // Offered: white cross, red square under the mouse.
    study->GetDisplayStatus().m_bShowCloseButton = 1;
    study->Relayout();
    // The pointer still rests on the button from the click above, so it is first moved 20 pixels
    // to the left. Otherwise the idle picture would already show the hover colour.
    QTest::mouseMove(study, button.topLeft() + QPoint(-20, 0));
    const QSet<QRgb> idle = colours();
    EXPECT_TRUE(idle.contains(0xFFFFFF));
    EXPECT_FALSE(idle.contains(0xBF1E2E));
    QTest::mouseMove(study, button.center());
    const QSet<QRgb> hovered = colours();
    EXPECT_TRUE(hovered.contains(0xFFFFFF));
    EXPECT_TRUE(hovered.contains(0xBF1E2E));
}

// The study must not be destroyed while its own mouse handler is still running, or the handler
// would return into a dead object. So the close is put off until the event loop runs again.
TEST(StudyViewerCommands, TheTitleCloseButtonClosesAfterItsHandler)
{
    RecordingScreen s;
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.1"))), 1);
    ASSERT_EQ(s.add(generatedStudy(QStringLiteral("1.2.3.2"))), 1);
    CUIStudyViewer *study = s.study(1);
    study->GetDisplayStatus().m_bShowCloseButton = 1;
    study->Relayout();
    const QPoint close = study->CloseButtonRect().toQRect().center();
    ASSERT_FALSE(study->CloseButtonRect().isEmpty());
    // A QPointer turns null when its object is destroyed, so it can be tested after the close,
    // when the raw pointer must no longer be used.
    const QPointer<CUIStudyViewer> guard(study);
    QTest::mousePress(study, Qt::LeftButton, Qt::NoModifier, close);
    QTest::mouseRelease(study, Qt::LeftButton, Qt::NoModifier, close);
    // Still there when the release has been handled ...
    ASSERT_TRUE(guard);
    EXPECT_EQ(s.manager()->GetStudyCount(), 2);
    // ... and gone right after.
    QCoreApplication::processEvents();
    // The queued close runs first and the deferred delete after it; both are needed before the
    // count drops and the guard turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s.manager()->GetStudyCount(), 1);
    EXPECT_FALSE(guard);
}
