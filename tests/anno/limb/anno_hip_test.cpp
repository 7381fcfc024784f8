// The hip chain as the container drives it: acetabular and iliac angles, leg length
// discrepancy, femoral symmetry and the center-edge angle. Image points at zoom 1 on a
// 600 x 500 image unless a case says otherwise; the expected values are worked out by hand
// beside each case.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
// Local
#include "anno/core/anno_view_data.h"
#include "anno/limb/anno_acetabular_angle.h"
#include "anno/limb/anno_center_edge_angle.h"
#include "anno/limb/anno_femoral_symmetry.h"
#include "anno/limb/anno_iliac_angle.h"
#include "anno/limb/anno_leg_length_discrepancy.h"
#include "limb_test_support.h"

namespace geo = annogeometry;
using limbtest::Board;

namespace {

constexpr int kWidth = 600, kHeight = 500;
constexpr int kAcetabular = 58, kCenterEdge = 60, kLegLength = 61, kSymmetry = 63, kIliac = 65;

// The image operations of the viewer, as the container applies them to an annotation: a flip
// keeps the image's size, a quarter turn swaps it.
struct Operation {
    const char *name;
    bool turn;
    bool direction; // flip: vertical; turn: clockwise
};
const Operation kOperations[] = {{"mirror", false, false}, {"flip", false, true}, {"turn right", true, true},
                                 {"turn left", true, false}};

// The texts the annotation draws after the operations, on an image that follows them.
QStringList textsAfter(CAnno &a, std::initializer_list<const Operation *> operations)
{
    int w = kWidth, h = kHeight;
    for (const Operation *op : operations) {
        if (op->turn) {
            a.RotatePoints(op->direction, w, h);
            std::swap(w, h);
        } else {
            a.FlipPoints(op->direction, w, h);
        }
    }
    const platform::Rect area(0, 0, w, h);
    platform::RecordingGraphics g;
    a.Draw(g, area, area);
    return g.texts();
}

// Every single operation and every pair in a row keep the texts.
void expectKeptThroughOrientations(const CAnno &placed, const QStringList &texts)
{
    const auto copy = [&placed] { return CAnnoTypeRegistry::CloneOf(placed); };
    for (const Operation &first : kOperations) {
        SCOPED_TRACE(first.name);
        EXPECT_EQ(textsAfter(*copy(), {&first}), texts);
        for (const Operation &second : kOperations) {
            SCOPED_TRACE(second.name);
            EXPECT_EQ(textsAfter(*copy(), {&first, &second}), texts);
        }
    }
}

const std::vector<QPoint> kAcetabularClicks = {{100, 200}, {400, 200}, {480, 240}, {20, 250}};

} // namespace

// --- 700 ---

TEST(AcetabularAngle, EachArmAgainstTheOutwardContinuation)
{
    // At P1 (400, 200) the arm (80, 40) against +x: atan(0.5) = 26.57; at P0 (100, 200) the arm
    // (-80, 50) against -x: atan(5 / 8) = 32.01. In millimetres (x 0.5, y 0.25): atan(0.25) =
    // 14.04 and atan(12.5 / 40) = 17.35.
    const struct {
        float sx, sy;
        QStringList texts;
    } rows[] = {{0, 0, {QStringLiteral("26.6°"), QStringLiteral("32.0°")}},
                {0.5f, 0.25f, {QStringLiteral("14.0°"), QStringLiteral("17.4°")}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sx);
        Board board(kWidth, kHeight, kAcetabular, 2);
        board.SetSpacing(row.sx, row.sy);
        board.Clicks(kAcetabularClicks);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Completed()->GetPointCount(), 6);
        EXPECT_EQ(board.Paint(), row.texts);
    }
}

TEST(AcetabularAngle, TheOrientationTablesKeepTheValues)
{
    Board board(kWidth, kHeight, kAcetabular, 2);
    board.Clicks(kAcetabularClicks);
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    expectKeptThroughOrientations(*board.Completed(), {QStringLiteral("26.6°"), QStringLiteral("32.0°")});
}

