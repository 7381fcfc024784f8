// Figures reaching far past the device: a paint hands Qt only what can show of them, and paints
// the same pixels as the whole figure on a device large enough to hold it.

// Qt
#include <QImage>
#include <QPainter>
// std
#include <algorithm>
#include <cstdlib>
#include <functional>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "paint_reach.h"
#include "platform/qpainter_graphics.h"

using namespace platform;

namespace {

const QColor kInk(200, 0, 0);
// A line's edge cut anew lies a fraction of a pixel off where Qt puts the whole line's: its
// smoothed pixels may differ by a few levels, unseen.
constexpr int kUnseen = 24;

struct Row {
    const char *name;
    std::function<void(Graphics &)> draw;
    // Pixels that may differ: where a dash meets a corner, or where a line cut anew crosses a
    // pixel's centre a hair apart, a pixel or two.
    int tolerance = 2;
};

Pen pen(float width, DashStyle dash = DashStyle::Solid, QColor colour = kInk)
{
    return Pen::of(colour, width, dash);
}

} // namespace

// A record's points lie up to about a million pixels off the image; seen at zoom 20 they lie
// twenty million pixels off the cell. Every kind of figure through such points leaves Qt only a
// few device sizes to walk.
TEST(QPainterGraphics, HandsQtOnlyWhatCanShowOfAFarFigure)
{
    constexpr qreal kFar = 2e7;
    Pen arrowed = pen(2, DashStyle::DashDot);
    arrowed.endArrow = ArrowCap {3, 3, true};
    Pen capped = pen(3, DashStyle::Dash);
    capped.startCap = LineCap::Round;
    const QPolygonF zigzag {{-kFar, 40}, {kFar, 60}, {-kFar, 80}, {500, 120}, {kFar, -kFar}, {-kFar, kFar}};
    const QRectF farCircle(-kFar, 300, 2 * kFar, 2 * kFar); // its top runs through the cell
    const Row rows[] = {
        {"a thick polyline", [&](Graphics &g) { g.drawLines(pen(84), zigzag); }},
        {"a dotted polyline", [&](Graphics &g) { g.drawLines(pen(1, DashStyle::Dot), zigzag); }},
        {"a dashed line with an arrow",
         [&](Graphics &g) {
             g.drawLine(arrowed, {-kFar, 300}, {kFar, 320});
         }},
        {"a dashed line with a round cap",
         [&](Graphics &g) {
             g.drawLine(capped, {-kFar, 300}, {600, 320});
         }},
        {"a dashed polygon", [&](Graphics &g) { g.drawPolygon(pen(4, DashStyle::Dash), zigzag); }},
        {"an arc", [&](Graphics &g) { g.drawArc(pen(3, DashStyle::Dot), farCircle, 180, 180); }},
        {"an ellipse", [&](Graphics &g) { g.drawEllipse(pen(5), farCircle); }},
        {"a curve", [&](Graphics &g) { g.drawCurve(pen(2, DashStyle::Dash), zigzag); }},
        {"a filled polygon", [&](Graphics &g) { g.fillPolygon(Brush::solid(kInk), zigzag, FillMode::Winding); }},
        {"a translucent filled ellipse",
         [&](Graphics &g) { g.fillEllipse(Brush::solid(QColor(0, 0, 200, 90)), farCircle); }},
        {"a hatched closed curve",
         [&](Graphics &g) { g.fillClosedCurve(Brush::hatched(HatchStyle::Percent60, kInk, Qt::white), zigzag, 0.5); }},
        {"a raster polyline", [&](Graphics &g) { g.gdiPolyline(kInk, 5, zigzag.toPolygon()); }},
        {"a raster ellipse", [&](Graphics &g) { g.gdiEllipse(kInk, 3, farCircle.toRect(), QColor(Qt::blue)); }},
    };
    // A cell of a larger window: what shows is the cell, not the window.
    const QRect cell(400, 300, 800, 500);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PaintReach device(QSize(1600, 1000));
        {
            QPainter painter(&device);
            painter.setClipRect(cell);
            painter.translate(cell.topLeft());
            QPainterGraphics g(painter);
            g.setSmoothingMode(SmoothingMode::AntiAlias);
            row.draw(g);
        }
        EXPECT_GT(device.figures(), 0);
        const QRectF room = QRectF(cell).adjusted(-3000, -3000, 3000, 3000);
        EXPECT_TRUE(room.contains(device.reached()))
            << "reached " << device.reached().left() << ", " << device.reached().top() << " to "
            << device.reached().right() << ", " << device.reached().bottom();
    }
}

