// The measuring, note and line benchmarks share one binary; the cells they draw need an
// application object, and no display.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
