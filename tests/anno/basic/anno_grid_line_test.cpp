// Local
#include "anno/basic/anno_grid_line.h"
#include "line_test_support.h"
// std
#include <cmath>
#include <set>
// GoogleTest
#include <gtest/gtest.h>

using namespace linetest;
using Kind = platform::Primitive::Kind;

namespace {

// The x of the vertical lines and the y of the horizontal ones drawn.
std::pair<std::set<double>, std::set<double>> gridOf(const platform::RecordingGraphics &g)
{
    // The sets sort the positions and merge equal ones, so begin() is the leftmost or topmost line
    // and the element after it lies one step on. Slanted lines go into neither set, so the result
    // describes a grid at angle 0.
    std::set<double> columns, rows;
    for (const QLineF &l : linesOf(g)) {
        if (l.dx() == 0)
            columns.insert(l.x1());
        else if (l.dy() == 0)
            rows.insert(l.y1());
    }
    return {columns, rows};
}

// Makes a grid over the whole image with a single AddPoint, whose position (-1, -1) lies outside
// the display. The check is an EXPECT because an ASSERT needs a function that returns void.
std::unique_ptr<CAnnoGridLine> wholeGrid(float mm, float sx, float sy, const platform::Rect &image)
{
    auto grid = std::make_unique<CAnnoGridLine>();
    grid->SetSpacingInMM(mm);
    grid->SetPixelSpacing(sx, sy);
    EXPECT_TRUE(grid->AddPoint(QPoint(-1, -1), display(), image));
    return grid;
}

} // namespace

TEST(AnnoGridLine, StepsInMillimetresOnTheScreen)
{
    struct Row {
        const char *name;
        float mm, sx, sy;
        // Expected place of the second line in screen pixels, which equals the step because the
        // first line is at 0. 10 mm / 0.2 mm is 50 image pixels, or 25 at zoom 0.5. The column
        // spacing sets the vertical lines (10 / 0.25 = 40), the row spacing the horizontal ones
        // (10 / 0.5 = 20).
        double zoom, column, row;
    } rows[] = {
        {"10 mm at 0.2 mm", 10, 0.2f, 0.2f, 1, 50, 50},
        {"the same at zoom 0.5", 10, 0.2f, 0.2f, 0.5, 25, 25},
        {"20 image pixels without spacing", 20, 0, 0, 1, 20, 20},
        {"column 0.25, row 0.5 mm", 10, 0.25f, 0.5f, 1, 40, 20},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const auto gridOwned = wholeGrid(r.mm, r.sx, r.sy, imageAt(r.zoom));
        CAnnoGridLine &grid = *gridOwned;
        platform::RecordingGraphics g;
        ASSERT_TRUE(grid.Draw(g, display(), imageAt(r.zoom)));
        const auto [columns, rows] = gridOf(g);
        // std::next below needs a second element to read.
        ASSERT_GE(columns.size(), 3u);
        EXPECT_EQ(*columns.begin(), 0);
        EXPECT_DOUBLE_EQ(*std::next(columns.begin()), r.column);
        EXPECT_DOUBLE_EQ(*std::next(rows.begin()), r.row);
        EXPECT_TRUE(g.ofKind(Kind::Rectangle).empty()); // no outline on the whole image
    }
}

TEST(AnnoGridLine, TransparencyAndDashStyleMakeThePen)
{
    struct Row {
        // Transparency is a percentage: 40 gives alpha 255 * 60 / 100 = 153. Values outside 0 to
        // 100 draw as the nearer end, so -5 is opaque and 500 invisible. Dash 9 matches no style
        // and falls back to a solid line.
        int transparency, alpha, dash;
        platform::DashStyle style;
    } rows[] = {{40, 153, 1, platform::DashStyle::Dash},
                {-5, 255, 3, platform::DashStyle::DashDot},
                {500, 0, 9, platform::DashStyle::Solid}};
    for (const Row &r : rows) {
        const auto gridOwned = wholeGrid(10, 0.2f, 0.2f, imageAt(1));
        CAnnoGridLine &grid = *gridOwned;
        grid.SetLineTransparency(r.transparency);
        grid.SetDashStyle(r.dash);
        platform::RecordingGraphics g;
        grid.Draw(g, display(), imageAt(1));
        const auto lines = g.ofKind(Kind::Line);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].pen->color.alpha(), r.alpha);
        EXPECT_EQ(lines[0].pen->dashStyle, r.style);
        ASSERT_TRUE(lines[0].clip.has_value());
    }
}

