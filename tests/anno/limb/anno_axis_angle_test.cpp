// The axis-angle base and its family as the container drives them: the placing protocol, the
// printed angles (hand-computed below each case), the label points, the drags, the records and
// the turns. Image points at zoom 1 on a 600 x 500 image; the recording surface measures text
// with its fixed metrics.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
// Local
#include "anno/core/anno_view_data.h"
#include "anno/limb/anno_axis_angle.h"
#include "anno/limb/anno_double_line_axis_angle.h"
#include "anno/limb/anno_foot_angles.h"
#include "anno/limb/anno_perpendicular_line_axis_angle.h"
#include "anno/limb/anno_single_line_axis_angle.h"
#include "anno/limb/limb_geometry.h"
#include "limb_test_support.h"

namespace geo = annogeometry;
using limbtest::Board;

namespace {

constexpr int kWidth = 600, kHeight = 500;
constexpr int kAxisTwo = 29, kAxisThree = 30, kAxisFive = 31;

// Axis 1 vertical at x = 200 (first segment above), axis 2 along y = x (first segment at the
// upper right): the rays from the crossing (200, 200) go up and up-right, 45 degrees apart.
// On 0.5 mm columns and 0.25 mm rows the second ray is (0.5, 0.25) x (1, 1), at atan(2) =
// 63.43 degrees from the first.
const std::vector<QPoint> kAxes12 = {{180, 400}, {220, 400}, {180, 250}, {220, 250},
                                     {380, 420}, {420, 380}, {280, 320}, {320, 280}};
// Axis 3 through (450, 50) and (350, 100), first segment at x = 450: it meets y = x at
// (183.3, 183.3); the rays (1, 1) and (2, -1) are acos(1 / sqrt(10)) = 71.57 degrees apart.
const std::vector<QPoint> kAxis3 = {{450, 30}, {450, 70}, {350, 80}, {350, 120}};

std::vector<QPoint> joined(std::initializer_list<std::vector<QPoint>> parts)
{
    std::vector<QPoint> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Axis k of a fan of axes that all cross: middles (100 + 90k, 400) and (100 + 90k + 12k, 250).
std::vector<QPoint> fanAxis(int k)
{
    const int x1 = 100 + 90 * k, x2 = x1 + 12 * k;
    return {{x1 - 20, 400}, {x1 + 20, 400}, {x2 - 20, 250}, {x2 + 20, 250}};
}

std::vector<QPoint> fan(int axes)
{
    std::vector<QPoint> all;
    for (int k = 0; k < axes; ++k) {
        const std::vector<QPoint> axis = fanAxis(k);
        all.insert(all.end(), axis.begin(), axis.end());
    }
    return all;
}

QPoint labelPointOf(const Board &board, const platform::Rect &label)
{
    const QPoint c = label.center();
    return geo::ScreenToImagePoint(c.x(), c.y(), board.Display, board.Image);
}

// A label point is the centre of the label the container's paint at the release drew; the
// finished figure centres its label on the point again, so the two agree to the rounding of
// the text box to whole pixels.
void expectSameLabel(QPoint labelPoint, QPoint drawnCentre)
{
    EXPECT_NEAR(labelPoint.x(), drawnCentre.x(), 1);
    EXPECT_NEAR(labelPoint.y(), drawnCentre.y(), 1);
}

const platform::TextMeasurer *cellFonts()
{
    return &platform::QtTextMeasurer::instance();
}

} // namespace

TEST(AxisAngle, ClicksAndPointsOfTwoThreeAndFiveAxes)
{
    const struct {
        int tool, clicks, points;
        std::vector<int> labels;
    } rows[] = {{kAxisTwo, 8, 9, {8}}, {kAxisThree, 12, 14, {8, 13}}, {kAxisFive, 20, 24, {8, 13, 18, 23}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tool);
        Board board(kWidth, kHeight, row.tool, 2, cellFonts());
        const std::vector<QPoint> clicks = fan(row.clicks / 4);
        board.Clicks(std::vector<QPoint>(clicks.begin(), clicks.end() - 1));
        auto *placing = limbtest::Of<CAnnoAxisAngle>(board);
        ASSERT_NE(placing, nullptr);
        EXPECT_EQ(board.Container.GetAnnotationCount(), 0);
        EXPECT_EQ(placing->GetRequiredPointCount(), row.points);
        board.Click(clicks.back());
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        auto *done = limbtest::Of<CAnnoAxisAngle>(board);
        ASSERT_EQ(done->GetPointCount(), row.points);
        board.Paint();
        // Each label point is the centre of the label the last preview of its angle showed,
        // which the finished figure draws at the same place.
        for (size_t k = 0; k < row.labels.size(); ++k) {
            SCOPED_TRACE(k);
            expectSameLabel(*done->GetPoint(row.labels[k]), labelPointOf(board, done->GetAngleLabelRect(int(k))));
        }
    }
}

TEST(AxisAngle, UndoRightAfterALabelRemovesTheLabelAndTheClick)
{
    Board board(kWidth, kHeight, kAxisThree, 2);
    board.Clicks(fan(2));
    ASSERT_EQ(board.Current()->GetPointCount(), 9);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 7);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 6);
    // Placing on inserts the label again.
    board.Clicks({fanAxis(1)[2], fanAxis(1)[3]});
    EXPECT_EQ(board.Current()->GetPointCount(), 9);
}

