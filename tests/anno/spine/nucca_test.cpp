// The upper-cervical instruments: the millimetre conversions and chord arcs, each face on the
// recording surface at 10 pixels per millimetre (Pixel Spacing 0.1, zoom 1, the reference point
// R at (2000, 2000) of a 4000 x 4000 display showing the image 1:1), the tools through a real
// cell, and across a restart. Face coordinates are relative to R, x right, y down.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
// std
#include <algorithm>
#include <cmath>
#include <memory>
// Local
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "anno/core/anno_type_registry.h"
#include "anno/spine/anno_cephalometer.h"
#include "anno/spine/anno_circumscale.h"
#include "anno/spine/anno_nucca.h"
#include "anno/spine/nucca_geometry.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "label_clearance.h"
#include "model/instance.h"
#include "platform/recording_graphics.h"
#include "spine_test_support.h"
#include "spine_viewer_host.h"
#include "view/cell/ui_instance_base.h"

namespace geo = annogeometry;
using Kind = platform::Primitive::Kind;

namespace {

// Equal rectangles give zoom 1. Image y counts upward, so image (x, y) shows at (x, 4000 - y); the
// middle point (2000, 2000) is the one point that reads the same in both frames, which lets the
// record's point and kR share their numbers.
const platform::Rect kDisplay(0, 0, 4000, 4000), kImage(0, 0, 4000, 4000);
const QPointF kR(2000, 2000);

// Builds an instrument by reading a record rather than by clicking, so no cell is needed. The type
// number comes from the new object itself, and the flip goes into the field before the point. The
// record has no field for the pixel spacing, so it is set after the read. The read is checked with
// EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
template<class T> std::unique_ptr<T> placed(float spacingX = 0.1f, float spacingY = 0.1f, int flip = 0)
{
    auto a = std::make_unique<T>();
    // White lines 2 px wide, the point on the screen's (2000, 2000).
    const bool read = a->FromString(QStringLiteral("%1|0|0.0|admin|1|60|Segoe UI|16777215|2|16777215|%2|2000|2000|")
                                        .arg(a->GetType())
                                        .arg(flip));
    EXPECT_TRUE(read);
    a->SetPixelSpacing(spacingX, spacingY);
    return a;
}

// Turns a screen position into face coordinates; at spacing 0.1 and zoom 1, 10 units are 1 mm.
QPointF rel(QPointF p)
{
    return p - kR;
}

// Compares each axis on its own, the tolerance included, so the accepted region is a square and
// not a disc. A NaN coordinate makes the comparison false and so counts as not near.
bool near(QPointF a, QPointF b, double tolerance = 0.02)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

// The direction counts: a line drawn from the second end to the first is not found. Expected ends
// must therefore be given in the order in which the instrument draws them.
bool hasLine(const platform::RecordingGraphics &g, QPointF from, QPointF to, double tolerance = 0.02)
{
    for (const auto &p : g.ofKind(Kind::Line)) {
        if (near(rel(p.points.first()), from, tolerance) && near(rel(p.points.last()), to, tolerance))
            return true;
    }
    return false;
}

// Looks at each primitive's points, its rectangle's x and width, and its arc angles. A surface
// with nothing drawn on it passes, so a caller that needs something drawn has to check that as
// well.
bool allFinite(const platform::RecordingGraphics &g)
{
    for (const auto &p : g.primitives()) {
        for (const QPointF &q : p.points) {
            if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
                return false;
        }
        if (!std::isfinite(p.rect.x()) || !std::isfinite(p.rect.width()) || !std::isfinite(p.startAngle)
            || !std::isfinite(p.sweepAngle))
            return false;
    }
    return true;
}

} // namespace

// Millimetres become screen pixels as mm / spacing * zoom. In the third row x gives 25.4 / 0.1 * 2
// = 508, while y uses its own zoom of 1.5 and gives 381. The spacing counts only when both axes
// have one; otherwise a millimetre is taken as an image pixel.
TEST(NuccaGeometry, MillimetresToScreen)
{
    const platform::Rect image(0, 0, 1000, 1000);
    struct Row {
        platform::Rect display;
        float sx, sy;
        double mm, x, y;
    };
    const Row rows[] = {
        {platform::Rect(0, 0, 1000, 1000), 0.1f, 0.1f, 25.4, 254, 254},
        {platform::Rect(0, 0, 2000, 2000), 0.1f, 0.1f, 25.4, 508, 508},
        {platform::Rect(0, 0, 2000, 1500), 0.1f, 0.1f, 25.4, 508, 381}, // the larger zoom; y its own
        {platform::Rect(0, 0, 1000, 1000), 0, 0, 25.4, 25.4, 25.4},     // no spacing: mm as pixels
        {platform::Rect(0, 0, 1000, 1000), 0.1f, 0, 25.4, 25.4, 25.4},  // one axis 0: none
        {platform::Rect(0, 0, 1000, 1000), 0.25f, 0.5f, 10, 40, 20},    // Pixel Spacing 0.5\0.25
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.display.width());
        EXPECT_NEAR(nucca::MillimetresToScreen(r.display, image, r.mm, r.sx, r.sy), r.x, 1e-3);
        EXPECT_NEAR(nucca::MillimetresToScreenY(r.display, image, r.mm, r.sx, r.sy), r.y, 1e-3);
    }
}

