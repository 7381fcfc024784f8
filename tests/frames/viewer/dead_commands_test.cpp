// Commands that cannot run are disabled and say why when the mouse rests on them; the letter
// keys pick a tool as its button does, show it pressed, and do nothing while it is disabled.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QTest>
// Local
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "test_data.h"
#include "ui/my_tool_tip_ctrl.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "viewer_fixture.h"

namespace {

CMyRibbonBaseElement *elementOf(CMyRibbonBar *bar, int key, int id)
{
    for (int i = 0; i < bar->GetCategoryCount(); ++i)
        if (bar->GetCategory(i)->GetKey() == key)
            return bar->GetCategory(i)->FindByID(id, true);
    return nullptr;
}

// Rests the mouse on the element until its tip shows; the tip, or null.
CMyToolTipCtrl *tipOver(CMyRibbonBar *bar, CMyRibbonBaseElement *element)
{
    QTest::mouseMove(bar, element->GetRect().center());
    CMyToolTipCtrl *shown = nullptr;
    const bool found = QTest::qWaitFor([&] {
        for (CMyToolTipCtrl *tip : bar->findChildren<CMyToolTipCtrl *>())
            if (tip->isVisible())
                shown = tip;
        return shown != nullptr;
    }, 3000);
    return found ? shown : nullptr;
}

} // namespace

TEST(DeadCommands, WithoutAStudyTheToolsAreOffAndTheirTipSaysWhy)
{
    ViewerFixture viewer;
    viewer.main->SetMagnifierProgram(QStringLiteral("/nonexistent/Zavrix.Magnifier"));
    CSubFrameViewer *frame = viewer.frame(0);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    ASSERT_TRUE(bar->ActivateCategoryByKey(10851));
    QCoreApplication::processEvents();
    frame->RefreshCommandStates();
    CMyRibbonBaseElement *distance = elementOf(bar, 10851, 15310);
    ASSERT_TRUE(distance);
    EXPECT_TRUE(distance->IsDisabled());
    CMyToolTipCtrl *tip = tipOver(bar, distance);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->GetLabel(), QStringLiteral("Measure Length (D)"));
    EXPECT_EQ(tip->GetDescription(), QStringLiteral("Open a study first."));
    // A click does nothing, and so does the letter.
    QTest::mouseClick(bar, Qt::LeftButton, {}, distance->GetRect().center());
    EXPECT_NE(frame->GetMouseMode(), 14);

    ASSERT_TRUE(bar->ActivateCategoryByKey(10850));
    QCoreApplication::processEvents();
    frame->RefreshCommandStates();
    CMyRibbonBaseElement *magnifier = elementOf(bar, 10850, 10506);
    ASSERT_TRUE(magnifier);
    EXPECT_TRUE(magnifier->IsDisabled());
    EXPECT_EQ(magnifier->GetDisabledReason(), QStringLiteral("The magnifier program is not installed beside the viewer."));
    // The study list needs no study.
    EXPECT_FALSE(elementOf(bar, 10850, 14010)->IsDisabled());
}

TEST(DeadCommands, LetterKeysPressTheToolsButtonAndRespectItsState)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    ViewerFixture viewer;
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    CSubFrameViewer *frame = viewer.frame(0);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    ASSERT_TRUE(bar->ActivateCategoryByKey(10851));
    QCoreApplication::processEvents();

    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_D, Qt::NoModifier));
    EXPECT_EQ(frame->GetMouseMode(), 14);
    QCoreApplication::processEvents();
    EXPECT_TRUE(elementOf(bar, 10851, 15310)->IsChecked());
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_R, Qt::ShiftModifier));
    EXPECT_EQ(frame->GetMouseMode(), 99);
    QCoreApplication::processEvents();
    EXPECT_FALSE(elementOf(bar, 10851, 15310)->IsChecked());
    EXPECT_TRUE(elementOf(bar, 10851, 15480)->IsChecked());

    // Hidden annotations disable the drawing tools: the letter does nothing.
    frame->onCommand(15580);
    QCoreApplication::processEvents();
    ASSERT_TRUE(elementOf(bar, 10851, 15340)->IsDisabled());
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_A, Qt::NoModifier));
    EXPECT_NE(frame->GetMouseMode(), 17);
}