TEST(AxisAngle, SevenAndEightPointVariantsCompleteAtTheirCounts)
{
    const struct {
        int tool, type, clicks, points;
    } rows[] = {{64, 706, 6, 7}, {71, 804, 6, 7}, {72, 805, 6, 7}, {76, 902, 7, 8}};
    const std::vector<QPoint> clicks = {{180, 300}, {220, 300}, {180, 100}, {220, 100},
                                        {100, 120}, {300, 20},  {400, 185}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        Board board(kWidth, kHeight, row.tool, 2);
        board.Clicks(std::vector<QPoint>(clicks.begin(), clicks.begin() + row.clicks - 1));
        ASSERT_NE(board.Current(), nullptr);
        EXPECT_EQ(board.Current()->GetType(), row.type);
        board.Click(clicks[size_t(row.clicks - 1)]);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Completed()->GetPointCount(), row.points);
    }
}

TEST(AxisAngle, AnglesBetweenConsecutiveAxes)
{
    const struct {
        const char *name;
        int tool;
        std::vector<QPoint> clicks;
        float spacingX, spacingY;
        QStringList texts;
    } rows[] = {
        {"two axes", kAxisTwo, kAxes12, 0, 0, {QStringLiteral("45.0°")}},
        {"two axes on 0.25\\0.5", kAxisTwo, kAxes12, 0.5f, 0.25f, {QStringLiteral("63.4°")}},
        {"three axes", kAxisThree, joined({kAxes12, kAxis3}), 0, 0, {QStringLiteral("45.0°"), QStringLiteral("71.6°")}},
        // Parallel axes, first segments both above: the directions agree.
        {"parallel",
         kAxisTwo,
         {{180, 400}, {220, 400}, {180, 250}, {220, 250}, {380, 400}, {420, 400}, {380, 250}, {420, 250}},
         0,
         0,
         {QStringLiteral(" 0.0°")}},
        // The second axis the other way round: the directions are opposed.
        {"antiparallel",
         kAxisTwo,
         {{180, 400}, {220, 400}, {180, 250}, {220, 250}, {380, 250}, {420, 250}, {380, 400}, {420, 400}},
         0,
         0,
         {QStringLiteral("180.0°")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Board board(kWidth, kHeight, row.tool, 2);
        board.SetSpacing(row.spacingX, row.spacingY);
        board.Clicks(row.clicks);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Paint(), row.texts);
    }
}

TEST(AxisAngle, ParallelAxesHaveNoVertexAndTheirLabelSitsBetweenThem)
{
    Board board(kWidth, kHeight, kAxisTwo, 2);
    board.Clicks({{180, 400}, {220, 400}, {180, 250}, {220, 250}, {380, 400}, {420, 400}, {380, 250}, {420, 250}});
    board.Paint();
    EXPECT_TRUE(board.Last.ofKind(platform::Primitive::Kind::Arc).empty());
    auto *a = limbtest::Of<CAnnoAxisAngle>(board);
    // The ends x = 200 and x = 400 on the display's top and bottom: the middle (300, 250).
    EXPECT_NEAR(a->GetPoint(8)->x(), 300, 1);
    EXPECT_NEAR(a->GetPoint(8)->y(), 250, 1);
    for (const QPoint &p : a->GetPoints()) {
        EXPECT_GE(p.x(), 0);
        EXPECT_GE(p.y(), 0);
    }
}

TEST(AxisAngle, DraggingAnAxisCarriesTheLabelsOfItsAngles)
{
    Board board(kWidth, kHeight, kAxisThree, 2);
    board.Clicks(joined({kAxes12, kAxis3}));
    board.Paint();
    auto *a = limbtest::Of<CAnnoAxisAngle>(board);
    const std::vector<QPoint> before = a->GetPoints();
    // On the line of axis 2, clear of its segments.
    ASSERT_EQ(a->HitTest(board.Screen(QPoint(350, 350)), board.Display, board.Image), 1);
    EXPECT_EQ(a->GetSelectedPoint(), -8);
    a->ResetTrackPoint();
    a->DrawTrackingMove(board.Last, 10, -4, board.Display, board.Image);
    for (int i = 0; i < a->GetPointCount(); ++i) {
        const bool moves = (i >= 4 && i <= 8) || i == 13;
        EXPECT_EQ(a->GetPoints()[size_t(i)], before[size_t(i)] + (moves ? QPoint(10, -4) : QPoint())) << i;
    }

    Board five(kWidth, kHeight, kAxisFive, 2);
    five.Clicks(fan(5));
    five.Paint();
    auto *f = limbtest::Of<CAnnoAxisAngle>(five);
    const std::vector<QPoint> start = f->GetPoints();
    ASSERT_EQ(f->HitTest(f->GetAngleLabelRect(3).center(), five.Display, five.Image), 1);
    EXPECT_EQ(f->GetSelectedPoint(), -21);
    f->ResetTrackPoint();
    f->DrawTrackingMove(five.Last, 7, 3, five.Display, five.Image);
    for (int i = 0; i < f->GetPointCount(); ++i)
        EXPECT_EQ(f->GetPoints()[size_t(i)], start[size_t(i)] + (i == 23 ? QPoint(7, 3) : QPoint())) << i;
}

TEST(AxisAngle, AHandleCarriesTheLabelOfItsAxis)
{
    Board board(kWidth, kHeight, kAxisThree, 2);
    board.Clicks(joined({kAxes12, kAxis3}));
    board.Paint();
    auto *a = limbtest::Of<CAnnoAxisAngle>(board);
    const std::vector<QPoint> before = a->GetPoints();
    ASSERT_EQ(a->HitTest(board.Screen(QPoint(450, 30)), board.Display, board.Image), 2);
    EXPECT_EQ(a->GetSelectedPoint(), 9);
    const QPoint to = board.Screen(QPoint(460, 25));
    a->DrawTrackingPoint(board.Last, to.x(), to.y(), board.Display, board.Image);
    EXPECT_EQ(a->GetPoints()[9], QPoint(460, 25));
    EXPECT_EQ(a->GetPoints()[13], before[13] + QPoint(10, -5));
    EXPECT_EQ(a->GetPoints()[8], before[8]);
}

TEST(AxisAngle, RecordRoundTripAndDamagedRecords)
{
    Board board(kWidth, kHeight, kAxisTwo, 2);
    board.Clicks(kAxes12);
    auto *a = limbtest::Of<CAnnoAxisAngle>(board);
    a->SetCreationTime(45123.25);
    const QString record = a->ToString();
    QString expected = QStringLiteral("404|0|45123.250000|admin|2|9|60|Segoe UI|16777215|2|16777215|");
    for (const QPoint &p : a->GetPoints())
        expected += QStringLiteral("%1|%2|").arg(p.x()).arg(p.y());
    EXPECT_EQ(record, expected);

    CAnnoAxisAngle back(2);
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    const QString five = [] {
        CAnnoAxisAngle f(5);
        std::vector<QPoint> points;
        for (int i = 0; i < 24; ++i)
            points.emplace_back(10 * i, 5 * i);
        f.CopyPoints(points);
        return f.ToString();
    }();
    CAnnoAxisAngle fiveBack(2);
    ASSERT_TRUE(fiveBack.FromString(five));
    EXPECT_EQ(fiveBack.GetAxisCount(), 5);
    EXPECT_EQ(fiveBack.GetRequiredPointCount(), 24);

    // Axis counts a record cannot mean, and point counts that are not the axes' own.
    const QString head = QStringLiteral("404|0|45123.25|admin|");
    const QString style = QStringLiteral("60|Segoe UI|16777215|2|16777215|");
    const auto points = [](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("%1|%2|").arg(i).arg(i);
        return text;
    };
    for (const QString &axes : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("-3"),
                                QStringLiteral("1000000000")}) {
        SCOPED_TRACE(axes.toStdString());
        CAnnoAxisAngle damaged(2);
        EXPECT_FALSE(damaged.FromString(head + axes + QStringLiteral("|4|") + style + points(4)));
        EXPECT_FALSE(damaged.FromString(head + axes + QStringLiteral("|9|") + style + points(9)));
    }
    CAnnoAxisAngle shortOne(2);
    EXPECT_FALSE(shortOne.FromString(head + QStringLiteral("2|8|") + style + points(8)));
    EXPECT_FALSE(shortOne.FromString(head + QStringLiteral("2|10|") + style + points(10)));
    EXPECT_FALSE(shortOne.FromString(head + QStringLiteral("2|9|") + style + points(7)));

    // The container keeps a refused record as written and saves it back.
    CAnnoContainer c;
    const QString refused = head + QStringLiteral("1|4|") + style + points(4);
    c.LoadAnnotations(refused + QLatin1Char(';'));
    EXPECT_EQ(c.GetAnnotationCount(), 0);
    EXPECT_TRUE(c.SaveAnnotations().contains(refused));
}

