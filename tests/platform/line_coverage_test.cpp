// The smoothed coverage of outlines of straight segments, and the drawing surface's fills that
// use it for long outlines: the share of each pixel inside, as Qt's smoothed fill gives it.

// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QImage>
#include <QPainter>
#include <QPainterPath>
// std
#include <cmath>
#include <cstdlib>
// Local
#include "platform/line_coverage.h"
#include "platform/qpainter_graphics.h"

using namespace platform;

namespace {

QPainterPath polygonPath(const QPolygonF &points)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// Qt's smoothed fill of the path, as coverage.
QImage qtCoverage(const QPainterPath &path, const QRect &box)
{
    QImage out(box.size(), QImage::Format_Alpha8);
    out.fill(0);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-box.topLeft());
    painter.fillPath(path, Qt::black);
    return out;
}

// The 303 points the records table spreads over a 160 x 120 image: an outline crossing itself
// hundreds of times.
QPolygonF spreadOutline(int n)
{
    QPolygonF points;
    for (int i = 0; i < n; ++i)
        points << QPointF(10 + (i * 37) % 140 + i / 11, 110 - (i * 23) % 100 - (i * i) % 7);
    return points;
}

QPolygonF circle(QPointF centre, double radius, int n)
{
    QPolygonF points;
    for (int i = 0; i < n; ++i)
        points << centre + radius * QPointF(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n));
    return points;
}

} // namespace

TEST(LineCoverage, ShareOfEachPixelInside)
{
    const QPainterPath box = polygonPath(QRectF(QPointF(10.5, 10.25), QPointF(20.5, 30.75)));
    const QImage c = lineCoverage(box, QRect(0, 0, 40, 40));
    ASSERT_EQ(c.format(), QImage::Format_Alpha8);
    const struct {
        QPoint pixel;
        int coverage;
    } rows[] = {
        {{15, 20}, 255}, {{10, 20}, 128}, {{20, 20}, 128}, {{15, 10}, 191}, {{15, 30}, 191},
        {{10, 10}, 96},  {{9, 20}, 0},    {{21, 20}, 0},   {{15, 31}, 0},   {{15, 9}, 0},
    };
    for (const auto &row : rows)
        EXPECT_NEAR(int(c.constScanLine(row.pixel.y())[row.pixel.x()]), row.coverage, 1)
            << row.pixel.x() << ", " << row.pixel.y();
}

TEST(LineCoverage, WindingsAddUpToFullCoverageAndOppositeOnesCancel)
{
    // Two squares wound alike over each other, and a square with a hole wound the other way.
    QPainterPath overlapping = polygonPath(QRectF(10, 10, 20, 20));
    overlapping.addPolygon(QRectF(20, 20, 20, 20));
    overlapping.closeSubpath();
    QPainterPath holed = polygonPath(QRectF(50, 10, 30, 30));
    holed.addPolygon(QPolygonF({{60, 20}, {60, 30}, {70, 30}, {70, 20}}));
    holed.closeSubpath();
    QPainterPath both = overlapping;
    both.addPath(holed);
    const QImage c = lineCoverage(both, QRect(0, 0, 100, 50));
    const auto at = [&c](int x, int y) { return int(c.constScanLine(y)[x]); };
    EXPECT_EQ(at(25, 25), 255); // both squares
    EXPECT_EQ(at(15, 15), 255);
    EXPECT_EQ(at(35, 15), 0);
    EXPECT_EQ(at(55, 15), 255);
    EXPECT_EQ(at(65, 25), 0); // the hole
}

TEST(LineCoverage, AnOutlinePastTheBoxCoversWhatTheBoxShows)
{
    // Edges to the left of the box still wind the pixels right of them; those right of it and
    // above or below it do not reach it.
    const QPainterPath triangle = polygonPath({{-30.3, -10.6}, {70.2, 20.4}, {-15.7, 65.1}});
    const QRect box(0, 0, 40, 40);
    const QImage ours = lineCoverage(triangle, box), qt = qtCoverage(triangle, box);
    int worst = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            worst = std::max(worst, std::abs(int(ours.constScanLine(y)[x]) - int(qt.constScanLine(y)[x])));
    EXPECT_LE(worst, 2);
}

TEST(LineCoverage, TheSurfaceFillsALongOutlineAsQtDoes)
{
    // A translucent shade over a long outline gives Qt's pixels but for rounding: a circle of 200
    // segments, and an outline crossing itself hundreds of times.
    const QColor shade(0, 0, 0, 128);
    const struct {
        const char *name;
        QPolygonF outline;
        int mostApart;    // the largest difference of a channel
        double meanApart; // the mean difference of a channel
    } rows[] = {
        {"a circle of 200 segments", circle({80.3, 60.6}, 45.2, 200), 2, 0.05},
        {"303 points crossing", spreadOutline(303), 2, 0.1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QImage drawn(160, 120, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            QPainterGraphics g(painter);
            g.setSmoothingMode(SmoothingMode::AntiAlias);
            g.fillPolygon(Brush::solid(shade), row.outline, FillMode::Winding);
        }
        QImage expected(drawn.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            // The surface puts pixel centres half a pixel off, as Qt's smoothed fill sees them.
            painter.translate(0.5, 0.5);
            painter.fillPath(polygonPath(row.outline), shade);
        }
        int worst = 0;
        double sum = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const int apart = std::abs(qRed(drawn.pixel(x, y)) - qRed(expected.pixel(x, y)));
                worst = std::max(worst, apart);
                sum += apart;
            }
        }
        if (!qEnvironmentVariableIsEmpty("ZAVRIX_SCREENSHOT_DIR"))
            drawn.save(QStringLiteral("%1/line-coverage-%2.png")
                           .arg(qEnvironmentVariable("ZAVRIX_SCREENSHOT_DIR"))
                           .arg(row.outline.size()));
        EXPECT_LE(worst, row.mostApart);
        EXPECT_LE(sum / (drawn.width() * drawn.height()), row.meanApart);
        EXPECT_NE(drawn.pixel(80, 60), qRgb(255, 255, 255)) << "the inside is shaded";
    }
}
