// George's line, the spondylolisthesis grade and the pelvic parameters, against values worked
// out by hand. "Screen" points are display pixels of a display and image rectangle of one
// size, where image y = height - screen y.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QTest>
// std
#include <cmath>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/anno_georges_line.h"
#include "anno/spine/anno_pelvic_parameters.h"
#include "anno/spine/anno_spondylolisthesis.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
#include "spine_test_support.h"
#include "view/cell/ui_instance_base.h"

namespace {

constexpr int kSide = 400;
const platform::Rect kDisplay(0, 0, kSide, kSide), kImage(0, 0, kSide, kSide);

QPoint img(QPoint screen)
{
    return QPoint(screen.x(), kSide - screen.y());
}

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

bool hasLine(const platform::RecordingGraphics &g, QPointF a, QPointF b, const QColor &color = QColor())
{
    for (const auto &p : g.ofKind(platform::Primitive::Kind::Line)) {
        const QPointF from = p.points.first(), to = p.points.last();
        if (((near(from, a) && near(to, b)) || (near(from, b) && near(to, a)))
            && (!color.isValid() || p.pen->color == color))
            return true;
    }
    return false;
}

} // namespace

TEST(GeorgesLine, SegmentsAndGapsInImagePixels)
{
    CAnnoGeorgesLine line;
    line.SetImageWidth(kSide);
    line.AddPoint(QPoint(100, 100), kDisplay, kImage);
    line.AddPoint(QPoint(100, 140), kDisplay, kImage);
    EXPECT_EQ(line.GetPointCount(), 3);
    EXPECT_EQ(line.GetSegmentCount(), 1);
    EXPECT_TRUE(line.GetLabelsOnLeft());
    // A gap of 3 across and 4 down: 5 image pixels at any zoom, 2.50 mm at 0.5 mm a pixel.
    line.AddPoint(QPoint(103, 144), kDisplay, kImage);
    line.AddPoint(QPoint(103, 184), kDisplay, kImage);
    line.AddPoint(QPoint(103, 184), kDisplay, kImage); // a zero gap
    line.AddPoint(QPoint(103, 224), kDisplay, kImage);
    line.SetState(CAnno::StateIdle);
    EXPECT_TRUE(line.IsComplete());
    for (const platform::Rect &display : {kDisplay, platform::Rect(0, 0, 800, 800)}) {
        platform::RecordingGraphics g;
        line.Draw(g, display, kImage);
        EXPECT_EQ(g.texts(), (QStringList {"5 pt", "0 pt"}));
    }
    line.SetPixelSpacing(0.5f, 0.5f);
    platform::RecordingGraphics g;
    line.Draw(g, kDisplay, kImage);
    EXPECT_EQ(g.texts(), (QStringList {"2.50 mm", "0.00 mm"}));
    // The first gap's label was placed beside the gap when the second segment was started,
    // left of the chain: its point lies left of both ends.
    EXPECT_LT(line.GetPoints()[2].x(), 100);
    // The record: the segment count first, and nothing that does not fit.
    CAnnoGeorgesLine read;
    ASSERT_TRUE(read.FromString(line.ToString()));
    EXPECT_EQ(read.GetPoints(), line.GetPoints());
    EXPECT_EQ(read.ToString(), line.ToString());
    for (const char *bad : {"600|0|1.0|a|1000000000|3|60|S|0|1|0|1|1|2|2|3|3|", "600|0|1.0|a|2|3|60|S|0|1|0|1|1|2|2|3|3|",
                            "600|0|1.0|a|1|3|60|S|0|1|0|1|1|2|2|"}) {
        SCOPED_TRACE(bad);
        CAnnoGeorgesLine x;
        EXPECT_FALSE(x.FromString(QString::fromLatin1(bad)));
    }
}

