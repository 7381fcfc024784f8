// Local
#include "anno/core/anno.h"
#include "anno_test_classes.h"
#include "platform/recording_graphics.h"
#include "view/cell/anno_property_data.h"
// GoogleTest
#include <gtest/gtest.h>

using annotest::TestAnno;
using platform::Primitive;

namespace {

std::vector<QPoint> pointsOf(const CAnno &a)
{
    // Returning by value gives the checks a plain vector to compare with an expected list.
    return a.GetPoints();
}

} // namespace

TEST(Anno, DefaultsUntilTheContainersPropertiesApply)
{
    TestAnno a(CAnno::AnnoLine);
    EXPECT_EQ(a.anchorSize(), 24);
    EXPECT_EQ(a.anchorColor(), 0x4B1EDCu);
    EXPECT_EQ(a.anchorTransparency(), 50);
    EXPECT_EQ(a.anchorShape(), 1);
    EXPECT_EQ(a.GetFontName(), "Segoe UI");
    EXPECT_EQ(a.GetFontSize(), 60);
    EXPECT_EQ(a.shutterTransparency(), 40);
    // OLE dates count days from the end of 1899, so 40000 falls in 2009. The check shows that the
    // constructor stamps the current time.
    EXPECT_GT(a.GetCreationTime(), 40000.0); // an OLE date of this century

    // Just two members are set here. The other values expected below are the record's own
    // defaults, which differ from those the constructor gave, apart from the shape.
    _ANNO_PROPERTY_DATA_ property;
    property.FontSize = 9;
    property.LengthUnit = 2;
    a.ApplyProperty(property);
    EXPECT_EQ(a.anchorSize(), 12);
    EXPECT_EQ(a.anchorColor(), 0x0000FFu);
    EXPECT_EQ(a.anchorTransparency(), 70);
    EXPECT_EQ(a.anchorShape(), 1);
    EXPECT_EQ(a.GetFontSize(), 90); // points become tenths
    EXPECT_EQ(a.shutterTransparency(), 90);
    EXPECT_EQ(a.GetLengthUnit(), 2);
}

TEST(Anno, HandleSizeColourAndFade)
{
    TestAnno a(CAnno::AnnoLine);
    // The arguments are size, transparency and shape. Shape 0 draws a square and shape 1 a circle.
    a.setAnchor(12, 70, 0);
    a.setThickness(3);
    EXPECT_FLOAT_EQ(a.GetAnchorSize(), 14); // 12 + 3 - 1

    platform::RecordingGraphics g;
    a.DrawAnchor(g, 100, 50);
    a.setAnchor(12, 70, 1);
    // The fade stays on for the third draw too, which does not matter because an unknown shape
    // records nothing.
    a.SetFaded(true);
    a.DrawAnchor(g, 100, 50);
    a.setAnchor(12, 70, 2); // no such shape: nothing
    a.DrawAnchor(g, 100, 50);
    ASSERT_EQ(g.primitives().size(), 2u);
    const Primitive &square = g.primitives()[0];
    EXPECT_EQ(square.kind, Primitive::Kind::Rectangle);
    // The handle is centred on the given point: half of 14 is 7, so the corner is at 100 - 7 = 93
    // and 50 - 7 = 43.
    EXPECT_EQ(square.rect, QRectF(93, 43, 14, 14));
    EXPECT_EQ(square.brush->color.alpha(), 76); // (100 - 70) * 2.55, truncated
    EXPECT_EQ(square.brush->color.red(), 220);  // 0x4B1EDC: red in the low byte
    EXPECT_EQ(square.brush->color.blue(), 75);
    const Primitive &circle = g.primitives()[1];
    EXPECT_EQ(circle.kind, Primitive::Kind::Ellipse);
    // Fading replaces the alpha derived from the transparency, which would again have been 76.
    EXPECT_EQ(circle.brush->color.alpha(), 100); // the fade alpha
}

TEST(Anno, AnchorsOnlyWhenSelectedAndOnAValidView)
{
    TestAnno a(CAnno::AnnoLine);
    a.AddImagePoint(10, 20);
    a.AddImagePoint(30, 40);
    platform::RecordingGraphics g;
    // An unselected annotation reports success with nothing drawn, even though both rectangles are
    // empty.
    EXPECT_TRUE(a.DrawAnchors(g, platform::Rect(), platform::Rect()));
    EXPECT_TRUE(g.primitives().empty());
    a.SetSelected(true);
    // Once selected, the rectangles matter: a display of zero width leaves no scale to map with,
    // so the call fails.
    EXPECT_FALSE(a.DrawAnchors(g, platform::Rect(0, 0, 0, 10), platform::Rect(0, 0, 100, 100)));
    ASSERT_TRUE(a.DrawAnchors(g, platform::Rect(0, 0, 200, 200), platform::Rect(0, 0, 100, 100)));
    // The recorder was not cleared, so a count of two also proves that the failed call drew
    // nothing.
    ASSERT_EQ(g.primitives().size(), 2u);
    // Image (10, 20) sits 40 pixels above the bottom of a display twice the image's size.
    EXPECT_EQ(g.primitives()[0].rect.center(), QPointF(20, 160));
}

