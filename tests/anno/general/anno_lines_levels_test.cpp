// The circle, extended line, levels, height difference, orthogonal and middle angles on a
// recording surface at zoom 1 (unless a row says otherwise), placed by the mouse through a
// container as the cell places them; every value below is worked out by hand in its comment.
// Display points are y-down; at zoom 1 on a 600 x 400 display image point (x, y) shows at
// (x, 400 - y).

// Local
#include "anno/general/anno_circle.h"
#include "anno/general/anno_extended_line.h"
#include "anno/general/anno_horizontal_level.h"
#include "anno/general/anno_middle_angle.h"
#include "anno/general/anno_orthogonal_angle.h"
#include "anno/general/anno_vertical_discrepancy.h"
#include "general_test_support.h"
#include "view/cell/anno_property_data.h"
// GoogleTest
#include <gtest/gtest.h>

using namespace generaltest;
using Kind = platform::Primitive::Kind;

namespace {

const QChar kDegree(0x00B0);
const QString kStamp = QStringLiteral("45123.500000|admin|");

template<class T> T *placed(Desk &d, std::unique_ptr<T> a, std::vector<QPoint> imagePoints)
{
    a->SetViewData(&d.c.GetViewData());
    a->SetCreator(QStringLiteral("admin"));
    a->SetCreationTime(45123.5);
    a->SetFont(QStringLiteral("Segoe UI"), 60, 0xFFFFFF);
    a->SetLine(0xFFFFFF, 2);
    a->CopyPoints(imagePoints);
    return static_cast<T *>(d.c.AddAnnotation(std::move(a)));
}

// Lines drawn as wide as the thickness (the figure's solid lines; label bars are wider).
std::vector<QLineF> figureLines(const platform::RecordingGraphics &g, float width)
{
    std::vector<QLineF> lines;
    for (const platform::Primitive &p : g.ofKind(Kind::Line)) {
        if (p.pen && p.pen->dashStyle == platform::DashStyle::Solid && p.pen->width == width)
            lines.emplace_back(p.points[0], p.points[1]);
    }
    return lines;
}

bool sameLine(const QLineF &a, QPointF p1, QPointF p2, double tolerance = 1e-3)
{
    const auto near = [tolerance](QPointF u, QPointF v) { return QLineF(u, v).length() <= tolerance; };
    return (near(a.p1(), p1) && near(a.p2(), p2)) || (near(a.p1(), p2) && near(a.p2(), p1));
}

QString degrees(const char *text)
{
    return QString::fromLatin1(text) + kDegree;
}

} // namespace

// --- circle ---

