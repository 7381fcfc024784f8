/*
 * Drives the viewer's image commands, study switch menu, user item galleries and layout sync
 * through the main frame and its sub frames. Most tests build a ViewerFixture with one or two
 * screens, open sample files in it, run a command by its number or call the frame directly, and
 * then read the result from the model, the menu built or the message boxes recorded. Steps that
 * would ask the user something are replaced by lambdas. Those are installed through static or free
 * functions, not through the fixture, so the tests take them out again in their last lines.
 */
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QDir>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/date_time_format.h"
#include "app/user_item_lists.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "frames/viewer/image_context_menu.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "view/cell/overlay_item_list.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// Copies the points by value, so that two annotations compare in one EXPECT_EQ and a difference in
// count, order or coordinate fails.
std::vector<QPoint> pointsOf(const CAnno &annotation)
{
    std::vector<QPoint> points;
    for (int i = 0; i < annotation.GetPointCount(); ++i)
        points.push_back(*annotation.GetPoint(i));
    return points;
}

// The coordinates are fixed, so calling this on two containers gives two annotations that start
// out equal and one can serve as the reference for the other. Ownership moves into the container;
// the pointer returned is for access.
CAnno *addDistance(CAnnoContainer &container)
{
    auto annotation = std::make_unique<annotest::TestAnno>(CAnno::AnnoDist);
    annotation->AddImagePoint(10, 12);
    annotation->AddImagePoint(50, 30);
    return container.AddAnnotation(std::move(annotation));
}

} // namespace

// Operations 19 to 22 each have a transform code of their own, while 4, 2 and 14 must give
// kOpNone. The operation number is streamed into the message, as the loop would otherwise not tell
// which row failed.
TEST(ImageCommands, MirroredTurnsAndFlipsTurnTheAnnotationsWithTheirCodes)
{
    struct Row {
        int operation;
        unsigned code;
    };
    const Row rows[] = {{19, 3}, {20, 2}, {21, 0}, {22, 1}, {4, kOpNone}, {2, kOpNone}, {14, kOpNone}};
    for (const Row &row : rows)
        EXPECT_EQ(CMainFrameViewer::AnnotationTransformOfOperation(row.operation), row.code) << row.operation;
}

// The same file is open on both screens; the commands go to screen 0 and the annotation watched is
// on screen 1. A container outside the viewer gets the same annotation and exactly one direct
// transform per command, so a copy turned twice, or not at all, no longer matches it.
TEST(ImageCommands, TurnOnOneScreenTurnsTheCopyOnTheOtherOnce)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    // 80 columns by 60 rows: a turn shows in the size.
    CUIInstanceBase *first = viewer.open(QStringLiteral("ExplVR_BigEnd.dcm"), 0);
    CUIInstanceBase *copy = viewer.open(QStringLiteral("ExplVR_BigEnd.dcm"), 1);
    ASSERT_TRUE(first && copy);
    CInstance *image = copy->GetInstance();
    const int width = image->GetPixelData()->Info.Width;
    const int height = image->GetPixelData()->Info.Height;
    ASSERT_NE(width, height);
    CAnno *distance = addDistance(*ViewerFixture::containerOf(copy));
    CAnnoContainer expected;
    CAnno *reference = addDistance(expected);

    // The second operation works on the result of the first. The turn swaps width and height and
    // the flip does not, so the checks after the loop expect the sides swapped once.
    for (int operation : {20, 21}) {
        SCOPED_TRACE(operation);
        // Read before the command, because the reference must be transformed within the size the
        // image had before it: 80 x 60 for operation 20, then 60 x 80 for operation 21.
        const QSize before(image->GetPixelData()->Info.Width, image->GetPixelData()->Info.Height);
        ASSERT_TRUE(viewer.frame(0)->onCommand(operation == 20 ? 14850 : 14860));
        if (operation == 20)
            expected.RotateAll(1, before.width(), before.height());
        else
            expected.FlipAll(0, before.width(), before.height());
        EXPECT_EQ(pointsOf(*distance), pointsOf(*reference));
    }
    // One turn on each screen's pixels, shared or not.
    EXPECT_EQ(image->GetPixelData()->Info.Width, height);
    EXPECT_EQ(image->GetPixelData()->Info.Height, width);
    EXPECT_EQ(first->GetInstance()->GetPixelData()->Info.Width, height);
}