TEST(Anno, FlipAndTurnMovePointsAndFollowTheirStates)
{
    TestAnno flipped(CAnno::AnnoLine);
    flipped.AddImagePoint(10, 20);
    // A vertical flip maps y to height - y, here 512 - 20 = 492, and keeps x. The size itself is
    // used, not size - 1, so a second flip restores the point exactly.
    flipped.FlipPoints(true, 512, 512);
    EXPECT_EQ(pointsOf(flipped), std::vector<QPoint> {QPoint(10, 492)});
    EXPECT_EQ(flipped.GetFlipState(), 1);
    flipped.FlipPoints(true, 512, 512);
    EXPECT_EQ(pointsOf(flipped), std::vector<QPoint> {QPoint(10, 20)});
    EXPECT_EQ(flipped.GetFlipState(), 0);
    EXPECT_EQ(flipped.GetRotateState(), 0);

    // A counter-clockwise quarter turn of a 400 x 300 image (to 300 x 400): the image frame's
    // origin lands on (300, 0), the centre stays the centre.
    TestAnno turned(CAnno::AnnoLine);
    turned.AddImagePoint(0, 0);
    turned.AddImagePoint(200, 150);
    turned.AddImagePoint(17, 233);
    // The size passed is the one before the turn. A point (x, y) goes to (300 - y, x), so (17,
    // 233) lands on (67, 17).
    turned.RotatePoints(false, 400, 300);
    EXPECT_EQ(pointsOf(turned), (std::vector<QPoint> {QPoint(300, 0), QPoint(150, 200), QPoint(67, 17)}));

    // Four turns, each given the size before it, restore points and both states; so do a
    // turn each way, and a flip followed by its undoing around a turn.
    const std::vector<QPoint> start = {QPoint(0, 0), QPoint(399, 299), QPoint(17, 233)};
    struct Run {
        const char *name;
        std::vector<std::pair<char, bool>> steps; // 't' turn (direction), 'f' flip (vertical)
    } runs[] = {
        {"four counter-clockwise", {{'t', false}, {'t', false}, {'t', false}, {'t', false}}},
        {"four clockwise", {{'t', true}, {'t', true}, {'t', true}, {'t', true}}},
        {"there and back", {{'t', true}, {'t', false}}},
        {"flip, turn, unturn, unflip", {{'f', false}, {'t', true}, {'t', false}, {'f', false}}},
        {"flip both ways is half a turn", {{'f', false}, {'f', true}, {'t', true}, {'t', true}}},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        // Each run needs a fresh object, because the flip and rotate states build up along with
        // the points.
        TestAnno a(CAnno::AnnoLine);
        for (const QPoint &p : start)
            a.AddImagePoint(p.x(), p.y());
        int w = 400, h = 300;
        for (const auto &[kind, flag] : run.steps) {
            if (kind == 't') {
                a.RotatePoints(flag, w, h);
                // A quarter turn exchanges width and height, so the next step must be given 300 x
                // 400. Without the swap the points would drift and the start would not come back.
                std::swap(w, h);
            } else {
                a.FlipPoints(flag, w, h);
            }
        }
        // For the last run, (17, 233) flips to (383, 233) and then (383, 67). The clockwise turns
        // give (67, 17) and, with the swapped size, (17, 233) again. The states must cancel in the
        // same way.
        EXPECT_EQ(pointsOf(a), start);
        EXPECT_EQ(a.GetFlipState(), 0);
        EXPECT_EQ(a.GetRotateState(), 0);
    }
}