TEST(Circle, RingsAreTheXSpacingsStepAtTheZoom)
{
    // (0, 0), (100, 0), (50, 50) make the circle about (50, 0) of radius 50 image pixels. A
    // ring spacing of 5 mm is 10 mm of diameter per ring: 20 px at 0.5 mm and zoom 1, 40 px at
    // zoom 2, and 40 px at zoom 1 when the columns are 0.25 mm apart (0.5 mm rows), the x
    // spacing setting the step. Rings go on until three are wider than the circle.
    const struct {
        const char *name;
        double zoom;
        float sx, sy;
        std::vector<double> rings;
        QRectF circle;
    } rows[] = {
        {"0.5 mm, zoom 1", 1, 0.5f, 0.5f, {20, 40, 60, 80, 100, 120, 140, 160}, {0, 350, 100, 100}},
        {"0.5 mm, zoom 2", 2, 0.5f, 0.5f, {40, 80, 120, 160, 200, 240, 280, 320}, {0, 300, 200, 200}},
        {"Pixel Spacing 0.5\\0.25", 1, 0.25f, 0.5f, {40, 80, 120, 160, 200}, {0, 350, 100, 100}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Desk d(r.zoom);
        d.c.SetPixelSpacing(r.sx, r.sy);
        auto *circle = placed(d, std::make_unique<CAnnoCircle>(), {{0, 0}, {100, 0}, {50, 50}});
        circle->SetPixelSpacing(r.sx, r.sy);
        circle->SetSpacingInMM(5);
        const auto g = d.draw();
        const std::vector<platform::Primitive> ellipses = g->ofKind(Kind::Ellipse);
        // The centre dot, the rings, the circle over them.
        ASSERT_EQ(ellipses.size(), r.rings.size() + 2);
        const QPointF c = r.circle.center();
        EXPECT_TRUE(ellipses.front().brush.has_value());
        EXPECT_EQ(ellipses.front().rect, QRectF(c.x() - 1, c.y() - 1, 2, 2));
        for (size_t i = 0; i < r.rings.size(); ++i) {
            const platform::Primitive &ring = ellipses[i + 1];
            const double dd = r.rings[i];
            EXPECT_EQ(ring.rect, QRectF(c.x() - dd / 2, c.y() - dd / 2, dd, dd)) << i;
            EXPECT_EQ(ring.pen->dashStyle, platform::DashStyle::Dot);
            EXPECT_EQ(ring.pen->color.alpha(), 128);
            EXPECT_FLOAT_EQ(ring.pen->width, 1);
        }
        EXPECT_EQ(ellipses.back().rect, r.circle);
        EXPECT_EQ(ellipses.back().pen->dashStyle, platform::DashStyle::Solid);
    }
}

TEST(Circle, NoRingsWithoutSpacingOrWithATinyStep)
{
    for (const float spacing : {0.0f, -1.0f, 0.01f}) {
        SCOPED_TRACE(spacing);
        Desk d;
        auto *circle = placed(d, std::make_unique<CAnnoCircle>(), {{0, 0}, {100, 0}, {50, 50}});
        circle->SetPixelSpacing(0.5f, 0.5f);
        circle->SetSpacingInMM(spacing);
        const auto g = d.draw();
        const auto ellipses = g->ofKind(Kind::Ellipse);
        // 0.01 mm gives a 0.04 px step: the dot is drawn, never a ring.
        ASSERT_EQ(ellipses.size(), spacing > 0 ? 2u : 1u);
        EXPECT_EQ(ellipses.back().rect, QRectF(0, 350, 100, 100));
    }
}

TEST(Circle, ThirdClickNeedsACircle)
{
    Desk d;
    d.c.GetPropertyData().SpacingInMM = 2.5f;
    // Three points on one line have no circle: the third refuses the circle, and the next click
    // begins another.
    d.clicks(13, {{100, 300}, {200, 300}, {300, 300}});
    EXPECT_EQ(d.c.GetCurrent(), nullptr);
    EXPECT_EQ(d.c.GetAnnotationCount(), 0);
    d.click({150, 250});
    ASSERT_NE(d.c.GetCurrent(), nullptr);
    EXPECT_EQ(d.c.GetCurrent()->GetPointCount(), 1);
    EXPECT_EQ(d.c.GetAnnotationCount(), 0);
    d.click({250, 250});
    d.click({200, 200});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    const auto *circle = d.lastAs<CAnnoCircle>();
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->IsComplete());
    // The ring spacing comes from the property record at creation.
    EXPECT_FLOAT_EQ(circle->GetSpacingInMM(), 2.5f);
}

TEST(Circle, BodyIsFivePixelsEitherSideOfTheLine)
{
    Desk d;
    // Display (100, 200), (200, 200), (150, 250): centre (150, 200), radius 50.
    auto *circle = placed(d, std::make_unique<CAnnoCircle>(), {{100, 200}, {200, 200}, {150, 150}});
    const platform::Rect &D = d.D, &I = d.I;
    EXPECT_EQ(circle->HitTest({150, 146}, D, I), 1); // 4 px outside
    EXPECT_EQ(circle->GetSelectedPoint(), -3);
    EXPECT_EQ(circle->HitTest({150, 144}, D, I), 0); // 6 px outside
    EXPECT_EQ(circle->HitTest({150, 155}, D, I), 1); // 5 px inside
    EXPECT_EQ(circle->HitTest({150, 156}, D, I), 0);
    EXPECT_EQ(circle->HitTest({203, 198}, D, I), 2); // the handle of point 1
    EXPECT_EQ(circle->GetSelectedPoint(), 1);
    // Dragging that handle moves the circle through it; every handle shows meanwhile.
    d.drag({{200, 200}, {220, 200}});
    EXPECT_EQ(circle->GetPoints()[1], QPoint(220, 200));
}