TEST(AcetabularAngle, UndoTakesTheLabelPointWithItsClick)
{
    Board board(kWidth, kHeight, kAcetabular, 2);
    board.Clicks({kAcetabularClicks[0], kAcetabularClicks[1], kAcetabularClicks[2]});
    ASSERT_EQ(board.Current()->GetPointCount(), 4);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 2);
    CAnnoAcetabularAngle a;
    a.CopyPoints({{100, 200}, {400, 200}, {480, 240}, {0, 0}, {20, 250}, {0, 0}});
    EXPECT_EQ(a.RemoveLastPoint(), QPoint(20, 250));
    EXPECT_EQ(a.GetPointCount(), 4);
}

TEST(AcetabularAngle, AReferenceLineWithinTheToleranceIsIncomplete)
{
    Board board(kWidth, kHeight, kAcetabular, 2);
    board.Clicks({{100, 200}, {105, 204}, {480, 240}, {20, 250}});
    EXPECT_EQ(board.Container.GetAnnotationCount(), 0);
    EXPECT_EQ(board.Current(), nullptr);
    Board fine(kWidth, kHeight, kAcetabular, 2);
    fine.Clicks({{100, 200}, {107, 204}, {480, 240}, {20, 250}});
    EXPECT_EQ(fine.Container.GetAnnotationCount(), 1);
}

TEST(AcetabularAngle, RecordsWithAndWithoutTheOrientation)
{
    Board board(kWidth, kHeight, kAcetabular, 2);
    board.Clicks(kAcetabularClicks);
    CAnno *a = board.Completed();
    a->SetCreationTime(45123.5);
    a->FlipPoints(false, kWidth, kHeight); // rotate state 1
    const QString record = a->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("700|1|45123.500000|admin|6|60|Segoe UI|16777215|2|16777215|0|1|")))
        << record.toStdString();
    CAnnoAcetabularAngle back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    EXPECT_EQ(back.GetRotateState(), 1);

    // Mode 0: no orientation fields.
    const QString old = QStringLiteral("700|0|45123.5|admin|6|60|Segoe UI|16777215|2|16777215|100|200|400|200|480|"
                                       "240|450|250|20|250|60|260|");
    CAnnoAcetabularAngle fromOld;
    ASSERT_TRUE(fromOld.FromString(old));
    EXPECT_EQ(fromOld.GetRotateState(), 0);
    EXPECT_EQ(fromOld.GetPoints()[5], QPoint(60, 260));

    // A rotate state no table knows: the reference line only, and the tables leave it alone.
    CAnnoAcetabularAngle odd;
    ASSERT_TRUE(odd.FromString(QStringLiteral("700|1|45123.5|admin|6|60|Segoe UI|16777215|2|16777215|0|9|100|200|"
                                              "400|200|480|240|450|250|20|250|60|260|")));
    const platform::Rect area(0, 0, kWidth, kHeight);
    platform::RecordingGraphics g;
    odd.Draw(g, area, area);
    EXPECT_TRUE(g.texts().isEmpty());
    EXPECT_FALSE(g.ofKind(platform::Primitive::Kind::Line).empty());
    odd.FlipPoints(true, kWidth, kHeight);
    odd.RotatePoints(true, kWidth, kHeight);
    EXPECT_EQ(odd.GetRotateState(), 9);

    // Coincident reference ends, no points and the most points a record may hold load without
    // a point that is not a number.
    for (const int count : {0, 6, 100000}) {
        SCOPED_TRACE(count);
        QString text = QStringLiteral("700|1|1.0|admin|%1|60|Segoe UI|0|2|0|0|0|").arg(count);
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("7|7|");
        CAnnoAcetabularAngle loaded;
        ASSERT_TRUE(loaded.FromString(text));
        platform::RecordingGraphics drawn;
        loaded.Draw(drawn, area, area);
        for (const platform::Primitive &p : drawn.primitives())
            for (const QPointF &q : p.points)
                EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
    }
}

// --- 707 ---

namespace {

const std::vector<QPoint> kIliacClicks = {{100, 200}, {400, 200}, {250, 100}, {150, 300}, {330, 140}, {400, 240}};

} // namespace

