// The viewer frame's command vocabulary and states as tables. The expected values are written
// from the commands' documented meaning, not read from the implementation's tables.

// GoogleTest
#include <gtest/gtest.h>
// std
#include <functional>
// Qt
#include <QCoreApplication>
// Local
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/command_states.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "platform/command_target.h"
#include "test_data.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

using namespace viewercmd;

namespace {

// Every mode's tool exists, annotations shown, a viewer with a manager.
ViewerStateSnapshot readySnapshot(int mode)
{
    ViewerStateSnapshot s;
    s.ready = true;
    s.hasManager = true;
    s.mode = mode;
    // Setting the whole set makes each mode's tool count as drawable; a test then takes one away
    // with reset(mode) and sees the effect of that single absence.
    s.creatingModes.set();
    s.presetsDialog = s.presetEditor = s.markEditor = s.freeLineEditor = s.clockFaceEditor = true;
    s.propertiesDialog = s.specifiedHeightDialog = s.openFile = s.magnifierProgram = true;
    s.hasStudy = true;
    return s;
}

// Runs computeState on a default CommandState, so a test sees what a command gets from the
// snapshot alone. With split set, the state is asked for the split face of the command instead of
// its plain entry.
platform::CommandState stateOf(int id, const ViewerStateSnapshot &s, bool split = false)
{
    platform::CommandState state;
    computeState(id, s, state, split);
    return state;
}

// Collects the checked commands in the order DispatchIds gives them. The callers compare whole
// vectors, so an expected list has to name its ids in that same order, and one extra check mark
// fails the test.
std::vector<int> checkedIds(const ViewerStateSnapshot &s)
{
    std::vector<int> out;
    for (int id : DispatchIds())
        if (id != 14950 && id != 14960 && id != 14970 && stateOf(id, s).checked)
            out.push_back(id);
    return out;
}

} // namespace