TEST(Circle, RecordCarriesTheSpacingAndCloneKeepsIt)
{
    Desk d;
    auto *circle = placed(d, std::make_unique<CAnnoCircle>(), {{0, 0}, {100, 0}, {50, 50}});
    circle->SetSpacingInMM(10);
    EXPECT_EQ(circle->ToString(), "10|0|" + kStamp + "3|60|Segoe UI|16777215|2|16777215|10.000000|0|0|100|0|50|50|");
    const auto read = reread(*circle);
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(dynamic_cast<CAnnoCircle &>(*read).GetSpacingInMM(), 10);
    const auto clone = CAnnoTypeRegistry::CloneOf(*circle);
    ASSERT_TRUE(clone);
    EXPECT_FLOAT_EQ(dynamic_cast<CAnnoCircle &>(*clone).GetSpacingInMM(), 10);
    EXPECT_EQ(clone->ToString(), circle->ToString());
}

// --- extended line ---

TEST(ExtendedLine, DottedToTheDisplayEdges)
{
    const struct {
        QPoint a, b;
        QPointF e1, e2;
    } rows[] = {
        {{100, 100}, {300, 200}, {0, 50}, {600, 350}},  // slope 1/2, through the side edges
        {{300, 100}, {310, 200}, {290, 0}, {330, 400}}, // steep: top and bottom
        {{200, 50}, {200, 300}, {200, 0}, {200, 400}},  // vertical
        {{100, 120}, {400, 120}, {0, 120}, {600, 120}}, // horizontal
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.a.x() * 1000 + r.b.x());
        Desk d;
        d.clicks(20, {r.a, r.b});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        EXPECT_EQ(d.last()->GetType(), CAnno::AnnoExtendedLine);
        const auto g = d.draw();
        const auto dotted = linesDashed(*g, platform::DashStyle::Dot);
        ASSERT_EQ(dotted.size(), 1u);
        EXPECT_TRUE(sameLine(dotted[0], r.e1, r.e2)) << dotted[0].p1().x() << "," << dotted[0].p1().y() << " "
                                                     << dotted[0].p2().x() << "," << dotted[0].p2().y();
        const auto solid = figureLines(*g, float(d.last()->GetThickness()));
        ASSERT_EQ(solid.size(), 1u);
        EXPECT_TRUE(sameLine(solid[0], QPointF(r.a), QPointF(r.b)));
    }
}

TEST(ExtendedLine, ExtensionIsTheBodyAndShortLinesGo)
{
    Desk d;
    d.clicks(20, {{100, 100}, {300, 200}});
    ASSERT_EQ(d.c.GetAnnotationCount(), 1);
    // (500, 300) lies on the dotted part, 200 px beyond the second point.
    EXPECT_EQ(d.last()->HitTest({500, 300}, d.D, d.I), 1);
    d.drag({{500, 300}, {520, 300}});
    EXPECT_EQ(d.last()->GetPoints(), (std::vector<QPoint> {d.image({120, 100}), d.image({320, 200})}));

    // A second click within 6 image pixels in x and y ends nothing.
    Desk e;
    e.clicks(20, {{100, 100}, {104, 105}});
    EXPECT_EQ(e.c.GetAnnotationCount(), 0);
    EXPECT_EQ(e.c.GetCurrent(), nullptr);
    // 7 px apart is a line.
    e.clicks(20, {{100, 100}, {107, 100}});
    EXPECT_EQ(e.c.GetAnnotationCount(), 1);
}

// --- levels ---

