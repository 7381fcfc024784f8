#pragma once

// The main() of a benchmark binary: its benchmarks run under an application object on the
// offscreen platform unless QT_QPA_PLATFORM names another (widgets and text need a platform; a
// benchmark never needs a display). `prepare` runs once the application exists (registries and
// the like), `finish` after the last benchmark, while it still exists.
// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
// std
#include <functional>

inline int runOffscreenBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {},
                                  const std::function<void()> &finish = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    return 0;
}