TEST(IliacAngle, AnglesAtTheCrossingsWithTheReferenceLine)
{
    // The first line meets y = 200 at (200, 200); against -x its ray (-50, 100) makes
    // atan(2) = 63.43. The second meets it at (372, 200); against +x, (28, 40): atan(40 / 28) =
    // 55.01.
    Board board(kWidth, kHeight, kIliac, 2);
    board.Clicks(kIliacClicks);
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    EXPECT_EQ(board.Completed()->GetPointCount(), 8);
    EXPECT_EQ(board.Paint(), QStringList({QStringLiteral("63.4°"), QStringLiteral("55.0°")}));
    const auto arcs = board.Last.ofKind(platform::Primitive::Kind::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].rect.center().x(), 200, 1e-3);
    EXPECT_NEAR(arcs[0].rect.center().y(), kHeight - 200, 1e-3);
    EXPECT_NEAR(arcs[1].rect.center().x(), 372, 1e-3);
    EXPECT_NEAR(arcs[1].rect.center().y(), kHeight - 200, 1e-3);
    expectKeptThroughOrientations(*board.Completed(), {QStringLiteral("63.4°"), QStringLiteral("55.0°")});
}

TEST(IliacAngle, UndoAndAParallelSideLine)
{
    Board board(kWidth, kHeight, kIliac, 2);
    board.Clicks({kIliacClicks.begin(), kIliacClicks.begin() + 4});
    ASSERT_EQ(board.Current()->GetPointCount(), 5);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 3);

    // The second line parallel to the reference, the same way and the other way.
    for (const bool sameWay : {true, false}) {
        SCOPED_TRACE(sameWay);
        Board parallel(kWidth, kHeight, kIliac, 2);
        std::vector<QPoint> clicks(kIliacClicks.begin(), kIliacClicks.begin() + 4);
        clicks.push_back(sameWay ? QPoint(330, 150) : QPoint(450, 150));
        clicks.push_back(sameWay ? QPoint(450, 150) : QPoint(330, 150));
        parallel.Clicks(clicks);
        ASSERT_EQ(parallel.Container.GetAnnotationCount(), 1);
        // The second angle is taken against +x: the line's own direction +x reads 0, -x 180.
        EXPECT_EQ(parallel.Paint(), QStringList({QStringLiteral("63.4°"),
                                                 sameWay ? QStringLiteral(" 0.0°") : QStringLiteral("180.0°")}));
        EXPECT_EQ(parallel.Last.ofKind(platform::Primitive::Kind::Arc).size(), 1u);
        // Its label started at the middle of the line.
        const QPoint label = parallel.Completed()->GetPoints()[7];
        EXPECT_NEAR(label.x(), 390, 1);
        EXPECT_NEAR(label.y(), 150, 1);
    }
}

TEST(IliacAngle, RecordRoundTrips)
{
    Board board(kWidth, kHeight, kIliac, 2);
    board.Clicks(kIliacClicks);
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("707|1|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|16777215|2|16777215|0|0|100|200|")));
    CAnnoIliacAngle back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
}

// --- 703 ---