TEST(AxisAngle, CoincidentPointsDrawWhatIsDefinedWithoutNaN)
{
    // Axis 1 without a direction (its middles coincide), axis 2 a point.
    CAnnoAxisAngle a(2);
    a.CopyPoints({{200, 200}, {200, 200}, {190, 200}, {210, 200}, {300, 300}, {300, 300}, {300, 300}, {300, 300},
                  {250, 250}});
    const platform::Rect area(0, 0, kWidth, kHeight);
    a.UpdateViewGeometry(area, area, kWidth, kHeight);
    platform::RecordingGraphics g;
    EXPECT_TRUE(a.Draw(g, area, area));
    for (const platform::Primitive &p : g.primitives()) {
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
        EXPECT_TRUE(std::isfinite(p.rect.x()) && std::isfinite(p.rect.y()));
    }
    EXPECT_EQ(a.HitTest(QPoint(5, 5), area, area), 0);
}

TEST(AxisAngle, FlipsAndTurnsMoveEveryPointAndKeepTheStates)
{
    Board board(kWidth, kHeight, kAxisTwo, 2);
    board.Clicks(kAxes12);
    auto *a = limbtest::Of<CAnnoAxisAngle>(board);
    const std::vector<QPoint> before = a->GetPoints();
    ASSERT_TRUE(a->FlipPoints(false, kWidth, kHeight));
    EXPECT_EQ(a->GetPoints()[8], QPoint(kWidth - before[8].x(), before[8].y()));
    ASSERT_TRUE(a->RotatePoints(true, kWidth, kHeight));
    EXPECT_EQ(a->GetFlipState(), 0);
    EXPECT_EQ(a->GetRotateState(), 0);
    // A quarter turn keeps the angle.
    const platform::Rect turned(0, 0, kHeight, kWidth);
    a->UpdateViewGeometry(turned, turned, kHeight, kWidth);
    platform::RecordingGraphics g;
    a->Draw(g, turned, turned);
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("45.0°")});
}

