// The Text tool: a single click on an image opens the editor at the click, as a drag does, so
// the letters typed next become the text instead of picking tools.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QTest>
// Local
#include "anno/basic/anno_note_registration.h"
#include "anno/basic/anno_box_text.h"
#include "anno/core/anno_container.h"
#include "anno_test_classes.h"
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

TEST(TextTool, AClickOpensTheEditorAtTheClickAndTakesTheLetters)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    // The real text class and its editor; the stand-ins come back afterwards.
    RegisterNoteAnnotations();
    struct Restore {
        ~Restore()
        {
            CAnnoContainer::SetTextEditorFactory({});
            annotest::registerTestClasses();
        }
    } restore;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CSubFrameViewer *frame = viewer.frame(0);
    ASSERT_TRUE(viewer.main->HandleKeyDown(Qt::Key_T, Qt::NoModifier));
    ASSERT_EQ(frame->GetMouseMode(), 19);
    CAnnoContainer *container = ViewerFixture::containerOf(cell);
    ASSERT_TRUE(container);

    const QPoint at = cell->rect().center();
    QTest::mouseClick(cell->Surface(), Qt::LeftButton, {}, at);
    QWidget *editor = container->GetTextEditor();
    ASSERT_TRUE(editor) << "a click made no text box";
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isVisible(); }, 2000));
    // At the click: the box starts there and runs right and down.
    const QRect box(editor->mapTo(cell->Surface(), QPoint(0, 0)), editor->size());
    EXPECT_LE(std::abs(box.left() - at.x()), 2);
    EXPECT_LE(std::abs(box.top() - at.y()), 2);
    EXPECT_GT(box.width(), box.height());

    // The letters go to the text: "D" and "A" pick no tool.
    QTest::keyClicks(editor, QStringLiteral("DA"));
    EXPECT_EQ(frame->GetMouseMode(), 19);
    // Ending the edit keeps the text.
    frame->ResetMouseMode();
    ASSERT_EQ(container->GetAnnotationCount(), 1);
    const auto *text = dynamic_cast<const CAnnoBoxText *>(container->GetAnnotations().front().get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), QStringLiteral("DA"));
}