// Checks the helpers for circles through a chord with plain numbers, without drawing: the centre
// from two ends and a radius, the chord's ends by flip state, then the start and sweep of the arc.
TEST(NuccaGeometry, ChordsAndArcs)
{
    const auto centre = [](QPointF a, QPointF b, double r) { return nucca::GetChordCircleCentre(a, b, r); };
    // The centre lies sqrt(35 * 35 - 30 * 30) = 18.03 from the chord's middle, on the right-hand
    // side when going from the first end to the second on the screen: below a chord drawn left to
    // right, left of one drawn downward. The order of the ends therefore matters.
    EXPECT_TRUE(near(centre({-30, 0}, {30, 0}, 35), QPointF(0, 18.03), 0.005));
    // With the radius equal to half the chord the square root is 0 and the centre is the chord's
    // middle.
    EXPECT_TRUE(near(centre({-30, 0}, {30, 0}, 30), QPointF(0, 0), 1e-9));
    EXPECT_TRUE(near(centre({0, -30}, {0, 30}, 35), QPointF(-18.03, 0), 0.005));

    // Flips 0 and 1 take the horizontal middle line of the square, 2 and 3 the vertical one. A
    // flip outside 0 to 3 gives the point (0, 0).
    const QRectF square(-30, -30, 60, 60);
    EXPECT_EQ(nucca::GetChordStart(square, 0), QPointF(-30, 0));
    EXPECT_EQ(nucca::GetChordEnd(square, 1), QPointF(30, 0));
    EXPECT_EQ(nucca::GetChordStart(square, 2), QPointF(0, -30));
    EXPECT_EQ(nucca::GetChordEnd(square, 3), QPointF(0, 30));
    EXPECT_EQ(nucca::GetChordStart(square, 7), QPointF(0, 0));

    // The 60 mm arc between the strip edges at ±30: from 240 sweeping 60 over the top; the
    // other flips turn it.
    struct Row {
        int flip;
        QPointF p1, p2;
        double radius;
        float start, sweep;
    };
    // Angles are degrees with y down, so 270 points up. For radius 60 the half angle is asin(30 /
    // 60) = 30, which gives 270 - 30 = 240 sweeping 60. Flip 1 runs from -240 to -300 through the
    // bottom, flip 2 through the right, flip 3 through the left.
    const Row rows[] = {
        {0, {-30, 0}, {30, 0}, 60, 240, 60},  {1, {-30, 0}, {30, 0}, 60, -240, -60},
        {2, {0, -30}, {0, 30}, 60, 330, 60},  {3, {0, -30}, {0, 30}, 60, 150, 60},
        {0, {-30, 0}, {30, 0}, 30, 180, 180}, // the base circle: a half circle
        // A radius below half the chord: a half circle toward the opening.
        {0, {-30, 0}, {30, 0}, 20, 180, 180}, {1, {-30, 0}, {30, 0}, 20, -180, -180},
        {2, {0, -30}, {0, 30}, 20, 270, 180}, {3, {0, -30}, {0, 30}, 20, 90, 180},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.flip) + " " + std::to_string(r.radius));
        float start = 0, sweep = 0;
        const QRectF circle = nucca::GetArcFromChord(r.p1, r.p2, r.radius, r.flip, &start, &sweep);
        EXPECT_NEAR(start, r.start, 0.01);
        EXPECT_NEAR(sweep, r.sweep, 0.01);
        // No circle with a radius under 30 can pass through ends 60 apart. The returned rectangle
        // is then empty, though start and sweep still describe a half circle, so a caller has to
        // look at the rectangle before drawing with it.
        EXPECT_EQ(circle.isEmpty(), r.radius < 30);
    }
}