TEST(Levels, AngleOverOffset)
{
    // Image (100, 100) -> (200, 150): 100 across, 50 up; 26.57 degrees is cut to 26.5. With
    // 0.5 mm rows and 0.25 mm columns both legs are 25 mm: 45 degrees, 25.00 mm.
    const struct {
        const char *name;
        int tool;
        QPoint i0, i1;
        float sx, sy;
        QString text;
    } rows[] = {
        {"horizontal, no spacing", 35, {100, 100}, {200, 150}, 0, 0, degrees("26.5") + "\n50 pt"},
        {"horizontal, 0.2 mm", 35, {100, 100}, {200, 150}, 0.2f, 0.2f, degrees("26.5") + "\n10.00 mm"},
        {"Pixel Spacing 0.5\\0.25", 35, {100, 100}, {200, 150}, 0.25f, 0.5f, degrees("45.0") + "\n25.00 mm"},
        {"same display x", 35, {100, 100}, {100, 150}, 0, 0, degrees("90.0") + "\n50 pt"},
        {"vertical, no spacing", 36, {100, 100}, {130, 300}, 0, 0, degrees("8.5") + "\n30 pt"},
        {"vertical, 0.2 mm", 36, {100, 100}, {130, 300}, 0.2f, 0.2f, degrees("8.5") + "\n6.00 mm"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Desk d;
        d.c.SetPixelSpacing(r.sx, r.sy);
        d.clicks(r.tool, {d.screen(r.i0), d.screen(r.i1)});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        EXPECT_EQ(d.last()->GetType(), r.tool == 35 ? CAnno::AnnoHorizontalLevel : CAnno::AnnoVerticalLevel);
        ASSERT_EQ(d.last()->GetPointCount(), 3);
        EXPECT_EQ(d.draw()->texts(), QStringList {r.text});
    }
}

TEST(Levels, TurnsToggleTheFlagAndDragsCarryTheLabel)
{
    Desk d;
    d.clicks(35, {d.screen({100, 100}), d.screen({200, 150})});
    auto *level = d.lastAs<CAnnoHorizontalLevel>();
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->MeasuresVertically());
    d.c.RotateAll(1, 600, 400);
    EXPECT_EQ(level->GetRotationFlag(), 1);
    EXPECT_TRUE(level->MeasuresVertically());
    // Turned, the 100 x 50 line runs 50 across and 100 up: against the vertical 26.5 again.
    EXPECT_EQ(d.draw()->texts(), QStringList {degrees("26.5") + "\n50 pt"});
    d.c.RotateAll(1, 400, 600);
    EXPECT_EQ(level->GetRotationFlag(), 0);

    // Point 1 dragged by (+17, +9) in the image: the corner, and the label with it, moves
    // sideways by 17 only.
    const QPoint label = level->GetPoints()[2];
    const QPoint p1 = level->GetPoints()[1];
    d.drag({d.screen(p1), d.screen(p1 + QPoint(17, 9))});
    EXPECT_EQ(level->GetPoints()[1], p1 + QPoint(17, 9));
    EXPECT_EQ(level->GetPoints()[2], label + QPoint(17, 0));
    // Point 0 dragged: the label follows up and down only.
    const QPoint p0 = level->GetPoints()[0];
    d.drag({d.screen(p0), d.screen(p0 + QPoint(-12, 20))});
    EXPECT_EQ(level->GetPoints()[2], label + QPoint(17, 20));
}

TEST(Levels, RecordsCarryBothFlags)
{
    Desk d;
    auto *h = placed(d, std::make_unique<CAnnoHorizontalLevel>(), {{100, 100}, {200, 150}, {250, 150}});
    auto *v = placed(d, std::make_unique<CAnnoVerticalLevel>(), {{100, 100}, {130, 300}, {90, 300}});
    EXPECT_EQ(h->ToString(), "501|2|" + kStamp + "3|60|Segoe UI|16777215|2|16777215|0|0|100|100|200|150|250|150|");
    EXPECT_EQ(v->ToString(), "502|2|" + kStamp + "3|60|Segoe UI|16777215|2|16777215|0|1|100|100|130|300|90|300|");
    for (const CAnno *a : {static_cast<CAnno *>(h), static_cast<CAnno *>(v)}) {
        const auto read = reread(*a);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->ToString(), a->ToString());
        EXPECT_EQ(CAnnoTypeRegistry::CloneOf(*a)->ToString(), a->ToString());
    }
    // Mode 0 holds no flags: both as constructed.
    CAnnoHorizontalLevel old;
    ASSERT_TRUE(old.FromString("501|0|" + kStamp + "3|60|Segoe UI|16777215|2|16777215|100|100|200|150|250|150|"));
    EXPECT_EQ(old.GetRotationFlag(), 0);
    EXPECT_EQ(old.GetOrientationFlag(), 0);
    EXPECT_EQ(old.GetPoints().size(), 3u);
    CAnnoVerticalLevel oldVertical;
    ASSERT_TRUE(
        oldVertical.FromString("502|1|" + kStamp + "3|60|Segoe UI|16777215|2|16777215|1|100|100|130|300|90|300|"));
    EXPECT_EQ(oldVertical.GetRotationFlag(), 1);
    EXPECT_EQ(oldVertical.GetOrientationFlag(), 1);
}

