// One state pass of a viewer frame: every element of the active category, the quick-access
// toolbar and the status bar asks the frame for its state (the frame builds one snapshot of the
// screen and runs computeState per element), then the bar is marked for repainting. The pass
// runs after every burst of input, so it must stay well inside a 16 ms frame (an eighth, 2 ms).
// Measured for the "Annotation" category, the one with the most user-item menus, and for the
// pure computeState over every command id.

#include <benchmark/benchmark.h>

// Qt
#include <QApplication>
// Local
#include "offscreen_benchmarks.h"
#include "app/user_param.h"
#include "frames/viewer/command_states.h"
#include "frames/viewer/command_table.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/my_viewer_manager.h"
#include "platform/command_target.h"
#include "ui/ribbon/my_ribbon_bar.h"

namespace {

void BM_FrameStatePass(benchmark::State &state)
{
    _USER_PARAM_ config;
    for (int i = 0; i < 100; ++i)
        config.Config.Misc.UserMarks << QStringLiteral("Mark %1").arg(i);
    CMyViewerManager manager(&config);
    CMainFrameViewer main(&manager, &config);
    auto *frame = new CSubFrameViewer(&manager, 0);
    main.RegisterSubFrame(frame, 0);
    frame->OnActivateCategory(10851);
    main.resize(1600, 900);
    frame->resize(1600, 900);
    QCoreApplication::processEvents();
    for (auto _ : state)
        frame->RefreshCommandStates();
}
BENCHMARK(BM_FrameStatePass)->Unit(benchmark::kMicrosecond);

void BM_ComputeStateOverEveryCommand(benchmark::State &state)
{
    ViewerStateSnapshot snapshot;
    snapshot.ready = snapshot.hasManager = true;
    snapshot.mode = 14;
    snapshot.creatingModes.set();
    const std::vector<int> &ids = viewercmd::DispatchIds();
    for (auto _ : state) {
        for (int id : ids) {
            platform::CommandState s;
            benchmark::DoNotOptimize(computeState(id, snapshot, s));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(ids.size()));
}
BENCHMARK(BM_ComputeStateOverEveryCommand)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
