// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
// Local
#include "cell_test_support.h"
#include "model/instance_attribute_info.h"
#include "view/cell/geometry_math.h"

using celltest::makeInstance;

namespace {

// An image of 200 x 200 pixels of 1 mm whose centre lies at `centre`, rows along `row` and
// columns along `column` (unit vectors).
std::unique_ptr<CInstance> plane(const double row[3], const double column[3], const double centre[3],
                                 double spacing = 1.0)
{
    auto instance = makeInstance(200, 200, 1, [](int, int, int) { return 0; });
    _INSTANCE_ATTRIBUTE_INFO_ &r = *instance->GetAttributeInfo();
    for (int i = 0; i < 3; ++i) {
        r.imageOrientation[i] = row[i];
        r.imageOrientation[3 + i] = column[i];
        r.imagePosition[i] = centre[i] - 100 * spacing * (row[i] + column[i]);
    }
    r.normal[0] = row[1] * column[2] - row[2] * column[1];
    r.normal[1] = row[2] * column[0] - row[0] * column[2];
    r.normal[2] = row[0] * column[1] - row[1] * column[0];
    r.pixelSpacing[0] = r.pixelSpacing[1] = spacing;
    instance->UpdatePlaneCorners();
    return instance;
}

CGeometryMathQuad3D quad(std::initializer_list<CGeometryMathPoint3D> corners)
{
    CGeometryMathQuad3D q;
    int i = 0;
    for (const CGeometryMathPoint3D &c : corners)
        q.corners[i++] = c;
    return q;
}

} // namespace

