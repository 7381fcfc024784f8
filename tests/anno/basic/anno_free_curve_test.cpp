// Local
#include "anno/basic/anno_curve_line.h"
#include "anno/basic/anno_free_line.h"
#include "anno/core/anno_command.h"
#include "line_test_support.h"
// std
#include <cmath>
// GoogleTest
#include <gtest/gtest.h>

using namespace linetest;
using Kind = platform::Primitive::Kind;

// A whole-object move is kept apart from the points until it is committed, unlike the dragging of
// a single end in an extended distance. The later checks use the moved stroke, which on screen
// runs through (110, 120), (160, 140) and (210, 130).
TEST(AnnoFreeLine, MovesOnlyAtTheReleaseAndBoxesItsExtent)
{
    CAnnoFreeLine f;
    f.CopyPoints({img({100, 100}), img({150, 120}), img({200, 110})});
    ASSERT_TRUE(f.IsComplete());
    const std::vector<QPoint> before = f.GetPoints();
    ASSERT_TRUE(f.ResetTrackPoint());
    platform::RecordingGraphics g;
    // The offset is in image units, whose y runs upward: -20 moves the stroke down, from screen y
    // 100 to 120.
    ASSERT_TRUE(f.DrawTrackingMove(g, 10, -20, display(), imageAt(1)));
    const auto drawn = g.ofKind(Kind::Lines);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.first(), QPointF(110, 120)); // moved on screen ...
    EXPECT_EQ(f.GetPoints(), before);                      // ... not yet in its points
    f.CommitTrackedPoints();
    EXPECT_EQ(f.GetPoints()[0], before[0] + QPoint(10, -20));

    struct Row {
        // A line of thickness 1 gets a box one pixel larger on each side, 109, 119 to 211, 141. At
        // thickness 2 the box is the bare extent, 110, 120 to 210, 140.
        int thickness, grow;
    } rows[] = {{1, 1}, {2, 0}};
    for (const Row &r : rows) {
        f.SetLine(0xFFFFFF, r.thickness);
        f.SetSelected(true);
        // A fresh recorder for each row keeps the count of frames at one.
        platform::RecordingGraphics box;
        ASSERT_TRUE(f.DrawAnchors(box, display(), imageAt(1)));
        EXPECT_EQ(f.GetBoundsRect(), platform::Rect(110 - r.grow, 120 - r.grow, 210 + r.grow, 140 + r.grow));
        const auto frames = box.ofKind(Kind::GdiRectangle);
        ASSERT_EQ(frames.size(), 1u);
        // The frame's outline takes in its right and bottom edges too, so that a hairline
        // stroke lies inside it on all four sides.
        EXPECT_EQ(frames[0].rect,
                  QRectF(QRect(QPoint(110 - r.grow, 120 - r.grow), QPoint(210 + r.grow, 140 + r.grow))));
    }
    // This is the stroke's middle point after the move, yet the result is 1 and not 2: the stroke
    // is grabbed as a whole. The next position lies 60 pixels below its lowest point.
    EXPECT_EQ(f.HitTest(QPoint(160, 140), display(), imageAt(1)), 1);
    EXPECT_EQ(f.HitTest(QPoint(160, 200), display(), imageAt(1)), 0);
    EXPECT_FALSE(f.Draw(g, display(), platform::Rect()));
    EXPECT_EQ(f.HitTest(QPoint(160, 140), display(), platform::Rect()), 0);
}

TEST(AnnoFreeLine, RecordHasNoModeAndLongStrokesRoundTrip)
{
    CAnnoFreeLine f;
    std::vector<QPoint> points;
    // The points fill rows of 600 and reach row 166, so the row number never wraps at 400 and no
    // two points are equal.
    for (int i = 0; i < 100000; ++i)
        points.emplace_back(i % 600, (i / 600) % 400);
    f.CopyPoints(points);
    f.SetCreationTime(46000.5);
    const QString record = f.ToString();
    EXPECT_TRUE(record.startsWith("8|46000.500000|")); // the time follows the type
    CAnnoFreeLine read;
    ASSERT_TRUE(read.FromString(record));
    EXPECT_EQ(read.GetPoints(), points);
    EXPECT_EQ(read.ToString(), record);
    // A record that fails to read must leave the object as it was, which the unchanged count of
    // 100000 shows.
    EXPECT_FALSE(read.FromString("8|0.000000|x|5|60|Arial|0|1|0|1|2|"));
    EXPECT_EQ(read.GetPointCount(), 100000);
}