// Checks the ruler's lines, its numbers and its frame at flip 0, then the frame on other spacings
// and flips, and last the area in which a press takes hold of it.
TEST(NuccaFaces, Relatoscope)
{
    const auto a = placed<CAnnoRelatoscope>();
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    EXPECT_TRUE(hasLine(g, {0, -723.9}, {0, 723.9}));
    EXPECT_TRUE(hasLine(g, {0, -640.08}, {254, -640.08}));
    // Each side of the centre line is divided into 24 steps over 254 px. Every fifth tick starts
    // 15.24 px higher than the others, and all of them end at -530.86; k = 5 gives the long ticks
    // at x = 52.92 and -52.92.
    for (int k = 1; k <= 24; ++k) {
        SCOPED_TRACE(k);
        const double x = k * 254.0 / 24;
        EXPECT_TRUE(hasLine(g, {x, k % 5 == 0 ? -576.58 : -561.34}, {x, -530.86}));
        EXPECT_TRUE(hasLine(g, {-x, k % 5 == 0 ? -576.58 : -561.34}, {-x, -530.86}));
    }
    EXPECT_NEAR(254.0 / 24, 10.583, 0.001);
    EXPECT_EQ(g.texts(), (QStringList {"5", "10", "15", "20", "5", "10", "15", "5", "10", "15", "5", "10", "15", "20",
                                       "5", "10", "5", "10"}));
    const auto frames = g.ofKind(Kind::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    // The frame is centred on R: 332.4 mm wide gives 1662 px to either side, and 144.78 mm high
    // gives 723.9 px above and below, the same reach as the centre line.
    const QRectF frame = frames[0].rect.translated(-kR);
    EXPECT_NEAR(frame.left(), -1662, 0.01);
    EXPECT_NEAR(frame.width(), 3324, 0.01);
    EXPECT_NEAR(frame.top(), -723.9, 0.01);
    EXPECT_NEAR(frame.height(), 1447.8, 0.01);

    // The frame's size on other spacings; the same frame in every flip state.
    const platform::Rect small(0, 0, 1000, 1000);
    // Without spacing the millimetres are taken as pixels, so the size in millimetres appears
    // unchanged.
    const auto plain = placed<CAnnoRelatoscope>(0, 0);
    EXPECT_NEAR(plain->FrameRect(small, small, QPointF()).width(), 332.4, 1e-3);
    EXPECT_NEAR(plain->FrameRect(small, small, QPointF()).height(), 144.78, 1e-3);
    // Both sides are divided by the x spacing: 332.4 / 0.25 = 1329.6 and 144.78 / 0.25 = 579.12.
    // The frame thus keeps its shape on oblong pixels; the y spacing of 0.5 would have given a
    // height of 289.56.
    const auto oblong = placed<CAnnoRelatoscope>(0.25f, 0.5f);
    EXPECT_NEAR(oblong->FrameRect(small, small, QPointF()).width(), 1329.6, 1e-2);
    EXPECT_NEAR(oblong->FrameRect(small, small, QPointF()).height(), 579.12, 1e-2);
    for (const int flip : {2, 3}) {
        SCOPED_TRACE(flip);
        // Loaded turned and never drawn: grabbed where the frame is.
        CAnnoRelatoscope turned;
        // Goes through ToString so that the flip is read back from a written record. The spacing
        // is not part of the record and has to be given again on the next line.
        ASSERT_TRUE(turned.FromString(placed<CAnnoRelatoscope>(0.1f, 0.1f, flip)->ToString()));
        turned.SetPixelSpacing(0.1f, 0.1f);
        // The hit test comes before the first Draw, so it must work the frame out for itself and
        // not rely on what a paint left behind. The point also tells the frame from a turned one:
        // with its sides exchanged it would reach only 723.9 px sideways, and 1600 would lie
        // outside.
        EXPECT_EQ(turned.HitTest(QPoint(2000 + 1600, 2000 + 700), kDisplay, kImage), CAnno::StateWhole);
        platform::RecordingGraphics t;
        turned.Draw(t, kDisplay, kImage);
        ASSERT_EQ(t.ofKind(Kind::Rectangle).size(), 1u);
        EXPECT_EQ(t.ofKind(Kind::Rectangle)[0].rect, frames[0].rect);
    }
    // One pixel outside the frame misses; inside, away from any line, grabs the whole tool.
    const platform::Rect edge = geo::toRect(frames[0].rect);
    EXPECT_EQ(a->HitTest(QPoint(edge.right + 1, 2000), kDisplay, kImage), CAnno::StateIdle);
    EXPECT_EQ(a->HitTest(QPoint(edge.left - 1, 2000), kDisplay, kImage), CAnno::StateIdle);
    EXPECT_EQ(a->HitTest(QPoint(2000 + 1650, 2000 + 710), kDisplay, kImage), CAnno::StateWhole);
    // A hit on the whole tool reports -2 as its selected point, whereas a hit on a point reports
    // that point's index, as the cephalometer's handle does with 0.
    EXPECT_EQ(a->GetSelectedPoint(), -2);
}

// The face is symmetric about the vertical through R, so most figures below come in pairs with x
// negated. The apex and the meeting point are read after the paint.
TEST(NuccaFaces, Cephalometer)
{
    const auto a = placed<CAnnoCephalometer>();
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    const auto grids = g.ofKind(Kind::Rectangle);
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_EQ(grids[0].rect.translated(-kR), QRectF(-790, -700, 340, 900));
    EXPECT_EQ(grids[1].rect.translated(-kR), QRectF(450, -700, 340, 900));
    // Either point can be unset, so both are tested before they are dereferenced.
    ASSERT_TRUE(a->GetApex() && a->GetMeetingPoint());
    EXPECT_TRUE(near(rel(*a->GetApex()), QPointF(0, -680)));
    EXPECT_TRUE(near(rel(*a->GetMeetingPoint()), QPointF(0, 520)));
    // The guides run from the inner edges of the two grids down to the meeting point.
    EXPECT_TRUE(hasLine(g, {-450, -500}, {0, 520}));
    EXPECT_TRUE(hasLine(g, {450, -500}, {0, 520}));
    EXPECT_TRUE(hasLine(g, {0, 840}, {0, 1125}));
    // The line joins the left guide to the grid's inner edge. At y = -200 the guide has covered
    // 300 of its 1020 px of height, so its x is -450 + 450 * 300 / 1020 = -317.65.
    EXPECT_TRUE(hasLine(g, {-317.65, -200}, {-450, -200}, 0.01));
    // Row 1's index marks, 2.5 mm across the row's lower edge.
    EXPECT_TRUE(hasLine(g, {-585, -612.5}, {-585, -587.5}));
    EXPECT_TRUE(hasLine(g, {-483.33, -612.5}, {-483.33, -587.5}, 0.01));
    // The side arcs: on the circles about (650, -100) and (-650, -100) of radius 1264.9, from 170
    // sweeping 50 and from 10 sweeping -50.
    const auto paths = g.ofKind(Kind::Path);
    ASSERT_EQ(paths.size(), 2u);
    const double r = std::hypot(1200, 400);
    EXPECT_NEAR(r, 1264.9, 0.05);
    const auto onCircle = [&](QPointF c, double degrees) {
        const double t = degrees * M_PI / 180;
        return c + r * QPointF(std::cos(t), std::sin(t));
    };
    // Each arc lies on the far side of R from its centre: the first, about (650, -100), starts
    // near (-596, 120) and ends near (-319, -913). The second mirrors it, so its angles are 180
    // minus the first's: 170 becomes 10 and 220 becomes -40.
    for (size_t i = 0; i < 2; ++i) {
        const QPainterPath &outline = paths[i].outline;
        const QPointF c(i == 0 ? 650 : -650, -100);
        const double from = i == 0 ? 170 : 10, to = i == 0 ? 220 : -40;
        // Within a pixel: the path's curves approximate the arc.
        EXPECT_TRUE(near(rel(outline.elementAt(0)), onCircle(c, from), 1)) << i;
        EXPECT_TRUE(near(rel(outline.currentPosition()), onCircle(c, to), 1)) << i;
    }
    // The protractor about (0, 200): the arc of radius 900 from 250 sweeping 40, 81 ticks from
    // 890 (every half degree), 880 (whole degrees) and 870 (every 5, labelled) out to 900.
    const auto arcs = g.ofKind(Kind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    // The square of side 1800 is the circle of radius 900 about (0, 200). From 250 to 290 the arc
    // is centred on 270, straight up, and its highest point is level with the tops of the grids.
    EXPECT_EQ(arcs[0].rect.translated(-kR), QRectF(-900, -700, 1800, 1800));
    EXPECT_EQ(arcs[0].startAngle, 250);
    EXPECT_EQ(arcs[0].sweepAngle, 40);
    const auto at = [](double degrees, double radius) {
        const double t = degrees * M_PI / 180;
        return QPointF(0, 200) + radius * QPointF(std::cos(t), std::sin(t));
    };
    int ticks = 0;
    for (int i = 0; i <= 80; ++i) {
        const double d = 250 + 0.5 * i;
        // The line from 890 is counted at whole degrees too, where a longer line lies over it;
        // that is why the count reaches all 81 positions. Ticks at multiples of 5 degrees fall on
        // i = 0, 10 and so on to 80, nine of them, one for each number.
        ticks += hasLine(g, at(d, 890), at(d, 900));
        if (i % 10 == 0) {
            EXPECT_TRUE(hasLine(g, at(d, 870), at(d, 900))) << i;
        } else if (i % 2 == 0) {
            EXPECT_TRUE(hasLine(g, at(d, 880), at(d, 900))) << i;
        }
    }
    EXPECT_EQ(ticks, 81);
    EXPECT_EQ(g.texts(), (QStringList {"20", "15", "10", "5", "0", "5", "10", "15", "20"}));

    // Grabbed by its handle only.
    EXPECT_EQ(a->HitTest(QPoint(2000, 2000), kDisplay, kImage), CAnno::StateHandle);
    EXPECT_EQ(a->GetSelectedPoint(), 0);
    // The point lies inside the left grid, yet it misses: a press on the face leaves the
    // instrument alone.
    EXPECT_EQ(a->HitTest(QPoint(2000 - 600, 2000 - 300), kDisplay, kImage), CAnno::StateIdle);

    // A reference point 45 mm right of the screen's origin on its top row: the left grid's
    // inner edge falls on (0, 0), the guides and the protractor are drawn all the same.
    const auto corner = placed<CAnnoCephalometer>();
    // Image y 4000 is the top row, so the point shows at (450, 0). A coordinate of 0 is a position
    // like others and must not be read as a missing one.
    corner->CopyPoints({QPoint(450, 4000)});
    platform::RecordingGraphics c;
    corner->Draw(c, kDisplay, kImage);
    EXPECT_EQ(c.ofKind(Kind::Arc).size(), 1u);
    ASSERT_TRUE(corner->GetMeetingPoint());
    EXPECT_TRUE(near(*corner->GetMeetingPoint(), QPointF(450, 520)));
}

TEST(NuccaFaces, CephalometerNumbersNeverMeet)
{
    // At 10 px a millimetre the protractor's 5 degrees stand 78 px apart and every number shows;
    // smaller, every other one, then the ends and the 0; tiny, none.
    struct Case {
        float spacing;
        bool all;
    };
    // The spacings give 10, 2 and 1 px a millimetre. On the arc of radius 90 mm, 5 degrees then
    // span about 78, 16 and 8 px, so from the second case on there is no room for all nine
    // numbers.
    for (const Case c : {Case {0.1f, true}, Case {0.5f, false}, Case {1.0f, false}}) {
        SCOPED_TRACE(c.spacing);
        const auto a = placed<CAnnoCephalometer>(c.spacing, c.spacing);
        EXPECT_EQ(labelclearance::faultsOf(*a, kDisplay, kImage).join('\n').toStdString(), "");
        // Which numbers are drawn depends on their measured widths, so the surface is given the Qt
        // text measurer in place of its fixed metrics.
        platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
        a->Draw(g, kDisplay, kImage);
        const QStringList texts = g.texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("0"))) << texts.join('|').toStdString();
        if (c.all)
            EXPECT_EQ(texts, (QStringList {"20", "15", "10", "5", "0", "5", "10", "15", "20"}));
        else
            EXPECT_LT(texts.size(), 9) << texts.join('|').toStdString();
        // What shows stays symmetric about the 0.
        QStringList reversed = texts;
        // The numbers are drawn from one end of the arc to the other, so a symmetric choice reads
        // the same backwards. A number dropped on one side alone would fail here.
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(texts, reversed);
    }
    // At a quarter of a pixel per millimetre, 5 degrees span about 2 px, and even the 0 is left
    // out.
    const auto tiny = placed<CAnnoCephalometer>(4.0f, 4.0f);
    platform::RecordingGraphics g(&platform::QtTextMeasurer::instance());
    tiny->Draw(g, kDisplay, kImage);
    EXPECT_EQ(g.texts(), QStringList());
}

