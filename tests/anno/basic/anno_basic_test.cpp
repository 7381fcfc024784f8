// The measuring classes without a window: what each tool creates, the snaps, the texts of
// lengths and angles, the records and the completion rules.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <cmath>
#include <typeinfo>
// Local
#include "anno/basic/anno_angle.h"
#include "anno/basic/anno_calibration_circle.h"
#include "anno/basic/anno_calibration_line.h"
#include "anno/basic/anno_cobb_angle.h"
#include "anno/basic/anno_dist.h"
#include "anno/basic/anno_ellipse.h"
#include "anno/core/anno_geometry.h"
#include "anno/basic/anno_rect.h"
#include "anno/core/anno_container.h"
#include "anno/spine/anno_cobb_angle_ex.h"
#include "platform/recording_graphics.h"

namespace {

const platform::Rect kArea(0, 0, 200, 200);

CellAnnotationHost::Mouse at(QPoint point)
{
    return {0, point, kArea, kArea, nullptr};
}

} // namespace

TEST(MeasuringTools, EachToolCreatesItsClassAndOthersCreateNothing)
{
    struct Row {
        int tool;
        const std::type_info *kind; // null: nothing is created
        int type;
    };
    const Row rows[] = {
        {4, &typeid(CAnnoRect), 0},
        {5, &typeid(CAnnoEllipse), 1},
        {6, &typeid(CAnnoDist), 2},
        {7, &typeid(CAnnoAngle), 3},
        {48, &typeid(CAnnoCobbAngleEx), 400},
        {94, &typeid(CAnnoCalibrationLine), 0x7FFFFFF5},
        {95, &typeid(CAnnoCalibrationCircle), 0x7FFFFFF6},
        {62, nullptr, 0},
        {74, nullptr, 0},
        {96, nullptr, 0},
        {120, nullptr, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tool);
        CAnnoContainer c;
        c.SetTool(row.tool);
        c.OnLButtonDown(at(QPoint(50, 50)));
        CAnno *made = c.GetCurrent();
        if (!row.kind) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(typeid(*made), *row.kind);
        EXPECT_EQ(made->GetType(), row.type);
    }
}

TEST(MeasuringTools, AClickWithoutMovementIsDiscarded)
{
    CAnnoContainer c;
    c.SetTool(6);
    c.OnLButtonDown(at(QPoint(50, 50)));
    c.OnLButtonUp(at(QPoint(50, 50)));
    EXPECT_EQ(c.GetAnnotationCount(), 0);
    EXPECT_EQ(c.GetCurrent(), nullptr);
}

TEST(MeasuringTools, Snaps)
{
    EXPECT_EQ(CAnnoContainer::SnapTo45Degrees(0, 0, 100, 100), QPoint(71, 71));
    EXPECT_EQ(CAnnoContainer::SnapTo45Degrees(0, 0, 100, 10), QPoint(100, 0));
    EXPECT_EQ(CAnnoContainer::SnapTo45Degrees(100, 100, 0, 0), QPoint(29, 29));
    EXPECT_EQ(CAnnoContainer::SnapToDiagonal(100, 100, 130, 140), QPoint(150, 150));
    EXPECT_EQ(CAnnoContainer::SnapToDiagonal(100, 100, 130, 60), QPoint(150, 50));
    EXPECT_EQ(CAnnoContainer::SnapToDiagonal(100, 100, 70, 60), QPoint(50, 50));
    EXPECT_EQ(CAnnoContainer::SnapToDiagonal(100, 100, 70, 140), QPoint(50, 150));
}

TEST(MeasuringTexts, LengthsAnglesAndCobbAngles)
{
    CAnnoDist d;
    EXPECT_EQ(d.LengthText(QPoint(0, 0), QPoint(5, 0)), QStringLiteral("5 pt"));
    EXPECT_EQ(d.LengthText(QPoint(0, 0), QPoint(1, 2)), QStringLiteral("2 pt"));
    EXPECT_EQ(d.LengthText(QPoint(0, 0), QPoint(3, 0)), QStringLiteral("3 pt"));
    d.SetPixelSpacing(0.5f, 0.5f);
    const struct {
        int unit;
        const char *text;
    } units[] = {{0, "50.00 mm"}, {1, "5.00 cm"}, {2, "1.97 in"}};
    for (const auto &u : units) {
        d.SetLengthUnit(u.unit);
        EXPECT_EQ(d.LengthText(QPoint(0, 0), QPoint(100, 0)), QString::fromLatin1(u.text));
    }
    EXPECT_EQ(CAnnoAngle::AngleText(90.0), QStringLiteral("90.0°"));
    EXPECT_EQ(CAnnoAngle::AngleText(7.3), QStringLiteral(" 7.3°"));
    EXPECT_EQ(CAnnoCobbAngle::CobbText(0.0), QStringLiteral("0.00°"));
    EXPECT_EQ(CAnnoCobbAngle::CobbText(20.0), QStringLiteral("20.00°"));
}

