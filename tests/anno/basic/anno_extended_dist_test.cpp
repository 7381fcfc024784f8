// Local
#include "anno/basic/anno_extended_dist.h"
#include "line_test_support.h"
// std
#include <cmath>
// GoogleTest
#include <gtest/gtest.h>

using namespace linetest;
using Kind = platform::Primitive::Kind;

namespace {

// An extended distance between display points a and b with its label at l.
std::unique_ptr<CAnnoExtendedDist> extended(QPoint a, QPoint b, QPoint l = {450, 300},
                                            const platform::Rect &image = imageAt(1))
{
    // The order matters: points 0 and 1 are the ends and point 2 is the label, which later tests
    // read back by index. All three are display positions turned into image points with the given
    // image rectangle, so they land on the same pixels again when drawn with that rectangle.
    auto e = std::make_unique<CAnnoExtendedDist>();
    e->CopyPoints({img(a, display(), image), img(b, display(), image), img(l, display(), image)});
    return e;
}

// The lines drawn across the point x (ticks of a horizontal segment).
std::vector<QLineF> ticksAt(const std::vector<QLineF> &lines, double x)
{
    // Both ends must lie within one pixel of x, and the height must exceed one pixel. A horizontal
    // segment that starts at x is left out because its far end is elsewhere.
    std::vector<QLineF> ticks;
    for (const QLineF &l : lines)
        if (std::fabs(l.x1() - x) <= 1 && std::fabs(l.x2() - x) <= 1 && std::fabs(l.dy()) > 1)
            ticks.push_back(l);
    return ticks;
}

} // namespace

TEST(AnnoExtendedDist, ExtendsToTheDisplayEdgesWithDividers)
{
    auto e = extended({100, 100}, {300, 100});
    // Three dividers cut the 200 pixels between the ends into four parts of 50, hence the ticks
    // expected at 150, 200 and 250 besides the two ends.
    e->SetDividerCount(3);
    platform::RecordingGraphics g;
    ASSERT_TRUE(e->Draw(g, display(), imageAt(1)));
    const std::vector<QLineF> lines = linesOf(g);
    // QLineF compares its first and second point in order, so these two checks also fix the
    // direction: each extension runs from the display edge to the end of the distance.
    EXPECT_NE(std::find(lines.begin(), lines.end(), QLineF(0, 100, 100, 100)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), QLineF(600, 100, 300, 100)), lines.end());
    for (const double x : {100.0, 150.0, 200.0, 250.0, 300.0}) {
        SCOPED_TRACE(x);
        // Searching at x + 0.5 with a tolerance of one pixel accepts a tick from x - 0.5 to x +
        // 1.5, whether or not it is drawn on the half pixel.
        const std::vector<QLineF> ticks = ticksAt(lines, x + 0.5);
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_NEAR(std::fabs(ticks[0].dy()), 20, 0.01); // 10 each side
    }
    EXPECT_EQ(g.ofKind(Kind::Beziers).size(), 1u); // the leader
}

TEST(AnnoExtendedDist, TickReachFollowsZoomAndThickness)
{
    struct Row {
        double zoom;
        int thickness;
        // Zoom 2 doubles the reach from 10 to 20, but zoom 0.5 leaves it at 10, so zooming out
        // doesn't shrink the ticks. A thickness of 4 raises it to 14.
        double reach;
    } rows[] = {{1, 1, 10}, {2, 1, 20}, {0.5, 1, 10}, {1, 4, 14}};
    for (const Row &r : rows) {
        // The sum gives each row its own number in a failure message: 11, 21, 6 and 14.
        SCOPED_TRACE(r.zoom * 10 + r.thickness);
        // Building the points with the same zoom as the drawing keeps the ends at display x 100
        // and 300, so one search position serves all rows.
        auto e = extended({100, 100}, {300, 100}, {450, 300}, imageAt(r.zoom));
        e->SetLine(0xFFFFFF, r.thickness);
        platform::RecordingGraphics g;
        e->Draw(g, display(), imageAt(r.zoom));
        const std::vector<QLineF> ticks = ticksAt(linesOf(g), 100.5);
        ASSERT_FALSE(ticks.empty());
        EXPECT_NEAR(std::fabs(ticks[0].dy()) / 2, r.reach, 0.01);
    }
}

TEST(AnnoExtendedDist, WithoutDashStyleOnlyExtensionsAndLabel)
{
    auto e = extended({100, 100}, {300, 100});
    // The flag takes away more than the ticks: the segment between the ends and the leader go as
    // well. The extensions aren't checked here, only the one text that remains.
    e->SetEnableDashStyle(0);
    platform::RecordingGraphics g;
    e->Draw(g, display(), imageAt(1));
    const std::vector<QLineF> lines = linesOf(g);
    EXPECT_TRUE(ticksAt(lines, 100.5).empty());
    EXPECT_TRUE(ticksAt(lines, 200.5).empty());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), QLineF(100, 100, 300, 100)), lines.end());
    EXPECT_TRUE(g.ofKind(Kind::Beziers).empty());
    EXPECT_EQ(g.texts().size(), 1);
}