namespace {

// A curve through display points.
std::unique_ptr<CAnnoCurveLine> curve(std::initializer_list<QPoint> screen)
{
    auto c = std::make_unique<CAnnoCurveLine>();
    for (const QPoint p : screen)
        EXPECT_TRUE(c->AddPoint(p, display(), imageAt(1)));
    return c;
}

// A sample of the curve between its control points a and b (as drawn).
QPointF sampleBetween(CAnnoCurveLine &c, double fraction, int a, int b)
{
    // The curve is fitted in screen space, so the control points are converted before sampling.
    std::vector<QPointF> screen;
    for (const QPoint p : c.GetPoints())
        screen.push_back(annogeometry::ImageToScreenPointF(p.x(), p.y(), display(), imageAt(1)));
    std::vector<int> counts;
    const std::vector<QPointF> samples = CAnnoCurveLine::SampleCurve(screen, &counts);
    // The samples of all segments lie in one list, and counts holds how many belong to each.
    // Summing the counts before segment a finds where it starts. With counts 10 and 20, a = 1 and
    // fraction 0.5, the index is 10 + int(9.5) = 19.
    int start = 0;
    for (int s = 0; s < a; ++s)
        start += counts[size_t(s)];
    return samples[size_t(start + int(fraction * (counts[size_t(a)] - 1)))];
}

} // namespace

TEST(AnnoCurveLine, AddPointInsertsOnTheSegmentHitAndDeletePointNeedsAHandle)
{
    const auto owned = curve({{100, 200}, {200, 100}, {300, 200}, {400, 100}});
    CAnnoCurveLine &c = *owned;
    EXPECT_FALSE(c.AddPoint(QPoint(400, 100), display(), imageAt(1))); // repeats the last
    const QPointF middle = sampleBetween(c, 0.5, 1, 2);
    // Mouse positions are whole pixels, so the sample is cut to integers; the hit test has to
    // tolerate the part lost.
    const QPoint at(int(middle.x()), int(middle.y()));
    EXPECT_EQ(c.HitTest(at, display(), imageAt(1)), 1);
    EXPECT_EQ(c.GetSelectedPoint(), CAnnoCurveLine::kWhole);
    // Deleting works on the selection left by the last hit test, not on the arguments. After a
    // body hit the selection is kWhole, so there is no point to remove.
    EXPECT_EQ(c.RunCommand(AnnoCommand::DeleteCurvePoint, {}), 0); // a body hit names no point
    EXPECT_EQ(c.GetPointCount(), 4);

    AnnoCommandArgs args;
    args.point = at;
    args.display = display();
    args.image = imageAt(1);
    EXPECT_EQ(c.RunCommand(AnnoCommand::InsertCurvePoint, args), 1);
    ASSERT_EQ(c.GetPointCount(), 5);
    // The hit was on the segment from point 1 to point 2, so the new point takes index 2 and the
    // later ones move up by one.
    EXPECT_EQ(c.GetPoints()[2], img(at));
    EXPECT_EQ(c.RunCommand(AnnoCommand::InsertCurvePoint, args), 0); // exists already
    args.point = QPoint(500, 350);
    EXPECT_EQ(c.RunCommand(AnnoCommand::InsertCurvePoint, args), 0); // off the curve

    // This control point had index 2 before the insertion and is now 3. The hit selects it, and
    // the delete that follows takes its index from there.
    EXPECT_EQ(c.HitTest(QPoint(300, 200), display(), imageAt(1)), 2);
    EXPECT_EQ(c.GetSelectedPoint(), 3);
    EXPECT_EQ(c.RunCommand(AnnoCommand::DeleteCurvePoint, {}), 1);
    EXPECT_EQ(c.GetPointCount(), 4);
    // The selection is cleared after a delete, so that it can't name the neighbour that moved into
    // the freed index.
    EXPECT_EQ(c.GetSelectedPoint(), -1);
}

TEST(AnnoCurveLine, RepeatedPointsAreFittedOverWithoutNaN)
{
    CAnnoCurveLine c;
    // Points 1 and 2 are equal, giving a segment of length zero in the middle of the curve.
    // Fitting must not divide by that length.
    c.CopyPoints({img({100, 200}), img({200, 100}), img({200, 100}), img({300, 200})});
    platform::RecordingGraphics g;
    ASSERT_TRUE(c.Draw(g, display(), imageAt(1)));
    const auto drawn = g.ofKind(Kind::Lines);
    ASSERT_EQ(drawn.size(), 1u);
    for (const QPointF &p : drawn[0].points)
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    std::vector<int> counts;
    CAnnoCurveLine::SampleCurve({{0, 0}, {50, 0}, {50, 0}, {100, 0}}, &counts);
    // Four points give three counts even when one segment is empty. The zero entry keeps the
    // counts in step with the caller's segment numbers.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1], 0);
    // A piece on the last segment still names the caller's segment 2.
    std::vector<QPointF> screen;
    for (const QPoint p : c.GetPoints())
        screen.push_back(annogeometry::ImageToScreenPointF(p.x(), p.y(), display(), imageAt(1)));
    const std::vector<QPointF> samples = CAnnoCurveLine::SampleCurve(screen, &counts);
    // Half of the last segment's samples are skipped after those of the first two, the second of
    // which adds none.
    const QPointF s = samples[size_t(counts[0] + counts[1] + counts[2] / 2)];
    const QPoint on(int(s.x()), int(s.y()));
    EXPECT_EQ(c.HitTest(on, display(), imageAt(1)), 1);
    AnnoCommandArgs args;
    args.point = on;
    args.display = display();
    args.image = imageAt(1);
    ASSERT_EQ(c.RunCommand(AnnoCommand::InsertCurvePoint, args), 1);
    // Index 3 puts the new point between the repeated point and the last one. If the repeated
    // point were dropped from the numbering, the insertion would come one place too early.
    EXPECT_EQ(c.GetPoints()[3], img(on));
    // One point, or all the same: nothing drawn, nothing hit.
    c.CopyPoints({img({100, 200}), img({100, 200})});
    platform::RecordingGraphics one;
    // Drawing still reports success here, although no line is produced.
    EXPECT_TRUE(c.Draw(one, display(), imageAt(1)));
    EXPECT_TRUE(one.ofKind(Kind::Lines).empty());
    EXPECT_EQ(c.HitTest(QPoint(150, 150), display(), imageAt(1)), 0);
}