TEST(Anno, EqualityPointCountsAndSpacing)
{
    TestAnno a(CAnno::AnnoLine), b(CAnno::AnnoLine);
    a.AddImagePoint(10, 10);
    b.AddImagePoint(12, 8);
    // Equality has a tolerance: a difference of 2 in each coordinate still passes, while the 3
    // reached after the offset does not.
    EXPECT_TRUE(a.IsEqual(b));
    b.OffsetPoints(1); // (13, 7)
    EXPECT_FALSE(a.IsEqual(b));
    b.AddImagePoint(0, 0);
    EXPECT_FALSE(a.IsEqual(b));

    TestAnno c(CAnno::AnnoLine);
    for (int i = 0; i < 5; ++i)
        c.AddImagePoint(i, i);
    // Index 7 names none of the five points, so it must not reduce the count: 5 - 1 = 4.
    c.setIndexList({1, 7});
    EXPECT_EQ(c.GetPointCountExcludingIndexList(), 4);
    // Valid indices are 0 to 4, and one past the end yields null instead of a pointer.
    EXPECT_EQ(c.GetPoint(5), nullptr);
    EXPECT_EQ(c.RemoveLastPoint(), QPoint(4, 4));
    TestAnno empty(CAnno::AnnoLine);
    // With nothing to remove, the result is the marker (-1, -1).
    EXPECT_EQ(empty.RemoveLastPoint(), QPoint(-1, -1));

    // A tiny spacing on one axis counts as present but not as a calibration, even though the other
    // axis has a usable value.
    c.SetPixelSpacing(1e-7f, 0.5f);
    EXPECT_TRUE(c.HasPixelSpacing());
    EXPECT_FALSE(c.IsCalibrated());
    c.SetPixelSpacing(0.2f, 0.5f);
    EXPECT_TRUE(c.IsCalibrated());
}

TEST(Anno, SelectedHandleTest)
{
    TestAnno a(CAnno::AnnoLine); // anchor 24: half size 12
    a.AddImagePoint(50, 50);
    const platform::Rect view(0, 0, 100, 100);
    a.setSelectedPoint(1);
    // Index 1 is past the single point. With no handle to be outside of, the answer is false
    // however far away the position is.
    EXPECT_FALSE(a.IsOutsideSelectedHandle(QPoint(500, 500), view, view)); // names no point
    a.setSelectedPoint(0);
    EXPECT_FALSE(a.IsOutsideSelectedHandle(QPoint(45, 55), view, view)); // handle at (50, 50)
    // The handle covers 50 - 12 = 38 up to 62. The right edge is excluded, so 62 is outside, while
    // the corner at (38, 38) below still belongs to it.
    EXPECT_TRUE(a.IsOutsideSelectedHandle(QPoint(62, 50), view, view));
    EXPECT_FALSE(a.IsOutsideSelectedHandle(QPoint(38, 38), view, view));
}

TEST(Anno, TypeNames)
{
    TestAnno a(CAnno::AnnoLine);
    // The lookup uses the type passed in, not the object's own, so one object serves all rows. An
    // empty name is expected for types that have none, including the unknown 999.
    struct Row {
        int type;
        const char *name;
    } rows[] = {
        {4, "Cobb Angle"},
        {400, "Cobb Angle"},
        {350, "Line"},
        {609, "George's Line with Label"},
        {700, "Acetabular Angle"},
        {409, "Cross Angle with Unlimited"},
        {505, "CT Ratio"},
        {254, ""},
        {354, ""},
        {406, ""},
        {407, ""},
        {408, ""},
        {0x7FFFFFF5, ""},
        {0x7FFFFFF6, ""},
        {999, ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(a.GetTypeName(r.type), QString::fromLatin1(r.name)) << r.type;
    EXPECT_EQ(a.GetOwnTypeName(), "Line");
}

TEST(Anno, CopyFromTakesTheFieldsACloneNeeds)
{
    // The target starts with another type and a point of its own, so the checks can tell replacing
    // from merging.
    TestAnno from(CAnno::AnnoLine), to(CAnno::AnnoDist);
    from.AddImagePoint(1, 2);
    from.SetSelected(true);
    from.SetCreator("someone");
    from.SetState(CAnno::StateHandle);
    from.setSelectedPoint(0);
    from.setIndexList2({0, 1, 2});
    from.SetRefPoint(4, 5);
    to.AddImagePoint(9, 9);
    to.CopyFrom(from);
    EXPECT_EQ(to.GetType(), CAnno::AnnoLine);
    EXPECT_EQ(pointsOf(to), std::vector<QPoint> {QPoint(1, 2)});
    EXPECT_TRUE(to.IsSelected());
    EXPECT_EQ(to.GetCreator(), "someone");
    EXPECT_EQ(to.GetCreationTime(), from.GetCreationTime());
    EXPECT_EQ(to.GetState(), CAnno::StateIdle); // not copied
    EXPECT_EQ(to.GetSelectedPoint(), -1);       // not copied
    // The id identifies one object, so a copy keeps its own.
    EXPECT_NE(to.Id(), from.Id());
    EXPECT_TRUE(to.fields().contains("IndexList2=0,1,2"));
    // The source has (4, 5) here. The target still shows its initial value, so the reference point
    // is not copied, whereas IndexList2 is.
    EXPECT_TRUE(to.fields().contains("RefPoint=0,0"));
}