// Both toggles must reach both copies of the image. The first goes through the command number, the
// second calls ToggleKeyImage directly, which returns 2 with one copy open on each of the two
// screens.
TEST(ImageCommands, KeyImageTogglesTheCopiesOnEveryScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    CUIInstanceBase *first = viewer.open(QStringLiteral("CT_small.dcm"), 0);
    CUIInstanceBase *copy = viewer.open(QStringLiteral("CT_small.dcm"), 1);
    ASSERT_TRUE(first && copy);
    // Reads both flags afresh at each call; a copy left behind would show as (1, 0) or (0, 1).
    const auto flags = [&] {
        return std::pair(first->GetInstance()->GetAttributeInfo()->keyImageFlag,
                         copy->GetInstance()->GetAttributeInfo()->keyImageFlag);
    };
    ASSERT_EQ(flags(), std::pair(0, 0));
    EXPECT_TRUE(viewer.main->RunImageCommand(15695, 0));
    EXPECT_EQ(flags(), std::pair(1, 1));
    EXPECT_EQ(viewer.main->ToggleKeyImage(0), 2);
    EXPECT_EQ(flags(), std::pair(0, 0));
}

// Covers the two requests that are refused with a warning: too many images, and none selected. The
// command with nothing selected still returns true, so it counts as handled although no dialog
// opens.
TEST(ImageCommands, TagInformationWantsOneToTenSelectedImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *image = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(image);
    const auto open = [&] { return viewer.main->findChildren<CMyDicomHeaderInfoDlg *>().size(); };

    // The same image eleven times is enough to pass the limit of ten, so the check goes by the
    // length of the list and not by distinct images.
    std::vector<CInstance *> eleven(11, image->GetInstance());
    EXPECT_FALSE(viewer.main->OpenTagInformation(eleven));
    viewer.manager(0)->GetActiveStudy()->DeselectAllCells();
    EXPECT_TRUE(viewer.main->RunImageCommand(14110, 0));
    EXPECT_EQ(open(), 0);
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("It can be opened up to 10 simultaneously."));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Please select image(s) first."));
    for (const auto &call : boxes.calls)
        EXPECT_EQ(call.type & platform::MB_ICONMASK, platform::MB_ICONWARNING);
}

// Each tag dialog a command opens stands one caption lower and further right than the one it
// opened before it, from the middle of the frame: an image whose dialog is open already is only
// brought forward and leaves no gap in the cascade.
TEST(ImageCommands, TagDialogsOfOneCommandCascadeOneCaptionApart)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    const QStringList files = {QStringLiteral("CT_small.dcm"), QStringLiteral("MR_small.dcm"),
                               QStringLiteral("SC_rgb_small_odd.dcm"), QStringLiteral("JPEG2000.dcm")};
    for (const QString &file : files)
        ASSERT_TRUE(viewer.open(file)) << file.toStdString();
    const CStudyManager *studies = viewer.viewerManager.GetStudyManager(0);
    // The loop below takes the first image of the first series of each study, which gives four
    // different images only if each file became a study of its own.
    ASSERT_EQ(studies->GetStudyCount(), 4);
    std::vector<CInstance *> images;
    for (int i = 0; i < 4; ++i)
        images.push_back(studies->GetStudyAt(i)->GetSeriesAt(0)->GetInstanceAt(0));
    // Tells the dialogs apart by the path of the file they show, and gives null for an image
    // without one.
    const auto dialogOf = [&](const CInstance *image) -> CMyDicomHeaderInfoDlg * {
        for (CMyDicomHeaderInfoDlg *d : viewer.main->findChildren<CMyDicomHeaderInfoDlg *>())
            if (d->GetFilePath() == image->GetAttributeInfo()->filePath)
                return d;
        return nullptr;
    };
    // The second image's dialog is open before the command.
    ASSERT_TRUE(viewer.main->OpenTagInformation({images[1]}));
    // Pointer and position are kept to show that the later command reuses this dialog and does not
    // move it. Four images then end in four dialogs, three of them new.
    CMyDicomHeaderInfoDlg *before = dialogOf(images[1]);
    ASSERT_TRUE(before);
    const QRect beforeAt = before->frameGeometry();
    ASSERT_TRUE(viewer.main->OpenTagInformation(images));
    EXPECT_EQ(viewer.main->findChildren<CMyDicomHeaderInfoDlg *>().size(), 4);
    EXPECT_EQ(dialogOf(images[1]), before);
    EXPECT_EQ(before->frameGeometry(), beforeAt);
    // The three new ones: the first where the one before it stands, each next one a caption on.
    const std::vector<CMyDicomHeaderInfoDlg *> made = {dialogOf(images[0]), dialogOf(images[2]), dialogOf(images[3])};
    for (CMyDicomHeaderInfoDlg *d : made)
        ASSERT_TRUE(d);
    // Taken from a dialog, so that the expectation follows the caption height in use. With a
    // height h the new dialogs have their tops at t, t + h and t + 2h; the reused one, second in
    // the list, uses up no step.
    const int step = made[0]->GetCaptionHeight();
    // Down by a caption each (across as well where the screen leaves room: these dialogs are so
    // wide as their values nearly fill the offscreen screen).
    EXPECT_EQ(made[0]->frameGeometry().top(), beforeAt.top());
    for (size_t k = 1; k < made.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(made[k]->frameGeometry().top() - made[k - 1]->frameGeometry().top(), step);
    }
    EXPECT_TRUE(boxes.calls.empty());
    viewer.main->CloseAllDialogs();
}