TEST(CommandDispatch, ToolAndOperationRows)
{
    struct Row {
        int id;
        int mode;
        int operation;
    };
    // In each row -1 means that the lookup has no answer. 14830 has -1 twice: it is neither a
    // plain tool nor an image operation, and the region test below shows it switching between
    // modes 11 and 0.
    const Row rows[] = {
        {15310, 14, -1}, {15350, 18, -1},  {14503, 56, -1}, {17000, 89, -1}, {15540, 103, -1}, {14802, -1, 23},
        {15592, -1, 29}, {15594, -1, 28},  {14700, 0, -1},  {14701, 0, -1},  {14910, 8, -1},   {14763, 4, -1},
        {14766, 7, -1},  {14835, 12, -1},  {14770, -1, 4},  {14780, -1, 14}, {14975, -1, 6},   {14981, -1, 10},
        {14992, -1, 13}, {14571, 77, -1},  {14491, 47, -1}, {15541, 104, -1}, {14830, -1, -1}, {14551, 71, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(ToolModeOf(row.id), row.mode);
        EXPECT_EQ(ImageOperationOf(row.id), row.operation);
    }
    // The annotation tool each mode starts.
    EXPECT_EQ(ContainerToolOfMode(14), 6);
    // Mode and container tool are separate numberings with no fixed distance: mode 14 gives 6,
    // mode 18 gives 48. Each pair therefore has to be stated on its own.
    EXPECT_EQ(ContainerToolOfMode(18), 48);
    EXPECT_EQ(ContainerToolOfMode(56), 46);
    EXPECT_EQ(ContainerToolOfMode(89), 80);
    EXPECT_EQ(ContainerToolOfMode(103), 94);
    EXPECT_EQ(ContainerToolOfMode(104), 95);
    EXPECT_EQ(ContainerToolOfMode(93), 84);
}

TEST(CommandDispatch, FirstVertebraAndLayoutCodes)
{
    struct Row {
        int id;
        int series;
        int start;
    };
    // Within a series, start counts the valid ids and skips the gaps. 14218 is 8 past 14210 and
    // gives 8; 14231 is 21 past but follows the gap at 14230, so it gives 20; 14238 is 28 past
    // with a second gap at 14237, so it gives 26. Series 1 starts again from 0 at 14245.
    for (const Row &row : {Row {14210, 0, 0}, Row {14217, 0, 7}, Row {14218, 0, 8}, Row {14231, 0, 20}, Row {14236, 0, 25},
                           Row {14238, 0, 26}, Row {14242, 0, 30}, Row {14245, 1, 0}, Row {14253, 1, 8}, Row {14266, 1, 21},
                           Row {14276, 1, 31}}) {
        SCOPED_TRACE(row.id);
        const auto vertebra = FirstVertebraOf(row.id);
        ASSERT_TRUE(vertebra);
        EXPECT_EQ(vertebra->series, row.series);
        EXPECT_EQ(vertebra->start, row.start);
    }
    // Two gaps lie inside series 0, two lie between the series, and the last two ids fall outside
    // both ranges. The lookup must return nothing for them, not the nearest vertebra.
    for (int gap : {14230, 14237, 14243, 14244, 14200, 14277})
        EXPECT_FALSE(FirstVertebraOf(gap)) << gap;

    // For the ids that exist, the code is the id less 14030, so 14053 gives 23 and 14093 gives 63.
    // The subtraction alone is not enough: 14042 and 14071 would give 12 and 41, but no such
    // layouts exist and the answer is -1.
    const std::pair<int, int> layouts[] = {{14040, 10}, {14041, 11}, {14050, 20}, {14053, 23}, {14060, 30},
                                           {14067, 37}, {14070, 40}, {14080, 50}, {14081, 51}, {14090, 60},
                                           {14093, 63}, {14042, -1}, {14071, -1}};
    for (const auto &[id, code] : layouts)
        EXPECT_EQ(LayoutCodeOf(id), code) << id;
}

TEST(CommandDispatch, UserItemsAndPredicates)
{
    // A family's block runs Default, an id that belongs to no family, the entries, then Edit. For
    // the marks, 15372 is entry 0, so 15471 is entry 99, the last before Edit at 15472. In the
    // line block 15503 is entry 1.
    EXPECT_EQ(UserItemOf(15370).kind, UserItemCommand::Default);
    EXPECT_EQ(UserItemOf(15371).family, UserItemFamily::None);
    EXPECT_EQ(UserItemOf(15471).index, 99);
    EXPECT_EQ(UserItemOf(15472).kind, UserItemCommand::Edit);
    EXPECT_EQ(UserItemOf(15503).index, 1);
    EXPECT_EQ(UserItemOf(15521).family, UserItemFamily::CurveLines);
    EXPECT_EQ(UserItemOf(17042).kind, UserItemCommand::Edit);

    // Both edges of the range are checked from each side: 13 and 104 are annotation tools, 12 and
    // 105 are not. A tool added past 104 has to move the upper edge.
    EXPECT_FALSE(IsAnnotationToolMode(12));
    EXPECT_TRUE(IsAnnotationToolMode(13));
    EXPECT_TRUE(IsAnnotationToolMode(104));
    EXPECT_FALSE(IsAnnotationToolMode(105));
    // The low byte alone does not make a viewer kind, since the same 1 without the FF top byte is
    // refused. A real-size kind is also a viewer kind, so code that needs the screen alone has to
    // test for both.
    EXPECT_TRUE(IsViewerDisplayKind(0xFF000001u));
    EXPECT_FALSE(IsViewerDisplayKind(0x00000001u));
    EXPECT_TRUE(IsViewerDisplayKind(0xFF000081u) && IsRealSizeDisplayKind(0xFF000081u));

    for (int id : {17001, 15500, 14200, 15590})
        EXPECT_TRUE(IsAnnotationToolCommand(id)) << id;
    for (int id : {14700, 14830, 15540, 15372, 17031})
        EXPECT_FALSE(IsAnnotationToolCommand(id)) << id;
    // Templates are applied on the screen: the real-size window has nothing for them.
    EXPECT_FALSE(RoutesToRealSize(17001, true));
    EXPECT_TRUE(RoutesToRealSize(15310, false));
    EXPECT_FALSE(RoutesToRealSize(14780, false));
    EXPECT_TRUE(RoutesToRealSize(14801, true));
}

TEST(CommandDispatch, RegionModeTogglesAndPresetsIndexTheCurrentModality)
{
    // Declared before the fixture so that it is destroyed after it; the process objects outlive
    // the viewer built on top of them.
    ProcessObjectsScope objects;
    ViewerFixture viewer;
    CSubFrameViewer *frame = viewer.frame(0);
    EXPECT_TRUE(frame->onCommand(14830));
    EXPECT_EQ(frame->GetMouseMode(), 11);
    EXPECT_TRUE(frame->onCommand(14830));
    EXPECT_EQ(frame->GetMouseMode(), 0);

    auto &list = viewer.config.Config.WindowLevelPresets;
    // The list is emptied first, because the positions checked below depend on exactly the presets
    // added here.
    list.Presets.clear();
    list.CurrentModality = QStringLiteral("CT");
    auto add = [&list](const char *modality, const char *title, int width) {
        _WINDOW_LEVEL_DATA_ preset;
        preset.Modality = QString::fromLatin1(modality);
        preset.Title = QString::fromLatin1(title);
        preset.WindowWidth = width;
        preset.WindowCenter = 40;
        list.Presets.push_back(preset);
    };
    add("CT", "Lung", 1500);
    // The MR preset sits between the CT ones so that a position in the whole list differs from a
    // position within the modality.
    add("MR", "Brain", 80);
    add("CT", "Bone", 2000);
    add("CT", "Abdomen", 400);
    // An empty preset is stored as a marker: if the next command applies nothing, the modality is
    // still empty.
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
    frame->onCommand(14923); // three CT presets: no fourth
    // The whole list already holds four presets, so an index into it would have applied Abdomen.
    // Nothing is applied because the count runs over the CT presets alone.
    EXPECT_TRUE(LastWindowLevelPreset().Modality.isEmpty());
    add("CT", "Liver", 150);
    add("CT", "Mediastinum", 350);
    frame->onCommand(14923); // five: the fourth CT preset
    // The CT presets in order are Lung, Bone, Abdomen, Liver and Mediastinum, so the fourth is
    // Liver; the fourth of the whole list would still be Abdomen.
    EXPECT_EQ(LastWindowLevelPreset().Title, QStringLiteral("Liver"));
}

TEST(CommandDispatch, LineEntryKeepsTheStyleAndAnEntryPastTheListSelectsNothing)
{
    ViewerFixture viewer;
    CSubFrameViewer *frame = viewer.frame(0);
    auto &lines = viewer.config.Config.Misc.UserFreeLines;
    lines.Entries.clear();
    lines.Add(QStringLiteral("Red"), 0x0000FF, 3);
    lines.Add(QStringLiteral("Green"), 0x00FF00, 5);
    lines.Add(QStringLiteral("Blue"), 0xFF0000, 7);
    auto &style = viewer.config.Config.StyleInfo.FreeLineStyle;
    // Colour and thickness differ from those of all three lines, so copying an entry into the
    // style would show up in the comparisons below.
    style.LineColor = 0x123456;
    style.Thickness = 2;
    // A copy, not a reference: style refers to the live configuration and would follow any change
    // to it.
    const _FONT_LINE_STYLE_ before = style;

    frame->onCommand(15503);
    EXPECT_EQ(lines.SelectedIndex, 1);
    EXPECT_EQ(frame->GetMouseMode(), 21);
    // Choosing an entry records its index and starts mode 21, but leaves the configured default
    // style as it was.
    EXPECT_EQ(style.LineColor, before.LineColor);
    EXPECT_EQ(style.Thickness, before.Thickness);
    EXPECT_EQ(style.FontColor, before.FontColor);

    // Back to mode 0 first; otherwise mode 21 would be left over from the previous command and
    // could not be told from one started by 15505.
    frame->onCommand(14700);
    frame->onCommand(15505); // three lines: no fourth entry
    EXPECT_EQ(lines.SelectedIndex, -1);
    EXPECT_EQ(frame->GetMouseMode(), 0);

    // Entry 1 is selected again so that the -1 after Default is a real change and not the value
    // left by the missing entry.
    frame->onCommand(15503);
    frame->onCommand(15501); // "Default"
    EXPECT_EQ(lines.SelectedIndex, -1);
    EXPECT_EQ(frame->GetMouseMode(), 21);
}

TEST(CommandDispatch, FirstVertebraMarksAndHiddenAnnotations)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    CSubFrameViewer *frame = viewer.frame(0);
    auto &words = viewer.config.Config.AnnoDefaultData.CommandWords;
    // Both words get 7, a value neither command writes, so an untouched word can be told from a
    // written one.
    words[0] = 7;
    words[3] = 7;
    frame->onCommand(14243); // a gap: nothing
    EXPECT_EQ(words[0], 7);
    EXPECT_NE(frame->GetMouseMode(), 63);
    frame->onCommand(14245);
    // 14245 is series 1, start 0: the series goes to word 0 and the start to word 3, and then the
    // tool of mode 63 starts.
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(frame->GetMouseMode(), 63);

    viewer.config.Config.Misc.UserMarks.clear();
    frame->onCommand(14700);
    frame->onCommand(15370); // no mark: nothing
    EXPECT_EQ(frame->GetMouseMode(), 0);
    viewer.config.Config.Misc.UserMarks = QStringList {QStringLiteral("L"), QStringLiteral("R")};
    // 15372 is entry 0, so 15373 picks entry 1, "R", and hands its text to the tool as the
    // parameter.
    frame->onCommand(15373);
    EXPECT_EQ(frame->GetMouseMode(), 20);
    EXPECT_EQ(viewer.manager(0)->GetActiveToolParam(), QStringLiteral("R"));
    // 15390 would be entry 18 of a list of two, so the command leaves the running tool and its
    // parameter alone.
    frame->onCommand(15390); // past the list
    EXPECT_EQ(viewer.manager(0)->GetActiveToolParam(), QStringLiteral("R"));

    // Hiding the annotations ends the drawing tool; the flag toggles either way.
    frame->onCommand(15320);
    ASSERT_EQ(frame->GetMouseMode(), 15);
    // Taken by value before the toggle, so that it can be compared with the flag after each of the
    // two switches.
    const int shown = viewer.manager(0)->GetDisplayStatus().m_bShowAnnotations;
    frame->onCommand(15580);
    EXPECT_EQ(frame->GetMouseMode(), 0);
    EXPECT_NE(viewer.manager(0)->GetDisplayStatus().m_bShowAnnotations, shown);
    // Mode 8 is not an annotation tool, so toggling the annotations leaves it running, unlike mode
    // 15 above.
    frame->onCommand(14800);
    frame->onCommand(15580);
    EXPECT_EQ(frame->GetMouseMode(), 8);
    EXPECT_EQ(viewer.manager(0)->GetDisplayStatus().m_bShowAnnotations, shown);
}

