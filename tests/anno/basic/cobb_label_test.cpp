// The Cobb angle over several lines: the value at the crossing of each pair of lines, past 90
// degrees for a severe curve; where the value shows while its second line is drawn (on the
// image for every angle a spine can have, even when the lines cross far outside it, and
// between the two lines it measures); each tool's line count, the records, the undo of a point
// and the drags of a line and a label; the values of one figure apart from each other and off
// its lines and ends.
// GoogleTest
#include <gtest/gtest.h>
// std
#include <algorithm>
#include <cmath>
#include <vector>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/spine/anno_cobb_angle_ex.h"
#include "label_clearance.h"
#include "platform/recording_graphics.h"

namespace {

// A 400 x 300 image shown twice its size in an 800 x 600 area.
const platform::Rect kArea(0, 0, 800, 600);
const platform::Rect kImage(0, 0, 400, 300);

CellAnnotationHost::Mouse at(QPointF point)
{
    return {0, QPoint(int(std::lround(point.x())), int(std::lround(point.y()))), kArea, kImage, nullptr};
}

void click(CAnnoContainer &c, QPointF point)
{
    c.OnMouseMove(at(point));
    c.OnLButtonDown(at(point));
    c.OnLButtonUp(at(point));
}

// The first line level across the image, the second started at its left end below and the
// pointer turned `degrees` up from there, 300 pixels out: where the pointer stands.
QPointF drawingSecondLine(CAnnoContainer &c, double degrees)
{
    c.SetImageSizeInt(400, 300);
    c.SetTool(48);
    click(c, QPointF(150, 150));
    click(c, QPointF(550, 150));
    const QPointF start(150, 450);
    click(c, start);
    const double a = degrees * 3.14159265358979323846 / 180;
    const QPointF end = start + QPointF(300 * std::cos(a), -300 * std::sin(a));
    c.OnMouseMove(at(end));
    return end;
}

} // namespace

TEST(CobbLabel, StaysOnTheImageForAnglesFrom1To89Degrees)
{
    constexpr double kPi = 3.14159265358979323846;
    for (int degrees = 1; degrees <= 89; ++degrees) {
        SCOPED_TRACE(degrees);
        CAnnoContainer c;
        // The upper end plate level across the image; the lower one from its left end, turned
        // by the angle.
        drawingSecondLine(c, degrees);
        const double a = degrees * kPi / 180;
        platform::RecordingGraphics g;
        c.Draw(g, kArea, kImage);

        auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetCurrent());
        ASSERT_NE(cobb, nullptr);
        const platform::Rect box = cobb->GetAngleLabelBox(0);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_GE(box.left, kArea.left);
        EXPECT_GE(box.top, kArea.top);
        EXPECT_LE(box.right, kArea.right);
        EXPECT_LE(box.bottom, kArea.bottom);
        // The value is the angle drawn, within the whole image pixels the points are kept in:
        // the angle between the rays from the crossing to the lines' second ends, the right end
        // of the upper line and the cursor. Past 36.87 degrees the lines cross left of that end;
        // within a few pixels of it the kept points may put the crossing on either side.
        ASSERT_FALSE(g.texts().isEmpty());
        QString value = g.texts().last();
        ASSERT_TRUE(value.endsWith(QChar(0x00B0)));
        value.chop(1);
        const double crossingX = 150 + 300 / std::tan(a);
        if (std::fabs(crossingX - 550) > 4)
            EXPECT_NEAR(value.toDouble(), crossingX > 550 ? degrees : 180 - degrees, 0.5);
        else
            EXPECT_NEAR(std::min(value.toDouble(), 180 - value.toDouble()), degrees, 0.5);
    }
}