TEST(LegLengthDiscrepancy, DistancesAndTheirDifference)
{
    // Landmarks 60 and 50 pixels from y = 300: the difference, second minus first, -10.
    const std::vector<QPoint> clicks = {{100, 300}, {500, 300}, {200, 240}, {400, 250}};
    const struct {
        const char *name;
        int zoom;
        float spacing;
        QStringList texts;
    } rows[] = {
        {"pixels", 1, 0, {QStringLiteral("60 pt"), QStringLiteral("50 pt"), QStringLiteral("- 10 pt")}},
        {"pixels at 200 %", 2, 0, {QStringLiteral("60 pt"), QStringLiteral("50 pt"), QStringLiteral("- 10 pt")}},
        {"0.2 mm", 1, 0.2f, {QStringLiteral("12.00 mm"), QStringLiteral("10.00 mm"), QStringLiteral("- 2.00 mm")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Board board(kWidth * row.zoom, kHeight * row.zoom, kLegLength, 2);
        board.SetImageRect(platform::Rect(0, 0, kWidth, kHeight));
        board.SetSpacing(row.spacing, row.spacing);
        board.Clicks(clicks);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Completed()->GetPointCount(), 7);
        EXPECT_EQ(board.Paint(), row.texts);
    }
    Board equal(kWidth, kHeight, kLegLength, 2);
    equal.Clicks({{100, 300}, {500, 300}, {200, 240}, {400, 240}});
    EXPECT_EQ(equal.Paint().value(2), QStringLiteral("- 0 pt"));
    // A landmark on the line.
    CAnnoLegLengthDiscrepancy l;
    EXPECT_EQ(l.LengthText(l.PerpendicularLength({100, 300}, {500, 300}, {250, 300})), QStringLiteral("0 pt"));
}

TEST(LegLengthDiscrepancy, ASlantedLineOnNonSquarePixels)
{
    // The line (100, 100)-(500, 400) has the direction (0.8, 0.6); (300, 100) lies 120 pixels
    // off it, 60.00 mm at 0.5 mm. In millimetres (x 0.5, y 0.25) the line runs (200, 75) and the
    // landmark (100, 0) off (50, 25): 7500 / 213.6 = 35.11 mm. The perpendicular drawn ends at
    // the image-space foot (228, 196), 43.27 mm from the landmark on these pixels.
    const struct {
        float sx, sy;
        const char *text;
    } rows[] = {{0.5f, 0.5f, "60.00 mm"}, {0.5f, 0.25f, "35.11 mm"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        Board board(kWidth, kHeight, kLegLength, 2);
        board.SetSpacing(row.sx, row.sy);
        board.Clicks({{100, 100}, {500, 400}, {300, 100}, {400, 400}});
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        EXPECT_EQ(board.Paint().value(0), QString::fromLatin1(row.text));
        bool found = false;
        for (const platform::Primitive &p : board.Last.ofKind(platform::Primitive::Kind::Line)) {
            if (QLineF(p.points[0], QPointF(board.Screen({300, 100}))).length() < 1e-3) {
                EXPECT_NEAR(p.points[1].x(), 228, 1e-3);
                EXPECT_NEAR(p.points[1].y(), kHeight - 196, 1e-3);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
    EXPECT_NEAR(std::hypot(72 * 0.5, 96 * 0.25), 43.27, 0.005);
}

TEST(LegLengthDiscrepancy, ALandmarkCarriesItsLabelAllTheWayAcrossAndHalfWayUp)
{
    Board board(kWidth, kHeight, kLegLength, 2);
    board.Clicks({{100, 300}, {500, 300}, {200, 240}, {400, 250}});
    CAnno *a = board.Completed();
    board.Paint();
    const QPoint label = a->GetPoints()[3];
    ASSERT_EQ(a->HitTest(board.Screen({200, 240}), board.Display, board.Image), 2);
    const QPoint to = board.Screen({210, 250});
    a->DrawTrackingPoint(board.Last, to.x(), to.y(), board.Display, board.Image);
    EXPECT_EQ(a->GetPoints()[2], QPoint(210, 250));
    EXPECT_EQ(a->GetPoints()[3], label + QPoint(10, 5));
    // The clone keeps the labels as drawn.
    const std::unique_ptr<CAnno> copy = CAnnoTypeRegistry::CloneOf(*a);
    auto *l = dynamic_cast<CAnnoLegLengthDiscrepancy *>(copy.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetLastDistance(), static_cast<CAnnoLegLengthDiscrepancy *>(a)->GetLastDistance());
}

// --- 705 ---

namespace {

const std::vector<QPoint> kSymmetryClicks = {{100, 200}, {500, 200}, {150, 300}, {200, 350}, {250, 300}, {200, 250},
                                             {400, 230}};

} // namespace

TEST(FemoralSymmetry, MirrorsCentresAndLandmarks)
{
    EXPECT_EQ(CAnnoFemoralSymmetry::MirrorPointAcrossBisectorF({0, 0}, {100, 100}, {0, 50}), QPointF(50, 100));
    // The axis x = 300: (150, 300) goes to (450, 300); the rim (150, 300), (200, 350),
    // (250, 300) has its centre at (200, 300). Landmarks 50 and 30 above y = 200.
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        Board board(kWidth, kHeight, kSymmetry, 2);
        board.Clicks(kSymmetryClicks, preview);
        ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
        const std::vector<QPoint> &p = board.Completed()->GetPoints();
        ASSERT_EQ(p.size(), 15u);
        EXPECT_EQ(p[3], QPoint(450, 300));
        EXPECT_EQ(p[5], QPoint(400, 350));
        EXPECT_EQ(p[7], QPoint(350, 300));
        EXPECT_EQ(p[8], QPoint(200, 300));
        EXPECT_EQ(p[9], QPoint(400, 300));
        EXPECT_EQ(board.Paint(), QStringList({QStringLiteral("50 pt"), QStringLiteral("30 pt"), QStringLiteral("- 20 pt")}));
        // Two filled circles.
        EXPECT_EQ(board.Last.ofKind(platform::Primitive::Kind::Ellipse).size() >= 2, true);
    }
}

TEST(FemoralSymmetry, RefusalUndoAndDrags)
{
    Board board(kWidth, kHeight, kSymmetry, 2);
    board.Clicks({kSymmetryClicks.begin(), kSymmetryClicks.begin() + 4});
    ASSERT_EQ(board.Current()->GetPointCount(), 6);
    // On a line with the first two rim points: no head, and no figure; it is begun again.
    board.Click({250, 400});
    EXPECT_EQ(board.Current(), nullptr);
    EXPECT_EQ(board.Container.GetAnnotationCount(), 0);
    board.Clicks({kSymmetryClicks.begin(), kSymmetryClicks.begin() + 4});
    board.Click(kSymmetryClicks[4]);
    EXPECT_EQ(board.Current()->GetPointCount(), 10);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 6);
    board.Clicks({kSymmetryClicks.begin() + 4, kSymmetryClicks.end()});
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    CAnno *a = board.Completed();
    board.Paint();

    // Dragging P1 mirrors the first side anew across the moved axis x = 310.
    ASSERT_EQ(a->HitTest(board.Screen({500, 200}), board.Display, board.Image), 2);
    const QPoint to = board.Screen({520, 200});
    a->DrawTrackingPoint(board.Last, to.x(), to.y(), board.Display, board.Image);
    EXPECT_EQ(a->GetPoints()[3], QPoint(470, 300));
    EXPECT_EQ(a->GetPoints()[9], QPoint(420, 300));

    // A rim dragged onto a line keeps the centres it had.
    const QPoint centres[2] = {a->GetPoints()[8], a->GetPoints()[9]};
    a->HitTest(board.Screen({200, 350}), board.Display, board.Image);
    ASSERT_EQ(a->GetSelectedPoint(), 4);
    const QPoint flat = board.Screen({200, 300});
    a->DrawTrackingPoint(board.Last, flat.x(), flat.y(), board.Display, board.Image);
    EXPECT_EQ(a->GetPoints()[8], centres[0]);
    EXPECT_EQ(a->GetPoints()[9], centres[1]);
    platform::RecordingGraphics g;
    a->Draw(g, board.Display, board.Image);
    for (const platform::Primitive &p : g.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()));
}

TEST(FemoralSymmetry, RecordRoundTrips)
{
    Board board(kWidth, kHeight, kSymmetry, 2);
    board.Clicks(kSymmetryClicks);
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("705|0|")));
    EXPECT_TRUE(record.contains(QStringLiteral("|admin|15|60|Segoe UI|16777215|2|16777215|100|200|500|200|")));
    CAnnoFemoralSymmetry back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // Collinear rim points from a record: no circle, nothing that is not a number.
    CAnnoFemoralSymmetry flat;
    ASSERT_TRUE(flat.FromString(QStringLiteral("705|0|1.0|admin|15|60|Segoe UI|0|2|0|100|200|500|200|150|300|450|300|"
                                               "200|300|400|300|250|300|350|300|0|0|0|0|200|250|0|0|400|230|0|0|0|0|")));
    const platform::Rect area(0, 0, kWidth, kHeight);
    platform::RecordingGraphics g;
    flat.Draw(g, area, area);
    EXPECT_TRUE(g.ofKind(platform::Primitive::Kind::Ellipse).empty());
}

