// Wheel steps through 20 radiographs of 3000 x 3000 on a viewer frame of 1600 x 1000 with all it
// shows around the image: the ribbon, the thumbnail pane with a thumbnail per image, the status
// bar. The files are written with DCMTK and opened as the user opens them, one cell on the
// screen (1 x 1). A step is a wheel notch over the image and every event it leads to, up to and
// including the paint and flush of the whole window, down through the stack and back up. The
// viewer runs with the settings it ships with (the corner texts among them).
//   - down_ms, up_ms: the time of a step of each pass;
//   - thumbnails: the thumbnails the pane holds (20 when it is there).
// WholeFrameWheelPageTurn takes the same steps and times each on its own, told apart by what the
// thumbnail strip did (15 thumbnails a page on this frame: the 15th notch down turns it onto its
// second page, the 5th notch back up turns it back):
//   - turn_down_ms, turn_up_ms: a notch that turned the strip's page, per pass;
//   - step_ms: the mean of the notches that kept the strip's page;
//   - turns: the notches that turned it (2 when the strip is there).
// The study window alone, with nothing around it, is bench_view_layout's LargeImageWheelStep.

#include <benchmark/benchmark.h>

// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>
// Local
#include "app/config_loader.h"
#include "app/frame_params.h"
#include "app/image_layouts.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/dockable_pane_viewer_thumb.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/my_viewer_manager.h"
#include "offscreen_benchmarks.h"
#include "platform/message_box_service.h"
#include "radiograph_files.h"
#include "view/cell/image_info_texts.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"
#include "view/layout/ui_study_viewer_thumb.h"

namespace {

constexpr int kImages = 20;

// The viewer's windows on one screen, the images open.
struct FrameScene {
    QTemporaryDir folder;
    ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    _USER_PARAM_ config;
    CMyViewerManager viewerManager {&config};
    _VIEWER_FRAME_PARAM_ settings;
    std::unique_ptr<CMainFrameViewer> main;
    CSubFrameViewer *frame = nullptr;
    CUIStudyBase *study = nullptr;
    bool ready = false;