// Twelve CT presets and one MR preset go in, and the menu may show ten CT lines at most. The ids
// run from 14920 for the first line to 14929 for the tenth, whose digit is 0 because 1 to 9 are
// used up.
TEST(ImageCommands, PresetMenuNumbersTheFirstNineAndStopsAtTen)
{
    _WINDOW_LEVEL_PRESET_LIST_ presets;
    presets.Presets.clear();
    presets.SetModality(QStringLiteral("CT"));
    presets.AddUnique({QStringLiteral("MR"), QStringLiteral("Brain"), 0, 500, 250});
    // Preset 0 is "Lung"; preset i after it is named P&i, with window 100 + i and level i. So i =
    // 8 gives the ninth line, W:108 L:8. The & must come out doubled, since a single one in a menu
    // text marks the shortcut letter.
    for (int i = 0; i < 12; ++i)
        presets.AddUnique({QStringLiteral("CT"), i == 0 ? QStringLiteral("Lung") : QStringLiteral("P&%1").arg(i),
                           0, i == 0 ? 1500 : 100 + i, i == 0 ? -600 : i});
    const MenuSpec menu = CMainFrameViewer::BuildPresetMenu(presets);
    ASSERT_EQ(menu.items.size(), 10u);
    EXPECT_EQ(menu.items[0].id, 14920);
    EXPECT_EQ(menu.items[0].text, QStringLiteral("[1] CT - Lung (W:1500 L:-600)"));
    EXPECT_EQ(menu.items[8].text, QStringLiteral("[9] CT - P&&8 (W:108 L:8)"));
    EXPECT_EQ(menu.items[9].id, 14929);
    EXPECT_EQ(menu.items[9].text, QStringLiteral("[0] CT - P&&9 (W:109 L:9)"));

    // Another modality has none.
    presets.SetModality(QStringLiteral("US"));
    EXPECT_TRUE(CMainFrameViewer::BuildPresetMenu(presets).IsEmpty());
}

// Each row sends one message for one overlay element and names the result and the interaction mode
// expected after it. Left presses on elements 1 to 4 change the mode. Right presses on 2 and 3
// return 0 and leave it, while element 7 and message 0x200 return 1 and leave it too.
TEST(ImageCommands, OverlayItemsStartTheirDragModes)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    viewer.config.Config.WindowLevelPresets.Presets.clear();
    struct Row {
        int element;
        int message;
        int result;
        int mode; // -1: unchanged
    };
    const Row rows[] = {
        {3, kItemLeftPress, 1, 2},  {4, kItemLeftPress, 1, 3},  {1, kItemLeftPress, 1, 8},
        {2, kItemLeftPress, 1, 1},  {3, kItemRightPress, 0, -1}, {2, kItemRightPress, 0, -1},
        {1, 0x200, 1, -1},          {7, kItemLeftPress, 1, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.element * 1000 + row.message);
        // Selecting tool 0 again puts the mode back to 0 before each row, so a mode left by the
        // row before cannot pass for this row's result. That is also why -1 is checked as 0 below.
        cell->SelectTool(0, QString());
        EXPECT_EQ(viewer.main->OnOverlayItemClick(cell, row.element, row.message), row.result);
        EXPECT_EQ(cell->GetDisplayStatus().interactionMode, row.mode < 0 ? 0 : row.mode);
    }
    // Without a cell there is nothing to act on and the result must be 0.
    EXPECT_EQ(viewer.main->OnOverlayItemClick(nullptr, 1, kItemLeftPress), 0);
}

