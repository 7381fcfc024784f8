/*
 * Checks what keys and commands do in an open viewer: the mouse mode, the last window level
 * preset, the annotation clipboard, the annotations of an image and its inversion. Each test
 * builds its own viewer and opens one CT image, then in most cases calls HandleKeyDown directly,
 * whose result tells whether the key was consumed. One test also sends real key events through an
 * application-wide filter, to cover the choice between viewer and edit field. Presets and the
 * pixel cache are process-wide, so the tests that touch them put them back.
 */
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QLineEdit>
#include <QTest>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/process_objects.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/pixel_cache.h"
#include "model/study.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "viewer_fixture.h"

namespace {

// Adds a two-point line from (x, 10) to (x + 50, 20); x = 100 gives (100, 10) to (150, 20). The
// container takes ownership, and the returned pointer is for looking at and selecting the
// annotation.
CAnno *addDistance(CAnnoContainer &container, bool selected, int x = 10)
{
    auto annotation = std::make_unique<annotest::TestAnno>(CAnno::AnnoDist);
    annotation->AddImagePoint(x, 10);
    annotation->AddImagePoint(x + 50, 20);
    annotation->SetSelected(selected);
    return container.AddAnnotation(std::move(annotation));
}

} // namespace

TEST(ViewerKeys, DigitAppliesAConfiguredPresetElseIsOnlyConsumed)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // The preset last applied is a process-wide object.
    ProcessObjectsScope objects;
    ViewerFixture viewer;
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    _WINDOW_LEVEL_DATA_ lung;
    lung.Modality = QStringLiteral("CT");
    lung.Title = QStringLiteral("Lung");
    lung.WindowWidth = 1500;
    lung.WindowCenter = -600;
    viewer.config.Config.WindowLevelPresets.Presets = {lung};
    viewer.config.Config.WindowLevelPresets.CurrentModality = QStringLiteral("CT");
    // Emptied first, so that the check for an empty modality below cannot be upset by a preset
    // applied earlier.
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
    CSubFrameViewer *frame = viewer.frame(0);
    // Starts in a mode other than 1, so that the switch to mode 1 by the preset key can be seen.
    ASSERT_TRUE(frame->SetMouseMode(8));

    // No second preset: the key goes on to the table, which takes it and does nothing.
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_2, Qt::NoModifier));
    EXPECT_EQ(frame->GetMouseMode(), 8);
    EXPECT_TRUE(LastWindowLevelPreset().Modality.isEmpty());

    // Key 1 picks the first preset, and the keypad modifier does not stop it from counting as a
    // digit.
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_1, Qt::KeypadModifier));
    EXPECT_EQ(frame->GetMouseMode(), 1);
    EXPECT_EQ(LastWindowLevelPreset(), lung);
    LastWindowLevelPreset() = _WINDOW_LEVEL_DATA_();
}

TEST(ViewerKeys, KeysThatReachTheTableAreConsumed)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    // Without a study view the keys go their normal way; modifiers are always the viewer's.
    EXPECT_FALSE(viewer.main->HandleKeyDown(Qt::Key_Q, Qt::NoModifier));
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_Shift, Qt::ShiftModifier));
    ASSERT_TRUE(viewer.open(QStringLiteral("CT_small.dcm")));
    // Q was refused above without a study; with one open it is consumed like the others.
    for (int key : {int(Qt::Key_Q), int(Qt::Key_F5), int(Qt::Key_PageDown), int(Qt::Key_Space), int(Qt::Key_Plus)})
        EXPECT_TRUE(viewer.main->HandleKeyDown(key, Qt::NoModifier)) << key;

    // Through the application: the viewer takes a key pressed on a cell, not one typed into
    // an edit field.
    ViewerInputFilter filter(viewer.main.get());
    // A filter on the application object sees an event before its receiver does, which lets the
    // viewer take Escape ahead of the cell's surface.
    qApp->installEventFilter(&filter);
    CUIInstanceBase *cell = viewer.manager(0)->GetActiveStudy()->GetFirstCell();
    viewer.frame(0)->SetMouseMode(8);
    QTest::keyClick(cell->Surface(), Qt::Key_Escape);
    EXPECT_EQ(viewer.frame(0)->GetMouseMode(), 0);
    // Declared after the viewer, so it is destroyed first and leaves its parent frame; in the
    // other order the frame would delete an object that lives on the stack.
    QLineEdit edit(viewer.frame(0));
    edit.show();
    edit.setFocus();
    // Set back to 8 so that an Escape taken by the viewer would show up as mode 0, as it did for
    // the cell.
    viewer.frame(0)->SetMouseMode(8);
    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(viewer.frame(0)->GetMouseMode(), 8);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    qApp->removeEventFilter(&filter);
}