    FrameScene()
    {
        const QStringList files = writeRadiographs(folder.path(), kImages, 3000);
        if (files.size() != kImages)
            return;
        // The settings the viewer ships with, as it starts with them: the texts in the cell's
        // corners, the styles, the layouts.
        config.ConfigFolder = QStringLiteral(ZAVRIX_SHIPPED_CONFIG_DIR "/");
        if (!ReadConfigFiles(&config, false))
            return;
        InstallImageTextBuilder(&config.Config.DisplayImageInfoLayouts);
        // One image on the screen, as a user picks it (the shipped layout fits the grid to the
        // study).
        bool placed = false;
        for (_DEFAULT_MODALITY_LAYOUT_ &layout : config.Config.DefaultModalityLayouts)
            if (layout.Modality == QStringLiteral("CR")) {
                layout.Row = layout.Col = 1;
                placed = true;
            }
        if (!placed) {
            _DEFAULT_MODALITY_LAYOUT_ oneByOne;
            oneByOne.Modality = QStringLiteral("CR");
            oneByOne.Row = oneByOne.Col = 1;
            config.Config.DefaultModalityLayouts.push_back(oneByOne);
        }
        RegisterStudyViewerManagerFactory();
        RegisterExpansiveWindowFactory();
        main = std::make_unique<CMainFrameViewer>(&viewerManager, &config);
        frame = new CSubFrameViewer(&viewerManager, 0);
        main->RegisterSubFrame(frame, 0);
        viewerManager.CreateStudyManager(0);
        viewerManager.CreateStudyViewerManager(0, frame->GetViewWindow());
        frame->OnActivateCategory(10850);
        if (!frame->CreateThumbnailPane(&viewerManager, &settings))
            return;
        frame->setGeometry(0, 0, 1600, 1000);
        frame->show();
        viewerManager.ConnectScreens();
        main->resize(1600, 1000);
        main->show();
        QElapsedTimer wait;
        wait.start();
        while (!(main->windowHandle() && main->windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!main->OpenPathList(files, 0))
            return;
        settle();
        auto *manager = dynamic_cast<CUIStudyViewerManager *>(viewerManager.GetStudyViewerManager(0));
        study = manager ? manager->GetActiveStudy() : nullptr;
        ready = study && shown();
    }
    ~FrameScene()
    {
        viewerManager.DestroyScreens();
        main.reset();
        InstallImageTextBuilder(nullptr);
    }

    // The one cell on the screen.
    CUIInstanceBase *shown() const
    {
        for (CUIInstanceBase *cell : study->GetLayoutCells())
            if (cell && cell->IsLive() && cell->Surface() && cell->Surface()->isVisible())
                return cell;
        return nullptr;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    int thumbnails() const
    {
        CDockablePaneViewerThumb *pane = frame->GetThumbnailPane();
        return pane ? int(pane->findChildren<CUIInstanceBase *>().size()) : 0;
    }
    // One notch over the image, as its window passes it on to the study window (a wheel event
    // made here is not spontaneous, and Qt propagates only spontaneous ones), and all it leads to.
    void wheel(bool down)
    {
        CUIInstanceBase *cell = shown();
        QWidget *surface = cell ? cell->Surface() : nullptr;
        if (!surface)
            return;
        const QPointF global = surface->mapToGlobal(QPointF(surface->rect().center()));
        QWheelEvent event(study->mapFromGlobal(global), global, QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(study, &event);
        settle();
    }
    int index() const { return study->GetDisplayStatus().m_imageLayout.m_nFirstIndex; }
    // The thumbnail strip's page, -1 without a strip.
    int stripPage() const
    {
        CDockablePaneViewerThumb *pane = frame->GetThumbnailPane();
        const auto *strip = pane ? pane->findChild<CUIStudyViewerThumb *>() : nullptr;
        return strip ? strip->GetDisplayStatus().m_imageLayout.m_nPage : -1;
    }
};

// Down through the stack and back up, timed per pass.
void WholeFrameWheelStep(benchmark::State &state)
{
    FrameScene s;
    if (!s.ready) {
        state.SkipWithError("the viewer did not open the images");
        return;
    }
    int changed = 0, n = 0;
    double passMs[2] = {};
    QElapsedTimer clock;
    for (auto _ : state) {
        const bool down = n < kImages - 1;
        const int before = s.index();
        clock.start();
        s.wheel(down);
        passMs[down ? 0 : 1] += double(clock.nsecsElapsed()) / 1e6;
        changed += s.index() != before ? 1 : 0;
        ++n;
    }
    const double steps = kImages - 1;
    state.counters["changed"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
    state.counters["down_ms"] = passMs[0] / steps;
    state.counters["up_ms"] = passMs[1] / steps;
    state.counters["thumbnails"] = s.thumbnails();
}
BENCHMARK(WholeFrameWheelStep)->Iterations(2 * (kImages - 1))->Unit(benchmark::kMillisecond);

// Down through the stack and back up, each notch timed on its own.
void WholeFrameWheelPageTurn(benchmark::State &state)
{
    FrameScene s;
    if (!s.ready) {
        state.SkipWithError("the viewer did not open the images");
        return;
    }
    int n = 0, turns[2] = {}, steps = 0;
    double turnMs[2] = {}, stepMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const bool down = n < kImages - 1;
        const int page = s.stripPage();
        clock.start();
        s.wheel(down);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (s.stripPage() != page) {
            turnMs[down ? 0 : 1] += ms;
            ++turns[down ? 0 : 1];
        } else {
            stepMs += ms;
            ++steps;
        }
        ++n;
    }
    state.counters["turn_down_ms"] = turns[0] ? turnMs[0] / turns[0] : 0;
    state.counters["turn_up_ms"] = turns[1] ? turnMs[1] / turns[1] : 0;
    state.counters["step_ms"] = steps ? stepMs / steps : 0;
    state.counters["turns"] = turns[0] + turns[1];
}
BENCHMARK(WholeFrameWheelPageTurn)->Iterations(2 * (kImages - 1))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