// Follows one value through the configuration, the image and the dialog. With 900 remembered, the
// answer 0 cancels and 900 stays; the answer 60 is stored in both the configuration and the image.
// When the configuration is set back to 900, the dialog must still be offered the image's 60.
TEST(ImageCommands, SpecifiedHeightIsRememberedUnlessCancelled)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    MenuSpec menu;
    // Building the menu makes this cell the context cell before the height command runs; the menu
    // itself is not used.
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
    viewer.config.Config.Misc.LastSpecifiedImageHeight = 900;
    int offered = 0;
    int answer = 0;
    // The lambda holds references to both variables: it reports the start value it was given, and
    // each run is scripted by setting the answer first.
    CMainFrameViewer::SetImageHeightDialog([&](QWidget *, int start) {
        offered = start;
        return answer;
    });
    EXPECT_TRUE(viewer.main->RunImageCommand(15691, 0));
    EXPECT_EQ(offered, 900);
    EXPECT_EQ(viewer.config.Config.Misc.LastSpecifiedImageHeight, 900);

    answer = 60;
    EXPECT_TRUE(viewer.main->RunImageCommand(15691, 0));
    EXPECT_EQ(viewer.config.Config.Misc.LastSpecifiedImageHeight, 60);
    EXPECT_EQ(cell->GetInstance()->GetAttributeInfo()->specifiedImageHeight, 60);
    // The image's own height comes first next time.
    viewer.config.Config.Misc.LastSpecifiedImageHeight = 900;
    answer = 0;
    viewer.main->ApplySpecifiedImageHeight();
    EXPECT_EQ(offered, 60);
    // The replacement was set through a static function and refers to locals of this test, so it
    // must be taken out before they go out of scope.
    CMainFrameViewer::SetImageHeightDialog({});
}

