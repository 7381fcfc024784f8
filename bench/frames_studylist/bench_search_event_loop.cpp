// The study list searching a medium of 20,000 images (bench_medium.h) as the user starts it:
// the frame's Search reads on its worker and fills the list in slices while a precise 1 ms
// timer runs on the interface thread. Per search:
//   - longest_gap_ms: the longest time between two ticks of that timer (from the Search to
//     kSettleMs after the complete list, so that its last layout and paint count too): how long
//     the window could not answer; on a machine whose cores are all busy this also holds the
//     time the thread waited for a core;
//   - longest_ui_work_ms: the most processor time the interface thread used between two
//     ticks: its own part of the longest gap, whatever else the machine runs;
//   - search_ms: from the Search to the complete list (read, fill, sort);
//   - dcmdicomdir_ms: DCMTK's bare DcmDicomDir load of the same file, in the same iteration (on
//     a thread of its own, so that its garbage stays out of the interface thread's heap);
//   - search_per_dcmdicomdir: their ratio.

#include <benchmark/benchmark.h>

// std
#include <ctime>
#include <malloc.h>
#include <thread>

// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWindow>
// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicdir.h>
// Local
#include "app/date_time_format.h"
#include "app/frame_params.h"
#include "bench_medium.h"
#include "frames/studylist/main_frame_worklist.h"
#include "frames/studylist/my_dicom_dir_ctrl.h"
#include "frames/studylist/study_list_host.h"
#include "model/my_viewer_manager.h"

namespace {

// How long the window is watched after the list is complete: its last layout and paint come
// within a frame or two.
constexpr int kSettleMs = 50;

// CPU time the calling thread has used.
qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class Host : public StudyListHost {
public:
    CMyViewerManager &ViewerManager() override { return viewer; }
    void RequestOpenPendingFiles() override { }
    void ShowViewerWindow() override { }
    bool CanClose() override { return true; }
    void CloseAllStudies() override { }
    void ShowPresets(QWidget *) override { }
    CMyViewerManager viewer;
};

void searchEventLoop(benchmark::State &state, const Medium &m)
{
    if (m.dicomDir.isEmpty()) {
        state.SkipWithError("no DICOMDIR");
        return;
    }
    InitDateTimeFormats();
    Host host;
    _WORKLIST_PARAM_ settings;
    CMainFrameWorklist frame(&host, &settings);
    if (!frame.Create()) {
        state.SkipWithError("no frame");
        return;
    }
    frame.GetDicomDirCtrl()->SetLocation(m.dicomDir);
    frame.resize(1280, 800);
    frame.show();
    // The program searches once its window has painted on the screen; on a display that is a
    // while after the show, and the first paint is not the search's.
    QElapsedTimer shown;
    shown.start();
    while (!(frame.windowHandle() && frame.windowHandle()->isExposed()) && shown.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    // What making the medium freed is tidied away before the figures start.
    malloc_trim(0);
    const QByteArray path = QFile::encodeName(m.dicomDir);

    double longest = 0, search = 0, dcmtk = 0, longestOverall = 0, longestWork = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        // On a thread of its own: the toolkit's load must not leave its freed memory in the
        // interface thread's heap for the search's paint to tidy up.
        std::thread([&] {
            QElapsedTimer load;
            load.start();
            DcmDicomDir dir(path.constData());
            benchmark::DoNotOptimize(dir.error().good());
            dcmtk = double(load.nsecsElapsed()) / 1e6;
        }).join();
        QEventLoop loop;
        qint64 end = 0;
        QObject::connect(&frame, &CMainFrameWorklist::searchFinished, &loop, [&] {
            end = clock.nsecsElapsed();
            QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
        });
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        qint64 last = 0, gap = 0, lastCpu = 0, work = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            gap = std::max(gap, now - last);
            work = std::max(work, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        ticker.start(1);
        clock.start();
        last = 0;
        lastCpu = threadCpuNs();
        frame.SearchDicomDir();
        loop.exec();
        gap = std::max(gap, clock.nsecsElapsed() - last);
        work = std::max(work, threadCpuNs() - lastCpu);
        longestWork = std::max(longestWork, double(work) / 1e6);
        ticker.stop();
        longest = double(gap) / 1e6;
        longestOverall = std::max(longestOverall, longest);
        search = double(end) / 1e6;
    }
    state.counters["entries"] = double(frame.GetResults().size());
    state.counters["longest_gap_ms"] = longestOverall;
    state.counters["longest_ui_work_ms"] = longestWork;
    state.counters["search_ms"] = search;
    state.counters["dcmdicomdir_ms"] = dcmtk;
    state.counters["search_per_dcmdicomdir"] = dcmtk > 0 ? search / dcmtk : 0;
}

void BM_SearchEventLoop(benchmark::State &state)
{
    searchEventLoop(state, medium(int(state.range(0))));
}
BENCHMARK(BM_SearchEventLoop)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on a medium of many small studies (range(1) images each): as many rows to sort and
// fit at the end of the search as there are studies (2,000, and 20,000 of one image each).
void BM_SearchEventLoopManyStudies(benchmark::State &state)
{
    searchEventLoop(state, medium(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(BM_SearchEventLoopManyStudies)
    ->Args({20000, 10})
    ->Args({20000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
