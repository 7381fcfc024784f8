// The viewer started on the DICOMDIR of a medium of 20,000 images (bench_medium.h): the files its
// records name are gathered off the interface thread while a precise 1 ms timer runs on it, as
// at start-up. Per run:
//   - longest_gap_ms: the longest time between two ticks of that timer, the gathering included:
//     how long the windows could not answer;
//   - gather_ms: from the start to the list of files;
//   - dcmdicomdir_ms: DCMTK's bare DcmDicomDir load of the same file, in the same iteration;
//   - rss_growth_mb: the process's resident memory after the gathering less before it (the
//     toolkit's load runs after the figure is taken).

#include <benchmark/benchmark.h>

// std
#include <atomic>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicdir.h>
// Local
#include "bench_medium.h"
#include "frames/viewer/main_frame_viewer.h"

namespace {

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void BM_OpenMediumEventLoop(benchmark::State &state)
{
    const Medium &m = medium(int(state.range(0)));
    if (m.dicomDir.isEmpty()) {
        state.SkipWithError("no DICOMDIR");
        return;
    }
    malloc_trim(0);
    const QByteArray path = QFile::encodeName(m.dicomDir);
    double longest = 0, gather = 0, dcmtk = 0, growth = 0;
    qsizetype files = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentMb();
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        qint64 last = 0, gap = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        ticker.start(1);
        clock.start();
        std::atomic<bool> stop {false};
        const QStringList found = CMainFrameViewer::ExpandOpenPathsOffThread({m.dicomDir}, &stop);
        const qint64 end = clock.nsecsElapsed();
        gap = std::max(gap, end - last);
        ticker.stop();
        growth = std::max(growth, residentMb() - before);
        longest = std::max(longest, double(gap) / 1e6);
        gather = double(end) / 1e6;
        files = found.size();
        std::thread([&] {
            QElapsedTimer load;
            load.start();
            DcmDicomDir dir(path.constData());
            benchmark::DoNotOptimize(dir.error().good());
            dcmtk = double(load.nsecsElapsed()) / 1e6;
        }).join();
    }
    state.counters["files"] = double(files);
    state.counters["longest_gap_ms"] = longest;
    state.counters["gather_ms"] = gather;
    state.counters["dcmdicomdir_ms"] = dcmtk;
    state.counters["rss_growth_mb"] = growth;
}
BENCHMARK(BM_OpenMediumEventLoop)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