TEST(MeasuringTexts, CobbAnglesAreTheAngleBetweenTheNormalsUnfolded)
{
    // Lines inclined at 80 and 100 degrees, at +10 and -10 degrees, and two parallel lines.
    // Integer points: (1, 0)-(1, 0) + 100000 x (cos, sin) is within 0.001 degree of the angles.
    const auto end = [](double degrees) {
        return QPoint(qRound(std::cos(degrees * M_PI / 180) * 100000), qRound(std::sin(degrees * M_PI / 180) * 100000));
    };
    CAnnoCobbAngle cobb;
    EXPECT_EQ(CAnnoCobbAngle::CobbText(cobb.CobbOf(QPoint(0, 0), end(80), QPoint(500, 0), QPoint(500, 0) + end(100))),
              QStringLiteral("160.00°"));
    EXPECT_EQ(CAnnoCobbAngle::CobbText(cobb.CobbOf(QPoint(0, 0), end(10), QPoint(500, 0), QPoint(500, 0) + end(-10))),
              QStringLiteral("20.00°"));
    EXPECT_EQ(CAnnoCobbAngle::CobbText(cobb.CobbOf(QPoint(0, 0), QPoint(100, 30), QPoint(0, 50), QPoint(100, 80))),
              QStringLiteral("0.00°"));
    // Non-square pixels: lines of pixel slope +1/2 and -1/2 on 0.25 mm columns and 0.5 mm rows
    // are at 45 degrees on the patient, so at right angles to each other.
    cobb.SetPixelSpacing(0.25f, 0.5f);
    EXPECT_EQ(CAnnoCobbAngle::CobbText(cobb.CobbOf(QPoint(0, 0), QPoint(40, 20), QPoint(0, 100), QPoint(40, 80))),
              QStringLiteral("90.00°"));
    CAnnoAngle angle;
    angle.SetPixelSpacing(0.25f, 0.5f);
    EXPECT_EQ(CAnnoAngle::AngleText(angle.AngleOf(QPoint(20, 20), QPoint(60, 20), QPoint(60, 40))),
              QStringLiteral("45.0°"));
}

// A distance's arrowheads grow with the zoom, but on a line a few image pixels long seen close up
// they stay within a sixth of the line: its two heads never reach over each other.
TEST(MeasuringLines, DistanceArrowsGrowWithTheZoomButStayWithinShortLines)
{
    const struct {
        const char *name;
        platform::Rect display, image;
        QPoint a, b;
        double arm; // display pixels
    } cases[] = {
        {"zoom 1", {0, 0, 200, 200}, {0, 0, 200, 200}, {10, 20}, {110, 20}, 10},
        {"zoom 1, a short line keeps the zoom-1 size", {0, 0, 200, 200}, {0, 0, 200, 200}, {10, 20}, {22, 20}, 10},
        {"zoom 4", {0, 0, 800, 800}, {0, 0, 200, 200}, {10, 20}, {110, 20}, 40},
        {"zoom 32, ten image pixels", {0, 0, 512, 512}, {0, 0, 16, 16}, {2, 8}, {12, 8}, 320.0 / 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CAnnoDist d;
        d.CopyPoints({c.a, c.b, {6, 2}, {9, 2}, {6, 1}, {9, 1}});
        platform::RecordingGraphics g;
        d.Draw(g, c.display, c.image);
        std::vector<QLineF> lines;
        for (const platform::Primitive &p : g.primitives())
            if (p.kind == platform::Primitive::Kind::Line && p.points.size() == 2)
                lines.emplace_back(p.points[0], p.points[1]);
        ASSERT_GE(lines.size(), 5u);
        // The line itself, then two arms from each end.
        for (int i = 1; i <= 4; ++i)
            EXPECT_NEAR(lines[size_t(i)].length(), c.arm, 1.0) << i;
        // Grown past the zoom-1 size, the two heads together take no more than the line.
        if (c.arm > 10) {
            EXPECT_LT(2 * c.arm, lines[0].length());
        }
    }
}

TEST(MeasuringRecords, DistanceRecordAndDamagedRecords)
{
    CAnnoDist d;
    d.CopyPoints({{10, 20}, {110, 20}, {60, 30}, {90, 30}, {60, 18}, {90, 18}});
    const QString record = d.ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("2|"))) << record.toStdString();
    const QStringList fields = record.split(QLatin1Char('|'));
    // Twelve coordinates close the record, after the arrow size 10.
    ASSERT_GE(fields.size(), 14);
    EXPECT_EQ(fields.mid(fields.size() - 13, 12).join(QLatin1Char(',')),
              QStringLiteral("10,20,110,20,60,30,90,30,60,18,90,18"));
    EXPECT_EQ(fields.at(fields.size() - 14), QStringLiteral("10"));
    CAnnoDist back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.ToString(), record);
    // A record that promises more points than it holds, or is cut short, changes nothing.
    for (const QString &damaged : {record.left(record.size() / 2), QStringLiteral("2|x|"), QString()}) {
        CAnnoDist other;
        EXPECT_FALSE(other.FromString(damaged)) << damaged.toStdString();
        EXPECT_EQ(other.GetPointCount(), 0);
    }
    // The container keeps a damaged record verbatim and writes it back.
    CAnnoContainer c;
    const QString list = QStringLiteral("2|45000.5|x|;");
    c.LoadAnnotations(list);
    EXPECT_EQ(c.GetAnnotationCount(), 0);
    EXPECT_EQ(c.SaveAnnotations(), list);
}

