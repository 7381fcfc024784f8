// A kept layer blended by its runs leaves the very pixels Qt's blend of the whole layer leaves,
// and a surface that blends its kept layers so shows them only where its clips let it.

// Qt
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
// std
#include <algorithm>
#include <cstdlib>
#include <functional>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/layer_blend.h"
#include "platform/qpainter_graphics.h"

using namespace platform;

namespace {

QImage layerOf(QSize size, const std::function<void(QPainter &)> &draw)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return layer;
}

} // namespace

TEST(LayerBlend, LeavesThePixelsQtsBlendLeaves)
{
    const struct {
        const char *name;
        QImage layer;
    } layers[] = {
        {"a panel of one translucent colour with text",
         layerOf({300, 200},
                 [](QPainter &p) {
                     QPainterPath box;
                     box.addRoundedRect(QRectF(5, 5, 290, 190), 10, 10);
                     p.fillPath(box, QColor(255, 255, 255, 196));
                     p.setPen(QColor(20, 20, 200));
                     p.drawText(QRectF(20, 20, 260, 160), Qt::TextWordWrap,
                                QStringLiteral("Sacral slope 41.2\u00b0 and more rows"));
                 })},
        {"thin lines far apart",
         layerOf({400, 600},
                 [](QPainter &p) {
                     p.setPen(QPen(QColor(255, 0, 0, 120), 1.5));
                     p.drawLine(QPointF(3, 5), QPointF(390, 590));
                     p.setPen(QPen(QColor(0, 255, 0), 2));
                     p.drawEllipse(QPointF(60, 500), 30, 20);
                 })},
        {"every alpha",
         [] {
             QImage layer(97, 53, QImage::Format_ARGB32_Premultiplied);
             QRandomGenerator random(7);
             for (int y = 0; y < layer.height(); ++y)
                 for (int x = 0; x < layer.width(); ++x) {
                     const int a = int(random.bounded(256));
                     layer.setPixel(x, y,
                                    qPremultiply(qRgba(int(random.bounded(256)), int(random.bounded(256)),
                                                       int(random.bounded(256)), x % 7 == 0 ? 0 : a)));
                 }
             return layer;
         }()},
        {"panels of every alpha",
         [] {
             // Runs of one colour long enough to be kept as one, an alpha and a colour a row.
             QImage layer(140, 256, QImage::Format_ARGB32_Premultiplied);
             layer.fill(Qt::transparent);
             for (int y = 0; y < layer.height(); ++y)
                 for (int x = 3; x < 137; ++x)
                     layer.setPixel(x, y, qPremultiply(qRgba((y * 37) % 256, 255 - y, (y * 11) % 256, y)));
             return layer;
         }()},
        {"opaque and clear blocks",
         layerOf({130, 70},
                 [](QPainter &p) {
                     p.fillRect(QRect(0, 0, 40, 70), Qt::blue);
                     p.fillRect(QRect(64, 10, 3, 50), QColor(0, 0, 0, 1));
                     p.fillRect(QRect(90, 0, 40, 35), QColor(250, 120, 0, 254));
                 })},
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage under(360, 420, format);
        for (int y = 0; y < under.height(); ++y)
            for (int x = 0; x < under.width(); ++x)
                under.setPixel(x, y,
                               format == QImage::Format_RGB32
                                   ? qRgb(x % 256, y % 256, (x * y) % 256)
                                   : qPremultiply(qRgba(x % 256, y % 256, 90, (x + y) % 256)));
        for (const auto &l : layers) {
            // Partly off the target, and only inside a part of it.
            for (const auto &[at, within] :
                 {std::pair {QPoint(30, 40), under.rect()}, std::pair {QPoint(-17, -9), QRect(5, 7, 200, 300)},
                  std::pair {QPoint(250, 380), QRect(0, 0, 355, 415)}}) {
                SCOPED_TRACE(l.name);
                SCOPED_TRACE(format == QImage::Format_RGB32 ? "over RGB32" : "over premultiplied ARGB32");
                QImage expected = under.copy();
                {
                    QPainter painter(&expected);
                    painter.setClipRect(within);
                    painter.drawImage(at, l.layer);
                }
                QImage blended = under.copy();
                blendRuns(blended, layerRuns(l.layer), at, within);
                int differing = 0;
                for (int y = 0; y < under.height(); ++y)
                    for (int x = 0; x < under.width(); ++x)
                        differing += blended.pixel(x, y) != expected.pixel(x, y);
                EXPECT_EQ(differing, 0);
                EXPECT_NE(blended, under);
            }
        }
    }
}