TEST(AnnoGridLine, RegionGridRecordAndOutline)
{
    CAnnoRoiGridLine grid;
    grid.SetDashStyle(1);
    grid.SetOrientationAngle(30);
    grid.SetLineTransparency(40);
    grid.SetSpacingInMM(5);
    ASSERT_TRUE(grid.AddPoint(QPoint(100, 50), display(), imageAt(1)));
    ASSERT_TRUE(grid.AddPoint(QPoint(260, 140), display(), imageAt(1)));
    // The second point completed the region, so a third is refused and the grid stays complete.
    EXPECT_FALSE(grid.AddPoint(QPoint(300, 300), display(), imageAt(1)));
    EXPECT_TRUE(grid.IsComplete());
    EXPECT_EQ(grid.GetType(), 356);
    // The fields run dash style, angle, transparency, spacing, then 0 for a region or 1 for the
    // whole image.
    EXPECT_TRUE(grid.ToString().contains("|1|30.000000|40|5.000000|0|"));
    platform::RecordingGraphics g;
    grid.Draw(g, display(), imageAt(1));
    const auto outline = g.ofKind(Kind::Rectangle);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].rect, QRectF(100, 50, 160, 90));
    // The lines are turned by 30 degrees, so their ends on the border are computed; the slack of
    // 1e-6 absorbs the rounding.
    for (const QLineF &l : linesOf(g)) {
        EXPECT_TRUE(QRectF(100, 50, 160, 90).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(l.p1()));
        EXPECT_TRUE(QRectF(100, 50, 160, 90).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(l.p2()));
    }
    // Border hits only; a corner is a handle.
    EXPECT_EQ(grid.HitTest(QPoint(180, 52), display(), imageAt(1)), 1);
    // The middle of the region, 45 pixels from its nearest side, is a miss even though the grid is
    // drawn across it.
    EXPECT_EQ(grid.HitTest(QPoint(180, 95), display(), imageAt(1)), 0);
    EXPECT_EQ(grid.HitTest(QPoint(260, 140), display(), imageAt(1)), 2);
    // Two clicks at one place make no grid.
    CAnnoRoiGridLine dot;
    dot.AddPoint(QPoint(100, 50), display(), imageAt(1));
    // Four pixels right and three down still counts as the same place, so the test is one of
    // distance, not of equality.
    dot.AddPoint(QPoint(104, 53), display(), imageAt(1));
    EXPECT_FALSE(dot.IsComplete());
}

TEST(AnnoGridLine, WholeImageGridFollowsTheViewAndIsHitOnItsBorder)
{
    const auto gridOwned = wholeGrid(10, 0.2f, 0.2f, imageAt(1));
    CAnnoGridLine &grid = *gridOwned;
    // Turned by 45 degrees, the line ends depend on where the view cuts them.
    grid.SetOrientationAngle(45);
    // Panned and zoomed: the grid covers the new display rectangle; its record keeps the corners
    // it was placed with, as a paint changes no record.
    const std::vector<QPoint> placed = grid.GetPoints();
    // Rect takes left, top, right and bottom, so this view is 400 x 300 screen pixels. It shows
    // 200 x 150 image pixels, which is zoom 2.
    const platform::Rect panned(50, 20, 450, 320);
    const platform::Rect image(100, 100, 300, 250);
    platform::RecordingGraphics g;
    grid.Draw(g, panned, image);
    for (const QLineF &l : linesOf(g)) {
        EXPECT_TRUE(QRectF(50, 20, 400, 300).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(l.p1()));
    }
    EXPECT_EQ(grid.GetPoints(), placed);
    // Two pixels from the new left side at x = 50. A border left at the old display's side, x = 0,
    // would be 52 pixels away and missed.
    EXPECT_EQ(grid.HitTest(QPoint(52, 200), panned, image), 1);
    EXPECT_EQ(grid.HitTest(QPoint(200, 200), panned, image), 0);
    EXPECT_EQ(grid.HitTest(QPoint(50, 20), panned, image), 1); // no handles
}