TEST(MeasuringRecords, RectangleCompletesBeyondSixPixels)
{
    for (const auto &[size, complete] : {std::pair {6, false}, {7, true}}) {
        CAnnoRect r;
        r.CopyPoints({{10, 10}, {10 + size, 10}, {10, 10 + size}, {10 + size, 10 + size}});
        EXPECT_EQ(r.IsComplete(), complete) << size;
    }
}

TEST(MeasuringRecords, CalibrationCircleKeepsItsLengthAndDecimalPoints)
{
    CAnnoCalibrationCircle circle;
    circle.CopyPoints({{50, 100}, {100, 150}, {150, 100}, {0, 0}, {0, 0}});
    circle.CopyFloatPoints({{50.25, 100.5}, {100.75, 150.125}, {150.5, 100.25}, {0, 0}, {0, 0}});
    circle.SetRealLength(33.5f);
    const QString record = circle.ToString();
    CAnnoCalibrationCircle back;
    ASSERT_TRUE(back.FromString(record)) << record.toStdString();
    EXPECT_FLOAT_EQ(back.GetRealLength(), 33.5f);
    ASSERT_EQ(back.GetFloatPointCount(), 5);
    EXPECT_EQ(*back.GetFloatPoint(1), QPointF(100.75, 150.125));
    EXPECT_EQ(back.ToString(), record);
    // A record written without the trailing length still reads, with the default length.
    const QString older = record.left(record.lastIndexOf(QLatin1Char('|'), -2) + 1);
    CAnnoCalibrationCircle old;
    ASSERT_TRUE(old.FromString(older)) << older.toStdString();
    EXPECT_FLOAT_EQ(old.GetRealLength(), CAnnoCalibrationCircle().GetRealLength());
}

TEST(MeasuringRecords, ACircleOnCollinearPointsIsIncomplete)
{
    CAnnoCalibrationCircle circle;
    circle.CopyPoints({{10, 10}, {50, 50}, {90, 90}, {0, 0}, {0, 0}});
    circle.CopyFloatPoints({{10, 10}, {50, 50}, {90, 90}, {0, 0}, {0, 0}});
    EXPECT_FALSE(circle.IsComplete());
}

TEST(MeasuringRecords, AnOldCobbAngleRecordBecomesTheMultiLineCobbAngle)
{
    CAnnoCobbAngle old;
    old.CopyPoints({{0, 0}, {100, 0}, {0, 50}, {100, 150}, {120, 60}, {150, 60}, {120, 50}, {150, 50}});
    CAnnoContainer c;
    c.LoadAnnotations(old.ToString() + QLatin1Char(';'));
    ASSERT_EQ(c.GetAnnotationCount(), 1);
    EXPECT_EQ(typeid(*c.GetAnnotation(0)), typeid(CAnnoCobbAngleEx));
    EXPECT_EQ(c.GetAnnotation(0)->GetType(), 400);
    EXPECT_EQ(*c.GetAnnotation(0)->GetPoint(0), QPoint(0, 0));
    EXPECT_EQ(*c.GetAnnotation(0)->GetPoint(1), QPoint(100, 0));
}

