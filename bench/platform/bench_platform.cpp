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
    const unsigned flags = platform::DtSingleLine | platform::DtVCenter | platform::DtEndEllipsis | platform::DtNoPrefix;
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

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