// --- height difference ---

TEST(VerticalDiscrepancy, DifferenceAtAnyZoomAndAfterATurn)
{
    // Image (100, 200) and (300, 260): 60 rows apart.
    for (const double zoom : {1.0, 3.0}) {
        SCOPED_TRACE(zoom);
        Desk d(zoom);
        placed(d, std::make_unique<CAnnoVerticalDiscrepancy>(), {{100, 200}, {300, 260}, {200, 230}});
        EXPECT_EQ(d.draw()->texts(), QStringList {"60 pt"});
    }
    // Rows 0.25 mm apart (columns 0.5 mm), in centimetres: 60 x 0.25 = 15 mm.
    Desk d;
    d.c.SetPixelSpacing(0.5f, 0.25f);
    d.c.GetPropertyData().LengthUnit = 1;
    d.clicks(34, {d.screen({100, 200}), d.screen({300, 260})});
    auto *diff = d.lastAs<CAnnoVerticalDiscrepancy>();
    ASSERT_TRUE(diff);
    diff->SetLengthUnit(1);
    auto g = d.draw();
    EXPECT_EQ(g->texts(), QStringList {"1.50 cm"});
    // Stubs across to the middle x = 200, the dotted connector upright between them.
    auto dotted = linesDashed(*g, platform::DashStyle::Dot);
    ASSERT_GE(dotted.size(), 1u);
    EXPECT_TRUE(sameLine(dotted[0], QPointF(200, 200), QPointF(200, 140)));
    // A quarter turn: the rows' 0.25 mm are now along x, the points 60 columns apart.
    d.c.RotateAll(0, 600, 400);
    EXPECT_EQ(diff->GetRotationFlag(), 1);
    g = d.draw();
    EXPECT_EQ(g->texts(), QStringList {"1.50 cm"});
    const auto stubs = figureLines(*g, float(diff->GetThickness()));
    ASSERT_EQ(stubs.size(), 2u);
    for (const QLineF &stub : stubs)
        EXPECT_EQ(stub.p1().x(), stub.p2().x()); // upright
    dotted = linesDashed(*g, platform::DashStyle::Dot);
    EXPECT_EQ(dotted[0].p1().y(), dotted[0].p2().y()); // across
}

TEST(VerticalDiscrepancy, HandleDragMovesTheLabelByHalf)
{
    Desk d;
    d.clicks(34, {d.screen({100, 200}), d.screen({300, 260})});
    auto *diff = d.lastAs<CAnnoVerticalDiscrepancy>();
    ASSERT_TRUE(diff);
    const QPoint label = diff->GetPoints()[2];
    d.drag({d.screen({300, 260}), d.screen({340, 260})});
    EXPECT_EQ(diff->GetPoints()[1], QPoint(340, 260));
    EXPECT_EQ(diff->GetPoints()[2], label + QPoint(20, 0));
    // Point 2 has no handle; the record keeps the flag.
    EXPECT_EQ(diff->ToString().section(u'|', 10, 10), "0");
    EXPECT_EQ(diff->GetMode(), 1);
}

// --- orthogonal angles ---

