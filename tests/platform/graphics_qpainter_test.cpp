// Qt
#include <QImage>
#include <QPainter>
// std
#include <cmath>
#include <functional>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/qpainter_graphics.h"
#include "platform/text_measurer.h"

using namespace platform;

namespace {

const QColor kInk(200, 0, 0);

// Draws on a fresh white image, so whatever differs from white afterwards came from `draw`.
// Smoothing is off unless a test asks for it, which lets opaque ink be judged pixel by pixel.
QImage render(const std::function<void(Graphics &)> &draw, QSize size = QSize(100, 100),
              SmoothingMode smoothing = SmoothingMode::None)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        // The inner block destroys the surface while the painter is still active; only then is the
        // painter ended and the image handed out.
        QPainterGraphics g(painter);
        g.setSmoothingMode(smoothing);
        draw(g);
    }
    painter.end();
    return image;
}

// Any departure from opaque white counts, so a faintly smoothed pixel is ink as well. The point
// must lie inside the image.
bool inked(const QImage &image, QPoint p)
{
    return image.pixel(p) != qRgb(255, 255, 255);
}

// Lengths of the alternating inked and blank runs along row y, starting at the first ink.
std::vector<int> runs(const QImage &image, int y, int from, int to)
{
    std::vector<int> out;
    int x = from;
    while (x < to && !inked(image, {x, y}))
        ++x;
    // With the leading blank skipped, even entries are ink and odd ones are blank. The inner loop
    // accepts at least the pixel it has just read, so the outer one moves on every time. A row
    // without ink gives an empty list, and the last run is cut at `to`, so its length may be
    // short.
    while (x < to) {
        const bool ink = inked(image, {x, y});
        int n = 0;
        while (x < to && inked(image, {x, y}) == ink) {
            ++n;
            ++x;
        }
        out.push_back(n);
    }
    return out;
}

// A pixel and whether it must be inked. The tables mostly set probes on both sides of an edge, so
// that a shape one pixel too large or too small is caught.
struct Probe {
    QPoint at;
    bool ink;
};

// Point at fraction f of the way from the centre of rect to its ellipse, in direction angle
// (degrees, clockwise on screen), computed from the polar form of the ellipse.
QPoint polar(const QRectF &rect, qreal angleDeg, qreal f)
{
    const qreal a = angleDeg * M_PI / 180, rx = rect.width() / 2, ry = rect.height() / 2;
    // The angle is a true direction, not the ellipse's parameter. For half axes 100 and 50 at 45
    // degrees, r is 1 / sqrt(0.5 / 10000 + 0.5 / 2500), about 63.2. Scaling a circle's point at 45
    // degrees instead would land in a direction of about 26.6 degrees, and the probes of the wide
    // pie would test the wrong place.
    const qreal r = 1 / std::sqrt(std::pow(std::cos(a) / rx, 2) + std::pow(std::sin(a) / ry, 2));
    return (rect.center() + QPointF(std::cos(a), std::sin(a)) * r * f).toPoint();
}

} // namespace