TEST(AnnoExtendedDist, SlantedLineEndsOnTopAndBottomAndIsHitOnItsExtension)
{
    // The line moves 10 pixels sideways for every 100 down. Going up 100 from (300, 100) gives x
    // 290 at the top; going down 200 from (310, 200) gives x 330 at the bottom.
    auto e = extended({300, 100}, {310, 200});
    platform::RecordingGraphics g;
    e->Draw(g, display(), imageAt(1));
    const std::vector<QLineF> lines = linesOf(g);
    EXPECT_NE(std::find(lines.begin(), lines.end(), QLineF(290, 0, 300, 100)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), QLineF(330, 400, 310, 200)), lines.end());
    // At y 350 the extension is 150 below the second end, so x is 310 + 15 = 325. The hit counts
    // as the body, with no point selected.
    EXPECT_EQ(e->HitTest(QPoint(325, 350), display(), imageAt(1)), 1);
    EXPECT_EQ(e->GetSelectedPoint(), -1);
    EXPECT_EQ(e->HitTest(QPoint(100, 350), display(), imageAt(1)), 0);
}

TEST(AnnoExtendedDist, DraggingAnEndCarriesTheLabelHalfWay)
{
    struct Row {
        // The label takes half the move in whole pixels, cut toward zero: -7 gives -3 and 3 gives
        // 1.
        QPoint move, label;
    } rows[] = {{{10, -6}, {5, -3}}, {{-7, 3}, {-3, 1}}};
    for (const Row &r : rows) {
        auto e = extended({300, 100}, {310, 200});
        const QPoint end0 = e->GetPoints()[0], label = e->GetPoints()[2];
        // This hit has to come before the tracking call, which is given no point index and works
        // on the end grabbed here. The result 2 means a handle, where 1 means the body.
        ASSERT_EQ(e->HitTest(annogeometry::ImageToScreenPoint(end0.x(), end0.y(), display(), imageAt(1)), display(),
                             imageAt(1)),
                  2);
        // The target is worked out from the image point, so the move is a whole number of image
        // pixels and can be compared exactly.
        const QPoint to
            = annogeometry::ImageToScreenPoint(end0.x() + r.move.x(), end0.y() + r.move.y(), display(), imageAt(1));
        platform::RecordingGraphics g;
        e->DrawTrackingPoint(g, to.x(), to.y(), display(), imageAt(1));
        // Tracking an end changes the stored points at once, with no commit step in between.
        EXPECT_EQ(e->GetPoints()[0], end0 + r.move);
        EXPECT_EQ(e->GetPoints()[2], label + r.label);
    }
}

TEST(AnnoExtendedDist, DividerCountsAreBounded)
{
    CAnnoExtendedDist e;
    struct Row {
        // The setter's lower bound is 1, so it can't switch the dividers off; a stored record can,
        // as the second half shows.
        int set, kept;
    } rows[] = {{0, 1}, {-5, 1}, {1, 1}, {20, 20}, {25, 20}, {1000000000, 20}};
    for (const Row &r : rows) {
        e.SetDividerCount(r.set);
        EXPECT_EQ(e.GetDividerCount(), r.kept) << r.set;
    }
    // Read from a record: bounded to 0 .. 20, and 0 draws no divider.
    auto base = extended({100, 100}, {300, 100});
    for (const int stored : {-5, 0, 25, 1000000000}) {
        SCOPED_TRACE(stored);
        QString record = base->ToString();
        // The last number of this run is the divider count, 1 by default. Were the text not found,
        // the record would stay unchanged and the count check below would fail, since 1 is not
        // among the kept values.
        record.replace("|2|0.000000|40|1|1|", QString("|2|0.000000|40|1|%1|").arg(stored));
        CAnnoExtendedDist read;
        ASSERT_TRUE(read.FromString(record));
        const int kept = std::clamp(stored, 0, 20);
        EXPECT_EQ(read.GetDividerCount(), kept);
        platform::RecordingGraphics g;
        read.Draw(g, display(), imageAt(1));
        int dividers = 0;
        // With 20 dividers the step is 200 / 21, about 9.5 pixels, so the first one lies near
        // 109.5 and only the search at 110.5 finds it. The three round positions fall between
        // dividers.
        for (const double x : {150.5, 200.5, 250.5, 110.5})
            dividers += int(ticksAt(linesOf(g), x).size());
        EXPECT_EQ(dividers > 0, kept > 0);
        // Saving writes the bounded count and not the one that was read: 25 comes back as 20, and
        // -5 as 0.
        EXPECT_TRUE(read.ToString().contains(QString("|1|%1|").arg(kept)));
    }
}

TEST(AnnoExtendedDist, EmptyRectanglesDrawAndHitNothing)
{
    auto e = extended({100, 100}, {300, 100});
    // One recorder serves every call, so the last check covers all of them together.
    platform::RecordingGraphics g;
    // One rectangle has no width and the other no height; either is enough to make every call
    // refuse.
    for (const platform::Rect &image : {platform::Rect(0, 0, 0, 400), platform::Rect(0, 0, 600, 0)}) {
        EXPECT_FALSE(e->Draw(g, display(), image));
        EXPECT_FALSE(e->DrawTrackingPoint(g, 5, 5, display(), image));
        EXPECT_FALSE(e->DrawTrackingMove(g, 5, 5, display(), image));
        // This point is the middle of the line, so the miss comes from the empty rectangle and not
        // from the position.
        EXPECT_EQ(e->HitTest(QPoint(200, 100), display(), image), 0);
        EXPECT_FALSE(e->AddPoint(QPoint(1, 1), display(), image));
    }
    EXPECT_FALSE(e->Draw(g, platform::Rect(), imageAt(1)));
    EXPECT_TRUE(g.primitives().empty());
}
