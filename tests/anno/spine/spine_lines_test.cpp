// The vertebral line, the cervical and lumbar curves and the three-point circle they share,
// checked against values worked out by hand. "Screen" points are display pixels of a display
// and image rectangle of one size, where image y = height - screen y.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
// std
#include <cmath>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_view_data.h"
#include "anno/spine/anno_cervical_spine_curve.h"
#include "anno/spine/anno_vertebral_line.h"
#include "model/image_pixel_info.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
#include "spine_test_support.h"
#include "view/cell/ui_instance_base.h"

namespace {

constexpr int kSide = 400;
const platform::Rect kDisplay(0, 0, kSide, kSide), kImage(0, 0, kSide, kSide);


// The fills drawn as discs: their centres and diameters.
std::vector<std::pair<QPointF, qreal>> dots(const platform::RecordingGraphics &g)
{
    std::vector<std::pair<QPointF, qreal>> out;
    for (const auto &p : g.ofKind(platform::Primitive::Kind::Ellipse)) {
        if (p.brush)
            out.emplace_back(p.rect.center(), p.rect.width());
    }
    return out;
}


} // namespace

TEST(VertebralLine, CentresConstructionAndMainLine)
{
    CAnnoVertebralLine line;
    EXPECT_EQ(line.GetTruncatedMidPoint(100, 100, 140, 100), QPoint(120, 100));
    EXPECT_EQ(line.GetTruncatedMidPoint(120, 100, 120, 140), QPoint(120, 120));
    EXPECT_EQ(line.GetTruncatedMidPoint(-3, 0, 0, 0), QPoint(-1, 0)); // toward zero

    // Centres (100, 100) and (100, 200) on the screen, placed in either order: the line runs a
    // quarter of their distance (25) past each.
    const std::vector<QPoint> upper = {{90, 100}, {110, 100}, {100, 100}}, lower = {{90, 200}, {110, 200}, {100, 200}};
    for (const bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst ? "upper first" : "lower first");
        CAnnoVertebralLine v;
        for (const QPoint &p : upperFirst ? upper : lower)
            v.AddPoint(p, kDisplay, kImage);
        for (const QPoint &p : upperFirst ? lower : upper)
            v.AddPoint(p, kDisplay, kImage);
        const auto ends = v.MainLine(kDisplay, kImage);
        ASSERT_TRUE(ends);
        EXPECT_EQ(std::minmax(ends->first.y(), ends->second.y()), std::minmax(75, 225));
        EXPECT_EQ(ends->first.x(), 100);
        EXPECT_EQ(ends->second.x(), 100);
    }
}

TEST(VertebralLine, PlacingShowsTheSecondVertebraToTheCursor)
{
    CAnnoVertebralLine v;
    v.SetState(CAnno::StateCollecting);
    for (const QPoint &p : std::vector<QPoint> {{100, 100}, {140, 100}, {120, 140}, {100, 200}})
        v.AddPoint(p, kDisplay, kImage);
    platform::RecordingGraphics g;
    v.DrawTrackingPoint(g, 140, 260, kDisplay, kImage);
    const float G = v.GetAnchorSize();
    const auto d = dots(g);
    const auto has = [&](QPointF c, qreal size) {
        return std::any_of(d.begin(), d.end(), [&](const auto &x) { return x.first == c && x.second == size; });
    };
    EXPECT_TRUE(has(QPointF(100, 200), G / 2)); // s3
    EXPECT_TRUE(has(QPointF(120, 230), G / 4)); // halfway to the cursor
    EXPECT_TRUE(has(QPointF(120, 120), G / 4)); // the first centre
    // The construction is dotted {1, 10} at half the thickness, from each midpoint out.
    bool dotted = false;
    for (const auto &p : g.ofKind(platform::Primitive::Kind::Line)) {
        if (p.points.first() == QPointF(120, 230) && p.points.last() == QPointF(140, 260))
            dotted = p.pen->dashStyle == platform::DashStyle::Custom && p.pen->dashPattern == std::vector<float> {1, 10};
    }
    EXPECT_TRUE(dotted);
    EXPECT_FALSE(v.MainLine(kDisplay, kImage)); // no main line yet
}