TEST(CommandStates, ToolChecksFollowTheMode)
{
    EXPECT_EQ(checkedIds(readySnapshot(14)), std::vector<int>({15310}));
    // 15340 stands for a group of tools and is checked for each of these modes, beside the command
    // of the exact tool where there is one: mode 34 checks both 14440 and 15340.
    for (int mode : {17, 34, 35}) {
        const std::vector<int> checked = checkedIds(readySnapshot(mode));
        EXPECT_TRUE(std::find(checked.begin(), checked.end(), 15340) != checked.end()) << mode;
    }
    EXPECT_EQ(checkedIds(readySnapshot(34)), std::vector<int>({14440, 15340}));
    EXPECT_EQ(checkedIds(readySnapshot(59)), std::vector<int>({14515, 15350}));
    EXPECT_EQ(checkedIds(readySnapshot(29)), std::vector<int>({14420, 14430}));
    EXPECT_EQ(checkedIds(readySnapshot(6)), std::vector<int>({14762, 14763, 14765}));
    EXPECT_EQ(checkedIds(readySnapshot(8)), std::vector<int>({14800, 14801, 14910}));
    EXPECT_EQ(checkedIds(readySnapshot(80)), std::vector<int>({14570, 14574}));
    EXPECT_EQ(checkedIds(readySnapshot(104)), std::vector<int>({15541}));

    ViewerStateSnapshot s = readySnapshot(11);
    s.realSizeShown = true;
    EXPECT_TRUE(stateOf(14830, s).checked);
    // Layout code 31 belongs to 14061, because 14061 less 14030 is 31. Its neighbour 14060, code
    // 30, has to stay unchecked.
    s.layoutCode = 31;
    EXPECT_TRUE(stateOf(14061, s).checked);
    EXPECT_FALSE(stateOf(14060, s).checked);
}

