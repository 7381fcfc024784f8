// The window/level presets follow the modality of the study made current: a real CT opened
// through the frame offers the shipped CT presets on the ribbon (picked with the mouse), on the
// number keys and in the window/level corner's menu; an MR made current then offers the MR ones.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QTest>
// Local
#include "app/config_readers.h"
#include "app/ini.h"
#include "app/process_objects.h"
#include "frames/viewer/image_view_state_collector.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "model/view_state_info.h"
#include "test_data.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_button.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

QStringList menuTexts(const CMyRibbonBaseElement *element)
{
    QStringList out;
    for (CMyRibbonBaseElement *item : element->GetSubItems())
        out << QStringLiteral("%1 %2").arg(item->GetID()).arg(item->GetText());
    return out;
}

void loadShippedPresets(_USER_PARAM_ &config)
{
    const CIni ini(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config/window_level_presets.ini"))));
    // As the loader does: the built-in presets go before the file is read.
    config.Config.WindowLevelPresets.Presets.clear();
    ASSERT_EQ(ReadWindowLevelPresets(&ini, &config.Config.WindowLevelPresets), 1);
}

// The cell's window as low and high stored values.
std::pair<float, float> windowOf(CUIInstanceBase *cell)
{
    const _IMAGE_PIXEL_INFO_ *geometry = cell->GetImageGeometry();
    return {geometry->WindowLow, geometry->WindowHigh};
}

} // namespace

TEST(WindowLevelPresets, ACtMadeCurrentOffersTheCtPresetsOnTheRibbonKeysAndCorner)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The preset last applied is a process-wide object.
    ProcessObjectsScope objects;
    ViewerFixture viewer;
    loadShippedPresets(viewer.config);
    ASSERT_GT(viewer.config.Config.WindowLevelPresets.Presets.size(), 10u);
    CSubFrameViewer *frame = viewer.frame(0);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    frame->RefreshCommandStates();
    // Before any study: no modality of the shipped list, so the menu holds only "Edit".
    EXPECT_EQ(menuTexts(bar->FindByID(14760, true, true)), QStringList({"14930 Edit"}));

    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.config.Config.WindowLevelPresets.CurrentModality, QStringLiteral("CT"));
    const QStringList ct = menuTexts(bar->FindByID(14760, true, true));
    ASSERT_EQ(ct.size(), 7) << ct.join(u'\n').toStdString();
    EXPECT_EQ(ct.front(), QStringLiteral("14920 [1] CT - Brain (W:80 L:40)"));
    EXPECT_EQ(ct.at(3), QStringLiteral("14923 [4] CT - Lung (W:1500 L:-600)"));

    // The ribbon's menu, opened and picked with the mouse: Lung is 1500 wide around -600.
    ASSERT_TRUE(bar->ActivateCategoryByKey(10850));
    QCoreApplication::processEvents();
    CMyRibbonBaseElement *button = nullptr;
    for (CMyRibbonBaseElement *e : bar->GetElementsByID(14760))
        if (!e->GetParentElement() && !e->GetRect().isEmpty())
            button = e;
    ASSERT_TRUE(button);
    const QRect face = button->GetRect();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(face.right() - 3, face.center().y()));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(face.center().x(), face.bottom() - 4));
    CMyPopupMenu *menu = nullptr;
    for (CMyPopupMenu *each : bar->findChildren<CMyPopupMenu *>())
        if (each->isVisible())
            menu = each;
    ASSERT_TRUE(menu) << "the preset menu did not open";
    QAction *lung = nullptr;
    for (QAction *action : menu->actions())
        if (CMyPopupMenu::CommandId(action) == 14923)
            lung = action;
    ASSERT_TRUE(lung);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(lung).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(cell).second == 150.0f; }, 2000));
    EXPECT_EQ(windowOf(cell).first, -1350.0f);

    // Key 2: Head/Neck, 350 wide around 90, applied to the selected image at once.
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_2, Qt::NoModifier));
    EXPECT_EQ(windowOf(cell), std::make_pair(-85.0f, 265.0f));
    EXPECT_EQ(frame->GetMouseMode(), 1);

    // The window/level corner's menu offers the same presets.
    const MenuSpec corner = CMainFrameViewer::BuildPresetMenu(viewer.config.Config.WindowLevelPresets);
    ASSERT_GE(corner.items.size(), 6u);
    EXPECT_EQ(corner.items.front().text, QStringLiteral("[1] CT - Brain (W:80 L:40)"));

    // An MR opened beside it and clicked becomes current: the MR presets replace the CT ones.
    ASSERT_TRUE(viewer.open(QStringLiteral("MR_small.dcm")));
    CUIStudyViewerManager *manager = viewer.manager(0);
    ASSERT_EQ(manager->GetStudyCount(), 2);
    CUIInstanceBase *mrCell = nullptr;
    for (int i = 0; i < 2; ++i)
        if (CUIInstanceBase *first = manager->GetStudyAt(i)->GetFirstCell(); first && first != cell)
            mrCell = first;
    ASSERT_TRUE(mrCell);
    ASSERT_TRUE(frame->SetMouseMode(8));
    QTest::mouseClick(mrCell->Surface(), Qt::LeftButton, {}, mrCell->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.config.Config.WindowLevelPresets.CurrentModality, QStringLiteral("MR"));
    const QStringList mr = menuTexts(bar->FindByID(14760, true, true));
    ASSERT_EQ(mr.size(), 7) << mr.join(u'\n').toStdString();
    EXPECT_EQ(mr.front(), QStringLiteral("14920 [1] MR - Brain T1 (W:500 L:250)"));
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
}

// A picked preset is the image's window, not only its cell's picture: the review file keeps it
// for the next start, as it keeps a window set by a drag.
TEST(WindowLevelPresets, APickedPresetIsTheWindowTheReviewKeeps)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    ViewerFixture viewer;
    loadShippedPresets(viewer.config);
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    QCoreApplication::processEvents();
    CInstance *instance = cell->GetInstance();
    ASSERT_TRUE(instance);

    // Key 6: Bone, 2500 wide around 480; key 2: Head/Neck, 350 wide around 90.
    const struct {
        Qt::Key key;
        int low, high;
    } presets[] = {{Qt::Key_6, -770, 1730}, {Qt::Key_2, -85, 265}};
    for (const auto &preset : presets) {
        ASSERT_TRUE(viewer.main->HandleKeyDown(preset.key, Qt::NoModifier));
        QCoreApplication::processEvents();
        EXPECT_EQ(windowOf(cell), std::make_pair(float(preset.low), float(preset.high)));
        KIMAGESTATEInfoEx state;
        ASSERT_TRUE(CollectImageViewState(instance, &state));
        EXPECT_EQ(state.WindowLow, preset.low) << "key " << preset.key;
        EXPECT_EQ(state.WindowHigh, preset.high) << "key " << preset.key;
    }
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
}