TEST(GeorgesLine, DoubleClicksAndDragsInACell)
{
    spinetest::Cell cell(512, 512, QString());
    ASSERT_TRUE(cell.ok());
    cell.selectTool(55); // tool 45
    cell.clicks({{100, 400}, {100, 360}, {103, 356}});
    // Four points: the chain keeps taking points.
    cell.doubleClick({103, 356});
    ASSERT_NE(cell.annotations()->GetCurrent(), nullptr);
    EXPECT_EQ(cell.annotations()->GetCurrent()->GetPointCount(), 4);
    EXPECT_EQ(cell.annotations()->GetAnnotationCount(), 0);
    // Seven: the started segment goes and six points stay.
    cell.clicks({{103, 316}});
    EXPECT_EQ(cell.annotations()->GetCurrent()->GetPointCount(), 6);
    cell.clicks({{106, 296}});
    EXPECT_EQ(cell.annotations()->GetCurrent()->GetPointCount(), 7);
    cell.doubleClick({106, 296});
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    auto *line = dynamic_cast<CAnnoGeorgesLine *>(cell.annotations()->GetAnnotation(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetPointCount(), 6);
    EXPECT_EQ(line->GetSegmentCount(), 2);
    EXPECT_EQ(cell.labelFaultsOffLines(), "");
}

TEST(GeorgesLine, DraggingAnEndMovesTheGapLabelBesideItByHalf)
{
    CAnnoGeorgesLine line;
    line.SetImageWidth(kSide);
    for (const QPoint &p : std::vector<QPoint> {{100, 100}, {100, 140}, {103, 164}, {103, 204}, {106, 228}, {106, 268}})
        line.AddPoint(p, kDisplay, kImage);
    line.SetState(CAnno::StateIdle);
    const std::vector<QPoint> before = line.GetPoints();
    platform::RecordingGraphics g;
    // The first end of segment 2 (point 6) by (10, 6) on the screen: the label of the gap
    // between segments 1 and 2 (point 5) follows by (5, -3) in the image frame.
    ASSERT_EQ(line.HitTest(QPoint(106, 228), kDisplay, kImage), CAnno::StateHandle);
    ASSERT_EQ(line.GetSelectedPoint(), 6);
    line.ResetTrackPoint();
    for (int step = 1; step <= 5; ++step)
        line.DrawTrackingPoint(g, 106 + 2 * step, 228 + step + step / 5, kDisplay, kImage);
    EXPECT_EQ(line.GetPoints()[6], img(QPoint(116, 234)));
    EXPECT_EQ(line.GetPoints()[5], before[5] + QPoint(5, -3));
    EXPECT_EQ(line.GetPoints()[2], before[2]);
    // The first end of segment 0 moves no label.
    ASSERT_EQ(line.HitTest(QPoint(100, 100), kDisplay, kImage), CAnno::StateHandle);
    line.ResetTrackPoint();
    line.DrawTrackingPoint(g, 110, 106, kDisplay, kImage);
    EXPECT_EQ(line.GetPoints()[2], before[2]);
    EXPECT_EQ(line.GetPoints()[5], before[5] + QPoint(5, -3));
}

TEST(Spondylolisthesis, GradesTicksAndTheOutOfGradeLine)
{
    struct Case {
        QPoint corner;
        QString text;
    };
    // Base A (100, 200) to B (200, 200), four grades of 25 pixels.
    const Case cases[] = {
        {{130, 150}, "Grade 2"}, {{124, 150}, "Grade 1"}, {{200, 150}, "Grade 4"}, {{210, 150}, "Out of Grade"},
        {{90, 150}, "Out of Grade"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.corner.x()));
        CAnnoSpondylolisthesis s;
        for (const QPoint &p : {QPoint(100, 200), QPoint(200, 200), c.corner})
            s.AddPoint(p, kDisplay, kImage);
        ASSERT_EQ(s.GetPointCount(), 4);
        EXPECT_TRUE(s.IsComplete());
        EXPECT_EQ(s.GradeText(), c.text);
        platform::RecordingGraphics g;
        s.Draw(g, kDisplay, kImage);
        EXPECT_TRUE(g.texts().contains(c.text));
        for (int x : {125, 150, 175})
            EXPECT_TRUE(hasLine(g, QPointF(x, 200), QPointF(x, 220))) << x;
        if (c.corner.x() == 210) {
            EXPECT_TRUE(hasLine(g, QPointF(200, 200), QPointF(210, 200), QColor(255, 0, 0)));
            s.SetLine(0x0000FF, 1); // red lines: the out-of-grade line turns cyan
            platform::RecordingGraphics red;
            s.Draw(red, kDisplay, kImage);
            EXPECT_TRUE(hasLine(red, QPointF(200, 200), QPointF(210, 200), QColor(0, 255, 255)));
        }
    }
    CAnnoSpondylolisthesis s;
    for (int count : {1, 0, -3, 11, 1000000})
        s.SetGradeCount(count);
    EXPECT_EQ(s.GetGradeCount(), 4);
    s.SetGradeCount(5);
    EXPECT_EQ(s.GetGradeCount(), 5);
    // Records: the grade count is kept within 2 to 10.
    for (const auto &[stored, read] : std::vector<std::pair<int, int>> {{0, 2}, {1, 2}, {-3, 2}, {1000000, 10}, {6, 6}}) {
        SCOPED_TRACE(stored);
        CAnnoSpondylolisthesis x;
        ASSERT_TRUE(x.FromString(QStringLiteral("606|0|1.0|a|4|60|S|0|1|0|%1|100|200|200|200|130|250|180|220|").arg(stored)));
        EXPECT_EQ(x.GetGradeCount(), read);
    }
}