TEST(AxisAngle, APanOrZoomBetweenClicksKeepsTheLabelWhereTheViewPutsIt)
{
    Board board(kWidth, kHeight, kAxisTwo, 2, cellFonts());
    board.Clicks(std::vector<QPoint>(kAxes12.begin(), kAxes12.begin() + 4));
    // Zoom 2 about (100, 100): the view now shows (100, 100)-(400, 350) of the image.
    board.SetImageRect(platform::Rect(100, 100, 400, 350));
    board.Clicks(std::vector<QPoint>(kAxes12.begin() + 4, kAxes12.end()));
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    auto *a = limbtest::Of<CAnnoAxisAngle>(board);
    EXPECT_EQ(a->GetImageRect(), board.Image);
    EXPECT_EQ(board.Paint(), QStringList {QStringLiteral("45.0°")});
    const platform::Rect label = a->GetAngleLabelRect(0);
    expectSameLabel(*a->GetPoint(8), labelPointOf(board, label));
    EXPECT_TRUE(board.Display.contains(label.center()));
}

TEST(AxisAngle, CloneKeepsTheAxisCountAndGeometry)
{
    Board board(kWidth, kHeight, kAxisThree, 2);
    board.Clicks(joined({kAxes12, kAxis3}));
    const std::unique_ptr<CAnno> copy = CAnnoTypeRegistry::CloneOf(*board.Completed());
    auto *a = dynamic_cast<CAnnoAxisAngle *>(copy.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAxisCount(), 3);
    EXPECT_EQ(a->GetPoints(), board.Completed()->GetPoints());
    EXPECT_EQ(a->GetDisplayRect(), board.Display);
    EXPECT_TRUE(a->GetAngleLabelRect(0).isNull());
}

