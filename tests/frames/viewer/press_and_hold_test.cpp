// A mouse press held still on an image is a press, never the touch screen's press-and-hold: a
// slow window/level drag that starts with a pause changes the window as far as a quick one and
// opens no menu.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
// Local
#include "app/process_objects.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/image_pixel_info.h"
#include "test_data.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "view/cell/ui_instance_base.h"
#include "viewer_fixture.h"

namespace {

void send(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left drag of 200 pixels to the right in 20 steps; `pauseMs` held still after the press and
// `stepMs` between the steps.
void drag(QWidget *cell, int pauseMs, int stepMs)
{
    const QPoint start = cell->rect().center() - QPoint(100, 0);
    send(cell, QEvent::MouseButtonPress, start, Qt::LeftButton);
    if (pauseMs)
        QTest::qWait(pauseMs);
    for (int i = 1; i <= 20; ++i) {
        send(cell, QEvent::MouseMove, start + QPoint(10 * i, 0), Qt::LeftButton);
        if (stepMs)
            QTest::qWait(stepMs);
    }
    send(cell, QEvent::MouseButtonRelease, start + QPoint(200, 0), Qt::NoButton);
    QCoreApplication::processEvents();
}

std::pair<float, float> windowOf(CUIInstanceBase *cell)
{
    return {cell->GetImageGeometry()->WindowLow, cell->GetImageGeometry()->WindowHigh};
}

} // namespace

TEST(PressAndHold, AHeldMousePressStartsASlowWindowDragAndNoMenu)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    CSubFrameViewer *frame = viewer.frame(0);
    ASSERT_TRUE(frame->SetMouseMode(1));
    const auto before = windowOf(cell);

    // The reference: the same drag made quickly.
    drag(cell->Surface(), 0, 0);
    const auto quick = windowOf(cell);
    ASSERT_NE(quick, before);
    ASSERT_TRUE(frame->ApplyImageOperation(2));
    ASSERT_EQ(windowOf(cell), before);

    // Held for a second, then dragged over two seconds.
    drag(cell->Surface(), 1000, 100);
    EXPECT_EQ(windowOf(cell), quick);
    EXPECT_EQ(GetMyContextMenuManager().ActivePopupMenu(), nullptr);
    EXPECT_EQ(viewer.main->GetContextCell(), nullptr);
    EXPECT_EQ(frame->GetMouseMode(), 1);
}

TEST(PressAndHold, AFingerHeldStillStandsForTheRightButton)
{
    ZAVRIX_REQUIRE_PYDICOM();
    ProcessObjectsScope objects;
    ViewerFixture viewer;
    CUIInstanceBase *cell = viewer.open(QStringLiteral("CT_small.dcm"));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(viewer.frame(0)->SetMouseMode(1));
    static QPointingDevice *screen = QTest::createTouchDevice();
    const QPoint at = cell->rect().center();
    QTest::touchEvent(cell->Surface(), screen).press(0, at, cell->Surface());
    QTest::qWait(1000);
    QTest::touchEvent(cell->Surface(), screen).release(0, at, cell->Surface());
    ASSERT_TRUE(QTest::qWaitFor([] { return GetMyContextMenuManager().ActivePopupMenu() != nullptr; }, 2000));
    EXPECT_EQ(viewer.main->GetContextCell(), cell);
    GetMyContextMenuManager().ActivePopupMenu()->close();
}
