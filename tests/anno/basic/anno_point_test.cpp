// Local
#include "anno/basic/anno_point.h"
#include "line_test_support.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace linetest;
using Kind = platform::Primitive::Kind;

// The expected diameter is the thickness times the zoom, with the zoom taken as at least 1: 10 x 2
// = 20 at zoom 2, but still 10 at zoom 0.5.
TEST(AnnoPoint, DotGrowsWithZoomButNeverShrinks)
{
    struct Row {
        double zoom, size;
    } rows[] = {{1, 10}, {0.5, 10}, {2, 20}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.zoom);
        CAnnoPoint p; // thickness 10
        // The image point is worked out anew for each zoom, so the dot belongs at screen (200,
        // 100) every time.
        p.CopyPoints({img({200, 100}, display(), imageAt(r.zoom))});
        platform::RecordingGraphics g;
        ASSERT_TRUE(p.Draw(g, display(), imageAt(r.zoom)));
        const auto dots = g.ofKind(Kind::Ellipse);
        ASSERT_EQ(dots.size(), 1u);
        EXPECT_DOUBLE_EQ(dots[0].rect.width(), r.size);
        // Points are kept in whole image pixels, and at zoom 2 rounding to one can move the centre
        // by a screen pixel.
        EXPECT_NEAR(dots[0].rect.center().x(), 200, 1);
    }
}

TEST(AnnoPoint, HitOnlyOnceEndedAndWithinTheHandleCircle)
{
    CAnnoPoint p;
    p.CopyPoints({img({200, 100})});
    // The same spot gives 4 before MarkEnded and 1 after it; a miss gives 0.
    EXPECT_EQ(p.HitTest(QPoint(200, 100), display(), imageAt(1)), 4);
    p.MarkEnded();
    EXPECT_EQ(p.HitTest(QPoint(200, 100), display(), imageAt(1)), 1);
    EXPECT_EQ(p.GetSelectedPoint(), 0);
    // Half the anchor size is cut to a whole number, so the probes stay clear of the rim: r - 1 is
    // inside, r + 2 outside.
    const int r = int(p.GetAnchorSize() / 2);
    EXPECT_EQ(p.HitTest(QPoint(200 + r - 1, 100), display(), imageAt(1)), 1);
    EXPECT_EQ(p.HitTest(QPoint(200 + r + 2, 100), display(), imageAt(1)), 0);
    // A rubber band over the one point selects it.
    EXPECT_TRUE(p.AllPointsInRect(platform::Rect(300, 400, 100, 0)));
    // Read back, it is ended.
    CAnnoPoint read;
    // MarkEnded is not called on the copy, so a result of 1 and not 4 shows that reading the
    // record ended it.
    ASSERT_TRUE(read.FromString(p.ToString()));
    EXPECT_EQ(read.HitTest(QPoint(200, 100), display(), imageAt(1)), 1);
}

TEST(AnnoCenterPoint, CrossAtTheCentre)
{
    CAnnoCenterPoint c;
    // The middle is 2.5 on both axes and loses its fraction.
    EXPECT_EQ(c.GetCenter(0, 0, 5, 5), QPoint(2, 2));
    platform::RecordingGraphics g;
    c.DrawCenterCross(g, QPoint(2, 2));
    std::vector<QPointF> arms;
    for (const QLineF &l : linesOf(g)) {
        EXPECT_EQ(l.p1(), QPointF(2, 2));
        arms.push_back(l.p2());
    }
    // The arms run diagonally, 3 units towards smaller coordinates (2 - 3 = -1) and 4 towards
    // larger ones (2 + 4 = 6). The vector comparison also fixes their drawing order.
    EXPECT_EQ(arms, (std::vector<QPointF> {{-1, -1}, {6, -1}, {6, 6}, {-1, 6}}));
    // Two coinciding points still make a complete centre point.
    c.CopyPoints({QPoint(5, 5), QPoint(5, 5)});
    EXPECT_TRUE(c.IsComplete());
}

TEST(AnnoLine, DroppedWithinTheToleranceAndHitOnItsSegment)
{
    CAnnoLine l;
    // The ends are 6 apart on each axis, which is still too close for a complete line.
    l.CopyPoints({QPoint(10, 10), QPoint(16, 4)});
    EXPECT_FALSE(l.IsComplete());
    l.CopyPoints({img({100, 100}), img({300, 100})});
    EXPECT_TRUE(l.IsComplete());
    // Three pixels off the segment hits the body, which gives 1 with no point selected (-1); an
    // end gives 2.
    EXPECT_EQ(l.HitTest(QPoint(200, 103), display(), imageAt(1)), 1);
    EXPECT_EQ(l.GetSelectedPoint(), -1);
    EXPECT_EQ(l.HitTest(QPoint(300, 100), display(), imageAt(1)), 2);
    EXPECT_EQ(l.HitTest(QPoint(200, 130), display(), imageAt(1)), 0);
}

TEST(AnnoAxisLines, SpanTheDisplayAtEveryZoomDottedWhileSelected)
{
    for (const double zoom : {0.5, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(zoom);
        CAnnoHorizontalLine h;
        CAnnoVerticalLine v;
        h.CopyPoints({img({200, 160}, display(), imageAt(zoom))});
        v.CopyPoints({img({200, 160}, display(), imageAt(zoom))});
        // Only the vertical line is selected, so the dash styles below tell the two apart;
        // lines[0] is the horizontal one because it is drawn first.
        v.SetSelected(true);
        platform::RecordingGraphics g;
        h.Draw(g, display(), imageAt(zoom));
        v.Draw(g, display(), imageAt(zoom));
        const auto lines = g.ofKind(Kind::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(QLineF(lines[0].points[0], lines[0].points[1]), QLineF(0, 160, 600, 160));
        EXPECT_EQ(lines[0].pen->dashStyle, platform::DashStyle::Solid);
        EXPECT_EQ(QLineF(lines[1].points[0], lines[1].points[1]), QLineF(200, 0, 200, 400));
        EXPECT_EQ(lines[1].pen->dashStyle, platform::DashStyle::Dot);
        // The probe is 350 pixels from the placed point but 3 from the line, so the whole span can
        // be hit.
        EXPECT_EQ(h.HitTest(QPoint(550, 163), display(), imageAt(zoom)), 1);
        EXPECT_EQ(h.HitTest(QPoint(550, 180), display(), imageAt(zoom)), 0);
    }
}