TEST(OrthogonalAngle, ReferenceIsAThirdOfTheView)
{
    // B straight above A: the perpendicular lies along the horizontal reference.
    const struct {
        int w, h;
        QPoint a, b;
        QPointF r1, r2, q1, q2;
    } rows[] = {
        {900, 600, {450, 300}, {450, 100}, {150, 300}, {750, 300}, {225, 300}, {675, 300}},
        {180, 120, {90, 60}, {90, 10}, {30, 60}, {150, 60}, {40, 60}, {140, 60}}, // 45 becomes 50
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.w);
        Desk d(1, r.w, r.h);
        d.clicks(24, {r.a, r.b});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        auto *o = d.lastAs<CAnnoOrthogonalAngle>();
        ASSERT_TRUE(o);
        EXPECT_EQ(o->GetVariant(), 1);
        const auto g = d.draw();
        const auto dashed = linesDashed(*g, platform::DashStyle::Dash);
        ASSERT_EQ(dashed.size(), 1u);
        EXPECT_TRUE(sameLine(dashed[0], r.r1, r.r2));
        const auto solid = figureLines(*g, float(d.last()->GetThickness()));
        ASSERT_EQ(solid.size(), 2u);
        EXPECT_TRUE(sameLine(solid[0], r.q1, r.q2));
        EXPECT_TRUE(sameLine(solid[1], QPointF(r.a), QPointF(r.b)));
        EXPECT_EQ(g->texts(), QStringList {degrees(" 0.0")});
    }
}

TEST(OrthogonalAngle, TiltInImageAndMillimetreSpaceAndTurns)
{
    // A (100, 100), B (150, 200): 50 across, 100 up, 26.57 degrees off the vertical; with
    // 0.25 mm columns and 0.5 mm rows 12.5 mm across and 50 mm up, 14.04 degrees.
    for (const bool mm : {false, true}) {
        SCOPED_TRACE(mm);
        Desk d;
        if (mm)
            d.c.SetPixelSpacing(0.25f, 0.5f);
        d.clicks(24, {d.screen({100, 100}), d.screen({150, 200})});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        EXPECT_EQ(d.draw()->texts(), QStringList {degrees(mm ? "14.0" : "26.6")});
    }
    // The vertical variant with B to the right of A reads 0.
    Desk v;
    v.clicks(25, {{100, 200}, {300, 200}});
    ASSERT_EQ(v.c.GetAnnotationCount(), 1);
    EXPECT_EQ(v.last()->GetType(), CAnno::AnnoVerticalOrthogonalAngle);
    EXPECT_EQ(v.draw()->texts(), QStringList {degrees(" 0.0")});

    // A quarter turn makes the horizontal variant vertical: written and read back so.
    Desk d;
    d.clicks(24, {d.screen({100, 100}), d.screen({150, 200})});
    auto *o = d.lastAs<CAnnoOrthogonalAngle>();
    ASSERT_TRUE(o);
    const QPoint label = o->GetPoints()[2];
    d.drag({d.screen({150, 200}), d.screen({170, 190})});
    EXPECT_EQ(o->GetPoints()[2], label + QPoint(20, -10)); // the label moves as B did
    d.c.RotateAll(0, 600, 400);
    EXPECT_EQ(o->GetVariant(), 0);
    EXPECT_EQ(o->GetType(), CAnno::AnnoOrthogonalAngle);
    EXPECT_EQ(o->ToString().section(u'|', 0, 4), "401|0|" + o->ToString().section(u'|', 2, 3) + "|0");
    const auto read = reread(*o);
    ASSERT_TRUE(read);
    EXPECT_EQ(dynamic_cast<CAnnoOrthogonalAngle &>(*read).GetVariant(), 0);
    EXPECT_EQ(dynamic_cast<CAnnoOrthogonalAngle &>(*CAnnoTypeRegistry::CloneOf(*o)).GetVariant(), 0);
    // A mirror keeps the variant and the states.
    d.c.FlipAll(0, 400, 600);
    EXPECT_EQ(o->GetVariant(), 0);
    EXPECT_EQ(o->GetFlipState(), 0);
}

// --- middle angle ---

