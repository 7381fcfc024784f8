// Boxes flipped and turned with the image, arrow heads and the rectangle shutter's handles.
// Local
#include "anno/basic/basic_geometry.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace basicgeo;

// Point 0 must stay at the left and larger y, point 3 at the right and smaller y, whatever is done
// to the box.
TEST(BasicGeometry, FlippedAndTurnedBoxesKeepTheirSizeAndReadLeftToRight)
{
    struct Case {
        const char *what;
        std::function<void(std::vector<QPoint> &)> apply;
        QPoint p0, p3;
    };
    // Mirroring x from 100 to 200 on width 512 gives 512 - 200 = 312 to 512 - 100 = 412, with the
    // ends swapped back so that point 0 is the left one. A turn moves only the centre and keeps
    // the box 50 x 30: (35, 35) goes to (35, 400 - 35) = (35, 365) with true, and to (300 - 35,
    // 35) = (265, 35) with false.
    const Case cases[] = {
        {"mirror on width 512", [](auto &p) { FlipBox(p, false, 512, 300); }, {312, 50}, {412, 20}},
        {"mirror on height 300", [](auto &p) { FlipBox(p, true, 512, 300); }, {100, 280}, {200, 250}},
        {"clockwise on 400 x 300", [](auto &p) { TurnBox(p, true, 400, 300); }, {10, 380}, {60, 350}},
        {"counter-clockwise on 400 x 300", [](auto &p) { TurnBox(p, false, 400, 300); }, {240, 50}, {290, 20}},
    };
    for (const Case &c : cases) {
        // The name picks the starting box, so a flip case must have a name that begins with
        // "mirror".
        const bool mirror = std::string(c.what).find("mirror") == 0;
        std::vector<QPoint> box
            = BoxFromCorners(mirror ? QPoint(100, 50) : QPoint(10, 50), mirror ? QPoint(200, 20) : QPoint(60, 20));
        c.apply(box);
        ASSERT_EQ(box.size(), 4u) << c.what;
        EXPECT_EQ(box[0], c.p0) << c.what;
        EXPECT_EQ(box[3], c.p3) << c.what;
        EXPECT_EQ(box[1], QPoint(c.p3.x(), c.p0.y())) << c.what;
        EXPECT_EQ(box[2], QPoint(c.p0.x(), c.p3.y())) << c.what;
    }
    // An odd side loses one unit in a turn; a box of another count is left alone.
    std::vector<QPoint> odd = BoxFromCorners({10, 50}, {61, 20});
    TurnBox(odd, true, 400, 300);
    EXPECT_EQ(std::abs(odd[3].x() - odd[0].x()), 50);
    std::vector<QPoint> three = {{1, 2}, {3, 4}, {5, 6}};
    FlipBox(three, false, 100, 100);
    EXPECT_EQ(three[0], QPoint(1, 2));
}

// For size 10 the tips lie 10 x cos 25 = 9.06 back and 10 x sin 25 = 4.23 to each side. Half is
// added and the fraction cut towards zero, so 4.23 becomes 4 but -4.23 becomes -3, which is why
// the pairs are not symmetric.
TEST(BasicGeometry, ArrowHeadsOpenTwentyFiveDegreesBackAlongTheShaft)
{
    struct Case {
        QPoint from, to;
        double size;
        QPoint left, right;
    };
    const platform::Rect image(0, 0, 100, 100);
    // The second case is shown at three times the image size, so its head size is 30: 27.19 back
    // and 12.68 aside.
    const Case cases[] = {
        {{0, 0}, {100, 0}, ArrowHeadSize(platform::Rect(0, 0, 100, 100), image, 10), {91, 4}, {91, -3}},
        {{0, 0}, {100, 0}, ArrowHeadSize(platform::Rect(0, 0, 300, 300), image, 10), {73, 13}, {73, -12}},
        {{0, 0}, {100, 0}, 10 + 4, {87, 6}, {87, -5}},
        {{0, 0}, {0, 100}, 10, {-3, 91}, {4, 91}},
    };
    for (const Case &c : cases) {
        const auto [left, right] = ArrowHeadTips(c.from.x(), c.from.y(), c.to.x(), c.to.y(), c.size);
        EXPECT_EQ(left, c.left) << c.to.x() << "," << c.to.y() << " size " << c.size;
        EXPECT_EQ(right, c.right) << c.to.x() << "," << c.to.y() << " size " << c.size;
    }
    // Zoomed out the head keeps its size.
    EXPECT_EQ(ArrowHeadSize(platform::Rect(0, 0, 50, 50), image, 10), 10);
}

TEST(BasicGeometry, RectangleShutterHandlesMoveCornersOrOneEdge)
{
    // Corners come first, then the edge middles in the order top, left, right, bottom. Middles
    // lose their fraction: (10 + 111) / 2 = 60.5 becomes 60.
    const std::vector<QPoint> points = ShutterRectPoints({10, 20}, {111, 81});
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[4], QPoint(60, 20));
    EXPECT_EQ(points[5], QPoint(10, 50));
    EXPECT_EQ(points[6], QPoint(111, 50));
    EXPECT_EQ(points[7], QPoint(60, 81));
    // Edge 0-1 follows only the mouse's y; corner 0 keeps corner 3.
    const auto edge = ShutterRectDrag(points, 4, {500, 5});
    // The result is two opposite corners, the fixed one first. The mouse's x of 500 is ignored, so
    // x stays 10 to 111.
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->first, QPoint(10, 81));
    EXPECT_EQ(edge->second, QPoint(111, 5));
    const auto corner = ShutterRectDrag(points, 0, {0, 0});
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->first, QPoint(111, 81));
    // Handles run from 0 to 7, and any other index tested here gives an empty result.
    EXPECT_FALSE(ShutterRectDrag(points, 8, {0, 0}));
}

TEST(BasicGeometry, StrokesTurnAboutTheImageCentre)
{
    std::vector<QPoint> stroke = {{0, 0}, {400, 300}, {200, 150}};
    RotateAboutImageCentre(stroke, 90, 400, 300);
    // The centre goes to the centre of the turned image (300 x 400).
    EXPECT_EQ(stroke[2], QPoint(150, 200));
    // The corner lies (-200, -150) from the old centre; a quarter turn makes that (150, -200), and
    // adding the new centre (150, 200) gives (300, 0).
    EXPECT_EQ(stroke[0], QPoint(300, 0));
    // Any angle, rounded half up after the turn.
    std::vector<QPoint> corner = {{0, 0}};
    RotateAboutImageCentre(corner, 30, 400, 300);
    // Before rounding the point is (51.8, -29.9). Adding half and cutting towards zero gives 52
    // and -29, not -30.
    EXPECT_EQ(corner[0], QPoint(52, -29));
}