TEST(QPainterGraphics, TranslatesGeometryWithItsConventions)
{
    const Pen thin = Pen::of(kInk, 1);
    const Brush ink = Brush::solid(kInk);
    const QRectF circle(20, 20, 60, 60);
    const QRectF wide(10, 10, 200, 100);
    struct Case {
        const char *name;
        std::function<void(Graphics &)> draw;
        std::vector<Probe> probes;
        QSize size = QSize(100, 100);
    };
    const Case cases[] = {
        {"a line at y = 20 covers row 20 only",
         [&](Graphics &g) { g.drawLine(thin, {10, 20}, {80, 20}); },
         {{{50, 20}, true}, {{50, 19}, false}, {{50, 21}, false}, {{10, 20}, true}, {{81, 20}, false}}},
        {"a filled rectangle covers its width and height in pixels",
         [&](Graphics &g) { g.fillRectangle(ink, {10, 10, 20, 20}); },
         {{{10, 10}, true}, {{29, 29}, true}, {{30, 29}, false}, {{29, 30}, false}, {{9, 10}, false}}},
        {"a raster fill excludes the right and bottom edges",
         [&](Graphics &g) { g.gdiFillRect(QRect(10, 10, 20, 20), kInk); },
         {{{10, 10}, true}, {{29, 29}, true}, {{30, 29}, false}, {{29, 30}, false}}},
        {"a raster rectangle draws its outline inside the rectangle",
         [&](Graphics &g) { g.gdiRectangle(kInk, 1, QRect(10, 10, 20, 20)); },
         {{{10, 15}, true}, {{29, 15}, true}, {{15, 29}, true}, {{30, 15}, false}, {{15, 30}, false},
          {{15, 15}, false}}},
        {"a raster line leaves out its last pixel",
         [&](Graphics &g) { g.gdiLine(kInk, 1, {10, 50}, {20, 50}); },
         {{{10, 50}, true}, {{19, 50}, true}, {{20, 50}, false}}},
        {"a raster polyline draws the corner and leaves out only the final pixel",
         [&](Graphics &g) { g.gdiPolyline(kInk, 1, QPolygon({{10, 10}, {20, 10}, {20, 20}})); },
         {{{20, 10}, true}, {{20, 19}, true}, {{20, 20}, false}}},
        {"an arc with a positive sweep turns clockwise on screen",
         [&](Graphics &g) { g.drawArc(Pen::of(kInk, 3), circle, 0, 90); },
         {{polar(circle, 0, 1), true}, {polar(circle, 45, 1), true}, {polar(circle, 90, 1), true},
          {polar(circle, -45, 1), false}, {polar(circle, 135, 1), false}}},
        {"a pie with a positive sweep fills the lower right quarter",
         [&](Graphics &g) { g.fillPie(ink, circle, 0, 90); },
         {{polar(circle, 45, 0.5), true}, {polar(circle, -45, 0.5), false}, {polar(circle, 135, 0.5), false}}},
        {"a pie with a negative sweep fills the upper right quarter",
         [&](Graphics &g) { g.fillPie(ink, circle, 0, -90); },
         {{polar(circle, -45, 0.5), true}, {polar(circle, 45, 0.5), false}}},
        {"a pie starting at 180 sweeping 90 fills the upper left quarter",
         [&](Graphics &g) { g.fillPie(ink, circle, 180, 90); },
         {{polar(circle, 225, 0.5), true}, {polar(circle, 135, 0.5), false}, {polar(circle, 315, 0.5), false}}},
        {"pie angles on an ellipse are directions from its centre",
         [&](Graphics &g) { g.fillPie(ink, wide, 0, 45); },
         {{polar(wide, 40, 0.7), true}, {polar(wide, 5, 0.7), true}, {polar(wide, 50, 0.7), false}},
         QSize(220, 120)},
        {"round caps reach half the pen width past the ends",
         [&](Graphics &g) {
             // Half of the width is 5, so the caps reach from x = 25 to x = 75: the probes at 27
             // and 73 are within them, those at 24 and 76 just beyond.
             Pen pen = Pen::of(kInk, 10);
             pen.startCap = pen.endCap = LineCap::Round;
             g.drawLine(pen, {30, 50}, {70, 50});
         },
         {{{27, 50}, true}, {{73, 50}, true}, {{24, 50}, false}, {{76, 50}, false}}},
        {"flat caps stop at the ends",
         [&](Graphics &g) { g.drawLine(Pen::of(kInk, 10), {30, 50}, {70, 50}); },
         {{{31, 50}, true}, {{28, 50}, false}, {{72, 50}, false}}},
        {"a filled arrow cap puts its tip on the end point",
         [&](Graphics &g) {
             Pen pen = Pen::of(kInk, 2);
             // The cap's size counts in pen widths: 3 x 2 gives 6 pixels each way, with the base
             // at x = 74 and the tip at x = 80. At x = 75 the head is still about 2.5 pixels high
             // on either side of the line, which the probes at y = 51 and y = 48 need.
             pen.endArrow = ArrowCap{3, 3, true};
             g.drawLine(pen, {20, 50}, {80, 50});
         },
         // base 6 pixels back from the tip, 6 pixels wide
         {{{78, 50}, true}, {{75, 51}, true}, {{75, 48}, true}, {{82, 50}, false}, {{72, 54}, false}, {{77, 46}, false}}},
        {"rotation turns clockwise about the given centre",
         [&](Graphics &g) {
             // The box spans x 60 to 80 and y 45 to 55. A quarter turn takes its centre from (70,
             // 50), 20 right of the pivot, to (50, 70), 20 below it, so the old place must stay
             // blank.
             g.rotateAt(90, {50, 50});
             g.fillRectangle(ink, {60, 45, 20, 10});
         },
         {{{50, 70}, true}, {{70, 50}, false}, {{30, 50}, false}}},
        {"an excluded clip rectangle stays blank",
         [&](Graphics &g) {
             // The hole takes columns 40 to 59, so 39 and 60 are the nearest painted ones.
             g.setClip(QRectF(40, 40, 20, 20), ClipMode::Exclude);
             g.fillRectangle(ink, {0, 0, 100, 100});
         },
         {{{50, 50}, false}, {{30, 30}, true}, {{39, 50}, true}, {{40, 50}, false}, {{60, 50}, true}}},
        {"a clip set before a transform stays where it fell",
         [&](Graphics &g) {
             // The order matters: the clip is fixed at device columns 0 to 49 before the shift.
             // The fill then covers 30 to 69, of which 30 to 49 show. A clip that moved along
             // would let column 50 through.
             g.setClip(QRectF(0, 0, 50, 100));
             g.translate(30, 0);
             g.fillRectangle(ink, {0, 0, 40, 100});
         },
         {{{35, 50}, true}, {{49, 50}, true}, {{50, 50}, false}, {{29, 50}, false}}},
        {"save and restore bring the transform back",
         [&](Graphics &g) {
             g.save();
             g.translate(50, 0);
             // Without this the fill would land on columns 50 to 59, where the second probe looks.
             g.restore();
             g.fillRectangle(ink, {0, 0, 10, 10});
         },
         {{{5, 5}, true}, {{55, 5}, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets an image of its own, so no probe can see the ink of another row.
        const QImage image = render(c.draw, c.size);
        for (const Probe &p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.at.x() << "," << p.at.y());
            EXPECT_EQ(inked(image, p.at), p.ink);
        }
    }
}

TEST(QPainterGraphics, KeepsThinLinesCrispWhenSmoothing)
{
    // Pixel centres on integer coordinates: a smoothed 1-pixel line at y = 20 is one solid row,
    // not two half-tone rows.
    const QImage image = render([](Graphics &g) { g.drawLine(Pen::of(Qt::black, 1), {10, 20}, {80, 20}); },
                                QSize(100, 100), SmoothingMode::AntiAlias);
    EXPECT_EQ(QColor(image.pixel(50, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(50, 19)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(50, 21)), QColor(Qt::white));
}

TEST(QPainterGraphics, DashesInMultiplesOfThePenWidth)
{
    struct Case {
        const char *name;
        float width;
        DashStyle style;
        std::vector<float> custom;
        // The table holds pixels, not pen widths: a dash is 3 widths on and 1 off, so width 2
        // gives 6 and 2. In the last row the unit is one pixel rather than the half pixel the
        // width would give.
        std::vector<int> expected; // first runs: on, off, on, ...
    };
    const Case cases[] = {
        {"dash at width 2", 2, DashStyle::Dash, {}, {6, 2, 6, 2}},
        {"dot at width 3", 3, DashStyle::Dot, {}, {3, 3, 3, 3}},
        {"dash dot at width 2", 2, DashStyle::DashDot, {}, {6, 2, 2, 2, 6}},
        {"dash dot dot at width 1", 1, DashStyle::DashDotDot, {}, {3, 1, 1, 1, 1, 1, 3}},
        {"custom 1 on 15 off at width 2", 2, DashStyle::Custom, {1, 15}, {2, 30, 2}},
        {"dot at width 0.5 keeps one-pixel dots", 0.5f, DashStyle::Dot, {}, {1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pen pen = Pen::of(kInk, c.width, c.style);
        pen.dashPattern = c.custom;
        const QImage image = render([&](Graphics &g) { g.drawLine(pen, {10, 50}, {190, 50}); }, QSize(200, 100));
        std::vector<int> got = runs(image, 50, 0, 200);
        // The line goes on to x = 190 and yields more runs than the table lists, so only the
        // leading ones are compared. If there are too few, the list stays short and the comparison
        // fails.
        got.resize(std::min(got.size(), c.expected.size()));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(QPainterGraphics, CapsOnlyTheEndsOfADashedLine)
{
    // Drawn through the outline path: each dash stays flat, and the dash lengths match QPen's.
    for (float width : {2.0f, 0.5f}) {
        SCOPED_TRACE(width);
        Pen pen = Pen::of(kInk, width, DashStyle::Dash);
        pen.startCap = LineCap::Round;
        pen.endCap = LineCap::Flat;
        const QImage image = render([&](Graphics &g) { g.drawLine(pen, {10, 50}, {190, 50}); }, QSize(200, 100));
        const std::vector<int> got = runs(image, 50, 0, 200);
        // The dash unit does not go below one pixel: width 0.5 is expected to give gaps of 1 and
        // dashes of 3, as width 1 would.
        const int unit = width < 1 ? 1 : int(width);
        // Has to stop the test here, because the next check builds a vector from iterators up to
        // begin() + 4, which a shorter list does not have.
        ASSERT_GE(got.size(), 4u);
        // The first run is skipped because the round start cap can lengthen it. The next three are
        // a gap, a full dash and a gap, for width 2 that is 2, 6, 2; round ends on the inner
        // dashes would widen the 6 and narrow the gaps.
        EXPECT_EQ(std::vector<int>(got.begin() + 1, got.begin() + 4), (std::vector<int>{unit, 3 * unit, unit}));
    }
}

TEST(QPainterGraphics, HatchCoversItsShareOfPixels)
{
    struct Case {
        const char *name;
        HatchStyle hatch;
        int perCell; // foreground pixels in each 8 x 8 cell
    };
    for (const Case &c : {Case{"60 percent", HatchStyle::Percent60, 38}, Case{"5 percent", HatchStyle::Percent05, 3}}) {
        SCOPED_TRACE(c.name);
        const QImage image = render(
            [&](Graphics &g) { g.fillRectangle(Brush::hatched(c.hatch, Qt::red, Qt::blue), {0, 0, 64, 64}); });
        int fore = 0, back = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                fore += image.pixel(x, y) == qRgb(255, 0, 0);
                back += image.pixel(x, y) == qRgb(0, 0, 255);
            }
        // The square holds 8 x 8 whole cells, so the count does not depend on where in the pattern
        // the fill starts: 64 x 38 = 2432 pixels for the 60 percent hatch, 64 x 3 = 192 for the
        // other. The second check demands that every pixel is exactly one of the two colours, with
        // no white left and no blend.
        EXPECT_EQ(fore, 64 * c.perCell);
        EXPECT_EQ(fore + back, 64 * 64);
    }
}

TEST(QPainterGraphics, DrawsTextInsideTheMeasuredBox)
{
    const Font font{QStringLiteral("Segoe UI"), 16};
    const QRectF layout(10, 10, 180, 60);
    struct Case {
        const char *name;
        StringAlignment h, v;
    };
    const Case cases[] = {
        {"near near", StringAlignment::Near, StringAlignment::Near},
        {"centre centre", StringAlignment::Center, StringAlignment::Center},
        {"far far", StringAlignment::Far, StringAlignment::Far},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StringFormat format;
        format.alignment = c.h;
        format.lineAlignment = c.v;
        // Filled from inside the lambda while render() runs, so it may be read only after that
        // call has returned.
        TextLayout laidOut;
        const QImage image = render(
            [&](Graphics &g) {
                // Overrides the mode render() has just set, for this drawing alone.
                g.setSmoothingMode(SmoothingMode::AntiAlias);
                laidOut = g.drawString(QStringLiteral("Wgjy 42"), font, Brush::solid(Qt::black), layout, format);
            },
            QSize(200, 80));
        // The box is rounded outwards to whole pixels and given 2 more on each side, room for
        // smoothed edges that spill over.
        const QRect allowed = laidOut.bounds.toAlignedRect().adjusted(-2, -2, 2, 2);
        int ink = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (inked(image, {x, y})) {
                    ++ink;
                    outside += !allowed.contains(x, y);
                }
        // A blank image would have no ink outside the box either, so some ink is required first.
        EXPECT_GT(ink, 20);
        EXPECT_EQ(outside, 0);
    }
}

TEST(QPainterGraphics, FallsBackToDejaVuSansForMissingFaces)
{
    for (const char *face : {"Segoe UI", "Tahoma", "Arial", "Microsoft Sans Serif"}) {
        SCOPED_TRACE(face);
        EXPECT_EQ(resolveFontFamily(QString::fromLatin1(face)), QStringLiteral("DejaVu Sans"));
    }
    EXPECT_EQ(resolveFontFamily(QStringLiteral("DejaVu Sans Mono")), QStringLiteral("DejaVu Sans Mono"));
    // Measuring follows the size, not the screen: twice the pixel size, twice the width.
    const QtTextMeasurer &m = QtTextMeasurer::instance();
    const qreal w10 = m.advance(Font{QStringLiteral("Tahoma"), 10}, QStringLiteral("Measure"));
    const qreal w20 = m.advance(Font{QStringLiteral("Tahoma"), 20}, QStringLiteral("Measure"));
    // A ratio is compared, so the test does not depend on the width of the word in one particular
    // font; the tolerance leaves room for rounded glyph advances.
    EXPECT_NEAR(w20 / w10, 2.0, 0.1);
    // Ten points at 96 dots per inch are 13.33 pixels.
    EXPECT_NEAR(Font::fromPointTenths(QStringLiteral("Tahoma"), 100).pixelSize(), 13.333, 0.001);
}

TEST(QPainterGraphics, BlendsTranslucentCapsOnce)
{
    // Caps are joined to the line before filling, so a translucent pen never darkens where
    // the cap meets the line, and arrows sit on arcs as well as on lines.
    Pen pen = Pen::of(QColor(0, 0, 255, 128), 6);
    pen.startCap = LineCap::Round;
    // At width 6 the arrow is 12 pixels long and 12 wide, so on the line it covers x from 68 to 80
    // and y from 24 to 36. The arc's stroke starts near y = 47, so the two figures never blend
    // into each other.
    pen.endArrow = ArrowCap{2, 2, true};
    const QImage image = render([&](Graphics &g) {
        g.drawLine(pen, {20, 30}, {80, 30});
        g.drawArc(pen, {20, 50, 40, 40}, 180, 180);
    });
    // Taken halfway along the line, clear of both ends, as the shade of one single blend. Were it
    // white, the comparisons below could pass on a blank image, hence the check that follows.
    const QRgb body = image.pixel(50, 30);
    EXPECT_NE(body, qRgb(255, 255, 255));
    // In turn the seam of the round cap, the cap alone, and two places where the arrow could lie
    // over the line. A second blend at one of them would be darker than the body.
    for (const QPoint p : {QPoint(20, 30), QPoint(18, 30), QPoint(70, 30), QPoint(75, 30)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(image.pixel(p), body);
    }
    // The arc ends at angle 360 going clockwise, so its arrow points down at (60, 70).
    EXPECT_EQ(image.pixel(60, 68), body);
    EXPECT_EQ(image.pixel(60, 72), qRgb(255, 255, 255));
}

TEST(QPainterGraphics, DrawsUnderThePaintersOwnTransformAndClip)
{
    // A widget hands its painter over already translated and clipped; the surface keeps both,
    // also under a clip of its own, and gives the painter back as it was.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(20, 0);
    painter.setClipRect(QRect(0, 0, 50, 100)); // device 20..69
    {
        QPainterGraphics g(painter);
        g.fillRectangle(Brush::solid(kInk), {0, 0, 10, 10});
        // Given in the painter's shifted coordinates: x from 40 becomes device column 60. Together
        // with the painter's own clip that leaves columns 60 to 69, and rows 0 to 49.
        g.setClip(QRectF(40, 0, 60, 50));
        // Lies wholly below the surface's clip, so it must leave nothing, even in the columns the
        // painter's own clip would allow.
        g.fillRectangle(Brush::solid(kInk), {0, 60, 100, 10});
        g.fillRectangle(Brush::solid(kInk), {0, 20, 100, 10});
    }
    // Looked at after the block has destroyed the surface, since the painter's state has to be
    // back by then.
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(20, 0));
    EXPECT_TRUE(painter.hasClipping());
    painter.end();
    EXPECT_TRUE(inked(image, {20, 5}));
    EXPECT_FALSE(inked(image, {19, 5}));
    EXPECT_FALSE(inked(image, {50, 65}));  // outside the surface's clip
    EXPECT_TRUE(inked(image, {60, 25}));   // inside both clips
    EXPECT_FALSE(inked(image, {59, 25}));  // left of the surface's clip
    EXPECT_FALSE(inked(image, {70, 25}));  // right of the painter's clip
}

TEST(QPainterGraphics, TranslucentShapesDrawAsTheyDoWhole)
{
    // Translucent shapes a few dozen rows high are blended in bands of rows on the painting
    // thread; the pixels must be those QPainter gives the shape drawn whole. The reference
    // draws with QPainter alone, pixel centres half a pixel off as the surface puts them.
    const QColor halo(0, 0, 0, 190);
    Path box;
    box.addEllipse(QRectF(300.25, 40.5, 181.5, 203.75));
    box.addRectangle(QRectF(520.5, 60.25, 90.5, 70.5));
    QPainterPath boxOutline = box.toQt();
    QPen bar(halo, 24.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    // QPen's default miter limit is 2. The reference pens must set every property that shapes the
    // outline, because the comparison below allows no differing pixel.
    bar.setMiterLimit(10);
    QPen joined(halo, 6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    joined.setMiterLimit(10);
    const QPolygonF zigzag {{40.5, 300.25}, {90.75, 340.5}, {140.25, 310.75}};
    QPainterPath zigzagOutline;
    // Adding a polygon whose last point differs from its first leaves the path open, so stroking
    // it gives two lines and one join, as drawLines does.
    zigzagOutline.addPolygon(zigzag);
    const QRectF shade(30.25, 20.5, 300, 260);
    Path shadePath;
    shadePath.addEllipse(shade);
    const QPainterPath shadeOutline = shadePath.toQt();
    const struct {
        const char *name;
        // Applies to the reference only; the surface makes the same turn itself, through rotateAt
        // in its own lambda.
        QTransform world;
        std::function<void(Graphics &)> draw;
        std::function<void(QPainter &)> reference;
    } cases[] = {
        {"a label's bar",
         {},
         [&](Graphics &g) {
             Pen pen = Pen::of(halo, 24.5f);
             pen.startCap = pen.endCap = LineCap::Round;
             g.drawLine(pen, {100.3, 100.6}, {250.3, 100.6});
         },
         [&](QPainter &p) {
             QPainterPath l(QPointF(100.3, 100.6));
             l.lineTo(250.3, 100.6);
             p.strokePath(l, bar);
         }},
        {"a turned label's bar", QTransform().translate(200, 200).rotate(30).translate(-200, -200),
         [&](Graphics &g) {
             g.rotateAt(30, {200, 200});
             Pen pen = Pen::of(halo, 24.5f);
             pen.startCap = pen.endCap = LineCap::Round;
             g.drawLine(pen, {100.3, 100.6}, {250.3, 100.6});
         },
         [&](QPainter &p) {
             QPainterPath l(QPointF(100.3, 100.6));
             l.lineTo(250.3, 100.6);
             p.strokePath(l, bar);
         }},
        {"a filled ellipse and box",
         {},
         [&](Graphics &g) { g.fillPath(Brush::solid(halo), box); },
         [&](QPainter &p) { p.fillPath(boxOutline, QBrush(halo)); }},
        {"joined lines",
         {},
         [&](Graphics &g) { g.drawLines(Pen::of(halo, 6), zigzag); },
         [&](QPainter &p) { p.strokePath(zigzagOutline, joined); }},
        // A shade as large as a bone fragment's, painted over itself and again moved by whole
        // pixels (a kept layer serves both), then by a fraction (a layer of its own).
        {"a large shade painted again and moved",
         {},
         [&](Graphics &g) {
             // The shifted shades overlap the first ones, so blending over existing ink is
             // compared too, and all of them fit within the 700 x 420 image. The reference below
             // has to use the same four offsets.
             for (const QPointF &by : {QPointF(0, 0), QPointF(0, 0), QPointF(310, 40), QPointF(200.5, 100)})
                 g.fillEllipse(Brush::solid(halo), shade.translated(by));
         },
         [&](QPainter &p) {
             for (const QPointF &by : {QPointF(0, 0), QPointF(0, 0), QPointF(310, 40), QPointF(200.5, 100)})
                 p.fillPath(shadeOutline.translated(by), QBrush(halo));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = render(c.draw, QSize(700, 420), SmoothingMode::AntiAlias);
        QImage expected(drawn.size(), QImage::Format_ARGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        // Qt applies the left factor first, so the half pixel is added in device space after the
        // turn. The other way round, the 30 degree turn would make it about (0.18, 0.68), and the
        // smoothed edges would no longer match.
        painter.setTransform(c.world * QTransform::fromTranslate(0.5, 0.5));
        c.reference(painter);
        painter.end();
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        // Two blank images would agree in every pixel, so the drawing is also held against an
        // empty one.
        EXPECT_NE(drawn, render([](Graphics &) {}, drawn.size())) << "something was drawn";
    }
}

TEST(QPainterGraphics, DashesALineFromFarOffWhereTheWholeLineDashesIt)
{
    // A dashed line with an arrow or mixed caps that reaches far off the device is dashed only
    // over its part on the device: the dashes there are where the whole line puts them. The
    // same drawing on a device wide enough for all of it is the reference.
    const auto arrowed = [](float width, DashStyle dash) {
        Pen pen = Pen::of(kInk, width, dash);
        pen.endArrow = ArrowCap{3, 3, true};
        return pen;
    };
    Pen capped = Pen::of(kInk, 2, DashStyle::Dash);
    capped.startCap = LineCap::Round;
    const struct {
        const char *name;
        std::function<void(Graphics &)> draw;
    } rows[] = {
        {"a dotted leader with an arrow",
         [&](Graphics &g) { g.drawLine(arrowed(0.5f, DashStyle::Dot), {-5000.3, 20}, {90, 75}); }},
        {"a dashed line with an arrow",
         [&](Graphics &g) { g.drawLine(arrowed(2, DashStyle::DashDot), {-4321, 80}, {70, 30}); }},
        {"a dashed line with a round start cap", [&](Graphics &g) { g.drawLine(capped, {-3333, 40}, {95, 55}); }},
        {"a dotted curve with an arrow",
         [&](Graphics &g) {
             g.drawBeziers(arrowed(0.5f, DashStyle::Dot), QPolygonF {{-5000, 60}, {-4000, 90}, {0, 10}, {80, 40}});
         }},
        {"leaving and coming back",
         [&](Graphics &g) {
             g.drawLines(arrowed(1, DashStyle::Dot), QPolygonF {{10, 10}, {-2000, 50}, {-1800, 70}, {90, 90}});
         }},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QImage cell = render(r.draw);
        QImage whole(5200, 100, QImage::Format_ARGB32);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            // Puts the drawing's origin at column 5100, so the farthest start, x = -5000.3, still
            // lies on the image at 99.7. The columns the small device shows are then 5100 to 5199,
            // which is the part copied out below.
            painter.translate(5100, 0);
            QPainterGraphics g(painter);
            r.draw(g);
        }
        const QImage shown = whole.copy(5100, 0, 100, 100);
        int inkedPixels = 0, differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                inkedPixels += inked(cell, {x, y});
                differing += cell.pixel(x, y) != shown.pixel(x, y);
            }
        EXPECT_GT(inkedPixels, 20);
        EXPECT_EQ(differing, 0);
    }
    // From twenty million pixels off: dashed over the device alone, the dots still come.
    const QImage far = render([&](Graphics &g) { g.drawLine(arrowed(0.5f, DashStyle::Dot), {-2e7, 50}, {90, 50}); });
    // A line merged into one solid stroke would give a single run and a lost one none, while
    // one-pixel dots give up to 80. Counting stops at column 80 to stay clear of the arrow at 90.
    EXPECT_GT(runs(far, 50, 0, 80).size(), 30u);
}