namespace {

const std::vector<QPoint> kPelvis = {{570, 380}, {530, 340}, {490, 380}, {590, 400},
                                     {550, 360}, {510, 400}, {476, 293}, {524, 307}};

CAnnoPelvicParameters *pelvisOf(spinetest::Cell &cell)
{
    return dynamic_cast<CAnnoPelvicParameters *>(cell.annotations()->GetAnnotation(0));
}

QString valuesOf(CAnnoPelvicParameters &p)
{
    const auto text = [](std::optional<double> v) { return v ? QString::asprintf("%4.1f", *v) : QStringLiteral("-"); };
    return text(p.TiltValue()) + QLatin1Char('|') + text(p.IncidenceValue()) + QLatin1Char('|') + text(p.SlopeValue());
}

} // namespace

TEST(PelvicParameters, EightClicksInACellAndEveryOrientation)
{
    // Heads about (530, 380) and (550, 400), hip axis H (540, 390); plate middle M (500, 300):
    // tilt atan(40 / 90) = 23.96, slope atan(14 / 48) = 16.26, incidence their sum 40.22.
    spinetest::Cell cell(640, 480, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    cell.selectTool(65); // tool 56
    for (const QPoint &p : kPelvis) {
        QTest::mouseMove(cell.cell()->Surface(), p);
        QTest::mousePress(cell.cell()->Surface(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(cell.cell()->Surface(), Qt::LeftButton, {}, p);
    }
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    CAnnoPelvicParameters *p = pelvisOf(cell);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPointCount(), 11);
    EXPECT_EQ(valuesOf(*p), QStringLiteral("24.0|40.2|16.3"));
    const QStringList texts = cell.texts();
    for (const char *row : {"Pelvic Tilt : 24.0°", "Pelvic Incidence : 40.2°", "Sacral Slope : 16.3°"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(row))) << texts.join('|').toStdString();
    // The labels stand where the placing showed them, beside their arcs.
    EXPECT_FALSE(p->GetTiltLabelRect().isEmpty());
    EXPECT_TRUE(p->GetTiltLabelRect().contains(cell.screen(p->GetPoints()[9])));
    EXPECT_EQ(cell.labelFaultsOffLines(), "");

    for (const unsigned op : {kOpMirrorTopBottom, kOpTurnRight, kOpMirrorLeftRight, kOpTurnLeft, kOpTurnLeft,
                              kOpMirrorTopBottom}) {
        SCOPED_TRACE(op);
        cell.cell()->GetInstance()->RotateOrFlip(op);
        QCoreApplication::processEvents();
        EXPECT_EQ(valuesOf(*p), QStringLiteral("24.0|40.2|16.3"));
    }
}

TEST(PelvicParameters, ReferencesRefusalsDragsAndRecords)
{
    CAnnoPelvicParameters p;
    p.SetState(CAnno::StateCollecting);
    p.AddPoint(QPoint(570, 380), platform::Rect(0, 0, 640, 480), platform::Rect(0, 0, 640, 480));
    p.AddPoint(QPoint(530, 340), platform::Rect(0, 0, 640, 480), platform::Rect(0, 0, 640, 480));
    // A third point on the line of the first two gives no circle: refused.
    EXPECT_FALSE(p.AddPoint(QPoint(490, 300), platform::Rect(0, 0, 640, 480), platform::Rect(0, 0, 640, 480)));
    EXPECT_EQ(p.GetPointCount(), 2);
    const platform::Rect d(0, 0, 640, 480);
    for (size_t i = 2; i < kPelvis.size(); ++i)
        ASSERT_TRUE(p.AddPoint(kPelvis[i], d, d));
    ASSERT_EQ(p.GetPointCount(), 11);
    p.SetState(CAnno::StateIdle);
    // After an up-down flip the tilt's reference runs from H to the bottom edge.
    p.FlipPoints(true, 640, 480);
    EXPECT_EQ(p.GetFlipState(), 1);
    EXPECT_EQ(valuesOf(p), QStringLiteral("24.0|40.2|16.3"));
    platform::RecordingGraphics g;
    p.Draw(g, d, d);
    const QPointF h(540, 480 - 390);
    EXPECT_TRUE(hasLine(g, h, QPointF(540, 480)));
    // Dragging the plate takes the three labels along: pressed on it where no label lies.
    const std::vector<QPoint> before = p.GetPoints();
    QPoint plate;
    for (int t = 3; t <= 7 && plate.isNull(); ++t) {
        const QPoint at = QPoint(476, 480 - 293) + (QPoint(524 - 476, 293 - 307) * t) / 10;
        if (!p.GetTiltLabelRect().contains(at) && !p.GetSlopeLabelRect().contains(at)
            && !p.GetIncidenceLabelRect().contains(at))
            plate = at;
    }
    ASSERT_FALSE(plate.isNull());
    ASSERT_EQ(p.HitTest(plate, d, d), CAnno::StateWhole);
    EXPECT_EQ(p.GetSelectedPoint(), -5);
    p.ResetTrackPoint();
    p.DrawTrackingMove(g, 7, 3, d, d);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(p.GetPoints()[size_t(i)], before[size_t(i)] + (i >= 6 ? QPoint(7, 3) : QPoint())) << i;
    // Records: both states in mode 1, the flip state alone in mode 0.
    const QString record = p.ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("605|1|"))) << record.toStdString();
    CAnnoPelvicParameters read;
    ASSERT_TRUE(read.FromString(record));
    EXPECT_EQ(read.ToString(), record);
    QString mode0 = record;
    mode0.replace(0, 5, QStringLiteral("605|0"));
    const int at = mode0.indexOf(QStringLiteral("|1|2|"), 20); // flip 1, rotate 2
    ASSERT_GT(at, 0);
    mode0.remove(at + 2, 2);
    CAnnoPelvicParameters old;
    ASSERT_TRUE(old.FromString(mode0));
    EXPECT_EQ(old.GetFlipState(), 1);
    EXPECT_EQ(old.GetRotateState(), 0);
    for (const char *bad : {"605|1|1.0|a|10|60|S|0|1|0|0|0|", "605|9|1.0|a|11|60|S|0|1|0|0|0|", "605|1|1.0|a|11|60|S|0|1|0|7|0|"}) {
        CAnnoPelvicParameters x;
        EXPECT_FALSE(x.FromString(QString::fromLatin1(bad))) << bad;
    }
    // Coincident plate ends: no slope and no incidence, never a NaN.
    CAnnoPelvicParameters flat;
    for (size_t i = 0; i < 6; ++i)
        flat.AddImagePoint(kPelvis[i].x(), kPelvis[i].y());
    for (int i = 0; i < 5; ++i)
        flat.AddImagePoint(500, 300);
    EXPECT_EQ(valuesOf(flat).section('|', 1), QStringLiteral("-|-"));
    platform::RecordingGraphics f;
    flat.Draw(f, d, d);
    for (const QString &t : f.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}

TEST(PelvicParameters, PrintedValuesDoNotMoveWithTheZoom)
{
    // Heads centred (300, 850) and (700, 700) on screen, H (500, 775); plate (100, 500)-(499, 401),
    // M (299.5, 450.5): slope atan(99 / 399) = 13.94, tilt atan(200.5 / 324.5) = 31.71, incidence
    // their difference 17.78. Shrunk to a 640 or 653 pixel view, one screen pixel spans 1.6 image
    // pixels; the printed values must still be those of the placed points.
    const platform::Rect placed(0, 0, 1024, 1024);
    CAnnoPelvicParameters p;
    p.SetState(CAnno::StateCollecting);
    for (const QPoint &at : {QPoint(240, 850), QPoint(360, 850), QPoint(300, 790), QPoint(600, 700), QPoint(800, 700),
                             QPoint(700, 600), QPoint(100, 500), QPoint(499, 401)})
        ASSERT_TRUE(p.AddPoint(at, placed, placed));
    ASSERT_EQ(p.GetPointCount(), 11);
    p.SetState(CAnno::StateIdle);
    ASSERT_EQ(valuesOf(p), QStringLiteral("31.7|17.8|13.9"));
    for (const platform::Rect &view : {platform::Rect(0, 0, 640, 640), platform::Rect(633, 237, 1286, 890)}) {
        SCOPED_TRACE(view.left);
        platform::RecordingGraphics g;
        p.Draw(g, view, placed);
        const QStringList texts = g.texts();
        for (const char *row : {"Pelvic Tilt : 31.7°", "Pelvic Incidence : 17.8°", "Sacral Slope : 13.9°"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(row))) << texts.join('|').toStdString();
    }
}
