#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/user_item_lists.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/overlay_item_list.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

std::vector<QPoint> pointsOf(const CAnno &annotation)
{
    std::vector<QPoint> points;
    for (int i = 0; i < annotation.GetPointCount(); ++i)
        points.push_back(*annotation.GetPoint(i));
    return points;
}

CAnno *addDistance(CAnnoContainer &container)
{
    auto annotation = std::make_unique<annotest::TestAnno>(CAnno::AnnoDist);
    annotation->AddImagePoint(10, 12);
    annotation->AddImagePoint(50, 30);
    return container.AddAnnotation(std::move(annotation));
}

} // namespace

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

    for (int operation : {20, 21}) {
        SCOPED_TRACE(operation);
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

TEST(ImageCommands, KeyImageTogglesTheCopiesOnEveryScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer(2);
    CUIInstanceBase *first = viewer.open(QStringLiteral("CT_small.dcm"), 0);
    CUIInstanceBase *copy = viewer.open(QStringLiteral("CT_small.dcm"), 1);
    ASSERT_TRUE(first && copy);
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

TEST(ImageCommands, TagInformationWantsOneToTenSelectedImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *image = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(image);
    const auto open = [&] { return viewer.main->findChildren<CMyDicomHeaderInfoDlg *>().size(); };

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

TEST(ImageCommands, PresetMenuNumbersTheFirstNineAndStopsAtTen)
{
    _WINDOW_LEVEL_PRESET_LIST_ presets;
    presets.Presets.clear();
    presets.SetModality(QStringLiteral("CT"));
    presets.AddUnique({QStringLiteral("MR"), QStringLiteral("Brain"), 0, 500, 250});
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
        cell->SelectTool(0, QString());
        EXPECT_EQ(viewer.main->OnOverlayItemClick(cell, row.element, row.message), row.result);
        EXPECT_EQ(cell->GetDisplayStatus().interactionMode, row.mode < 0 ? 0 : row.mode);
    }
    EXPECT_EQ(viewer.main->OnOverlayItemClick(nullptr, 1, kItemLeftPress), 0);
}

TEST(ImageCommands, SpecifiedHeightIsRememberedUnlessCancelled)
{
    ZAVRIX_REQUIRE_PYDICOM();
    platform::ScriptedMessageBoxService boxes;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    MenuSpec menu;
    ASSERT_EQ(viewer.main->BuildContextMenu(cell, cell->GetDisplayStatus().kindCode, menu, nullptr), 1);
    viewer.config.Config.Misc.LastSpecifiedImageHeight = 900;
    int offered = 0;
    int answer = 0;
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
    CMainFrameViewer::SetImageHeightDialog({});
}
