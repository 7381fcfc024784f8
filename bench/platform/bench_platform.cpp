#include <benchmark/benchmark.h>

// Qt
#include <QImage>
#include <QPainter>
#include <QString>
// Local
#include "offscreen_benchmarks.h"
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

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
