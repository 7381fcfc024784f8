// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/process_objects.h"
#include "app/zavrix_clinic_global.h"
#include "platform/recording_graphics.h"
#include "ui/my_dialog.h"
#include "ui/my_flat_dialog.h"
#include "ui/my_global_data.h"
#include "ui/window_codes.h"
#include "ui_test_support.h"

using platform::Primitive;

namespace {

// Looks the value up through theGlobal() on every call, so it can be sampled while a modal loop is
// still running.
int modalFlag()
{
    return theGlobal().GetBusyState()->ModalDialogOpen;
}

// A small dialog over CMyDialog with the inherited constructors. Its override supplies the caption
// text that the drawing test searches for.
class LayoutEditor : public CMyDialog {
public:
    using CMyDialog::CMyDialog;
    // Goes up by one per ApplyLanguage call. The tests expect exactly 1 once the dialog is up,
    // whether through show() or DoModal().
    int languageCalls = 0;
    void ApplyLanguage() override
    {
        ++languageCalls;
        setWindowTitle(QStringLiteral("Image Layout"));
    }
};

} // namespace

// Nests two dialogs inside a running one and samples the flag at each stage. A dialog that finds
// the flag already set must leave it set when it closes; the one that raised it lowers it.
TEST(FlatDialog, OutermostModalDialogOwnsTheFlag)
{
    // Declared first, so it is destroyed last, after the dialogs of this test.
    ProcessObjectsScope objects;
    CMyFlatDialog outer;
    std::vector<int> seen;
    // Registered before DoModal() because that call does not return until the dialog is done. All
    // the nested work therefore runs inside the outer modal loop.
    uitest::whenShown<CMyFlatDialog>([&seen](CMyFlatDialog *shown) {
        seen.push_back(modalFlag());
        CMyFlatDialog inner(shown);
        // Queued before DoModal() blocks. The zero timer fires once the inner loop handles events,
        // and done() is what lets that loop end.
        QTimer::singleShot(0, &inner, [&seen, &inner] {
            seen.push_back(modalFlag());
            inner.done(1);
        });
        inner.DoModal();
        seen.push_back(modalFlag());
        // A layout editor opened from the flat dialog leaves the flag too.
        LayoutEditor editor(shown);
        QTimer::singleShot(0, &editor, [&seen, &editor] {
            // This entry is a call count and not the flag: it shows that DoModal() applied the
            // language once before the timer ran.
            seen.push_back(editor.languageCalls);
            editor.done(2);
        });
        seen.push_back(editor.DoModal());
        seen.push_back(modalFlag());
        // Ends the outer loop; the 1 passed here is the result that outer.DoModal() returns below.
        shown->done(1);
    });
    EXPECT_EQ(outer.DoModal(), 1);
    // In order: the flag with outer shown, with inner running and after inner closed; then the
    // editor's language count 1, its result 2, and the flag after the editor closed.
    EXPECT_EQ(seen, (std::vector<int> {1, 1, 1, 1, 2, 1}));
    EXPECT_EQ(modalFlag(), 0);

    // A flag some other window set stays set.
    theGlobal().GetBusyState()->ModalDialogOpen = 1;
    QTimer::singleShot(0, &outer, [&outer] { outer.done(1); });
    outer.DoModal();
    // The dialog found the flag at 1 on entry, so closing it must not bring the flag to 0.
    EXPECT_EQ(modalFlag(), 1);
}

TEST(FlatDialog, CaptionShowsOnlyTheCloseButtonUnlessAsked)
{
    CMyFlatDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Presets"));
    dialog.resize(300, 200);
    dialog.show();
    // System caption 23 gives 24; the 22-pixel system buttons fit (at most 24 - 2), 1 below the top.
    EXPECT_EQ(dialog.GetCaptionHeight(), 24);
    // An empty rectangle stands for a button that is not shown.
    EXPECT_TRUE(dialog.CaptionButton(0).GetRect().isEmpty());
    EXPECT_TRUE(dialog.CaptionButton(1).GetRect().isEmpty());
    // The button ends flush with the right edge: 278 + 22 = 300.
    EXPECT_EQ(dialog.CaptionButton(2).GetRect(), QRect(278, 1, 22, 22));
    EXPECT_EQ(dialog.CaptionTextRect(), platform::Rect(8, 0, 276, 24));
    // One pixel of border stays free at the left, right and bottom: 300 - 2 = 298 wide and 200 -
    // 24 - 1 = 175 high.
    EXPECT_EQ(dialog.body()->geometry(), QRect(1, 24, 298, 175));
    EXPECT_EQ(dialog.font().pixelSize(), 11);

    dialog.SetCaptionBoxes(true, true);
    // With all three shown, the buttons take 3 x 22 = 66 pixels, so the first starts at 300 - 66 =
    // 234.
    EXPECT_EQ(dialog.CaptionButton(0).GetRect(), QRect(234, 1, 22, 22));
    EXPECT_EQ(dialog.CaptionButton(1).GetID(), SC_MAXIMIZE);

    // Drawn: border, black body, the buttons and the title.
    platform::RecordingGraphics g;
    dialog.Draw(g);
    const auto fills = g.ofKind(Primitive::Kind::GdiFill);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().brush->color, QColor(Qt::black));
    EXPECT_EQ(fills.front().rect, QRectF(1, 1, 298, 198));
    const QColor border = g.ofKind(Primitive::Kind::GdiRectangle).front().pen->color;
    // Whether the window becomes active depends on the window system, so either border colour is
    // accepted as long as it matches IsActive().
    EXPECT_EQ(border, dialog.IsActive() ? QColor(51, 153, 255) : QColor(100, 100, 100));
    EXPECT_TRUE(g.texts().contains(QStringLiteral("Presets")));
}