TEST(GeometryMath, CrossLinesOnASagittalImage)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, down[3] = {0, 0, -1};
    const double origin[3] = {0, 0, 0}, at50[3] = {0, 0, 50}, at150[3] = {0, 0, 150};
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const double tilted[3] = {0, c30, s30};
    // The sagittal image of the cell: rows along +y, columns down; patient z = 0 is its row 100.
    const auto sagittal = plane(y, down, origin);
    struct Case {
        const char *name;
        std::unique_ptr<CInstance> reference;
        bool found;
        QPointF first, second;
    };
    Case cases[] = {
        // Pixel x = X + 0.5 along the row, y = 200 - (Y + 0.5) counted up from the last row.
        {"axial at z = 0", plane(x, y, origin), true, {0.5, 99.5}, {200.5, 99.5}},
        {"axial at z = 50", plane(x, y, at50), true, {0.5, 149.5}, {200.5, 149.5}},
        {"coronal through the centre", plane(x, down, origin), true, {100.5, 199.5}, {100.5, -0.5}},
        // The tilted image spans y = +-86.60, where z = y tan 30 = +-50.
        {"axial tilted 30 degrees about x", plane(x, tilted, origin), true, {13.90, 49.50}, {187.10, 149.50}},
        {"axial at z = 150, beyond the image", plane(x, y, at150), false, {}, {}},
        {"another sagittal: the same plane", plane(y, down, at50), false, {}, {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        _CROSS_LINE_DATA_ line;
        line.seriesIndex = 7;
        ASSERT_EQ(ComputeCrossLine(line, 2, *c.reference, *sagittal), c.found);
        if (!c.found) {
            EXPECT_EQ(line, _CROSS_LINE_DATA_());
            continue;
        }
        EXPECT_EQ(line.seriesIndex, 2);
        EXPECT_EQ(line.frameIndex, -1);
        // Single-precision planes: a hundredth of a pixel.
        EXPECT_NEAR(line.first.x(), c.first.x(), 0.01);
        EXPECT_NEAR(line.first.y(), c.first.y(), 0.01);
        EXPECT_NEAR(line.second.x(), c.second.x(), 0.01);
        EXPECT_NEAR(line.second.y(), c.second.y(), 0.01);
    }
}

TEST(GeometryMath, PointInImageByItsOwnEdges)
{
    const CGeometryMathQuad3D square = quad({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    // A square turned 45 degrees: its axis-aligned box holds points that are not on it.
    const CGeometryMathQuad3D diamond = quad({{0, 0, 0}, {10, 10, 0}, {0, 20, 0}, {-10, 10, 0}});
    const float nan = std::nanf("");
    const struct {
        const char *name;
        CGeometryMathVector3D p;
        const CGeometryMathQuad3D &q;
        bool inside;
    } rows[] = {
        {"0.005 mm outside", {-0.005f, 50, 0}, square, true},
        {"0.02 mm outside", {-0.02f, 50, 0}, square, false},
        {"0.005 mm beyond the far edge", {50, 100.005f, 0}, square, true},
        {"corner", {100, 100, 0}, square, true},
        {"invalid marker", CGeometryMathVector3D::Invalid(), square, false},
        {"NaN", {nan, 1, 1}, square, false},
        {"in the diamond", {0, 10, 0}, diamond, true},
        {"in the diamond's box only", {8, 2, 0}, diamond, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CGeometryMath::IsPointInQuadBox(row.p, row.q), row.inside);
    }
}

TEST(GeometryMath, DegenerateGeometry)
{
    // Parallel planes: no line, the marker in both members.
    CGeometryMathPlane3D a, b;
    a.SetFromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    b.SetFromPoints({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    const CGeometryMathLine3D none = a.Intersect(b);
    EXPECT_TRUE(none.direction.IsInvalid());
    EXPECT_TRUE(none.point.IsInvalid());
    // Parallel lines.
    CGeometryMathLine3D l1, l2;
    l1.SetFromPoints({0, 0, 0}, {1, 0, 0});
    l2.SetFromPoints({0, 1, 0}, {1, 1, 0});
    EXPECT_TRUE(l1.Intersect(l2).IsInvalid());
    // Crossing lines meet on the first.
    CGeometryMathLine3D l3;
    l3.SetFromPoints({2, -1, 0}, {2, 1, 0});
    EXPECT_EQ(l1.Intersect(l3), CGeometryMathVector3D(2, 0, 0));

    const CGeometryMathQuad3D square = quad({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    const CGeometryMathQuad3D collinear = quad({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}});
    const CGeometryMathQuad3D twoEqual = quad({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(CGeometryMath::HasCrossReferenceLine(collinear, square));
    EXPECT_FALSE(CGeometryMath::HasCrossReferenceLine(square, square));
    EXPECT_EQ(CGeometryMath::PointFromCorners(twoEqual), CGeometryMathVector3D(0, 0, 0));
    EXPECT_EQ(CGeometryMath::PointFromCorners(square), CGeometryMathVector3D(50, 50, 0));
    const CGeometryMathQuad3D upright = quad({{50, -10, 10}, {50, 110, 10}, {50, 110, -10}, {50, -10, -10}});
    EXPECT_TRUE(CGeometryMath::HasCrossReferenceLine(square, upright));
}

TEST(GeometryMath, ScreenAndImageFrames)
{
    const platform::Rect area(10, 20, 210, 120); // 200 x 100
    const platform::Rect image(0, 0, 100, 50);
    // The top edge of the image rect is the bottom of the area, and back.
    EXPECT_EQ(CGeometryMath::ImageToScreen({0, 0}, area, image), QPoint(10, 120));
    EXPECT_EQ(CGeometryMath::ScreenToImage({10, 120}, area, image), QPoint(0, 0));
    EXPECT_EQ(CGeometryMath::ImageToScreen({100, 50}, area, image), QPoint(210, 20));
    const QPointF p(37.25, 12.5);
    const QPointF back
        = CGeometryMath::ScreenPointFToImage(CGeometryMath::ImagePointFToScreen(p, area, image), area, image);
    EXPECT_NEAR(back.x(), p.x(), 1e-4);
    EXPECT_NEAR(back.y(), p.y(), 1e-4);
    EXPECT_EQ(MapImageToScreenF(p, area, image), CGeometryMath::ImagePointFToScreen(p, area, image));
    // Integer forms truncate toward zero: 10.9 gives 10, -0.5 gives 0.
    EXPECT_EQ(CGeometryMath::ImageToScreen({1, 0}, platform::Rect(0, 0, 109, 10), platform::Rect(0, 0, 10, 10)).x(),
              10);
    EXPECT_EQ(CGeometryMath::ImageToScreen({0, 0}, platform::Rect(0, 0, 5, 10), platform::Rect(1, 0, 11, 10)).x(), 0);
    // A screen rect becomes an image rect located at its top edge, height upwards.
    const QRectF r = CGeometryMath::ScreenRectToImage(QRectF(10, 20, 20, 10), area, image);
    EXPECT_EQ(r, QRectF(0, 50, 10, 5));

    // Pixel centres: the pixel at the top-left of a 100-row image lies half a spacing in.
    CGeometryMathMatrix3D identity;
    identity.rows[0] = {1, 0, 0};
    identity.rows[1] = {0, 1, 0};
    identity.rows[2] = {0, 0, 1};
    const CGeometryMathPoint3D at = CGeometryMath::ImagePointToPatient({0, 100}, {10, 20, 30}, identity, 100, 2, 3);
    EXPECT_DOUBLE_EQ(at.x, 11.0);
    EXPECT_DOUBLE_EQ(at.y, 21.5);
    EXPECT_DOUBLE_EQ(at.z, 30.0);
    const CGeometryMathQuad3D q
        = CGeometryMath::ImageRectToPatient(QRectF(0, 100, 1, 1), {0, 0, 0}, identity, 100, 2, 3);
    EXPECT_DOUBLE_EQ(q.corners[2].x, 3.0);
    EXPECT_DOUBLE_EQ(q.corners[2].y, 4.5);
}