TEST(CobbLabel, TheValueSitsBetweenTheTwoLinesItMeasures)
{
    // 9.09 degrees: the lines cross about 1870 pixels to the right of the image; 60 degrees:
    // on it. Either way the value stands between the two lines, off both, where it reads as
    // theirs.
    for (const double degrees : {9.09, 60.0}) {
        SCOPED_TRACE(degrees);
        CAnnoContainer c;
        const QPointF end = drawingSecondLine(c, degrees);
        platform::RecordingGraphics g;
        c.Draw(g, kArea, kImage);
        auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetCurrent());
        ASSERT_NE(cobb, nullptr);
        const QRectF box = QRectF(cobb->GetAngleLabelBox(0).toQRect());
        ASSERT_FALSE(box.isEmpty());
        const QLineF first(QPointF(150, 150), QPointF(550, 150)), second(QPointF(150, 450), end);
        // On the side of each line where the other one lies.
        const auto side = [](const QLineF &l, QPointF p) {
            const QPointF d = l.p2() - l.p1(), q = p - l.p1();
            return d.x() * q.y() - d.y() * q.x() > 0;
        };
        EXPECT_EQ(side(first, box.center()), side(first, second.center()));
        EXPECT_EQ(side(second, box.center()), side(second, first.center()));
        for (const QLineF &l : {first, second}) {
            QPointF hit;
            EXPECT_FALSE(l.intersects(QLineF(box.topLeft(), box.bottomRight()), &hit) == QLineF::BoundedIntersection
                         || l.intersects(QLineF(box.topRight(), box.bottomLeft()), &hit)
                             == QLineF::BoundedIntersection);
        }
    }
}

namespace {

// The values a drawing pass wrote, the degree sign taken off.
std::vector<double> drawnValues(CAnno &a, const platform::Rect &area = kArea, const platform::Rect &image = kImage)
{
    platform::RecordingGraphics g;
    a.Draw(g, area, image);
    std::vector<double> values;
    for (QString text : g.texts()) {
        if (!text.endsWith(QChar(0x00B0)))
            continue;
        text.chop(1);
        values.push_back(text.toDouble());
    }
    return values;
}

// A finished two-line Cobb angle on the image points, drawn once so its label boxes are known.
std::vector<double> valuesOfTwoLines(QPoint a1, QPoint a2, QPoint b1, QPoint b2, float spacingX = 0, float spacingY = 0)
{
    CAnnoCobbAngleEx cobb(2);
    for (const QPoint p : {a1, a2, b1, b2})
        cobb.AddImagePoint(p.x(), p.y());
    if (spacingX > 0)
        cobb.SetPixelSpacing(spacingX, spacingY);
    const platform::Rect same(0, 0, 400, 400);
    return drawnValues(cobb, same, same);
}

void press(CAnnoContainer &c, QPoint from, QPoint to)
{
    c.OnMouseMove(at(from));
    c.OnLButtonDown(at(from));
    c.OnMouseMove(at(to));
    c.OnLButtonUp(at(to));
}

} // namespace