// --- 706 ---

namespace {

// Axis x = 200, first segment above (y 300); reference segment (50, 250)-(150, 350): its
// middle (100, 300), its bisector x + y = 400 crosses the axis at (200, 200). The angle between
// up (0, 1) and the ray on from C through D, (1, -1): 135 degrees. In millimetres (x 0.5, y 0.25)
// the segment runs (25, 62.5)-(75, 87.5), its bisector (1, -2) from (50, 75) meets the axis
// x = 100 at (100, -25): between (0, 1) and (1, -2), acos(-2 / sqrt(5)) = 153.43 degrees.
const std::vector<QPoint> kHeadShaft = {{180, 300}, {220, 300}, {180, 100}, {220, 100}, {50, 250}, {150, 350}};

} // namespace

TEST(HeadShaftAngle, AngleAtTheBisectorsCrossing)
{
    for (const bool nonSquare : {false, true}) {
        SCOPED_TRACE(nonSquare);
        Board board(kWidth, kHeight, 64, 2);
        if (nonSquare)
            board.SetSpacing(0.5f, 0.25f);
        board.Clicks(kHeadShaft);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Paint(), QStringList {nonSquare ? QStringLiteral("153.4°") : QStringLiteral("135.0°")});
        // The figure stays the image-space one: its arc is centred on (200, 200).
        const auto arcs = board.Last.ofKind(platform::Primitive::Kind::Arc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_NEAR(arcs[0].rect.center().x(), 200, 1e-3);
        EXPECT_NEAR(arcs[0].rect.center().y(), kHeight - 200, 1e-3);
    }
}

