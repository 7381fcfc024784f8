// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QWidget>
// std
#include <memory>
#include <vector>
// Local
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"

namespace {

// A one-monitor manager that only answers the study window's questions.
class Manager : public QWidget, public StudyWindowOwner {
public:
    int GetMonitorCount() const override { return 1; }
    bool IsSingleStudyLayout() const override { return true; }
    std::array<QRect, 3> GetSidePaneRects() const override { return {}; }
    bool FillModalityDefaults(CUIStudyBase *) override { return false; }
    void OnStudyActivated(unsigned, CUIStudyBase *) override { }
    QString TranslateText(const QString &text) const override { return text; }
    int GetStudyIndex(const CUIStudyBase *) const override { return 0; }
    std::array<int, 4> GetSideFlags() const override { return {}; }
};

// An 8-bit 64 x 64 image with a diagonal gradient.
std::unique_ptr<CInstance> smallImage(int seed)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(64, 64, 8, 1);
    pixels->Info.Photometric = kPhotometricMonochrome2;
    pixels->Pixels.resize(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels->Pixels[size_t(y) * 64 + x] = uint8_t((x + y + seed) & 0xFF);
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    return instance;
}

// A study window of count images in series of 50 on a 1600 x 1000 screen, 4 x 4 by screen.
struct Scene {
    std::vector<std::unique_ptr<CInstance>> images;
    Manager manager;
    CUIStudyBase *study;

    explicit Scene(int count)
    {
        manager.resize(1600, 1000);
        study = new CUIStudyBase(&manager);
        CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        s.m_bOnPage = 1;
        s.m_szNominalCell = manager.size();
        s.m_imageLayout.m_bPageByScreen = 1;
        s.m_imageLayout.m_nRows = 4;
        s.m_imageLayout.m_nColumns = 4;
        study->Create(&manager);
        CUISeriesBase *series = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 0) {
                series = new CUISeriesBase(study);
                series->Create(study);
                study->AddSeriesCell(series);
            }
            images.push_back(smallImage(i));
            auto *cell = new CUIInstanceBase(study);
            cell->Create(study, series);
            cell->setGeometry(QRect());
            cell->AttachInstance(images.back().get());
            series->AddCell(cell);
        }
        study->setGeometry(manager.rect());
        manager.show();
        // Painting needs an exposed window.
        QElapsedTimer wait;
        wait.start();
        while (!(manager.windowHandle() && manager.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        study->RecalcLayout();
        study->Relayout();
        study->repaint();
    }
    ~Scene() { delete study; }
};

// One page forward (back to the first page after the last) and the repaint that shows it.
// Aim: one frame at 60 Hz (16 ms) with 2,000 images.
void PageStep(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    const _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = scene.study->GetDisplayStatus().m_imageLayout;
    int paints = 0;
    for (auto _ : state) {
        if (layout.m_nPage == layout.m_nLastPage)
            scene.study->FirstPage();
        else
            scene.study->NextPage();
        scene.study->repaint();
        benchmark::DoNotOptimize(layout.m_nPage);
        paints += scene.study->GetLayoutCells()[size_t(layout.m_nFirstIndex)]->GetFrameImage().isNull() ? 0 : 1;
    }
    state.counters["pages"] = layout.m_nLastPage + 1;
    state.counters["painted"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(PageStep)->ArgName("cells")->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a platform; a benchmark never needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