// What shows of a figure cut down is what shows of it whole: dashes where the whole line has
// them, joins where its lines meet, no cap where it was cut, fills by their own rule. The whole
// figure, drawn on a device wide enough to hold it, is the reference.
TEST(QPainterGraphics, PaintsAFarFigureAsTheWholeFigure)
{
    constexpr qreal kFar = -9000; // past the room a figure is left whole in, on a 100 x 100 device
    const QPolygonF star {{50, 50}, {kFar, 10}, {90, 95}, {kFar, 90}, {20, 5}};
    const QRectF tall(kFar, -1450, 80 - kFar, 3000); // an ellipse whose right end is in the cell
    const Row rows[] = {
        {"a thick polyline out and back", [&](Graphics &g) { g.drawLines(pen(9), star); }},
        {"a dashed line",
         [&](Graphics &g) {
             g.drawLine(pen(2, DashStyle::Dash), {kFar - 0.3, 20}, {90, 75});
         }},
        {"a dotted hairline",
         [&](Graphics &g) {
             g.drawLine(pen(1, DashStyle::Dot), {kFar, 33}, {95, 60});
         }},
        {"a thin dash-dot line",
         [&](Graphics &g) {
             g.drawLine(pen(0.5f, DashStyle::DashDot), {kFar, 70}, {95, 40});
         }},
        {"a dashed polyline coming back", [&](Graphics &g) { g.drawLines(pen(3, DashStyle::DashDotDot), star); }},
        {"a solid polygon, its join in view", [&](Graphics &g) { g.drawPolygon(pen(6), star); }},
        {"a dashed polygon", [&](Graphics &g) { g.drawPolygon(pen(2, DashStyle::Dash), star); }},
        {"an ellipse", [&](Graphics &g) { g.drawEllipse(pen(3), tall); }},
        // Past some twenty thousand pixels of curve, the dashes of its end lie a pixel apart from
        // where Qt's coarser flattening of the whole curve puts them.
        {"a dashed ellipse", [&](Graphics &g) { g.drawEllipse(pen(2, DashStyle::Dash), tall); }, 40},
        {"a dotted arc", [&](Graphics &g) { g.drawArc(pen(1, DashStyle::Dot), tall, -60, 120); }, 6},
        {"a filled star, alternate", [&](Graphics &g) { g.fillPolygon(Brush::solid(kInk), star); }},
        {"a filled star, winding", [&](Graphics &g) { g.fillPolygon(Brush::solid(kInk), star, FillMode::Winding); }},
        {"a translucent filled star", [&](Graphics &g) { g.fillPolygon(Brush::solid(QColor(0, 0, 200, 100)), star); }},
        {"a filled ellipse", [&](Graphics &g) { g.fillEllipse(Brush::solid(kInk), tall); }},
        {"a raster polyline", [&](Graphics &g) { g.gdiPolyline(kInk, 4, star.toPolygon()); }},
        {"a raster ellipse", [&](Graphics &g) { g.gdiEllipse(kInk, 2, tall.toRect(), QColor(Qt::blue)); }},
    };
    for (const SmoothingMode smoothing : {SmoothingMode::AntiAlias, SmoothingMode::None}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(smoothing == SmoothingMode::AntiAlias ? "smoothed" : "aliased");
            const auto paint = [&](QImage &device, QPointF at) {
                device.fill(Qt::white);
                QPainter painter(&device);
                painter.translate(at);
                QPainterGraphics g(painter);
                g.setSmoothingMode(smoothing);
                row.draw(g);
            };
            QImage cell(100, 100, QImage::Format_ARGB32);
            paint(cell, QPointF());
            QImage whole(100 - int(kFar) + 200, 300, QImage::Format_ARGB32);
            paint(whole, QPointF(-kFar + 100, 100));
            const QImage shown = whole.copy(int(-kFar) + 100, 100, 100, 100);
            int inked = 0, differing = 0;
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 100; ++x) {
                    const QRgb a = cell.pixel(x, y), b = shown.pixel(x, y);
                    inked += a != qRgb(255, 255, 255);
                    differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                           std::abs(qBlue(a) - qBlue(b))})
                        > kUnseen;
                }
            }
            EXPECT_GT(inked, 30);
            EXPECT_LE(differing, row.tolerance);
        }
    }
}