// A panel of one colour is kept as runs of that colour, a sparse layer as a few short runs.
TEST(LayerBlend, RunsHoldWhatTheLayerHolds)
{
    const QImage panel
        = layerOf({300, 200}, [](QPainter &p) { p.fillRect(QRect(10, 10, 280, 180), QColor(255, 255, 255, 196)); });
    const std::vector<LayerRun> runs = layerRuns(panel).runs;
    ASSERT_EQ(runs.size(), 180u);
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const LayerRun &r) { return r.uniform && r.length == 280; }));
    const QImage line = layerOf({400, 400}, [](QPainter &p) {
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(0, 0, 399, 399);
    });
    qint64 blended = 0;
    for (const LayerRun &r : layerRuns(line).runs)
        blended += r.length;
    EXPECT_LT(blended, 400 * 8);
}

// A kept drawing of lines and a translucent box, shown again from its picture through the clips
// a cell sets: the pixels off the clip stay as they were, those well inside it show the drawing
// as drawing it leaves it (but for the rounding of a layer), whatever the clip's shape.
TEST(LayerBlend, AKeptPictureShowsOnlyWithinTheClips)
{
    const QImage under = [] {
        QImage image(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
        return image;
    }();
    const auto drawing = [](Graphics &g) {
        g.setSmoothingMode(SmoothingMode::AntiAlias);
        g.drawLine(Pen::of(QColor(255, 255, 0), 3), {5, 5}, {300, 230});
        g.drawLine(Pen::of(QColor(0, 255, 255, 160), 2), {300, 10}, {10, 220});
        g.fillRectangle(Brush::solid(QColor(255, 255, 255, 150)), QRectF(120, 80, 90, 60));
    };
    const auto rectangle = [](const QRectF &r) {
        QPainterPath path;
        path.addRect(r);
        return path;
    };
    const QPainterPath ellipse = [] {
        QPainterPath path;
        path.addEllipse(QRectF(40, 30, 220, 170));
        return path;
    }();
    const struct {
        const char *name;
        QPainterPath painterClip; // the cell's, under the surface (empty: none)
        QPainterPath clip;        // set on the surface (empty: none)
    } cases[] = {
        {"no clip", {}, {}},
        {"a rectangle of whole pixels", {}, rectangle(QRectF(30, 20, 200, 150))},
        {"a rectangle of part pixels", {}, rectangle(QRectF(30.5, 20.25, 200, 150.5))},
        {"an ellipse", {}, ellipse},
        {"the painter's rectangle", rectangle(QRect(50, 40, 180, 120)), {}},
        {"the painter's rectangle and the surface's", rectangle(QRect(50, 40, 180, 120)),
         rectangle(QRectF(100, 10, 200, 200))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // kept: null draws the drawing itself.
        const auto paint = [&](KeptPicture *kept) {
            QImage image = under.copy();
            {
                QPainter painter(&image);
                if (!c.painterClip.isEmpty())
                    painter.setClipPath(c.painterClip);
                QPainterGraphics g(painter);
                if (!c.clip.isEmpty()) {
                    Path clip;
                    for (const QPolygonF &figure : c.clip.toSubpathPolygons())
                        clip.addPolygon(figure);
                    g.setClip(clip);
                }
                if (kept)
                    g.drawKept(*kept, QByteArrayLiteral("figure"), drawing);
                else
                    drawing(g);
            }
            return image;
        };
        // Where a pixel lies: 1 well inside every clip, -1 wholly off one, 0 on an edge.
        const auto where = [&](int x, int y) {
            int inside = 1;
            for (const QPainterPath *clip : {&c.painterClip, &c.clip}) {
                if (clip->isEmpty())
                    continue;
                const QRectF near(x - 1, y - 1, 3, 3);
                if (!clip->intersects(near))
                    return -1;
                if (!clip->contains(near))
                    inside = 0;
            }
            return inside;
        };
        KeptPicture kept;
        const QImage drawn = paint(nullptr);
        const QImage made = paint(&kept);  // the picture made and shown
        const QImage shown = paint(&kept); // shown from the picture
        EXPECT_EQ(made, shown);
        int off = 0, apart = 0;
        for (int y = 0; y < under.height(); ++y)
            for (int x = 0; x < under.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = shown.pixel(x, y);
                if (where(x, y) < 0)
                    off += b != under.pixel(x, y);
                else if (where(x, y) > 0)
                    apart = std::max({apart, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_EQ(off, 0);
        EXPECT_LE(apart, 4);
        EXPECT_NE(shown, under);
    }
}

// The binary built for the plain path runs it (its own object, not the library's), and so does
// every build for a processor the vector paths are not written for (aarch64); the other runs a
// vector path.
TEST(LayerBlend, RunsThePathItWasBuiltFor)
{
#if defined(ZAVRIX_PLAIN_CPP) || !defined(__SSE2__)
    EXPECT_STREQ(blendRunsPath(), "plain");
#else
    EXPECT_STRNE(blendRunsPath(), "plain");
#endif
}
