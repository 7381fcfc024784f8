#include "frames/viewer/widget_layout_frame.h"

// Qt
#include <QTest>
#include <QWidget>
// GoogleTest
#include <gtest/gtest.h>

// A frame placed at (1920, 0)-(3840, 1040) covers exactly 1920 x 1040 pixels from x 1920: the
// rectangle's right edge lies outside, unlike QRect::right().
TEST(WidgetLayoutFrame, TakesOutsideEdgesAndOutlivesItsWidget)
{
    QWidget window;
    window.resize(3840, 1040);
    auto *child = new QWidget(&window);
    WidgetLayoutFrame frame(child);
    frame.setGeometry(platform::Rect(1920, 0, 3840, 1040));
    frame.show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(child->geometry(), QRect(1920, 0, 1920, 1040));
    EXPECT_EQ(child->geometry().right(), 3839);
    EXPECT_TRUE(child->isVisible());
    frame.repaintNow();
    frame.hide();
    EXPECT_FALSE(child->isVisible());

    frame.setGeometry(platform::Rect(10, 10, 0, 0));
    EXPECT_EQ(child->geometry(), QRect(10, 10, 0, 0));

    delete child;
    EXPECT_EQ(frame.widget(), nullptr);
    frame.setGeometry(platform::Rect(0, 0, 10, 10));
    frame.show();
    frame.repaintNow();
}