TEST(HeadShaftAngle, ThePerpendicularReachesATenthOfTheDisplayBeyondTheAxis)
{
    CAnnoHeadShaftAngle h;
    EXPECT_EQ(h.GetPerpendicularLength(platform::Rect(0, 0, 600, 400), platform::Rect(0, 0, 300, 200)), 60);
    EXPECT_EQ(h.GetPerpendicularLength(platform::Rect(0, 0, 600, 400), platform::Rect(100, 100, 700, 500)), 60);
    // Drawn: C-E runs on 60 display pixels past the crossing, at zoom 1 and at zoom 2.
    for (const int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        Board board(600, 400, 64);
        board.SetImageRect(platform::Rect(0, 0, 600 / zoom, 400 / zoom));
        const std::vector<QPoint> small = {{90, 150}, {110, 150}, {90, 50}, {110, 50}, {25, 125}, {75, 175}};
        std::vector<QPoint> clicks;
        for (const QPoint &p : small)
            clicks.push_back(zoom == 2 ? p : p * 2);
        board.Clicks(clicks);
        board.Paint();
        const QPointF D(200, 400 - 200);
        bool found = false;
        for (const platform::Primitive &p : board.Last.ofKind(platform::Primitive::Kind::Line)) {
            const QPointF C(100, 400 - 300);
            if (QLineF(p.points[0], C).length() < 1e-3) {
                EXPECT_NEAR(QLineF(p.points[1], D).length(), 60, 1e-3);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST(HeadShaftAngle, SegmentsWithinTheToleranceLeaveItIncomplete)
{
    CAnnoHeadShaftAngle h;
    h.CopyPoints({{180, 300}, {220, 300}, {180, 100}, {220, 100}, {50, 250}, {53, 254}, {0, 0}});
    EXPECT_FALSE(h.IsComplete());
    h.CopyPoints({{180, 300}, {220, 300}, {180, 100}, {220, 100}, {50, 250}, {150, 350}, {0, 0}});
    EXPECT_TRUE(h.IsComplete());
}

// --- 804, 805, 406 ---

TEST(SingleLineAxisAngle, ArticularAnglesAndTheirDeviationFromARightAngle)
{
    // The 706 axis (x = 200, second segment below) against (100, 120)-(300, 20): they cross at
    // (200, 70); between down (0, -1) and (2, -1): acos(1 / sqrt(5)) = 63.43 degrees, 26.57 from
    // a right angle. In millimetres (1, -0.25) against (0, -1): acos(1 / sqrt(17)) = 75.96.
    const std::vector<QPoint> clicks = {{180, 300}, {220, 300}, {180, 100}, {220, 100}, {100, 120}, {300, 20}};
    const struct {
        int tool;
        float sx, sy;
        const char *text;
    } rows[] = {{71, 0, 0, "63.4°"}, {72, 0, 0, "63.4°"}, {72, 0.5f, 0.25f, "76.0°"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        Board board(kWidth, kHeight, row.tool, 2);
        board.SetSpacing(row.sx, row.sy);
        board.Clicks(clicks);
        EXPECT_EQ(board.Paint(), QStringList {QString::fromUtf8(row.text)});
    }
    // The base itself shows the deviation.
    CAnnoSingleLineAxisAngle single;
    EXPECT_TRUE(single.IsAngleFromPerpendicular());
    single.CopyPoints({{180, 300}, {220, 300}, {180, 100}, {220, 100}, {100, 120}, {300, 20}, {260, 120}});
    const platform::Rect area(0, 0, kWidth, kHeight);
    single.UpdateViewGeometry(area, area, kWidth, kHeight);
    platform::RecordingGraphics g;
    single.Draw(g, area, area);
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("26.6°")});
}

TEST(SingleLineAxisAngle, ARecordOfTheCommonLayoutRoundTrips)
{
    Board board(kWidth, kHeight, 71, 2);
    board.Clicks({{180, 300}, {220, 300}, {180, 100}, {220, 100}, {100, 120}, {300, 20}});
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("804|0|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|admin|7|60|Segoe UI|16777215|2|16777215|180|300|")));
    CAnnoDistalMetatarsalArticularAngle back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    CAnnoDistalMetatarsalArticularAngle damaged;
    EXPECT_FALSE(damaged.FromString(QStringLiteral("804|0|1.0|admin|3|60|Segoe UI|0|2|0|1|1|2|2|3|3|")));
}

// --- 902 ---

TEST(MetaphysealDiaphysealAngle, SnapsThePlacedPointsAndReadsTheAngle)
{
    // Axis middles (100, 100), (300, 200): the foot of (250, 100) is (220, 160); the
    // perpendicular (1, -2) through it meets the parallel through (300, 100) at (260, 80). At
    // (220, 160) between (40, -80) and (80, -40): acos(0.8) = 36.87 degrees. In millimetres the
    // axis (4, 1) has the perpendicular (1, -4) on P5's side, against (4, -1): acos(8 / 17) =
    // 61.93 degrees.
    const std::vector<QPoint> clicks = {{90, 120}, {110, 80}, {290, 220}, {310, 180}, {250, 100}, {300, 100},
                                        {300, 120}};
    for (const bool nonSquare : {false, true}) {
        SCOPED_TRACE(nonSquare);
        for (const bool preview : {true, false}) {
            SCOPED_TRACE(preview);
            Board board(kWidth, kHeight, 76, 2);
            if (nonSquare)
                board.SetSpacing(0.5f, 0.25f);
            board.Clicks(clicks, preview);
            ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
            const CAnno *a = board.Completed();
            EXPECT_EQ(*a->GetPoint(4), QPoint(220, 160));
            EXPECT_EQ(*a->GetPoint(5), QPoint(260, 80));
            EXPECT_EQ(*a->GetPoint(6), QPoint(300, 120));
            EXPECT_EQ(board.Paint(), QStringList {nonSquare ? QStringLiteral("61.9°") : QStringLiteral("36.9°")});
        }
    }
}

TEST(MetaphysealDiaphysealAngle, AVerticalAxisAndAnAxisOnColumnZero)
{
    // The 706 axis, vertical at x = 200: the snap keeps the click's height, the first line is
    // level; at (200, 150) between (60, 0) and (200, 35): atan(35 / 200) = 9.93 degrees.
    Board board(kWidth, kHeight, 76, 2);
    board.Clicks({{180, 300}, {220, 300}, {180, 100}, {220, 100}, {230, 150}, {260, 170}, {400, 185}}, false);
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    EXPECT_EQ(*board.Completed()->GetPoint(4), QPoint(200, 150));
    EXPECT_EQ(*board.Completed()->GetPoint(5), QPoint(260, 150));
    EXPECT_EQ(board.Paint(), QStringList {QStringLiteral(" 9.9°")});

    // An axis down the display's first column: the vertex lands on column 0.
    Board edge(kWidth, kHeight, 76, 2);
    edge.Clicks({{0, 300}, {0, 310}, {0, 100}, {0, 110}, {30, 150}, {60, 170}, {200, 185}}, false);
    ASSERT_EQ(edge.Container.GetAnnotationCount(), 1);
    EXPECT_EQ(*edge.Completed()->GetPoint(4), QPoint(0, 150));
}

TEST(MetaphysealDiaphysealAngle, DraggingTheAxisKeepsTheFirstLineAtRightAngles)
{
    Board board(kWidth, kHeight, 76, 2);
    board.Clicks({{90, 120}, {110, 80}, {290, 220}, {310, 180}, {250, 100}, {300, 100}, {300, 120}});
    auto *a = limbtest::Of<CAnnoDoubleLineAxisAngle>(board);
    board.Paint();
    ASSERT_EQ(a->HitTest(board.Screen(QPoint(290, 220)), board.Display, board.Image), 2);
    const QPoint to = board.Screen(QPoint(290, 260));
    a->DrawTrackingPoint(board.Last, to.x(), to.y(), board.Display, board.Image);
    const QPointF m1(100, 100), m2 = (QPointF(290, 260) + QPointF(310, 180)) / 2;
    const QPointF axis = m2 - m1, first = QPointF(*a->GetPoint(5) - *a->GetPoint(4));
    // Perpendicular to within the rounding of P4 to whole pixels.
    EXPECT_LT(std::fabs(axis.x() * first.x() + axis.y() * first.y()) / std::hypot(axis.x(), axis.y())
                  / std::hypot(first.x(), first.y()),
              0.02);
    EXPECT_EQ(*a->GetPoint(5), QPoint(260, 80));
    EXPECT_EQ(*a->GetPoint(6), QPoint(300, 120));
    // Dragging P5 takes P4 to its foot on the axis.
    a->HitTest(board.Screen(QPoint(260, 80)), board.Display, board.Image);
    ASSERT_EQ(a->GetSelectedPoint(), 5);
    const QPoint p5 = board.Screen(QPoint(280, 60));
    a->DrawTrackingPoint(board.Last, p5.x(), p5.y(), board.Display, board.Image);
    const QPointF foot = limbgeo::FootOnLine(QPointF(280, 60), m1, m2);
    EXPECT_EQ(*a->GetPoint(4), QPoint(qRound(foot.x()), qRound(foot.y())));
}

TEST(MetaphysealDiaphysealAngle, RecordRoundTrips)
{
    Board board(kWidth, kHeight, 76, 2);
    board.Clicks({{90, 120}, {110, 80}, {290, 220}, {310, 180}, {250, 100}, {300, 100}, {300, 120}});
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("902|0|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|admin|8|60|Segoe UI|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|220|160|260|80|300|120|")));
    CAnnoMetaphysealDiaphysealAngle back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
}