TEST(VertebralLine, OnlyTheMainLineIsHit)
{
    CAnnoVertebralLine v;
    for (const QPoint &p : std::vector<QPoint> {{40, 100}, {160, 100}, {100, 140}, {40, 300}, {160, 300}, {100, 260}})
        v.AddPoint(p, kDisplay, kImage);
    // Centres (100, 120) and (100, 280): the line runs from (100, 80) to (100, 320).
    const auto ends = v.MainLine(kDisplay, kImage);
    ASSERT_TRUE(ends);
    EXPECT_EQ(std::minmax(ends->first.y(), ends->second.y()), std::minmax(80, 320));
    EXPECT_EQ(v.HitTest(QPoint(104, 200), kDisplay, kImage), CAnno::StateWhole);
    EXPECT_EQ(v.GetSelectedPoint(), -2);
    EXPECT_EQ(v.HitTest(QPoint(106, 200), kDisplay, kImage), CAnno::StateIdle);
    // On the construction line from M1 (100, 100) to s0 (40, 100): not hit.
    EXPECT_EQ(v.HitTest(QPoint(70, 100), kDisplay, kImage), CAnno::StateIdle);
    EXPECT_EQ(v.HitTest(QPoint(40, 100), kDisplay, kImage), CAnno::StateHandle);
    EXPECT_EQ(v.GetSelectedPoint(), 0);
    // Its record is the common one and reads back only with its six points.
    CAnnoVertebralLine read;
    ASSERT_TRUE(read.FromString(v.ToString()));
    EXPECT_EQ(read.GetPoints(), v.GetPoints());
    EXPECT_FALSE(read.FromString(QStringLiteral("601|0|1.0|a|2|60|S|0|1|0|1|2|3|4|")));
}

TEST(DrawCircleThroughPoints, FillOutlineCentreAndBounds)
{
    CAnnoVertebralLine a; // any class: the operation is the framework's
    a.SetLine(0xFFFFFF, 2);
    a.SetLineTransparency(90); // the fill transparency, percent
    for (const bool faded : {false, true}) {
        SCOPED_TRACE(faded ? "faded" : "plain");
        a.SetFaded(faded);
        platform::RecordingGraphics g;
        const QRectF bounds = a.DrawCircleThroughPoints(g, QPointF(0, 0), QPointF(100, 0), QPointF(50, 50));
        EXPECT_EQ(bounds, QRectF(0, -50, 100, 100));
        const auto ellipses = g.ofKind(platform::Primitive::Kind::Ellipse);
        ASSERT_EQ(ellipses.size(), 3u);
        ASSERT_TRUE(ellipses[0].brush);
        EXPECT_EQ(ellipses[0].brush->color.alpha(), faded ? 12 : 25);
        ASSERT_TRUE(ellipses[1].pen);
        EXPECT_EQ(ellipses[1].pen->width, 2.0f);
        EXPECT_EQ(ellipses[2].rect.center(), QPointF(50, 0));
        EXPECT_EQ(ellipses[2].rect.width(), a.GetAnchorSize() / 2);
    }
    platform::RecordingGraphics g;
    EXPECT_TRUE(a.DrawCircleThroughPoints(g, QPointF(0, 0), QPointF(10, 10), QPointF(20, 20)).isEmpty());
    EXPECT_TRUE(g.primitives().empty());
}