TEST(CobbAngle, TheValueIsTheAngleAtTheCrossingOfTheLines)
{
    struct Case {
        const char *name;
        QPoint a1, a2, b1, b2;
        double value;         // as clicked
        double bReversed;     // the second line clicked from its other end
    };
    // Hand-computed: the lines' crossing X exactly, then the angle between the rays X-a2, X-b2.
    const Case cases[] = {
        // X = (-100, 0); rays to (100, 0) and (100, 200).
        {"45 degrees, crossing left of both", {0, 0}, {100, 0}, {0, 100}, {100, 200}, 45.00, 45.00},
        // atan(0.2) + atan(0.3); X = (400, 80), right of both.
        {"28 degrees", {0, 0}, {100, 20}, {0, 200}, {100, 170}, 28.01, 28.01},
        // Endplates tilted atan(1.19) = 49.96 degrees either way: 2 x 49.96; folding would say 80.08.
        {"a curve past 90 degrees", {0, 0}, {100, 119}, {0, 300}, {100, 181}, 99.92, 99.92},
        // 2 x atan(1.73); folding would say 60.06.
        {"a curve of 120 degrees", {0, 0}, {100, 173}, {0, 400}, {100, 227}, 119.94, 119.94},
        // X = (147.62, 48.71): truncated to (147, 48) the rays would give 35.67.
        {"a crossing off the pixel grid", {0, 0}, {100, 33}, {10, 90}, {110, 60}, 34.96, 34.96},
        // The lines cross inside both segments at (50, 0): the clicks choose the angle.
        {"crossing inside the lines", {0, 0}, {100, 0}, {0, -50}, {100, 50}, 45.00, 135.00},
        {"parallel", {0, 0}, {100, 30}, {0, 50}, {100, 80}, 0.00, 0.00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valuesOfTwoLines(c.a1, c.a2, c.b1, c.b2), std::vector<double> {c.value});
        EXPECT_EQ(valuesOfTwoLines(c.a1, c.a2, c.b2, c.b1), std::vector<double> {c.bReversed});
        // Both lines clicked the other way round.
        EXPECT_EQ(valuesOfTwoLines(c.a2, c.a1, c.b2, c.b1), std::vector<double> {c.value});
    }
    // Columns of 0.25 mm and rows of 0.5 mm: pixel slopes of +1/2 and -1/2 are 45 degrees on the
    // patient, and these lines meet at a right angle.
    EXPECT_EQ(valuesOfTwoLines({0, 0}, {40, 20}, {0, 100}, {40, 80}, 0.25f, 0.5f), std::vector<double> {90.00});
}

TEST(CobbAngle, EachToolDrawsItsLinesWithAValueBetweenEachPair)
{
    const struct {
        int tool, lines;
    } tools[] = {{48, 2}, {49, 3}, {50, 5}, {51, 8}};
    for (const auto &t : tools) {
        SCOPED_TRACE(t.tool);
        CAnnoContainer c;
        c.SetImageSizeInt(400, 300);
        c.SetTool(t.tool);
        // Lines 60 pixels apart, leaning 30 in 600 up and down in turn: 2 x atan(0.05) apart.
        for (int k = 0; k < t.lines; ++k) {
            const int y = 40 + 60 * k;
            click(c, QPointF(100, y));
            click(c, QPointF(700, y + (k % 2 ? 30 : -30)));
        }
        ASSERT_EQ(c.GetAnnotationCount(), 1);
        auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetAnnotation(0));
        ASSERT_NE(cobb, nullptr);
        EXPECT_EQ(cobb->GetLineCount(), t.lines);
        EXPECT_EQ(cobb->GetSegmentCount(), t.lines);
        EXPECT_EQ(cobb->GetPointCount(), 3 * t.lines);
        EXPECT_EQ(drawnValues(*cobb), std::vector<double>(size_t(t.lines - 1), 5.72));
    }
}

TEST(CobbAngle, RecordsOfModeOneAndZero)
{
    CAnnoCobbAngleEx cobb(3);
    for (const QPoint p : {QPoint(10, 20), QPoint(110, 20), QPoint(10, 80), QPoint(110, 100), QPoint(10, 150),
                           QPoint(110, 130)})
        cobb.AddImagePoint(p.x(), p.y());
    cobb.UpdateFlipState(true);
    cobb.UpdateRotateState(false);
    ASSERT_NE(cobb.GetFlipState(), 0);
    ASSERT_NE(cobb.GetRotateState(), 0);
    const QString record = cobb.ToString();
    ASSERT_TRUE(record.startsWith(QStringLiteral("400|1|"))) << record.toStdString();

    CAnnoCobbAngleEx back;
    ASSERT_TRUE(back.FromString(record));
    EXPECT_EQ(back.GetLineCount(), 3);
    EXPECT_EQ(back.GetSegmentCount(), 3);
    EXPECT_EQ(back.GetPoints(), cobb.GetPoints());
    EXPECT_EQ(back.GetFlipState(), cobb.GetFlipState());
    EXPECT_EQ(back.GetRotateState(), cobb.GetRotateState());
    EXPECT_EQ(back.ToString(), record);
    EXPECT_EQ(drawnValues(back), drawnValues(cobb));

    // Mode 0: no flip and rotate state between the style and the points.
    QStringList fields = record.split(QLatin1Char('|'));
    fields[1] = QStringLiteral("0");
    fields.remove(12, 2);
    CAnnoCobbAngleEx old;
    ASSERT_TRUE(old.FromString(fields.join(QLatin1Char('|'))));
    EXPECT_EQ(old.GetPoints(), cobb.GetPoints());
    EXPECT_EQ(old.GetFlipState(), 0);
    EXPECT_EQ(old.GetRotateState(), 0);
    EXPECT_EQ(drawnValues(old), drawnValues(cobb));
}