// Checks the arcs about R, the second family of arcs, the area that can be grabbed in each flip
// state, and what a changed base radius does to a clone, to drawing and to hits.
TEST(NuccaFaces, Circumscale)
{
    const auto a = placed<CAnnoCircumscale>();
    platform::RecordingGraphics g;
    a->Draw(g, kDisplay, kImage);
    const auto arcs = g.ofKind(Kind::Arc);
    // 19 arcs about R come first, then the 7 offset arcs; the indexes below rely on that order.
    ASSERT_EQ(arcs.size(), 26u);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arcs[size_t(i)].rect.center(), kR);
        // The radii go from 30 to 120 mm in steps of 5 mm, with the odd ones dashed. Even arcs
        // fall on whole centimetres, and the ten numbers 3 to 12 are those radii in centimetres.
        EXPECT_NEAR(arcs[size_t(i)].rect.width() / 2, 300 + 50 * i, 1e-3);
        EXPECT_EQ(arcs[size_t(i)].pen->dashStyle, i % 2 ? platform::DashStyle::Dash : platform::DashStyle::Solid);
        // Each ends on the strip's edges x = ±300.
        const double s = arcs[size_t(i)].startAngle * M_PI / 180, e = (arcs[size_t(i)].startAngle + arcs[size_t(i)].sweepAngle) * M_PI / 180;
        const double radius = arcs[size_t(i)].rect.width() / 2;
        // The arcs run from the left edge to the right one. Since y points down, a negative sine
        // at the middle angle means that the arc passes above R and not below it.
        EXPECT_NEAR(radius * std::cos(s), -300, 0.05);
        EXPECT_NEAR(radius * std::cos(e), 300, 0.05);
        EXPECT_LT(std::sin((s + e) / 2), 0); // over the top
    }
    EXPECT_NEAR(arcs[0].startAngle, 180, 1e-3);
    EXPECT_NEAR(arcs[0].sweepAngle, 180, 1e-3);
    EXPECT_NEAR(arcs[6].startAngle, 240, 1e-3);
    EXPECT_NEAR(arcs[6].sweepAngle, 60, 1e-3);
    EXPECT_EQ(g.texts(), (QStringList {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // The numbers start 1 mm outside the strip's right edge, at 300 + 10 px.
    for (const auto &t : g.ofKind(Kind::Text))
        EXPECT_NEAR(t.rect.left() - kR.x(), 310, 1e-3) << t.text.toStdString();
    // The second family about (0, -200): r 200 between the base circle's crossings, through R.
    EXPECT_EQ(arcs[19].rect.translated(-kR), QRectF(-200, -400, 400, 400));
    // The circle about (0, -200) meets the base circle of radius 300 at y = -225 and x = ±198.43.
    // Seen from its centre the left crossing is at -172.82 degrees. The negative sweep goes the
    // long way, through the lowest point, which is R, and ends at -367.18, the right crossing.
    EXPECT_NEAR(arcs[19].startAngle, -172.82, 0.01);
    EXPECT_NEAR(arcs[19].sweepAngle, -194.36, 0.01);
    EXPECT_EQ(a->OffsetArcs().size(), 7u);

    // The scale area by flip state; a press 50 mm above R grabs the gauge, 40 mm beside it not.
    struct Area {
        int flip;
        QRectF mm;
    };
    // The area ends where the outermost arc, of radius 120, meets the strip's edges 30 mm off the
    // axis, and not at the arc's top at 120.
    const double far = std::sqrt(120.0 * 120 - 30 * 30);
    EXPECT_NEAR(far, 116.19, 0.005);
    // The long side points up, down, right and left for flips 0 to 3, and the area reaches 20 mm
    // past R on the opposite side.
    const Area areas[] = {{0, QRectF(QPointF(-30, -far), QPointF(30, 20))},
                          {1, QRectF(QPointF(-30, -20), QPointF(30, far))},
                          {2, QRectF(QPointF(-20, -30), QPointF(far, 30))},
                          {3, QRectF(QPointF(-far, -30), QPointF(20, 30))}};
    for (const Area &area : areas) {
        SCOPED_TRACE(area.flip);
        const auto turned = placed<CAnnoCircumscale>(0.1f, 0.1f, area.flip);
        platform::RecordingGraphics t;
        turned->Draw(t, kDisplay, kImage);
        const QRectF got = turned->GetScaleArea().translated(-kR);
        EXPECT_NEAR(got.left(), area.mm.left() * 10, 0.1);
        EXPECT_NEAR(got.right(), area.mm.right() * 10, 0.1);
        EXPECT_NEAR(got.top(), area.mm.top() * 10, 0.1);
        EXPECT_NEAR(got.bottom(), area.mm.bottom() * 10, 0.1);
        EXPECT_TRUE(allFinite(t));
    }
    EXPECT_EQ(a->HitTest(QPoint(2000, 2000 - 500), kDisplay, kImage), CAnno::StateWhole);
    EXPECT_EQ(a->GetSelectedPoint(), -2);
    // 40 mm beside R is past the strip's edge at 30 mm.
    EXPECT_EQ(a->HitTest(QPoint(2000 + 400, 2000), kDisplay, kImage), CAnno::StateIdle);

    // A clone keeps the base radius; a base radius of 0 draws what it can, nothing undefined.
    a->SetBaseRadius(25);
    const std::unique_ptr<CAnno> clone = CAnnoTypeRegistry::CloneOf(*a);
    auto *copy = dynamic_cast<CAnnoCircumscale *>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBaseRadius(), 25);
    a->SetBaseRadius(0);
    // The clone must carry the 0 over as well, since the drawing and the hit test below are made
    // on it.
    const std::unique_ptr<CAnno> zero = CAnnoTypeRegistry::CloneOf(*a);
    platform::RecordingGraphics z;
    zero->Draw(z, kDisplay, kImage);
    EXPECT_TRUE(allFinite(z));
    // The same press took hold of the gauge above, before its base radius was changed.
    EXPECT_EQ(zero->HitTest(QPoint(2000, 1500), kDisplay, kImage), CAnno::StateIdle);
}

// Covers the saved text of an instrument: a round trip, an empty field, records that must be
// refused, and how the container treats them. Drawing at very small and very large zooms follows.
TEST(NuccaFaces, RecordsAndExtremeZoom)
{
    const auto c = placed<CAnnoCephalometer>();
    // The bar separates the fields of a record and the semicolon the records of a list, so a
    // creator holding both shows that the writer encodes them. Without that the later fields would
    // shift and the list below would be split inside this record.
    c->SetCreator(QStringLiteral("a|b;c"));
    c->SetCreationTime(45000.5);
    const QString record = c->ToString();
    CAnnoCephalometer read;
    ASSERT_TRUE(read.FromString(record)) << record.toStdString();
    EXPECT_EQ(read.ToString(), record);
    EXPECT_EQ(read.GetCreator(), QStringLiteral("a|b;c"));
    // An empty creator keeps every later field in its place.
    CAnnoCircumscale empty;
    ASSERT_TRUE(empty.FromString(QStringLiteral("550|0|1.0||1|60|Segoe UI|255|2|65280|3|10|20|")));
    // The flip is the field at index 10, just before the point; an empty creator that was skipped
    // would move each later field one place to the left.
    EXPECT_EQ(empty.GetFlipState(), 3);
    EXPECT_EQ(empty.GetPoints(), std::vector<QPoint> {QPoint(10, 20)});
    EXPECT_EQ(empty.GetThickness(), 2);
    // In order: no point, two points, a flip of 7, a flip of -1, and a point without its y. One
    // point and a flip from 0 to 3 are required, and a refused record must leave no points in the
    // object.
    for (const char *bad : {"551|0|1.0|a|0|60|S|0|1|0|0|", "551|0|1.0|a|2|60|S|0|1|0|0|1|1|2|2|",
                            "551|0|1.0|a|1|60|S|0|1|0|7|1|1|", "551|0|1.0|a|1|60|S|0|1|0|-1|1|1|",
                            "551|0|1.0|a|1|60|S|0|1|0|0|1|"}) {
        SCOPED_TRACE(bad);
        CAnnoCephalometer x;
        EXPECT_FALSE(x.FromString(QString::fromLatin1(bad)));
        EXPECT_EQ(x.GetPointCount(), 0);
    }
    // Kept as written by the image's list, shown nowhere.
    CAnnoContainer container;
    // The first record has a flip of 7 and cannot be read; the second is good. One annotation is
    // therefore listed, but saving must still write the first record's text, or opening and saving
    // an image would lose it.
    container.LoadAnnotations(QStringLiteral("551|0|1.0|a|1|60|S|0|1|0|7|1|1|;") + record + QLatin1Char(';'));
    EXPECT_EQ(container.GetAnnotationCount(), 1);
    EXPECT_TRUE(container.SaveAnnotations().contains(QStringLiteral("551|0|1.0|a|1|60|S|0|1|0|7|1|1|")));

    // Zoom 0.01 and 50: all drawn without an undefined coordinate.
    for (const double zoom : {0.01, 50.0}) {
        SCOPED_TRACE(zoom);
        // The display becomes 40 px wide at the small zoom and 200000 px at the large one.
        const platform::Rect display(0, 0, int(4000 * zoom), int(4000 * zoom));
        // A vector of unique_ptr cannot be filled from an initializer list, which would copy its
        // elements, so a lambda called on the spot builds it.
        const std::vector<std::unique_ptr<CAnnoNucca>> tools = [] {
            std::vector<std::unique_ptr<CAnnoNucca>> v;
            v.push_back(placed<CAnnoCircumscale>());
            v.push_back(placed<CAnnoCephalometer>());
            v.push_back(placed<CAnnoRelatoscope>());
            return v;
        }();
        for (const auto &tool : tools) {
            platform::RecordingGraphics g;
            EXPECT_TRUE(tool->Draw(g, display, kImage));
            EXPECT_TRUE(allFinite(g)) << tool->GetType();
            // The finite check passes on an empty surface, so it needs this one beside it.
            EXPECT_FALSE(g.primitives().empty()) << tool->GetType();
        }
    }
}

namespace {

// These are the codes a cell takes to choose a tool. They differ from the type numbers 550 to 553
// that open a record and from the command numbers the viewer frame takes.
constexpr int kCircumscaleCode = 50, kCephalometerCode = 51, kRelatoscopeCode = 52, kVertexSquareCode = 53;

// Gives null both when nothing is in progress and when the annotation in progress is of another
// family, so callers check the result first.
CAnnoNucca *currentOf(spinetest::Cell &cell)
{
    return dynamic_cast<CAnnoNucca *>(cell.annotations()->GetCurrent());
}

} // namespace

// Takes the four tools through a real cell: chosen, following the pointer, placed by one click,
// then turned with the image. The steps build on each other, since placed instruments stay in the
// list and count in the later checks.
TEST(NuccaTools, ChosenFollowingPlacedTurned)
{
    spinetest::Cell cell(512, 512, QStringLiteral("0.5\\0.5"));
    ASSERT_TRUE(cell.ok());
    const CUIInstanceDisplayStatus &s = cell.cell()->GetDisplayStatus();
    // The cephalometer exists as soon as its tool is chosen; its first frame stays out of view.
    cell.annotations()->SetCreator(QStringLiteral("admin"));
    // The creator is set before the tool is chosen because choosing it already makes the
    // annotation, whose record is expected to name admin.
    cell.selectTool(kCephalometerCode);
    auto *ceph = dynamic_cast<CAnnoCephalometer *>(currentOf(cell));
    ASSERT_NE(ceph, nullptr);
    EXPECT_EQ(ceph->GetState(), CAnno::StateCollecting);
    // Called for the paint it makes, not for the texts: the apex is read from what the paint
    // worked out.
    cell.texts();
    ASSERT_TRUE(ceph->GetApex());
    // Before the pointer has moved there is no place to show the face at, so its first frame is
    // drawn far left of the display.
    EXPECT_NEAR(ceph->GetApex()->x(), -10000, 0.01);
    EXPECT_EQ(ceph->GetPlacementMarker(), QPointF(0, 0));
    cell.move({256, 256});
    cell.texts();
    const QPointF cursor(cell.screen({256, 256}));
    EXPECT_NEAR(ceph->GetApex()->x(), cursor.x(), 0.01);
    cell.click({256, 256});
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 1);
    const QString record = cell.annotations()->GetAnnotation(0)->ToString();
    EXPECT_TRUE(record.startsWith(QStringLiteral("551|0|"))) << record.toStdString();
    // The style of the tool's entry in the style table (2 px here).
    EXPECT_TRUE(record.endsWith(QStringLiteral("|admin|1|60|Segoe UI|16777215|2|16777215|0|256|256|"))) << record.toStdString();
    EXPECT_TRUE(record.section(QLatin1Char('|'), 3, 3) == QStringLiteral("admin")) << record.toStdString();

    // The relatoscope follows the cursor from its first frame.
    cell.selectTool(kRelatoscopeCode);
    auto *ruler = dynamic_cast<CAnnoRelatoscope *>(currentOf(cell));
    ASSERT_NE(ruler, nullptr);
    cell.move({200, 300});
    platform::RecordingGraphics g;
    cell.annotations()->Draw(g, s.imageArea, s.imageRect);
    const QPointF at(cell.screen({200, 300}));
    bool centred = false;
    // The placed cephalometer is painted too and draws two rectangles of its own, so all are
    // searched for one centred on the cursor. The tolerance of 0.6 allows for the cursor being a
    // whole pixel.
    for (const auto &frame : g.ofKind(Kind::Rectangle))
        centred = centred || near(frame.rect.center(), at, 0.6);
    EXPECT_TRUE(centred);

    // The circumscale turns with the image: mirrored top to bottom it opens downward, turned
    // clockwise from there to the right.
    cell.selectTool(kCircumscaleCode);
    ASSERT_NE(dynamic_cast<CAnnoCircumscale *>(currentOf(cell)), nullptr);
    cell.click({256, 200});
    // The cephalometer and the circumscale; the relatoscope was moved about but not clicked, so it
    // is not in the list.
    ASSERT_EQ(cell.annotations()->GetAnnotationCount(), 2);
    CAnno *gauge = nullptr;
    // Looked up by type, so that the check does not depend on the order of the list.
    for (int i = 0; i < cell.annotations()->GetAnnotationCount(); ++i) {
        if (cell.annotations()->GetAnnotation(i)->GetType() == CAnno::AnnoCircumscale)
            gauge = cell.annotations()->GetAnnotation(i);
    }
    ASSERT_NE(gauge, nullptr);
    cell.cell()->GetInstance()->RotateOrFlip(kOpMirrorTopBottom);
    QCoreApplication::processEvents();
    EXPECT_EQ(gauge->GetFlipState(), 1);
    EXPECT_EQ(gauge->ToString().section(QLatin1Char('|'), 10, 10), QStringLiteral("1"));
    // The second mirroring undoes the first, so the turn to the right starts from a gauge that
    // opens upward and leaves it opening to the right, flip 2.
    cell.cell()->GetInstance()->RotateOrFlip(kOpMirrorTopBottom);
    cell.cell()->GetInstance()->RotateOrFlip(kOpTurnRight);
    QCoreApplication::processEvents();
    EXPECT_EQ(gauge->GetFlipState(), 2);

    // The vertex square writes its name at the cursor and is never selected.
    cell.selectTool(kVertexSquareCode);
    ASSERT_NE(dynamic_cast<CAnnoVertexSquare *>(currentOf(cell)), nullptr);
    cell.move({100, 100});
    EXPECT_TRUE(cell.texts().contains(QStringLiteral("Vertex Square")));
    cell.click({100, 100});
    CAnno *square = nullptr;
    for (int i = 0; i < cell.annotations()->GetAnnotationCount(); ++i) {
        if (cell.annotations()->GetAnnotation(i)->GetType() == CAnno::AnnoVertexSquare)
            square = cell.annotations()->GetAnnotation(i);
    }
    ASSERT_NE(square, nullptr);
    // The press is on the square's own point, where a hit would be expected if it could be
    // selected.
    EXPECT_EQ(square->HitTest(cell.screen({100, 100}), s.imageArea, s.imageRect), CAnno::StateIdle);
    const QString saved = cell.annotations()->SaveAnnotations();
    // The square is left out of the saved text altogether; an empty record in its place would show
    // as two semicolons in a row or one at the start.
    EXPECT_FALSE(saved.contains(QStringLiteral(";;")) || saved.startsWith(QLatin1Char(';'))) << saved.toStdString();
    // A point or a size may well read 553 (or end in it); only a record's type field says what it is.
    for (const QString &one : saved.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        EXPECT_NE(one.section(QLatin1Char('|'), 0, 0), QStringLiteral("553")) << saved.toStdString();
}

namespace {

// The environment variable through which the parent test hands its folder to the child process.
constexpr char kNuccaChild[] = "ZAVRIX_NUCCA_FOLDER";

// Both processes must name the same image, so this file name has to match the one the parent
// passes to makeImage.
QString nuccaImage(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("skull.dcm"));
}

} // namespace