// --- 801 to 805 ---

TEST(FootAngles, TypesNamesAndRecords)
{
    const struct {
        int tool, type;
        const char *name;
    } rows[] = {{68, 801, "Hallux Valgus Angle"},
                {69, 802, "Hallux Valgus Interphalangeus Angle"},
                {70, 803, "Inter Metatarsal Angle"},
                {71, 804, "Distal Metatarsal Articular Angle"},
                {72, 805, "Proximal Metatarsal Articular Angle"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        Board board(kWidth, kHeight, row.tool, 2);
        board.Clicks(row.type <= 803 ? kAxes12 : std::vector<QPoint>(kHeadShaft.begin(), kHeadShaft.end()));
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        const CAnno *a = board.Completed();
        EXPECT_EQ(a->GetType(), row.type);
        EXPECT_EQ(a->GetOwnTypeName(), QString::fromLatin1(row.name));
        if (row.type <= 803) {
            EXPECT_EQ(board.Paint(), QStringList {QStringLiteral("45.0°")});
        }
        // Loaded back through the registry, then cloned.
        CAnnoContainer c;
        c.LoadAnnotations(a->ToString() + QLatin1Char(';'));
        ASSERT_EQ(c.GetAnnotationCount(), 1);
        EXPECT_EQ(c.GetAnnotation(0)->ToString(), a->ToString());
        const std::unique_ptr<CAnno> copy = CAnnoTypeRegistry::CloneOf(*a);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ToString(), a->ToString());
    }
}