TEST(SpineCurve, ArcAndLabelAtTwoTenthsOfAMillimetre)
{
    struct Case {
        const char *name;
        bool lumbar;
        QString length, angle;
    };
    // Landmarks 600 px (120 mm) apart: the cervical arc of 170 mm sweeps 2 asin(120 / 340) =
    // 41.33 degrees, shown as its mean with 60, 50.67; the lumbar one of 220 mm 31.65, 45.83.
    const Case cases[] = {{"cervical", false, "145.00 mm", "50.7°"}, {"lumbar", true, "170.00 mm", "45.8°"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spinetest::Cell cell(700, 700, QStringLiteral("0.2\\0.2"));
        ASSERT_TRUE(cell.ok());
        cell.selectTool(c.lumbar ? 62 : 61);
        cell.clicks({{350, 650}, {350, 50}, {500, 350}});
        ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
        auto *curve = dynamic_cast<CAnnoCervicalSpineCurve *>(cell.annotations()->GetAnnotation(0));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetType(), c.lumbar ? CAnno::AnnoLumbarSpineCurve : CAnno::AnnoCervicalSpineCurve);
        EXPECT_EQ(curve->GetArcSide(), 0); // the label right of the chord's middle
        EXPECT_EQ(curve->LabelLines(), (QStringList {c.length, c.angle}));
        EXPECT_EQ(cell.labelFaultsOffLines(), "");
        platform::RecordingGraphics g;
        const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
        curve->Draw(g, s.imageArea, s.imageRect);
        const auto arcs = g.ofKind(platform::Primitive::Kind::Arc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_NEAR(arcs.front().rect.width(), c.lumbar ? 2200 : 1700, 1e-6);
        // The property dialog's range of radii for a 120 mm chord.
        const float chord = curve->GetChordLength();
        EXPECT_FLOAT_EQ(chord, 120.0f);
        EXPECT_EQ(int(chord / 2) + 2, 62);
        EXPECT_EQ(int(3 * chord) - 2, 358);
    }
}

TEST(SpineCurve, UncalibratedSpansSidesTurnsAndRecords)
{
    CAnnoCervicalSpineCurve curve;
    curve.SetCreator(QStringLiteral("admin"));
    curve.SetCreationTime(45000.5);
    for (const QPoint &p : std::vector<QPoint> {{200, 50}, {200, 350}, {100, 200}})
        curve.AddPoint(p, kDisplay, kImage);
    EXPECT_EQ(curve.GetArcSide(), 1); // the label left of the chord's middle
    EXPECT_EQ(curve.LabelLines(), (QStringList {"300 pt", "60.0°"}));
    for (const platform::Rect &display : {kDisplay, platform::Rect(0, 0, 800, 800)}) {
        platform::RecordingGraphics g;
        curve.Draw(g, display, kImage);
        EXPECT_EQ(g.texts(), QStringList {QStringLiteral("300 pt\n60.0°")});
    }
    EXPECT_EQ(curve.ToString(), QStringLiteral("602|2|45000.500000|admin|3|60|Segoe UI|0|1|16777215|1|170|0|"
                                               "200|350|200|50|100|200|"));
    // Two turns leave it upright; one takes the span across x.
    curve.RotatePoints(true, kSide, kSide);
    EXPECT_TRUE(curve.IsRotated());
    EXPECT_EQ(curve.LabelLines(), (QStringList {"300 pt", "60.0°"}));
    curve.RotatePoints(true, kSide, kSide);
    EXPECT_FALSE(curve.IsRotated());
    EXPECT_EQ(curve.GetFlipState(), 0);
    EXPECT_EQ(curve.GetRotateState(), 0);

    // A mode-1 record has no rotated flag, a mode-0 record keeps the default radius.
    CAnnoLumbarSpineCurve lumbar;
    ASSERT_TRUE(lumbar.FromString(QStringLiteral("608|1|1.0|a|3|60|S|0|1|0|1|150|0|0|0|100|5|5|")));
    EXPECT_EQ(lumbar.GetRadiusMm(), 150);
    EXPECT_FALSE(lumbar.IsRotated());
    ASSERT_TRUE(lumbar.FromString(QStringLiteral("608|0|1.0|a|3|60|S|0|1|0|0|0|0|100|5|5|")));
    EXPECT_EQ(lumbar.GetRadiusMm(), 150); // unchanged by a record without it
    CAnnoLumbarSpineCurve fresh;
    ASSERT_TRUE(fresh.FromString(QStringLiteral("608|0|1.0|a|3|60|S|0|1|0|0|0|0|100|5|5|")));
    EXPECT_EQ(fresh.GetRadiusMm(), 220);
    for (const char *bad : {"602|9|1.0|a|3|60|S|0|1|0|0|170|0|0|0|0|1|2|2|", "602|2|1.0|a|2|60|S|0|1|0|0|170|0|0|0|0|1|",
                            "602|2|1.0|a|4|60|S|0|1|0|0|170|0|0|0|0|1|2|2|3|3|"}) {
        SCOPED_TRACE(bad);
        CAnnoCervicalSpineCurve x;
        EXPECT_FALSE(x.FromString(QString::fromLatin1(bad)));
    }
}

TEST(SpineCurve, NoCircleOfTheRadiusMeansNoArcAndNoAngle)
{
    // A 40 mm chord with a radius of 10 mm, 0 and -5: no arc, the length alone, its leader at
    // the chord's middle; a huge radius is drawn as nothing but keeps its angle.
    struct Case {
        int radius;
        bool arc;
        QStringList lines;
    };
    const Case cases[] = {
        {10, false, {"25.00 mm"}},
        {-5, false, {"17.50 mm"}},
        {0, true, {"20.00 mm", "60.0°"}},
        {1000000000, false, {"500000020.00 mm", "30.0°"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        CAnnoCervicalSpineCurve curve;
        curve.SetPixelSpacing(0.2f, 0.2f);
        curve.SetRadiusMm(c.radius);
        for (const QPoint &p : std::vector<QPoint> {{200, 100}, {200, 300}, {300, 200}})
            curve.AddPoint(p, kDisplay, kImage);
        EXPECT_EQ(curve.LabelLines(), c.lines);
        platform::RecordingGraphics g;
        curve.Draw(g, kDisplay, kImage);
        EXPECT_EQ(g.ofKind(platform::Primitive::Kind::Arc).size(), c.arc ? 1u : 0u);
        if (!c.arc) {
            const auto leaders = g.ofKind(platform::Primitive::Kind::Beziers);
            ASSERT_FALSE(leaders.empty());
            EXPECT_EQ(leaders.front().points.first(), QPointF(200, 200));
        }
        EXPECT_EQ(curve.HitTest(QPoint(200, 200), kDisplay, kImage), CAnno::StateIdle);
    }
}