TEST(CobbAngle, UndoTakesALineBackWithItsLabelPoint)
{
    CAnnoCobbAngleEx cobb(3);
    for (const QPoint p : {QPoint(10, 20), QPoint(110, 20), QPoint(10, 80), QPoint(110, 100)})
        cobb.AddImagePoint(p.x(), p.y());
    ASSERT_EQ(cobb.GetPointCount(), 6);
    ASSERT_EQ(drawnValues(cobb).size(), 1u);
    // Right after a second end: the end and its label point go, and with them the line and value.
    EXPECT_EQ(cobb.RemoveLastPoint(), QPoint(110, 100));
    EXPECT_EQ(cobb.GetPointCount(), 4);
    EXPECT_EQ(cobb.GetSegmentCount(), 1);
    EXPECT_TRUE(drawnValues(cobb).empty());
    // Right after a first end: that point alone.
    EXPECT_EQ(cobb.RemoveLastPoint(), QPoint(10, 80));
    EXPECT_EQ(cobb.GetPointCount(), 3);
    EXPECT_EQ(cobb.GetSegmentCount(), 1);
    // The line placed again measures again.
    cobb.AddImagePoint(10, 80);
    cobb.AddImagePoint(110, 100);
    EXPECT_EQ(cobb.GetPoints().size(), 6u);
    EXPECT_EQ(drawnValues(cobb).size(), 1u);
}

TEST(CobbAngle, DraggingALineMovesItsEndsAndDraggingTheLabelMovesTheLabel)
{
    CAnnoContainer c;
    c.SetImageSizeInt(400, 300);
    c.SetTool(48);
    for (const QPointF p : {QPointF(100, 100), QPointF(500, 100), QPointF(100, 400), QPointF(500, 300)})
        click(c, p);
    ASSERT_EQ(c.GetAnnotationCount(), 1);
    auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetAnnotation(0));
    ASSERT_NE(cobb, nullptr);
    ASSERT_EQ(drawnValues(*cobb), std::vector<double> {14.04}); // atan(100 / 400)
    c.SetTool(0);

    const auto onImage = [](QPoint screen) {
        return annogeometry::ScreenToImagePoint(screen.x(), screen.y(), kArea, kImage);
    };
    std::vector<QPoint> expected = cobb->GetPoints();
    // The second line by its middle, away from its value below it.
    press(c, QPoint(300, 350), QPoint(340, 330));
    expected[3] += onImage(QPoint(340, 330)) - onImage(QPoint(300, 350));
    expected[4] += onImage(QPoint(340, 330)) - onImage(QPoint(300, 350));
    EXPECT_EQ(cobb->GetPoints(), expected);
    EXPECT_EQ(drawnValues(*cobb), std::vector<double> {14.04}); // moved, not turned

    // The label by its box: only its point moves.
    const QPoint label = cobb->GetAngleLabelBox(0).center();
    ASSERT_FALSE(cobb->GetAngleLabelBox(0).isEmpty());
    press(c, label, label + QPoint(30, -20));
    expected[2] += onImage(label + QPoint(30, -20)) - onImage(label);
    EXPECT_EQ(cobb->GetPoints(), expected);
    EXPECT_EQ(drawnValues(*cobb), std::vector<double> {14.04});
}