TEST(AnnoCurveLine, HitTestUsesTheRectanglesGiven)
{
    const auto owned = curve({{100, 200}, {200, 100}, {300, 200}});
    CAnnoCurveLine &c = *owned;
    platform::RecordingGraphics g;
    // Painting first in the large window would expose a hit test that relied on positions kept
    // from the last paint.
    c.Draw(g, display(), imageAt(1)); // the last paint is the large window's
    // A second window shows the image at half the size.
    const platform::Rect small(0, 0, 300, 200);
    std::vector<QPointF> onSmall;
    for (const QPoint p : c.GetPoints())
        onSmall.push_back(annogeometry::ImageToScreenPointF(p.x(), p.y(), small, imageAt(1)));
    std::vector<int> counts;
    // Half of the first segment's samples leads to a spot on the body, well away from the handles.
    const QPointF s = CAnnoCurveLine::SampleCurve(onSmall, &counts)[size_t(counts[0] / 2)];
    const QPoint body(int(s.x()), int(s.y()));
    EXPECT_EQ(c.HitTest(body, small, imageAt(1)), 1);
    EXPECT_EQ(c.HitTest(body, display(), imageAt(1)), 0);
    // Control point (200, 100) of the large window appears at (100, 50) in the small one. The same
    // position is a handle there and empty space in the large window.
    EXPECT_EQ(c.HitTest(QPoint(100, 50), small, imageAt(1)), 2);
    EXPECT_EQ(c.HitTest(QPoint(100, 50), display(), imageAt(1)), 0);
}

TEST(AnnoCurveLine, CompletionTurnAndRecord)
{
    CAnnoCurveLine c;
    // These points lie within a few pixels of each other, too close together for a curve. In the
    // next set one distant point is enough, though the last is still near the first.
    c.CopyPoints({QPoint(0, 0), QPoint(3, 3), QPoint(2, 2)});
    EXPECT_FALSE(c.IsComplete());
    c.CopyPoints({QPoint(0, 0), QPoint(30, 3), QPoint(2, 2)});
    EXPECT_TRUE(c.IsComplete());
    // Points that would pass are still incomplete while the curve is being collected.
    c.SetState(CAnno::StateCollecting);
    EXPECT_FALSE(c.IsComplete());
    c.SetState(CAnno::StateIdle);

    c.CopyPoints({QPoint(0, 0), QPoint(100, 50)});
    // The turn is about the centre (200, 150), and the result is placed about the swapped centre
    // (150, 200). The offset (-200, -150) becomes (150, -200), giving (300, 0).
    c.RotateByAngle(90, 400, 300);
    EXPECT_EQ(c.GetPoints()[0], QPoint(300, 0));
    c.CopyPoints({QPoint(0, 0)});
    c.RotateByAngle(30, 400, 300);
    // The exact result is about (51.8, -29.9). Adding a half and cutting toward zero gives 52 and
    // -29, and a point turned outside the image is not pulled back in.
    EXPECT_EQ(c.GetPoints()[0], QPoint(52, -29));
    // Half a pixel from a boundary on an odd-sized image: it turns as the points of every other
    // annotation do, so that a curve and a distance drawn at one spot stay together.
    c.CopyPoints({QPoint(0, 150)});
    c.RotateByAngle(180, 511, 300);
    // The expected point matches a centre cut to whole pixels, (255, 150): the offset (-255, 0)
    // turns to (255, 0) and lands about (150, 255) at (405, 255). A centre at 255.5 would round to
    // x 406.
    EXPECT_EQ(c.GetPoints()[0], QPoint(405, 255));

    c.CopyPoints({QPoint(1, 2), QPoint(30, 40), QPoint(50, 10)});
    const QString record = c.ToString();
    EXPECT_TRUE(record.endsWith("|3|60|Segoe UI|0|1|16777215|1|2|30|40|50|10|")) << record.toStdString();
    CAnnoCurveLine read;
    ASSERT_TRUE(read.FromString(record));
    // A curve read from a record counts as ended, so it isn't taken for one still being collected.
    EXPECT_TRUE(read.IsEnded());
    EXPECT_EQ(read.GetPoints(), c.GetPoints());
}