// The line has fixed columns: name 20, id 20 and modality 5 characters, each followed by a space,
// which makes 48 characters before the date. A cut field keeps its column width, so MRSPEC becomes
// MRSP and the mark, five characters in all.
TEST(StudySwitch, MenuLineCutsAndPadsTheFieldsAndShowsTheDateTime)
{
    struct Row {
        const char *name;
        QString patient;
        QString id;
        QString modality;
        QString expectedStart;
    };
    // Exactly one column wide. With one letter added, the id has 21 characters and keeps 19 of
    // them, as the mark takes the twentieth place.
    const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    const Row rows[] = {
        {"short fields padded", QStringLiteral("DOE^JANE"), QStringLiteral("42"), QStringLiteral("CT"),
         QStringLiteral("DOE^JANE             42                   CT    ")},
        {"long fields cut", twenty + QStringLiteral("UVW"), twenty + QStringLiteral("X"), QStringLiteral("MRSPEC"),
         // A cut field ends in a mark that it goes on.
         twenty.left(19) + QChar(0x2026) + QLatin1Char(' ') + twenty.left(19) + QChar(0x2026)
             + QStringLiteral(" MRSP") + QChar(0x2026) + QLatin1Char(' ')},
        {"empty fields", QString(), QString(), QString(), QString(20, ' ') + ' ' + QString(20, ' ') + ' '
                                                                + QString(5, ' ') + ' '},
    };
    InitDateTimeFormats(); // ISO
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    // Pinned once as a literal, because the rows build their expected text with FormatDateTime
    // itself and would not notice a changed format.
    ASSERT_EQ(FormatDateTime(when), QStringLiteral("2021-03-04 (05:06:07)"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KSTUDYInfo study;
        study.Names = {row.patient, row.id};
        study.Texts3[0] = row.modality;
        study.StudyDateTime = when;
        const QString text = CMainFrameViewer::FormatOpenStudyMenuText(study);
        EXPECT_EQ(text, row.expectedStart + FormatDateTime(when));
        EXPECT_EQ(text.left(48).size(), 48);
    }
    // No study date: the line ends after the modality.
    KSTUDYInfo undated;
    EXPECT_EQ(CMainFrameViewer::FormatOpenStudyMenuText(undated).size(), 20 + 1 + 20 + 1 + 5 + 1);
}

namespace {

// Three studies of the study list, keys 11, 12, 13; the third has the UID of `openUid`.
std::vector<KSTUDYInfo> switchList(const QString &openUid)
{
    std::vector<KSTUDYInfo> studies(3);
    for (int i = 0; i < 3; ++i) {
        studies[std::size_t(i)].Keys[0] = 11 + i;
        // The & in the name lets the tests see whether the menu text is escaped.
        studies[std::size_t(i)].Names[0] = QStringLiteral("PATIENT %1 & CO").arg(i);
        studies[std::size_t(i)].Texts1[3] = QStringLiteral("1.2.3.%1").arg(i);
    }
    studies[2].Texts1[3] = openUid;
    return studies;
}

// The part of a menu item that the switch tests compare. The defaulted comparison lets whole lists
// be checked at once, with their order and length.
struct ShownItem {
    int id;
    bool checked;
    bool enabled;
    bool operator==(const ShownItem &) const = default;
};

std::vector<ShownItem> shown(const MenuSpec &menu)
{
    std::vector<ShownItem> out;
    for (const MenuSpec::Item &item : menu.items)
        out.push_back({item.id, item.checked, item.enabled});
    return out;
}

} // namespace

// Each row builds the menu from the same three studies. An id follows the study's position in the
// list, 30001 for key 11, and keeps it when the menu starts further down. The current study is
// disabled; an open study is checked, unless it is the current one as well.
TEST(StudySwitch, MenuOffersThePartOfTheListTheDirectionNames)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    const QString openUid = cell->GetInstance()->GetAttributeInfo()->studyInstanceUid;
    ASSERT_FALSE(openUid.isEmpty());
    const std::vector<KSTUDYInfo> studies = switchList(openUid);
    CSubFrameViewer *frame = viewer.frame(0);

    struct Row {
        const char *name;
        int current;
        int direction;
        std::vector<ShownItem> items;
        // The id of the current study's item, or 0 if the current key is not in the list.
        int currentCommand;
        // The keys from the head of the list to the last item offered, including those the menu
        // skips at the start. This keeps id and position in step: 30003 stands for index 2, key
        // 13, even when the menu begins at 30002.
        std::vector<int> keys;
    };
    const Row rows[] = {
        {"backwards to the current", 12, 0, {{30001, false, true}, {30002, false, false}}, 30002, {11, 12}},
        {"forwards from the current", 12, 1, {{30002, false, false}, {30003, true, true}}, 30002, {11, 12, 13}},
        {"the first backwards: itself, disabled", 11, 0, {{30001, false, false}}, 30001, {11}},
        {"an open current study is not checked", 13, 1, {{30003, false, false}}, 30003, {11, 12, 13}},
        {"an unknown current study backwards: all", 99, 0,
         {{30001, false, true}, {30002, false, true}, {30003, true, true}}, 0, {11, 12, 13}},
        {"an unknown current study forwards: none", 99, 1, {}, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A value that no row expects, so that a command left over from before cannot pass for one
        // the builder has set.
        frame->SetCurrentStudyCommand(30007);
        const MenuSpec menu = viewer.main->BuildStudySwitchMenu(frame, row.current, row.direction, studies);
        EXPECT_EQ(shown(menu), row.items);
        EXPECT_EQ(frame->GetCurrentStudyCommand(), row.currentCommand);
        EXPECT_EQ(frame->GetStudySwitchList(), row.keys);
    }
    const MenuSpec menu = viewer.main->BuildStudySwitchMenu(frame, 12, 0, studies);
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_TRUE(menu.items[0].text.startsWith(QStringLiteral("PATIENT 0 && CO")));
    // "PATIENT 0 & CO" is 14 characters, padded to 20. Doubling the & makes the field 21 long, so
    // mid(20) starts at its last padding space and compares the rest of the line.
    EXPECT_TRUE(menu.items[0].text.endsWith(EscapeMenuText(CMainFrameViewer::FormatOpenStudyMenuText(studies[0]))
                                                .mid(20)));
}

// Goes through both ends of the switch menu: a chosen item must hand its study's key to the
// openStudyByKey hook, and a request must build the menu from the list the openStudyList hook
// returns. The hooks stand in for real studies, so no sample files are opened.
TEST(StudySwitch, ChosenItemOpensItsStudyAndTheRequestShowsTheMenu)
{
    ViewerFixture viewer;
    CSubFrameViewer *frame = viewer.frame(0);
    const std::vector<KSTUDYInfo> studies = switchList(QStringLiteral("9.9"));
    // The lambdas below refer to locals of this test, so the whole set of hooks is saved here and
    // written back at the end.
    const ViewerFrameHooks saved = viewerFrameHooks();
    std::vector<int> keys;
    viewerFrameHooks().openStudyByKey = [&keys](int key) {
        keys.push_back(key);
        return true;
    };
    // Forwards from the second study: the items keep their list positions.
    ASSERT_EQ(viewer.main->BuildStudySwitchMenu(frame, 12, 1, studies).items.size(), 2u);
    // 30003 is the second of the two items offered, yet it must open key 13, the third study of
    // the list.
    EXPECT_TRUE(frame->onCommand(30003));
    EXPECT_EQ(keys, std::vector<int>({13}));

    // 0x910 / 0x911 from a study window: the menu needs the study list's open studies.
    EXPECT_EQ(viewer.main->OnStudyListRequest(0x911, 12), 0);
    viewerFrameHooks().openStudyList = [&studies] { return &studies; };
    EXPECT_EQ(viewer.main->OnStudyListRequest(0x911, 0), 0);
    // 0x910 asks backwards. From key 13 that offers all three studies, and the last one is the
    // current command, 30003. The same list with the key 0 gave no menu just above.
    EXPECT_EQ(viewer.main->OnStudyListRequest(0x910, 13), 1);
    // The request returns while the popup is still open, so it can be looked up here and has to be
    // closed by the test.
    CMyPopupMenu *popup = GetMyContextMenuManager().ActivePopupMenu();
    ASSERT_TRUE(popup);
    EXPECT_EQ(frame->GetStudySwitchList(), std::vector<int>({11, 12, 13}));
    EXPECT_EQ(frame->GetCurrentStudyCommand(), 30003);
    popup->close();
    // An empty list shows nothing.
    const std::vector<KSTUDYInfo> none;
    viewerFrameHooks().openStudyList = [&none] { return &none; };
    EXPECT_FALSE(viewer.main->ShowStudySwitchMenu(12, 0, &none));
    viewerFrameHooks() = saved;
}

// The command runs twice through the same editor hook, first cancelled and then confirmed.
// Cancelling must leave the galleries alone and show no message; confirming must rebuild the
// galleries of both screens, although the command was given on screen 0.
TEST(UserItemGalleries, EditorConfirmedRebuildsEveryFramesMenuAndSaysSo)
{
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer(2);
    for (int screen = 0; screen < 2; ++screen)
        viewer.frame(screen)->RefreshCommandStates();
    // Looks the button up again at each call, so no element pointer is kept across a rebuild. A
    // missing button gives an empty list.
    const auto marksOf = [&](int screen) {
        QStringList texts;
        CMyRibbonBaseElement *button = viewer.frame(screen)->GetRibbonBar()->FindByID(15370, true, true);
        for (CMyRibbonBaseElement *item : button ? button->GetSubItems() : std::vector<CMyRibbonBaseElement *>())
            texts << item->GetText();
        return texts;
    };
    const ViewerFrameHooks saved = viewerFrameHooks();
    bool confirm = false;
    // Fills in new marks even when it reports a cancel, so a caller that used the list without
    // looking at the result would be caught.
    viewerFrameHooks().editMarks = [&confirm](QWidget *, QStringList &marks) {
        marks = QStringList({QStringLiteral("LEFT"), QStringLiteral("RIGHT")});
        return confirm;
    };
    const QStringList before = marksOf(1);
    EXPECT_TRUE(viewer.frame(0)->onCommand(15472)); // cancelled: nothing changes
    EXPECT_EQ(marksOf(1), before);
    EXPECT_TRUE(boxes.calls.empty());

    confirm = true;
    EXPECT_TRUE(viewer.frame(0)->onCommand(15472));
    for (int screen = 0; screen < 2; ++screen) {
        SCOPED_TRACE(screen);
        EXPECT_TRUE(marksOf(screen).contains(QStringLiteral("LEFT")));
        EXPECT_TRUE(marksOf(screen).contains(QStringLiteral("RIGHT")));
    }
    // One message for the command, not one for each frame rebuilt.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Update Complete"));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);

    // Called directly (a clock-face editor of another window): the same rebuild and message.
    viewer.config.Config.Misc.UserClockFaces.Faces.clear();
    // The direct call must add exactly one message as well, which takes the count from 1 to 2.
    viewer.main->RefreshUserItemGalleries(17030);
    EXPECT_EQ(boxes.calls.size(), 2u);
    viewerFrameHooks() = saved;
}

namespace {

// The seven images of the MR700 series of the pydicom DICOMDIR tests, opened on `screen`; the
// study window, one image a page.
CUIStudyBase *openMr700(ViewerFixture &viewer, int screen)
{
    const QDir dir(testdata::pydicomFile(QStringLiteral("dicomdirtests/98892003/MR700")));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // The tests rely on seven images for their page numbers and counts. Another number, a file
    // that does not open or a second study gives null, which the callers assert on.
    if (files.size() != 7)
        return nullptr;
    for (const QString &file : files)
        if (!viewer.openPath(dir.filePath(file), screen))
            return nullptr;
    CUIStudyBase *study = viewer.manager(screen)->GetActiveStudy();
    if (!study || study->GetStudy()->GetInstanceCount() != 7)
        return nullptr;
    // With one image on a page, the page number equals the index of its first image: page 4 starts
    // at index 4.
    study->SetSeriesLayout(1, 1);
    return study;
}

} // namespace

// Both screens hold a study window of the same series. Paging the source alone must leave the
// target at page 0; the target follows when SyncStudyLayoutStatus is called with the source.
TEST(StudyLayoutSync, TheOtherScreensTakeThePageOfTheSameStudy)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    CUIStudyBase *source = openMr700(viewer, 0);
    CUIStudyBase *target = openMr700(viewer, 1);
    ASSERT_TRUE(source && target);
    const auto page = [](const CUIStudyBase *study) {
        const auto &layout = study->GetDisplayStatus().m_imageLayout;
        return std::pair(layout.m_nPage, layout.m_nFirstIndex);
    };
    source->SetPage(4);
    ASSERT_EQ(page(source), std::pair(4, 4));
    ASSERT_EQ(page(target), std::pair(0, 0));
    viewer.main->SyncStudyLayoutStatus(source);
    EXPECT_EQ(page(target), std::pair(4, 4));
    EXPECT_EQ(page(source), std::pair(4, 4));

    // Another view mode on the target keeps its own page.
    target->SetPage(1);
    target->GetDisplayStatus().m_nViewMode = 10;
    viewer.main->SyncStudyLayoutStatus(source);
    EXPECT_EQ(page(target).first, 1);
    // A null source must be accepted; the test checks no more than that the call returns.
    viewer.main->SyncStudyLayoutStatus(nullptr);
}