TEST(FlatDialog, CaptionButtonActsOnlyWhenReleasedOnIt)
{
    CMyFlatDialog dialog;
    dialog.resize(300, 200);
    dialog.show();
    const QPoint close = dialog.CaptionButton(2).GetRect().center();
    // Pressed on the button but released over the body, which must cancel the click.
    uitest::pressMoveRelease(&dialog, close, QPoint(150, 100));
    // Gives a close that was queued by mistake the chance to run before visibility is checked.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    uitest::pressMoveRelease(&dialog, close, close);
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 2000));
    EXPECT_EQ(dialog.result(), 2);
}

TEST(FlatDialog, HitTestMovesByTheCaptionAndSizesByTheEdges)
{
    CMyFlatDialog dialog;
    dialog.SetResizable(true);
    dialog.setGeometry(100, 100, 400, 300);
    dialog.show();
    // HitTest takes screen coordinates. With the dialog at (100, 100) this point is (200, 10)
    // inside it, within the caption.
    EXPECT_EQ(dialog.HitTest(QPoint(300, 110)), HTCAPTION);
    // The button counts as client area although it lies in the caption, so a press there does not
    // start a window move.
    EXPECT_EQ(dialog.HitTest(dialog.mapToGlobal(dialog.CaptionButton(2).GetRect().center())), HTCLIENT);
    EXPECT_EQ(dialog.HitTest(QPoint(101, 250)), HTLEFT);
    // Two pixels from both the right edge at 500 and the bottom edge at 400, so the corner wins
    // over a single side.
    EXPECT_EQ(dialog.HitTest(QPoint(498, 398)), HTBOTTOMRIGHT);
    EXPECT_EQ(dialog.HitTest(QPoint(300, 300)), HTCLIENT);
    dialog.SetResizable(false);
    EXPECT_EQ(dialog.HitTest(QPoint(101, 250)), HTCLIENT);
    dialog.SetResizable(true);
    dialog.showMaximized();
    // Mapped from the widget because maximizing changes its position and size. The point lies on
    // the left edge, where sizing must no longer be offered.
    const QPoint left = dialog.mapToGlobal(QPoint(1, dialog.height() / 2));
    EXPECT_EQ(dialog.HitTest(left), HTNOWHERE);
}

TEST(LayoutDialog, GreyBodyCaptionAndClose)
{
    LayoutEditor editor;
    editor.resize(320, 240);
    editor.show();
    EXPECT_EQ(editor.languageCalls, 1);
    platform::RecordingGraphics g;
    editor.Draw(g);
    const auto fills = g.ofKind(Primitive::Kind::GdiFill);
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0].brush->color, QColor(51, 51, 51));                       // the body
    // Inset by 4 pixels on both sides: 320 - 2 x 4 = 312.
    EXPECT_EQ(fills[1].rect, QRectF(4, 4, 312, editor.GetCaptionHeight() - 4)); // the caption band
    const auto lines = g.ofKind(Primitive::Kind::GdiRectangle);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].pen->color, QColor(Qt::white));
    EXPECT_TRUE(g.texts().contains(QStringLiteral("Image Layout")));
    EXPECT_GE(editor.body()->geometry().top(), editor.GetCaptionHeight());

    // The close button: a release without the press on it does nothing.
    const QPoint close = editor.CloseButton().GetRect().center();
    // The pointer is moved onto the button first, so the missing press is the one thing that keeps
    // the release from closing the dialog.
    uitest::sendMouse(&editor, QEvent::MouseMove, close, Qt::NoButton);
    uitest::sendMouse(&editor, QEvent::MouseButtonRelease, close, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(editor.isVisible());
    uitest::pressMoveRelease(&editor, close, close);
    EXPECT_TRUE(QTest::qWaitFor([&editor] { return !editor.isVisible(); }, 2000));
}