TEST(ViewerKeys, CopyAndCutGoThroughTheClipboardOfSelectedImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    ASSERT_TRUE(container);
    addDistance(*container, true);
    addDistance(*container, false, 100);

    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_C, Qt::ControlModifier));
    // This counts containers, not annotations: one image with something selected gives 1.
    EXPECT_EQ(viewer.main->GetClipboardContainerCount(), 1);
    EXPECT_TRUE(viewer.main->CanPasteAnnotations());
    EXPECT_EQ(container->GetAnnotationCount(), 2);

    // Nothing selected: the copy empties the clipboard and copies nothing.
    container->DeselectAll();
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(viewer.main->CanPasteAnnotations());

    // Cut takes the selected one out; paste puts it back, and again away from the equal one.
    container->GetAnnotation(0)->SetSelected(true);
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_X, Qt::ControlModifier));
    // The line at x = 100 is the one left and is now at index 0, so the two pastes below arrive at
    // indexes 1 and 2.
    EXPECT_EQ(container->GetAnnotationCount(), 1);
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(container->GetAnnotationCount(), 2);
    EXPECT_EQ(*container->GetAnnotation(1)->GetPoint(0), QPoint(10, 10));
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(container->GetAnnotationCount(), 3);
    // The first paste already occupies (10, 10), so the second must land elsewhere or it would
    // hide the first.
    EXPECT_NE(*container->GetAnnotation(2)->GetPoint(0), QPoint(10, 10));
}

TEST(ViewerKeys, DeleteWhileAnAnnotationIsDrawnDeletesNothing)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    ASSERT_TRUE(container);
    CAnno *selected = addDistance(*container, true);

    // With an annotation tool and with the selector alike.
    for (int mode : {14, 0}) {
        SCOPED_TRACE(mode);
        viewer.frame(0)->SetMouseMode(mode);
        auto curve = std::make_unique<annotest::TestAnno>(9, 3);
        curve->AddImagePoint(5, 5);
        // The curve has one point and becomes the container's current annotation. It is not part
        // of GetAnnotationCount, which therefore stays at 1 below.
        container->BeginCurrent(std::move(curve));
        // Selected after BeginCurrent, so that Delete has a target whatever that call did to the
        // selection.
        selected->SetSelected(true);
        ASSERT_TRUE(container->IsCreationPending());
        EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_Delete, Qt::NoModifier));
        EXPECT_EQ(container->GetAnnotationCount(), 1);
        container->DiscardCurrent();
    }
    // With nothing pending, the same key on the same selection does delete, which shows that the
    // drawing in progress was what held it back.
    ASSERT_FALSE(container->IsCreationPending());
    selected->SetSelected(true);
    EXPECT_TRUE(viewer.main->HandleKeyDown(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(container->GetAnnotationCount(), 0);
}

TEST(ViewerKeys, InvertWaitsForTheOriginalImages)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    // Records message boxes instead of showing them, so the test is not blocked by a dialog.
    platform::ScriptedMessageBoxService messages;
    CInstance *instance = cell->GetInstance();
    const QString study = instance->GetAttributeInfo()->studyInstanceUid;
    // A second instance of the same study, entered in the process-wide pixel cache but without
    // pixels from this test.
    _INSTANCE_ATTRIBUTE_INFO_ waiting;
    waiting.studyInstanceUid = study;
    waiting.sopInstanceUid = QStringLiteral("1.2.826.0.1.3680043.2.26.1");
    PixelCache::Global().Acquire(waiting)->StudyInstanceUid = study;
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    const int deferred = pixels->Deferred;
    const int loaded = pixels->Loaded;
    // Makes the open image itself look as if its original pixels were still to come; the real
    // values are kept for restoring.
    pixels->Deferred = 1;
    pixels->Loaded = 0;

    EXPECT_FALSE(viewer.main->CheckOriginalImagesLoaded(14770));
    EXPECT_TRUE(viewer.main->CheckOriginalImagesLoaded(14780)); // "Fit" does not wait
    const int invert = pixels->Info.Invert;
    EXPECT_TRUE(viewer.frame(0)->onCommand(14770));
    // The direct check and the refused command each gave one message; the check for 14780 gave
    // none.
    ASSERT_EQ(messages.calls.size(), 2u);
    EXPECT_EQ(messages.calls[0].text, QStringLiteral("Please wait while original images are loading."));
    EXPECT_EQ(pixels->Info.Invert, invert);

    pixels->Deferred = deferred;
    pixels->Loaded = loaded;
    // The other instance is still in the cache at this point, so it is the flags restored above
    // that let the check pass.
    EXPECT_TRUE(viewer.main->CheckOriginalImagesLoaded(14770));
    EXPECT_TRUE(viewer.frame(0)->onCommand(14770));
    EXPECT_NE(pixels->Info.Invert, invert);
    // The cache outlives the test, so the entry acquired above is cleared and released here.
    PixelCache::Global().ClearPending(study);
    PixelCache::Global().Release(waiting);
    EXPECT_EQ(messages.calls.size(), 2u);
}