// --- 702 ---

TEST(CenterEdgeAngle, TheAngleFromTheHeadsCentreToTheEdge)
{
    // Display points as the example gives them, on a display 300 x 200: the reference
    // (0, 100)-(200, 100); the rim (20, 60), (50, 30), (80, 60) has its centre (50, 60), the foot
    // F (50, 100) and Q (50, -20); to the edge (90, 20), (40, -40) against (0, -1): 45 degrees.
    // The second head's centre (150, 60) to (170, 20): atan(20 / 40) = 26.57.
    Board board(300, 200, kCenterEdge, 2);
    std::vector<QPoint> clicks;
    for (const QPoint s : {QPoint(0, 100), QPoint(200, 100), QPoint(20, 60), QPoint(50, 30), QPoint(80, 60),
                           QPoint(90, 20), QPoint(120, 60), QPoint(150, 30), QPoint(180, 60), QPoint(170, 20)})
        clicks.push_back(board.ImageAt(s));
    board.Clicks(clicks);
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    EXPECT_EQ(board.Completed()->GetPointCount(), 12);
    EXPECT_EQ(board.Paint(), QStringList({QStringLiteral("45.0°"), QStringLiteral("26.6°")}));
    bool dashed = false;
    for (const platform::Primitive &p : board.Last.ofKind(platform::Primitive::Kind::Line)) {
        if (QLineF(p.points[0], QPointF(50, 60)).length() < 1e-3 && p.pen->dashStyle == platform::DashStyle::Dash) {
            EXPECT_NEAR(p.points[1].x(), 50, 1e-3);
            EXPECT_NEAR(p.points[1].y(), -20, 1e-3);
            dashed = true;
        }
    }
    EXPECT_TRUE(dashed);
}