TEST(CommandStates, HiddenAnnotationsDisableDrawingButNotSelectAll)
{
    ViewerStateSnapshot s = readySnapshot(0);
    s.showAnnotations = false;
    for (int id : {15310, 15350, 15370, 15372, 15501, 15504, 15540, 15541, 15590, 15592, 15594, 17001, 17030, 14503, 15480})
        EXPECT_FALSE(stateOf(id, s).enabled) << id;
    for (int id : {14710, 14700, 14770, 14780, 14960})
        EXPECT_TRUE(stateOf(id, s).enabled) << id;
    // The check mark means hidden, so it is the reverse of showAnnotations.
    EXPECT_TRUE(stateOf(15580, s).checked);
    s.showAnnotations = true;
    EXPECT_FALSE(stateOf(15580, s).checked);
    EXPECT_TRUE(stateOf(15310, s).enabled);
}

TEST(CommandStates, ContextSelectionRealSizeAndWhatExists)
{
    ViewerStateSnapshot s = readySnapshot(0);
    EXPECT_FALSE(stateOf(15618, s).enabled); // nothing selected
    s.selectedAnnotations = 2;
    EXPECT_TRUE(stateOf(15619, s).enabled);
    EXPECT_FALSE(stateOf(15615, s).enabled); // properties of one only
    // A selected calibration turns off 15618 and 15619 although two annotations are still
    // selected. 15620 depends on canPaste instead and comes on below with the calibration still
    // selected.
    s.calibrationSelected = true;
    EXPECT_FALSE(stateOf(15618, s).enabled);
    EXPECT_FALSE(stateOf(15619, s).enabled);
    EXPECT_FALSE(stateOf(15620, s).enabled);
    s.canPaste = true;
    EXPECT_TRUE(stateOf(15620, s).enabled);
    s.pixelSpacingZero = false;
    // 15691 works on a single image: one selected image enables it, two disable it again.
    s.studySelectedImages = 1;
    EXPECT_TRUE(stateOf(15691, s).enabled);
    s.studySelectedImages = 2;
    EXPECT_FALSE(stateOf(15691, s).enabled);

    // Before the first category activation the thumbnail command waits.
    ViewerStateSnapshot notReady;
    EXPECT_FALSE(stateOf(10504, notReady).enabled);
    EXPECT_TRUE(stateOf(10504, s).enabled);

    // The real-size window: program commands off; zoom only while it shows the image fitted.
    s.realSizeShown = true;
    s.realSizeDisplayMode = 2;
    // The screen's mode stays 0 while the real-size window has 14, so the check on 15310 further
    // down can only come from the window's own mode.
    s.realSizeMode = 14;
    for (int id : {14000, 14010, 14040, 14093, 14100, 14110, 14710, 14720, 14730, 14780, 14790, 14802, 14820})
        EXPECT_FALSE(stateOf(id, s).enabled) << id;
    EXPECT_TRUE(stateOf(15310, s).checked);
    s.realSizeDisplayMode = 3;
    for (int id : {14780, 14790, 14802, 14820})
        EXPECT_TRUE(stateOf(id, s).enabled) << id;

    // A specified image height holds the zoom of the screen's image; Fit stays.
    ViewerStateSnapshot held = readySnapshot(0);
    held.specifiedImageHeight = true;
    EXPECT_FALSE(stateOf(14790, held).enabled);
    EXPECT_FALSE(stateOf(14803, held).enabled);
    EXPECT_TRUE(stateOf(14780, held).enabled);

    // A tool whose annotation does not exist yet and an editor without its dialog stay off.
    ViewerStateSnapshot bare = readySnapshot(0);
    bare.creatingModes.reset();
    // Mode 14 alone is drawable, so 15310 stays on while 17000, which needs mode 89, and 14245,
    // which needs mode 63, go off. The selector 14700 stays on although the bit of its mode 0 is
    // cleared too.
    bare.creatingModes.set(14);
    bare.markEditor = false;
    EXPECT_TRUE(stateOf(15310, bare).enabled);
    EXPECT_FALSE(stateOf(17000, bare).enabled);
    EXPECT_FALSE(stateOf(14245, bare).enabled);
    EXPECT_FALSE(stateOf(15472, bare).enabled);
    EXPECT_TRUE(stateOf(14700, bare).enabled);
}