TEST(AnnoGridLine, BadValuesDrawBoundedAndSaveBackAsRead)
{
    const auto baseOwned = wholeGrid(10, 0.2f, 0.2f, imageAt(1));
    CAnnoGridLine &base = *baseOwned;
    const QString record = base.ToString();
    struct Row {
        const char *extras;
    } rows[] = {{"|0|0.000000|1|0.000000|1|"},
                {"|0|1000000.000000|-5|-1.000000|1|"},
                {"|0|0.000000|500|1000000000.000000|1|"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.extras);
        QString bad = record;
        // If the record did not hold this exact text, nothing would be replaced, and the last
        // check of the loop would fail.
        bad.replace("|0|0.000000|1|10.000000|1|", r.extras);
        CAnnoGridLine read;
        ASSERT_TRUE(read.FromString(bad));
        read.SetPixelSpacing(0.2f, 0.2f);
        platform::RecordingGraphics g;
        EXPECT_TRUE(read.Draw(g, display(), imageAt(1)));
        // Each of the two sets of lines spans at most the diagonal of the 600 x 400 display, about
        // 721 pixels. One pixel apart at whatever angle, they come to some 1442 lines.
        EXPECT_LE(g.ofKind(Kind::Line).size(), 1500u); // one pixel apart at most
        // The limits apply to drawing alone; the values read stay in the object and are written
        // back as they were.
        EXPECT_TRUE(read.ToString().contains(r.extras));
    }
    const auto emptyOwned = wholeGrid(10, 0.2f, 0.2f, imageAt(1));
    CAnnoGridLine &empty = *emptyOwned;
    platform::RecordingGraphics g;
    EXPECT_FALSE(empty.Draw(g, display(), platform::Rect(0, 0, 0, 0)));
    // An image rectangle without height has no scale to convert by, so even a point on its corner
    // is a miss.
    EXPECT_EQ(empty.HitTest(QPoint(0, 0), display(), platform::Rect(0, 0, 600, 0)), 0);
    EXPECT_TRUE(g.primitives().empty());
}

// A record whose corners lie a million pixels apart (a fuzzer's, read from a file) drew every
// line of the grid each paint, tens of thousands clipped to nothing; only those the display can
// show are drawn now, at the places the whole grid puts them.
TEST(AnnoGridLine, AGridFarLargerThanTheViewDrawsTheLinesTheViewHolds)
{
    const QString record = QStringLiteral("355|0|46372.933798||4|60|Segoe UI|0|1|16777215|0|0.000000|1|20.000000|0|"
                                          "1047576|-1047576|1047576|-176|1047576|-1047576|106|1047576|-1047576|");
    CAnnoGridLine far;
    ASSERT_TRUE(far.FromString(record));
    // An empty string means the record is accepted. The far corners must get past this check, or
    // the drawing limit below would not matter.
    ASSERT_EQ(far.CheckRecord(), QString());
    for (const double zoom : {1.0, 20.0}) {
        SCOPED_TRACE(zoom);
        platform::RecordingGraphics g;
        far.Draw(g, display(), imageAt(zoom));
        const QRect shown = display().toQRect();
        const size_t lines = linesOf(g).size();
        // The bound grows with the view, not with the grid: about one line for each pixel of width
        // and height, plus a few at the edges.
        EXPECT_LE(lines, size_t(shown.width() + shown.height() + 8));
        // Same grid, drawn whole in a view as large as it: the lines in the display are those.
        const auto [columns, rows] = gridOf(g);
        for (const double x : columns)
            EXPECT_TRUE(x >= shown.left() - 2 && x <= shown.right() + 2) << x;
        for (const double y : rows)
            EXPECT_TRUE(y >= shown.top() - 2 && y <= shown.bottom() + 2) << y;
    }
}