// The first half of the restart test, run in a process of its own: it places the four tools,
// mirrors the image and closes the viewer, leaving the review file and the expected text in the
// folder. Without the variable it is skipped, so an ordinary run of all tests passes over it.
TEST(NuccaAcrossARestartChild, PlaceEachAndQuit)
{
    const QString folder = qEnvironmentVariable(kNuccaChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by NuccaAcrossARestart";
    const ProcessObjectsScope processObjects;
    const QString file = nuccaImage(folder);
    const QString reviewFile = QDir(folder).filePath(QLatin1String(kReviewStudyFileName));
    // The settings and the saved text are declared outside the block because they must outlive the
    // viewer host, which holds a pointer to the settings and runs the saver that reads them.
    _USER_PARAM_ config;
    QString saved;
    {
        spinetest::ViewerHost host(&config);
        host.setReviewSaver([&] { saveReviewStudyFile(reviewFile, config.Config.ReviewStudyTable); });
        ASSERT_TRUE(host.open({file}));
        const std::pair<int, QPoint> tools[] = {
            {14330, {256, 300}}, {14332, {256, 256}}, {14334, {250, 200}}, {14336, {100, 100}}};
        for (const auto &[command, at] : tools) {
            EXPECT_TRUE(host.frame()->onCommand(command));
            host.clicks(file, {at});
        }
        // All four are in the list here, but the parent expects three after the restart, as the
        // vertex square is not written to the saved text.
        EXPECT_EQ(host.annotationsOf(file)->GetAnnotationCount(), 4);
        host.instanceOf(file)->RotateOrFlip(kOpMirrorTopBottom);
        // Taken after the mirroring, so the expected text already holds flip 1.
        saved = host.annotationsOf(file)->SaveAnnotations();
    }
    for (const char *expected : {"550|0|", "551|0|", "552|0|"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(expected))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("553|")) || saved.contains(QStringLiteral(";;")));
    // Written apart from the review file, so the parent has a text to compare with that did not
    // pass through that file's writer and reader.
    QFile out(reviewFile + QStringLiteral(".expected"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(saved.toUtf8());
}

// The second half: runs the child, then opens the same image in this process with settings read
// from the child's review file. No memory is shared, so whatever comes back was stored on disk.
TEST(NuccaAcrossARestart, TypePointFlipAndStyleComeBack)
{
    QTemporaryDir folder;
    const QString file = spinetest::makeImage(folder.path(), 512, 512, QStringLiteral("0.5\\0.5"), QStringLiteral("skull.dcm"));
    // Waits for the child and asserts its success; the files read below exist only after that.
    ASSERT_TRUE(spinetest::runChild(QStringLiteral("NuccaAcrossARestartChild.*"), kNuccaChild, folder.path()));
    const QString reviewFile = folder.filePath(QLatin1String(kReviewStudyFileName));
    QFile expected(reviewFile + QStringLiteral(".expected"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QString before = QString::fromUtf8(expected.readAll());
    const ProcessObjectsScope processObjects;
    _USER_PARAM_ config;
    // The review table must be filled before the host opens the image, since the saved annotations
    // come from it.
    ASSERT_TRUE(readReviewStudyFile(reviewFile, config.Config.ReviewStudyTable));
    spinetest::ViewerHost host(&config);
    ASSERT_TRUE(host.open({file}));
    EXPECT_EQ(host.annotationsOf(file)->GetAnnotationCount(), 3);
    // Comparing the whole text covers type, point, flip and style at once, and the order of the
    // records too.
    EXPECT_EQ(host.annotationsOf(file)->SaveAnnotations(), before);
    // Mirrored before the quit: every instrument came back with flip 1.
    for (int i = 0; i < host.annotationsOf(file)->GetAnnotationCount(); ++i)
        EXPECT_EQ(host.annotationsOf(file)->GetAnnotation(i)->GetFlipState(), 1);
}
