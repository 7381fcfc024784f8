#include <benchmark/benchmark.h>

// std
#include <array>
#include <cstring>
#include <vector>
// Qt
#include <QImage>
#include <QPainter>
#include <QString>
// Local
#include "offscreen_benchmarks.h"
#include "platform/kept_picture.h"
#include "platform/qpainter_graphics.h"

namespace {

void BM_QStringNumber(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(3.14159, 'f', 6));
}
BENCHMARK(BM_QStringNumber);

// One cell of a list row: a name on one line, centred, cut with an ellipsis, as a list paints
// hundreds of them a frame.
void BM_DrawTextSingleLine(benchmark::State &state)
{
    QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    platform::QPainterGraphics g(painter);
    const platform::Font font = platform::Font::of(QStringLiteral("Segoe UI"), 12);
    const QString text = QStringLiteral("Doe^Archibald Benjamin Carlisle");
    const unsigned flags
        = platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.gdiDrawText(text, font, Qt::white, QRect(0, 0, 120, 20), flags));
}
BENCHMARK(BM_DrawTextSingleLine);

// Cine at the fastest rate, 99 frames a second (10.1 ms a frame), through a 1024 x 1024 cell
// holding ten bone fragments: each frame brings new pixels, then each fragment reads the pixels
// under its outline and draws them moved and turned. Argument 0: the cell tries to keep a
// picture of each fragment over the pixels, as it does at rest (each frame prints, copies and
// drops them); 1: it keeps none while it plays.
void BM_CineFrameWithTenFragments(benchmark::State &state)
{
    constexpr int kSize = 1024;
    std::vector<QImage> frames;
    for (int f = 0; f < 8; ++f) {
        QImage frame(kSize, kSize, QImage::Format_RGB32);
        for (int y = 0; y < kSize; ++y) {
            auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
            for (int x = 0; x < kSize; ++x) {
                const int v = (x + 2 * y + 17 * f) % 256;
                row[x] = qRgb(v, v, v);
            }
        }
        frames.push_back(frame);
    }
    QImage device(kSize, kSize, QImage::Format_RGB32);
    std::array<platform::KeptPicture, 10> kept;
    const bool playing = state.range(0) != 0;
    int index = 0;
    for (auto _ : state) {
        const QImage &frame = frames[size_t(index++ % int(frames.size()))];
        std::memcpy(device.bits(), frame.constBits(), size_t(frame.sizeInBytes()));
        QPainter painter(&device);
        platform::QPainterGraphics g(painter);
        g.setPixelsChangeEveryPaint(playing);
        for (int i = 0; i < int(kept.size()); ++i) {
            const QRect under(60 + (i % 5) * 190, 150 + (i / 5) * 420, 160, 160);
            g.drawKeptOver(kept[size_t(i)], QByteArray::number(i), [&](platform::Graphics &on) {
                const QImage cut = on.readBack(under);
                on.save();
                on.rotateAt(15, QRectF(under).center() + QPointF(20, 40));
                on.drawImage(cut, QRectF(under).translated(20, 40), QRectF(cut.rect()));
                on.restore();
            });
        }
        benchmark::DoNotOptimize(device.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CineFrameWithTenFragments)->ArgName("playing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A figure through points about a million image pixels off, as a record may hold them, in a
// 1600 x 1000 cell at zoom 1 (reach 1) and at zoom 20, twenty million pixels off (reach 2),
// against the same figure reaching 4000 pixels off (reach 0). Figures: 0, a free line 84
// pixels wide, twelve points in the cell and nine far off; 1, a dotted line from far off into
// the cell; 2, an arc of a circle of that radius through the cell; 3, a translucent fill of
// the free line's points. A far figure should cost about what the near one does.
void BM_PaintFarFigure(benchmark::State &state)
{
    const int figure = int(state.range(0));
    const qreal reach = state.range(1) == 0 ? 4000 : state.range(1) == 1 ? 1047576 : 1047576 * 20;
    QImage device(1600, 1000, QImage::Format_RGB32);
    device.fill(Qt::black);
    QPolygonF zigzag;
    for (int i = 0; i < 12; ++i)
        zigzag << QPointF(100 + (i * 370) % 1400, 100 + (i * 230) % 800);
    for (int i = 0; i < 9; ++i)
        zigzag << QPointF(i % 2 ? -reach : 1600 + reach, i % 2 ? 1000 + reach : -reach);
    const QRectF circle(800 - reach, 500, 2 * reach, 2 * reach);
    for (auto _ : state) {
        QPainter painter(&device);
        platform::QPainterGraphics g(painter);
        g.setSmoothingMode(platform::SmoothingMode::AntiAlias);
        switch (figure) {
        case 0:
            g.drawLines(platform::Pen::of(QColor(116, 0, 0), 84), zigzag);
            break;
        case 1:
            g.drawLine(platform::Pen::of(Qt::yellow, 1, platform::DashStyle::Dot), {-reach, 300}, {800, 500});
            break;
        case 2:
            g.drawArc(platform::Pen::of(Qt::green, 3), circle, 180, 180);
            break;
        default:
            g.fillPolygon(platform::Brush::solid(QColor(0, 0, 255, 90)), zigzag);
            break;
        }
        benchmark::DoNotOptimize(device.constBits());
    }
}
BENCHMARK(BM_PaintFarFigure)
    ->ArgNames({"figure", "reach"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