TEST(CobbLabel, TheValuesOfOneFigureStandApartOffItsLinesAndEnds)
{
    constexpr double kPi = 3.14159265358979323846;
    // Screen points of each line, first end then second, clicked with a paint before each click
    // as the viewer paints the pointer's moves.
    const auto ray = [&](QPointF through, double degrees, double length) {
        const double a = degrees * kPi / 180;
        const QPointF u(std::cos(a), -std::sin(a));
        return std::vector<QPointF> {through - u * length, through + u * length};
    };
    const auto join = [](std::vector<std::vector<QPointF>> lines) {
        std::vector<QPointF> all;
        for (const auto &l : lines)
            all.insert(all.end(), l.begin(), l.end());
        return all;
    };
    const QPointF centre(400, 300);
    const struct {
        const char *name;
        int tool;
        std::vector<QPointF> clicks;
        std::vector<double> values;
    } cases[] = {
        // Three lines through one point, 50 and then 100 degrees apart: both crossings there.
        {"a fan of three lines",
         49,
         join({ray(centre, 0, 200), ray(centre, 50, 200), ray(centre, 150, 200)}),
         {50.00, 100.00}},
        // Three end plates of a spine, nearly level: the crossings lie far off the image.
        {"three end plates",
         49,
         join({{{250, 150}, {550, 140}}, {{250, 300}, {550, 300}}, {{250, 450}, {550, 470}}}),
         {1.91, 3.81}},
        // The third line runs through where the first value stood beside its crossing.
        {"a line over the first value",
         49,
         join({ray(centre, 0, 220), ray(centre, 40, 220), ray(QPointF(400, 280), 90, 150)}),
         {40.00, 50.00}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        CAnnoContainer c;
        c.SetImageSizeInt(400, 300);
        c.SetTool(t.tool);
        for (const QPointF p : t.clicks) {
            c.OnMouseMove(at(p));
            platform::RecordingGraphics paint;
            c.Draw(paint, kArea, kImage);
            c.OnLButtonDown(at(p));
            c.OnLButtonUp(at(p));
        }
        ASSERT_EQ(c.GetAnnotationCount(), 1);
        auto *cobb = dynamic_cast<CAnnoCobbAngleEx *>(c.GetAnnotation(0));
        ASSERT_NE(cobb, nullptr);
        c.SetTool(0);
        platform::RecordingGraphics g;
        c.Draw(g, kArea, kImage);
        std::vector<double> values;
        for (QString text : g.texts()) {
            if (text.endsWith(QChar(0x00B0))) {
                text.chop(1);
                values.push_back(text.toDouble());
            }
        }
        ASSERT_EQ(values.size(), t.values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], t.values[i], 0.3) << i;

        std::vector<QPointF> ends;
        std::vector<QLineF> lines;
        const std::vector<QPoint> &points = cobb->GetPoints();
        for (size_t k = 0; k + 1 < points.size(); k += 3) {
            const QPointF a = annogeometry::ImageToScreenPointF(points[k].x(), points[k].y(), kArea, kImage);
            const QPointF b = annogeometry::ImageToScreenPointF(points[k + 1].x(), points[k + 1].y(), kArea, kImage);
            ends.push_back(a);
            ends.push_back(b);
            lines.emplace_back(a, b);
        }
        EXPECT_EQ(labelclearance::faults(g.primitives(), ends, lines).join(QLatin1Char('\n')).toStdString(), "");
        for (int k = 0; k < 2; ++k) {
            const platform::Rect box = cobb->GetAngleLabelBox(k);
            EXPECT_TRUE(kArea.contains(box.toQRect().topLeft()) && kArea.contains(box.toQRect().bottomRight())) << k;
        }
    }
}