TEST(MiddleAngle, AngleTowardsTheSecondEnd)
{
    const struct {
        const char *name;
        QPoint p0, p1, p2;
        float sx, sy;
        QString text;
    } rows[] = {
        {"upright from the middle", {100, 100}, {300, 100}, {200, 0}, 0, 0, degrees("90.0")},
        {"reversed ends", {300, 100}, {100, 100}, {250, 0}, 0, 0, degrees("116.6")},
        {"45 degrees", {100, 100}, {300, 100}, {300, 0}, 0, 0, degrees("45.0")},
        {"Pixel Spacing 0.5\\0.25", {100, 100}, {300, 100}, {300, 0}, 0.25f, 0.5f, degrees("63.4")},
        {"beside point 0", {100, 100}, {300, 100}, {104, 103}, 0, 0, degrees("178.2")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Desk d;
        d.c.SetPixelSpacing(r.sx, r.sy);
        d.clicks(32, {r.p0, r.p1, r.p2});
        ASSERT_EQ(d.c.GetAnnotationCount(), 1);
        ASSERT_EQ(d.last()->GetPointCount(), 4);
        EXPECT_EQ(d.draw()->texts(), QStringList {r.text});
    }
    // A third click on the middle has no direction: nothing is kept.
    Desk d;
    d.clicks(32, {{100, 100}, {300, 100}, {200, 100}});
    EXPECT_EQ(d.c.GetAnnotationCount(), 0);
    EXPECT_EQ(d.c.GetCurrent(), nullptr);
}

TEST(MiddleAngle, LabelFollowsHalfAHandleDrag)
{
    Desk d;
    d.clicks(32, {{100, 100}, {300, 100}, {200, 0}});
    auto *m = d.lastAs<CAnnoMiddleAngle>();
    ASSERT_TRUE(m);
    // The label stands out along the bisector, up and right of the middle.
    const QPoint label = d.screen(m->GetPoints()[3]);
    EXPECT_GT(label.x(), 200);
    EXPECT_LT(label.y(), 100);
    const QPoint imageLabel = m->GetPoints()[3];
    d.drag({{200, 0}, {240, 0}});
    EXPECT_EQ(m->GetPoints()[2], d.image({240, 0}));
    EXPECT_EQ(m->GetPoints()[3], imageLabel + QPoint(20, 0));
    EXPECT_EQ(m->ToString().section(u'|', 0, 1), "405|0");
    EXPECT_EQ(reread(*m)->GetPoints(), m->GetPoints());
}

// --- records that do not fit ---

TEST(GeneralRecords, OddRecordsDrawAsFarAsSoundAndSaveBackAsRead)
{
    const QString style = kStamp + QStringLiteral("%1|60|Segoe UI|16777215|2|16777215|");
    const QStringList records = {
        "10|0|" + style.arg(3) + "-1.000000|0|0|100|0|50|50|",
        "10|0|" + style.arg(3) + "1000000000.000000|0|0|100|0|50|50|",
        "10|0|" + style.arg(2) + "5.000000|0|0|100|0|",
        "10|0|" + style.arg(3) + "5.000000|0|0|100|0|200|0|", // collinear: no circle
        "501|2|" + style.arg(3) + "7|0|100|100|200|150|150|150|",
        "501|2|" + style.arg(4) + "0|0|100|100|200|150|150|150|1|1|",
        "405|0|" + style.arg(3) + "100|100|300|100|200|0|",
        "401|0|" + kStamp + "1|2|60|Segoe UI|16777215|2|16777215|100|100|150|200|",
        "353|0|" + style.arg(1) + "100|100|",
        "500|1|" + style.arg(3) + "7|100|200|300|260|200|230|",
        "10|0|" + style.arg(3) + "nan|0|0|100|0|50|50|", // no number: kept as written
    };
    const QString list = records.join(u';') + u';';
    Desk d;
    d.c.SetPixelSpacing(0.5f, 0.5f);
    d.c.LoadAnnotations(list);
    // Kept as written: the record without a number, the four short of their types' points
    // (a circle of two, a middle angle of three, an orthogonal angle of two, an extended line
    // of one) and the level of four, one more than a level holds.
    EXPECT_EQ(d.c.GetAnnotationCount(), records.size() - 6);
    for (const platform::Rect &D : {d.D, platform::Rect()}) {
        platform::RecordingGraphics g;
        d.c.Draw(g, D, d.I);
        d.c.Draw(g, d.D, platform::Rect());
        for (int i = 0; i < d.c.GetAnnotationCount(); ++i)
            const_cast<CAnno *>(d.c.GetAnnotation(i))->HitTest({150, 300}, D, d.I);
    }
    // The 1e9 mm spacing makes rings far wider than anything drawn: only the dot and circle.
    EXPECT_EQ(sortedRecords(d.c.SaveAnnotations()), sortedRecords(list));
}
