// Where the value of a Cobb angle shows while its second line is drawn: on the image for
// every angle a spine can have, even when the lines cross far outside it.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
// Local
#include "anno/core/anno_container.h"
#include "anno/spine/anno_cobb_angle_ex.h"
#include "platform/recording_graphics.h"

namespace {

// A 400 x 300 image shown twice its size in an 800 x 600 area.
const platform::Rect kArea(0, 0, 800, 600);
const platform::Rect kImage(0, 0, 400, 300);

CellAnnotationHost::Mouse at(QPointF point)
{
    return {0, QPoint(int(std::lround(point.x())), int(std::lround(point.y()))), kArea, kImage, nullptr};
}

void click(CAnnoContainer &c, QPointF point)
{
    c.OnMouseMove(at(point));
    c.OnLButtonDown(at(point));
    c.OnLButtonUp(at(point));
}

} // namespace

TEST(CobbLabel, StaysOnTheImageForAnglesFrom1To89Degrees)
{
    constexpr double kPi = 3.14159265358979323846;
    for (int degrees = 1; degrees <= 89; ++degrees) {
        SCOPED_TRACE(degrees);
        CAnnoContainer c;
        c.SetImageSizeInt(400, 300);
        c.SetTool(48);
        // The upper end plate level across the image; the lower one from its left end, turned
        // by the angle.
        click(c, QPointF(150, 150));
        click(c, QPointF(550, 150));
        const QPointF start(150, 450);
        const double a = degrees * kPi / 180;
        const QPointF end = start + QPointF(300 * std::cos(a), -300 * std::sin(a));
        click(c, start);
        c.OnMouseMove(at(end));
        platform::RecordingGraphics g;
        c.Draw(g, kArea, kImage);

        auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetCurrent());
        ASSERT_NE(cobb, nullptr);
        const platform::Rect box = cobb->GetAngleLabelBox(0);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_GE(box.left, kArea.left);
        EXPECT_GE(box.top, kArea.top);
        EXPECT_LE(box.right, kArea.right);
        EXPECT_LE(box.bottom, kArea.bottom);
        // The value is the angle drawn, within the whole image pixels the points are kept in.
        ASSERT_FALSE(g.texts().isEmpty());
        QString value = g.texts().last();
        ASSERT_TRUE(value.endsWith(QChar(0x00B0)));
        value.chop(1);
        EXPECT_NEAR(value.toDouble(), degrees, 0.5);
    }
}

TEST(CobbLabel, ASmallAngleSitsBesideTheSecondLineAndALargeOneAtTheCrossing)
{
    // 9.09 degrees: the lines cross about 1870 pixels to the right of the image; the value sits
    // just under the middle of the second line instead.
    CAnnoContainer c;
    c.SetImageSizeInt(400, 300);
    c.SetTool(48);
    click(c, QPointF(150, 150));
    click(c, QPointF(550, 150));
    click(c, QPointF(150, 450));
    const double a = 9.09 * 3.14159265358979323846 / 180;
    const QPointF end = QPointF(150, 450) + QPointF(300 * std::cos(a), -300 * std::sin(a));
    c.OnMouseMove(at(end));
    platform::RecordingGraphics g;
    c.Draw(g, kArea, kImage);
    auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetCurrent());
    ASSERT_NE(cobb, nullptr);
    const platform::Rect box = cobb->GetAngleLabelBox(0);
    const QPointF middle = (QPointF(150, 450) + end) / 2;
    EXPECT_NEAR(box.center().x(), middle.x(), 4);
    EXPECT_GT(box.top, middle.y()); // below the line, away from the first one
    EXPECT_LT(box.top - middle.y(), 40);

    // 60 degrees: the lines cross on the image, and the value stays there.
    CAnnoContainer d;
    d.SetImageSizeInt(400, 300);
    d.SetTool(48);
    click(d, QPointF(150, 150));
    click(d, QPointF(550, 150));
    click(d, QPointF(150, 450));
    const double b = 60 * 3.14159265358979323846 / 180;
    d.OnMouseMove(at(QPointF(150, 450) + QPointF(300 * std::cos(b), -300 * std::sin(b))));
    d.Draw(g, kArea, kImage);
    auto *steep = dynamic_cast<CAnnoCobbAngleEx *>(d.GetCurrent());
    ASSERT_NE(steep, nullptr);
    // The second line meets y = 150 at x = 150 + 300 / tan 60 = 323.2.
    EXPECT_NEAR(steep->GetAngleLabelBox(0).center().x(), 323.2, 4);
    EXPECT_NEAR(steep->GetAngleLabelBox(0).center().y(), 150, 4);
}