TEST(CommandStates, WhatCannotRunIsOffAndSaysWhy)
{
    struct Case {
        const char *name;
        int id;
        // Each case alters a fresh ready snapshot, so the one change it makes is what decides the
        // result and the cases do not affect each other.
        std::function<void(ViewerStateSnapshot &)> change;
        const char *reason; // null: enabled
    };
    // These texts are compared in full with the reason in the command state, so rewording one in
    // the viewer means changing it here as well.
    const char *notBuilt = "This measurement is not available in this version.";
    const char *noDialog = "This dialog is not available in this version.";
    const char *noStudy = "Open a study first.";
    const Case cases[] = {
        {"magnifier without its program", 10506, [](ViewerStateSnapshot &s) { s.magnifierProgram = false; },
         "The magnifier program is not installed beside the viewer."},
        {"magnifier beside the viewer", 10506, [](ViewerStateSnapshot &) {}, nullptr},
        {"specified image height without its dialog", 15691,
         [](ViewerStateSnapshot &s) { s.specifiedHeightDialog = false; s.studySelectedImages = 1; }, noDialog},
        {"properties of a distance without the dialog", 15615, [](ViewerStateSnapshot &s) { s.propertiesDialog = false; },
         noDialog},
        {"properties of a calibration: its own dialog", 15615,
         [](ViewerStateSnapshot &s) { s.propertiesDialog = false; s.calibrationSelected = true; }, nullptr},
        {"a tool whose annotation is not built", 14500, [](ViewerStateSnapshot &s) { s.creatingModes.reset(54); },
         notBuilt},
        {"a template of an undrawable plan", 17001, [](ViewerStateSnapshot &s) { s.creatingModes.reset(89); }, notBuilt},
        {"saving templates with no veterinary plan drawable", 15645,
         [](ViewerStateSnapshot &s) {
             // Saving templates needs at least one of these five modes. With all of them cleared
             // it is off; the next case leaves 92 set, and that is enough to turn it on.
             for (int mode : {87, 88, 89, 90, 92})
                 s.creatingModes.reset(std::size_t(mode));
         },
         notBuilt},
        {"saving templates with one plan drawable", 15645,
         [](ViewerStateSnapshot &s) {
             for (int mode : {87, 88, 89, 90})
                 s.creatingModes.reset(std::size_t(mode));
         },
         nullptr},
        {"distance with no study", 15310, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, noStudy},
        {"a filter with no study", 14978, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, noStudy},
        {"a preset with no study", 14920, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, noStudy},
        {"a mark with no study", 15372, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, noStudy},
        {"the mark editor with no study", 15472, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, nullptr},
        {"the selector with no study", 14700, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, nullptr},
        {"open with no study", 14100, [](ViewerStateSnapshot &s) { s.hasStudy = false; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewerStateSnapshot s = readySnapshot(0);
        c.change(s);
        const platform::CommandState state = stateOf(c.id, s);
        EXPECT_EQ(state.enabled, c.reason == nullptr);
        // An enabled command must carry an empty reason, so a text left behind on a command that
        // can run fails here.
        EXPECT_EQ(state.disabledReason, c.reason ? QString::fromLatin1(c.reason) : QString());
    }
}

TEST(CommandStates, UserItemEntriesAndSplitFaces)
{
    ViewerStateSnapshot s = readySnapshot(21);
    // The index counts from 0 at 15502, so 2 checks 15504. The split face 15500 is checked as
    // well, because one of its lines is in use.
    s.freeLineSelected = 2;
    EXPECT_TRUE(stateOf(15504, s).checked);
    EXPECT_FALSE(stateOf(15501, s).checked);
    EXPECT_FALSE(stateOf(15512, s).checked);
    EXPECT_TRUE(stateOf(15500, s, true).checked);
    // With no entry selected, mode 21 means the default line, so the check moves to 15501.
    s.freeLineSelected = -1;
    EXPECT_TRUE(stateOf(15501, s).checked);
    // Mode and selection are unchanged; the different display kind alone takes the check away.
    s.displayKind = 0xFF000002u;
    EXPECT_FALSE(stateOf(15501, s).checked);

    ViewerStateSnapshot marks = readySnapshot(20);
    marks.marks = QStringList {QStringLiteral("L"), QStringLiteral("R")};
    // The running mark is found by its text: "R" is entry 1, which is 15373. 15390 lies past the
    // list and stays unchecked.
    marks.toolName = QStringLiteral("R");
    EXPECT_TRUE(stateOf(15373, marks).checked);
    EXPECT_FALSE(stateOf(15372, marks).checked);
    EXPECT_FALSE(stateOf(15390, marks).checked);
    // The name still matches, but mode 14 is not the mark tool, so a mark needs both mode 20 and
    // the matching text to be checked.
    marks.mode = 14;
    EXPECT_FALSE(stateOf(15373, marks).checked);
}
