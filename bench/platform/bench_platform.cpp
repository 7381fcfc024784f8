#include <benchmark/benchmark.h>

#include <QString>

// Placeholder until the platform layer has something worth measuring.
static void BM_QStringNumber(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::number(3.14159, 'f', 6));
}
BENCHMARK(BM_QStringNumber);

BENCHMARK_MAIN();