// A third rim point within the tolerance of the second stops the side's preview, so no label
// stood anywhere when the edge was clicked: the label starts at the edge, not at the display's
// top-left corner.
TEST(CenterEdgeAngle, ALabelWithoutAPreviewStartsAtItsEdge)
{
    Board board(300, 200, kCenterEdge, 2);
    const auto at = [&](int x, int y) { return board.ImageAt(QPoint(x, y)); };
    board.Clicks({at(0, 100), at(200, 100), at(20, 60), at(50, 30), at(54, 33), at(90, 20)});
    ASSERT_EQ(board.Current()->GetPointCount(), 7);
    EXPECT_EQ(*board.Current()->GetPoint(6), at(90, 20));
}

TEST(CenterEdgeAngle, RefusalUndoRecordAndAHeadWithoutACircle)
{
    Board board(300, 200, kCenterEdge, 2);
    const auto at = [&](int x, int y) { return board.ImageAt(QPoint(x, y)); };
    board.Clicks({at(0, 100), at(200, 100), at(20, 60), at(50, 30)});
    board.Click(at(80, 0)); // on the line through the first two rim points: the figure goes
    EXPECT_EQ(board.Current(), nullptr);
    EXPECT_EQ(board.Container.GetAnnotationCount(), 0);
    board.Clicks({at(0, 100), at(200, 100), at(20, 60), at(50, 30), at(80, 60), at(90, 20)});
    EXPECT_EQ(board.Current()->GetPointCount(), 7);
    EXPECT_TRUE(board.Container.MoveCursorToLastPoint());
    EXPECT_EQ(board.Current()->GetPointCount(), 5);
    board.Clicks({at(90, 20), at(120, 60), at(150, 30), at(180, 60), at(170, 20)});
    ASSERT_EQ(board.Container.GetAnnotationCount(), 1);
    const QString record = board.Completed()->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("702|0|")));
    CAnnoCenterEdgeAngle back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);

    // A head whose rim lies on one line: its points only, no perpendicular, no angle.
    CAnnoCenterEdgeAngle flat;
    ASSERT_TRUE(flat.FromString(QStringLiteral("702|0|1.0|admin|12|60|Segoe UI|0|2|0|0|100|200|100|20|140|50|140|"
                                               "80|140|90|180|60|150|120|140|150|170|180|140|170|180|150|150|")));
    platform::RecordingGraphics g;
    flat.Draw(g, board.Display, board.Image);
    EXPECT_EQ(g.texts(), QStringList {QStringLiteral("26.6°")});
    for (const platform::Primitive &p : g.primitives())
        for (const QPointF &q : p.points)
            EXPECT_TRUE(std::isfinite(q.x()) && std::isfinite(q.y()) && q != QPointF(0, 0));
}