TEST(FootAngles, OnlyTheIntermetatarsalAngleKeepsItsPlacingLabelBeyondTheArc)
{
    // Two nearly parallel axes that meet far below the display: the crossing lies off both
    // drawn axes. 801 moves its placing label to the middle of the axes' ends; 803 keeps it two
    // text widths beyond the arc.
    const std::vector<QPoint> clicks = {{180, 400}, {220, 400}, {180, 250}, {220, 250},
                                        {380, 400}, {420, 400}, {370, 250}, {410, 250}};
    for (const int tool : {68, 70}) {
        SCOPED_TRACE(tool);
        Board board(kWidth, kHeight, tool, 2, cellFonts());
        board.Clicks(std::vector<QPoint>(clicks.begin(), clicks.end() - 1));
        board.Move(clicks.back());
        auto *a = limbtest::Of<CAnnoAxisAngle>(board);
        const QPoint label = a->GetAngleLabelRect(0).center();
        // The axes' ends: x = 200 top and bottom, the second from (406.7, 0) to (373.3, 500).
        if (tool == 68) {
            EXPECT_NEAR(label.x(), 303, 2);
            EXPECT_NEAR(label.y(), 250, 2);
        } else {
            EXPECT_GT(label.y(), kHeight);
        }
        // The label point is the centre of the label this preview showed.
        board.Click(clicks.back());
        EXPECT_EQ(*board.Completed()->GetPoint(8), labelPointOf(board, platform::Rect(label, QSize(0, 0))));
    }
}

TEST(HeadShaftAngle, AnAutomaticLabelBeyondTheViewStaysInsideIt)
{
    // Shaft axis x = 200; head line (100, 524)-(500, 624) with middle (300, 574): its
    // perpendicular runs up-left and meets the axis at (200, 974), 50 pixels below the top edge,
    // so the label's own place, beyond the arc, lies above the view, where nobody could see or
    // drag it. The perpendicular is atan(100 / 400) = 14.04 degrees off the axis.
    Board board(1024, 1024, 64, 2);
    board.Clicks({{150, 724}, {250, 724}, {150, 324}, {250, 324}, {100, 524}, {500, 624}});
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    const QStringList texts = board.Paint();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.front(), QStringLiteral("14.0°"));
    const platform::Rect box = Of<CAnnoHeadShaftAngle>(board)->GetLabelRect();
    EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 1024 && box.bottom <= 1024)
        << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    const QPoint label = Of<CAnnoHeadShaftAngle>(board)->GetPoints()[6];
    EXPECT_TRUE(QRect(0, 0, 1024, 1024).contains(label)) << label.x() << "," << label.y();
}