TEST(MeasuringTexts, NoLineOfTheImageRunsThroughAValue)
{
    // The first distance's value sits right on the second distance's line; the container
    // paints every value after every line of the image, each over its dark halo.
    CAnnoContainer c;
    auto first = std::make_unique<CAnnoDist>();
    first->CopyPoints({QPoint(50, 100), QPoint(150, 100), QPoint(100, 150), {}, {}, {}}); // ends, label, its box
    auto second = std::make_unique<CAnnoDist>();
    second->CopyPoints({QPoint(100, 190), QPoint(100, 120), QPoint(20, 20), {}, {}, {}});
    c.AddAnnotation(std::move(first));
    c.AddAnnotation(std::move(second));
    platform::RecordingGraphics g;
    c.Draw(g, kArea, kArea);

    const std::vector<platform::Primitive> &drawn = g.primitives();
    int lastMeasureLine = -1, firstLabel = -1, texts = 0;
    for (int i = 0; i < int(drawn.size()); ++i) {
        const platform::Primitive &p = drawn[size_t(i)];
        if (p.kind == platform::Primitive::Kind::Text) {
            ++texts;
            continue;
        }
        // A label's halo and bar are as wide as its text is high; the figure's lines are thin.
        const bool labelBar = p.kind == platform::Primitive::Kind::Line && p.pen && p.pen->width > 8;
        if (labelBar && firstLabel < 0)
            firstLabel = i;
        if (!labelBar && p.kind != platform::Primitive::Kind::Ellipse)
            lastMeasureLine = i;
    }
    EXPECT_EQ(texts, 2);
    ASSERT_GE(firstLabel, 0);
    EXPECT_LT(lastMeasureLine, firstLabel);
    // Each value: its dark halo first, then its bar, then the text.
    ASSERT_GE(int(drawn.size()), firstLabel + 6);
    for (int k = 0; k < 2; ++k) {
        const platform::Primitive &halo = drawn[size_t(firstLabel + 3 * k)];
        EXPECT_EQ(halo.pen->color.rgb() & 0xFFFFFF, 0u);
        EXPECT_GT(halo.pen->width, drawn[size_t(firstLabel + 3 * k + 1)].pen->width);
        EXPECT_EQ(drawn[size_t(firstLabel + 3 * k + 2)].kind, platform::Primitive::Kind::Text);
    }
}

TEST(MeasuringHitTests, EllipseOutlineHitsWhereItsFiftyChordsDo)
{
    // The outline is hit where one of its 50 chords of 7.2 degrees is, each tested with the
    // segment distance (its own margin grows with the handle size, so thick lines reach further).
    // The quick rejection outside the ellipse's box must change no answer: every display point
    // around and inside the ellipse is compared with the chords themselves.
    namespace geo = annogeometry;
    const QPoint p0(150, 40), p3(50, 100); // corners in reverse order
    for (const int thickness : {1, 9}) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "thickness " << thickness << ", scale " << scale);
            CAnnoEllipse e;
            e.CopyPoints({p0, {p3.x(), p0.y()}, {p0.x(), p3.y()}, p3});
            e.SetLine(0x00FFFF, thickness);
            const platform::Rect display(0, 0, 200 * scale, 200 * scale);
            const auto toScreen = [&](double x, double y) {
                return QPointF(geo::truncToInt(x * scale), 200 * scale - geo::truncToInt(y * scale));
            };
            const double a = 50, b = 30, cx = 100, cy = 70;
            const auto at = [&](double t) {
                const double r = t * 3.141592 / 180;
                return toScreen(geo::truncToInt(std::cos(r) * a + cx + 0.5), geo::truncToInt(std::sin(r) * b + cy + 0.5));
            };
            int hits = 0, mismatches = 0;
            for (int y = 40 * scale; y <= 200 * scale; y += scale) {
                for (int x = 20 * scale; x <= 180 * scale; x += scale) {
                    bool near = false;
                    for (double t = 0; t < 359 && !near; t += 7.2)
                        near = geo::PointToSegmentDistanceF(x, y, at(t), at(t + 7.2), false, e.GetAnchorSize()) <= 5;
                    // Handles come first; only points away from the corners test the outline alone.
                    const int got = e.HitTest(QPoint(x, y), display, kArea);
                    if (got == 2)
                        continue;
                    hits += near ? 1 : 0;
                    mismatches += (got == 1) != near ? 1 : 0;
                }
            }
            EXPECT_GT(hits, 100);
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(MeasuringTools, TheAnnotationBeingDrawnTurnsAndFlipsWithTheImage)
{
    // An angle with its vertex and first arm placed when the image is mirrored and turned: its
    // points follow, so the next click continues the figure on the image as shown.
    CAnnoContainer c;
    c.SetTool(7);
    for (const QPoint p : {QPoint(50, 60), QPoint(150, 60)}) {
        c.OnLButtonDown(at(p));
        c.OnLButtonUp(at(p));
    }
    CAnno *drawn = c.GetCurrent();
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(c.GetAnnotationCount(), 0); // still being drawn
    std::vector<QPoint> before;
    for (int i = 0; i < drawn->GetPointCount(); ++i)
        before.push_back(*drawn->GetPoint(i));
    ASSERT_GE(before.size(), 2u);

    c.FlipAll(0, 200, 200);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(*drawn->GetPoint(int(i)), QPoint(200 - before[i].x(), before[i].y()));

    // A quarter turn without the flag takes (x, y) to (height - y, x).
    c.RotateAll(0, 200, 200);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(*drawn->GetPoint(int(i)), QPoint(200 - before[i].y(), 200 - before[i].x()));
}