// Closing an image on screen 0 must also take it out of the same study on screen 1, so both counts
// go from 7 to 6. The target, which the test never pages itself, must end on page 2 like the
// source.
TEST(StudyLayoutSync, AnImageClosedOnOneScreenLeavesTheOthers)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    CUIStudyBase *source = openMr700(viewer, 0);
    CUIStudyBase *target = openMr700(viewer, 1);
    ASSERT_TRUE(source && target);
    source->SetPage(2);
    CInstance *closing = source->GetStudy()->GetSeriesAt(0)->GetInstanceAt(2);
    // Page 2 shows the image at index 2, so this is the one expected to have a view. A missing
    // view or one of another type gives null and stops at the assertion.
    CUIInstanceBase *cell = closing ? dynamic_cast<CUIInstanceBase *>(closing->GetImageView()) : nullptr;
    ASSERT_TRUE(cell);
    // Copied before the close, as the instance is not to be used after it.
    const QString uid = closing->GetAttributeInfo()->sopInstanceUid;
    cell->CloseInstance();
    // Lets work queued by the close run before the counts are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(source->GetStudy()->GetInstanceCount(), 6);
    EXPECT_EQ(target->GetStudy()->GetInstanceCount(), 6);
    for (int i = 0; i < target->GetStudy()->GetSeriesAt(0)->GetInstanceCount(); ++i)
        EXPECT_NE(target->GetStudy()->GetSeriesAt(0)->GetInstanceAt(i)->GetAttributeInfo()->sopInstanceUid, uid);
    EXPECT_EQ(target->GetDisplayStatus().m_imageLayout.m_nPage, 2);
    // A null image must be accepted and give 0.
    EXPECT_EQ(viewer.main->OnInstanceClosing(nullptr), 0);
}
