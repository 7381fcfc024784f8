// Google Benchmark
#include <benchmark/benchmark.h>
// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QWidget>
// System
#include <sys/resource.h>
// std
#include <memory>
#include <vector>
// Local
#include "offscreen_benchmarks.h"
#include "../view_cell/twelve_bit_image.h"
#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/study_window_owner.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_thumb.h"
#include "view/layout/ui_study_viewer_thumb_manager.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_instance_viewer.h"
#include "app/image_layouts.h"
#include "model/instance_attribute_info.h"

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

// A thumbnail strip of count images (series of 50) in a 200 x 533 pane: Auto gives 3 x 8
// thumbnails of 66.67 pixels. Each image also has its viewer cell, whose picture the
// thumbnails show.
struct ThumbScene {
    std::vector<std::unique_ptr<CInstance>> images;
    Manager viewerSide;
    QWidget pane;
    CUIStudyViewerThumbManager *manager;
    CUIStudyViewerThumb *strip;

    explicit ThumbScene(int count)
    {
        viewerSide.resize(800, 600);
        auto *viewerStudy = new CUIStudyBase(&viewerSide);
        viewerStudy->Create(&viewerSide);
        pane.resize(200, 533);
        manager = new CUIStudyViewerThumbManager();
        manager->Create(&pane);
        strip = new CUIStudyViewerThumb();
        CUIStudyDisplayStatus &s = strip->GetDisplayStatus();
        s.m_bOnPage = 1;
        s.m_szNominalCell = pane.size();
        strip->Create(manager);
        CUISeriesBase *series = nullptr;
        CUISeriesBase *viewerSeries = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 0) {
                series = strip->CreateSeriesWindow();
                series->Create(strip);
                strip->AddSeriesCell(series);
                viewerSeries = new CUISeriesBase(viewerStudy);
                viewerSeries->Create(viewerStudy);
            }
            images.push_back(smallImage(i));
            auto *main = new CUIInstanceBase(viewerStudy);
            main->Create(viewerStudy, viewerSeries);
            main->AttachInstance(images.back().get());
            images.back()->SetImageView(main);
            CUIInstanceBase *cell = strip->CreateImageCell();
            cell->Create(strip, series);
            cell->setGeometry(QRect());
            cell->AttachInstance(images.back().get());
            images.back()->SetThumbView(cell);
            series->AddCell(cell);
        }
        strip->setGeometry(pane.rect());
        pane.show();
        QElapsedTimer wait;
        wait.start();
        while (!(pane.windowHandle() && pane.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        strip->RecalcLayout();
        strip->Relayout();
        strip->repaint();
    }
};

// One page of thumbnails forward (back to the first after the last) and the repaint that shows
// it. Aim: one frame at 60 Hz (16 ms) with 500 thumbnails at 3 x 8.
void ThumbnailPageStep(benchmark::State &state)
{
    ThumbScene scene(int(state.range(0)));
    _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = scene.strip->GetDisplayStatus().m_imageLayout;
    for (auto _ : state) {
        if (!scene.strip->Page(true)) {
            layout.m_nPage = 0;
            scene.strip->Relayout();
        }
        scene.strip->repaint();
        benchmark::DoNotOptimize(layout.m_nPage);
    }
    state.counters["pages"] = layout.m_nLastPage + 1;
    state.counters["columns"] = layout.m_nColumns;
    state.counters["rows"] = layout.m_nRows;
}
BENCHMARK(ThumbnailPageStep)->ArgName("thumbnails")->Arg(500)->Unit(benchmark::kMillisecond);

// 64 x 64 slices of 0.5 mm pixels: two axial series 1 mm apart and a sagittal series 0.16 mm
// apart through them, so that every sagittal slice cuts every axial one.

// 64 x 64 slices of 0.5 mm pixels: two axial series at the same positions 0.16 mm apart and a
// sagittal series 0.16 mm apart through them, so that every sagittal slice cuts every axial one.
std::unique_ptr<CInstance> slice(int series, int k)
{
    std::unique_ptr<CInstance> instance = smallImage(k);
    _INSTANCE_ATTRIBUTE_INFO_ *r = instance->GetAttributeInfo();
    r->pixelSpacing[0] = r->pixelSpacing[1] = 0.5;
    const double axial[6] = {1, 0, 0, 0, 1, 0};
    const double sagittal[6] = {0, 1, 0, 0, 0, -1};
    const double *o = series < 2 ? axial : sagittal;
    std::copy(o, o + 6, r->imageOrientation);
    r->normal[0] = o[1] * o[5] - o[2] * o[4];
    r->normal[1] = o[2] * o[3] - o[0] * o[5];
    r->normal[2] = o[0] * o[4] - o[1] * o[3];
    if (series < 2) {
        r->imagePosition[0] = 0;
        r->imagePosition[1] = 0;
        r->imagePosition[2] = -k * 0.16;
    } else {
        r->imagePosition[0] = k * 0.16;
        r->imagePosition[1] = 0;
        r->imagePosition[2] = 0;
    }
    instance->UpdatePlaneCorners();
    return instance;
}

// A study viewer in the cross-reference view: three series of `count` slices on a 1 x 3 grid.
struct CrossScene {
    std::vector<std::unique_ptr<CInstance>> images;
    Manager manager;
    CUIStudyViewer *study;

    explicit CrossScene(int count)
    {
        manager.resize(1600, 1000);
        study = new CUIStudyViewer(&manager);
        CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        s.m_bOnPage = 1;
        s.m_szNominalCell = manager.size();
        s.m_bShowTitle = 0;
        s.kindCode = kCellKindViewer;
        s.m_crossRefLayout.m_nRows = 1;
        s.m_crossRefLayout.m_nColumns = 3;
        study->Create(&manager);
        for (int series = 0; series < 3; ++series) {
            auto *window = new CUISeriesBase(study);
            window->Create(study);
            study->AddSeriesCell(window);
            for (int k = 0; k < count; ++k) {
                images.push_back(slice(series, k));
                auto *cell = new CUIInstanceBase(study);
                cell->Create(study, window);
                cell->setGeometry(QRect());
                cell->AttachInstance(images.back().get());
                window->AddCell(cell);
            }
        }
        study->setGeometry(manager.rect());
        manager.show();
        QElapsedTimer wait;
        wait.start();
        while (!(manager.windowHandle() && manager.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        study->SetViewModeValue(30);
        study->RecalcLayout();
        study->Relayout();
    }
    ~CrossScene() { delete study; }
};

// A wheel step over the first axial series in the cross-reference view: the other axial series
// follows its slice position, the line moves on the sagittal cell, the page is laid out again and
// repainted.
// Aim: one frame at 60 Hz (16 ms) with 3 x 200 slices.
void CrossReferenceWheelStep(benchmark::State &state)
{
    CrossScene scene(int(state.range(0)));
    const _STUDY_VIEW_MODE_CROSS_REFERENCE_LAYOUT_STATUS_ &layout = scene.study->GetDisplayStatus().m_crossRefLayout;
    CUIInstanceBase *first = scene.study->GetLayoutCells().front();
    const QPoint centre = first->mapToGlobal(first->rect().center());
    bool next = true;
    int synced = 0;
    int moved = 0;
    for (auto _ : state) {
        if (layout.m_pPosition[0] == layout.m_pLastPosition[0])
            next = false;
        else if (layout.m_pPosition[0] == 0)
            next = true;
        scene.study->WheelPage(next ? -1 : 1, centre);
        scene.study->repaint();
        synced += layout.m_pPosition[1] == layout.m_pPosition[0] ? 1 : 0;
        moved += layout.m_pPosition[0] != 0 ? 1 : 0;
    }
    state.counters["moved"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
    state.counters["synced"] = benchmark::Counter(synced, benchmark::Counter::kAvgIterations);
}
BENCHMARK(CrossReferenceWheelStep)->ArgName("slices")->Arg(200)->Unit(benchmark::kMillisecond);

// The lines of every slice on every slice of the other series. Aim: ten frames (160 ms) with
// 3 x 200 slices.
void ComputeAllCrossLines(benchmark::State &state)
{
    CrossScene scene(int(state.range(0)));
    size_t lines = 0;
    for (auto _ : state) {
        scene.study->ComputeAllCrossLines();
        lines = scene.study->GetLayoutCells().back()->GetDisplayStatus().crossLines.size();
    }
    state.counters["lines on a sagittal slice"] = double(lines);
}
BENCHMARK(ComputeAllCrossLines)->ArgName("slices")->Arg(200)->Unit(benchmark::kMillisecond);

// A 256 x 256 CT slice with the corner texts a CT layout gives it (patient, study, slice,
// window and zoom placeholders), as a loaded series shows them.
std::unique_ptr<CInstance> ctSlice(int k, int count)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(256, 256, 8, 1);
    pixels->Info.Photometric = kPhotometricMonochrome2;
    pixels->Pixels.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            pixels->Pixels[size_t(y) * 256 + x] = uint8_t((x * y + k) & 0xFF);
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    _INSTANCE_ATTRIBUTE_INFO_ *r = instance->GetAttributeInfo();
    const auto text = [](std::uint32_t tag, const QString &value) { return IMAGE_TEXT {tag, QString(), value}; };
    r->displayTexts(0) = {text(0x00100010, QStringLiteral("DOE^JANE")), text(0x00100020, QStringLiteral("PID 0042137")),
                          text(0x00100030, QStringLiteral("19610412 F")), text(0x00080080, QStringLiteral("General Hospital"))};
    r->displayTexts(1) = {text(0x00200013, QStringLiteral("Im: %1/%2").arg(k + 1).arg(count)),
                          text(0x00201041, QStringLiteral("Loc: %1 mm").arg(-k * 1.25, 0, 'f', 2)),
                          text(0x00180050, QStringLiteral("Thk: 1.25 mm"))};
    r->displayTexts(2) = {text(0x00081030, QStringLiteral("CT CHEST WITH CONTRAST")), text(0x00080020, QStringLiteral("20240301")),
                          text(0x00080060, QStringLiteral("CT")), text(0x0008103E, QStringLiteral("AXIAL 1.25"))};
    r->displayTexts(3) = {text(pseudo_tag::WindowLevel, QStringLiteral("W:%1 L:%2")
                                                            .arg(pseudo_tag::WindowLevelWidth)
                                                            .arg(pseudo_tag::WindowLevelCentre)),
                          text(pseudo_tag::DisplayZoom, QStringLiteral("Zoom: %1").arg(pseudo_tag::DisplayZoom))};
    return instance;
}

// A radiograph of 3000 x 3000, 12 bits in 16.
std::unique_ptr<CInstance> radiograph(int, int)
{
    return twelveBitImage(3000);
}

// A study viewer showing one series of `count` images (CT slices unless told) in one viewer cell
// on a screen of 1024 x 768 unless told.
struct StackScene {
    std::vector<std::unique_ptr<CInstance>> images;
    Manager manager;
    CUIStudyViewer *study;

    explicit StackScene(int count, QSize screen = QSize(1024, 768),
                        std::unique_ptr<CInstance> (*image)(int, int) = ctSlice)
    {
        manager.resize(screen);
        study = new CUIStudyViewer(&manager);
        CUIStudyDisplayStatus &s = study->GetDisplayStatus();
        s.m_bOnPage = 1;
        s.m_szNominalCell = manager.size();
        s.m_bShowTitle = 0;
        s.kindCode = kCellKindViewer;
        // One image on the screen: the wheel pages through the slices one by one.
        s.m_imageLayout.m_bPageByScreen = 1;
        s.m_imageLayout.m_nRows = 1;
        s.m_imageLayout.m_nColumns = 1;
        study->Create(&manager);
        auto *window = new CUISeriesBase(study);
        window->Create(study);
        study->AddSeriesCell(window);
        for (int k = 0; k < count; ++k) {
            images.push_back(image(k, count));
            auto *cell = new CUIInstanceViewer(study);
            cell->Create(study, window);
            cell->setGeometry(QRect());
            cell->AttachInstance(images.back().get());
            window->AddCell(cell);
        }
        study->setGeometry(manager.rect());
        manager.show();
        QElapsedTimer wait;
        wait.start();
        while (!(manager.windowHandle() && manager.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        study->RecalcLayout();
        study->Relayout();
        study->repaint();
    }
    ~StackScene() { delete study; }
};

// A wheel step through a stack of CT slices: the next slice is laid out and repainted with its
// corner texts. Aim: the same time at 500 and at 2,000 slices.
void WheelStep(benchmark::State &state)
{
    const int count = int(state.range(0));
    StackScene scene(count);
    const _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = scene.study->GetDisplayStatus().m_imageLayout;
    CUIInstanceBase *first = scene.study->GetLayoutCells().front();
    const QPoint centre = first->mapToGlobal(first->rect().center());
    int step = 0;
    int changed = 0;
    for (auto _ : state) {
        // Down through the stack and back up, so that every step shows another slice.
        const bool down = (step / (count - 1)) % 2 == 0;
        const int before = layout.m_nFirstIndex;
        scene.study->WheelPage(down ? -1 : 1, centre);
        scene.study->repaint();
        changed += layout.m_nFirstIndex != before ? 1 : 0;
        ++step;
    }
    state.counters["changed"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(WheelStep)->ArgName("slices")->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Wheel steps down through 20 radiographs of 3000 x 3000 on a 1600 x 1000 screen and back up:
// each image is shown twice, the first time windowed into a display buffer of its own. The time
// and the minor page faults (memory taken fresh from the system) of each pass, per step.
void LargeImageWheelStep(benchmark::State &state)
{
    constexpr int kCount = 20;
    StackScene scene(kCount, QSize(1600, 1000), radiograph);
    const _STUDY_VIEW_MODE_IMAGE_LAYOUT_STATUS_ &layout = scene.study->GetDisplayStatus().m_imageLayout;
    CUIInstanceBase *first = scene.study->GetLayoutCells().front();
    const QPoint centre = first->mapToGlobal(first->rect().center());
    const auto minorFaults = [] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_minflt);
    };
    int step = 0, changed = 0;
    double passMs[2] = {}, passFaults[2] = {};
    QElapsedTimer clock;
    for (auto _ : state) {
        const bool down = step < kCount - 1;
        const int before = layout.m_nFirstIndex;
        const double faults = minorFaults();
        clock.start();
        scene.study->WheelPage(down ? -1 : 1, centre);
        scene.study->repaint();
        passMs[down ? 0 : 1] += double(clock.nsecsElapsed()) / 1e6;
        passFaults[down ? 0 : 1] += minorFaults() - faults;
        changed += layout.m_nFirstIndex != before ? 1 : 0;
        ++step;
    }
    const double steps = kCount - 1;
    state.counters["changed"] = benchmark::Counter(changed, benchmark::Counter::kAvgIterations);
    state.counters["down_ms"] = passMs[0] / steps;
    state.counters["up_ms"] = passMs[1] / steps;
    state.counters["down_faults"] = passFaults[0] / steps;
    state.counters["up_faults"] = passFaults[1] / steps;
}
BENCHMARK(LargeImageWheelStep)->Iterations(2 * (20 - 1))->Unit(benchmark::kMillisecond);

// A 512 x 512 16-bit frame of a film.
std::unique_ptr<CInstance> filmFrame(int k)
{
    auto instance = std::make_unique<CInstance>(0, nullptr);
    _INSTANCE_PIXEL_DATA_ *pixels = instance->GetPixelData();
    pixels->Deferred = 0;
    pixels->SetImageFormat(512, 512, 16, 1);
    pixels->Info.Photometric = kPhotometricMonochrome2;
    pixels->Pixels.resize(size_t(512) * 512 * 2);
    auto *samples = reinterpret_cast<uint16_t *>(pixels->Pixels.data());
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            samples[size_t(y) * 512 + x] = uint16_t(((x + y) * 4 + k * 37) & 0x0FFF);
    pixels->LoadedInfo = pixels->Info;
    pixels->Loaded = 1;
    return instance;
}

// Plays for `seconds` and records when the shown frame changes: the intervals between frames.
template <typename Frame>
std::vector<double> recordFrames(double seconds, Frame frame)
{
    std::vector<double> intervals;
    QElapsedTimer clock;
    clock.start();
    int last = frame();
    qint64 lastAt = -1;
    while (clock.nsecsElapsed() < qint64(seconds * 1e9)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const int now = frame();
        if (now == last)
            continue;
        const qint64 at = clock.nsecsElapsed();
        if (lastAt >= 0)
            intervals.push_back(double(at - lastAt) / 1e6);
        lastAt = at;
        last = now;
    }
    return intervals;
}

void reportIntervals(benchmark::State &state, const std::vector<double> &all, double periodMs)
{
    double sum = 0, worst = 0;
    for (double d : all) {
        sum += d;
        worst = std::max(worst, d);
    }
    const double mean = all.empty() ? 0 : sum / double(all.size());
    state.counters["frames"] = double(all.size());
    state.counters["mean_ms"] = mean;
    state.counters["max_ms"] = worst;
    state.counters["fps"] = mean > 0 ? 1000.0 / mean : 0;
    state.counters["error_pct"] = periodMs > 0 ? 100.0 * (mean - periodMs) / periodMs : 0;
}

// The cine of a viewer cell through the frames of a 60-frame film of 512 x 512 16-bit frames
// at 99 frames a second, for two seconds per iteration. Aim: a mean interval within 1 % of
// 1000 / 99 = 10.10 ms.
void CineCellAt99(benchmark::State &state)
{
    Manager manager;
    manager.resize(1024, 768);
    auto *study = new CUIStudyViewer(&manager);
    CUIStudyDisplayStatus &s = study->GetDisplayStatus();
    s.m_bOnPage = 1;
    s.m_szNominalCell = manager.size();
    s.m_bShowTitle = 0;
    s.kindCode = kCellKindViewer;
    study->Create(&manager);
    auto *window = new CUISeriesBase(study);
    window->Create(study);
    study->AddSeriesCell(window);
    std::unique_ptr<CInstance> film = filmFrame(0);
    for (int k = 1; k < 60; ++k)
        film->AddFrame(filmFrame(k).release());
    auto *cell = new CUIInstanceViewer(study);
    cell->Create(study, window);
    cell->AttachInstance(film.get());
    window->AddCell(cell);
    study->setGeometry(manager.rect());
    manager.show();
    QElapsedTimer wait;
    wait.start();
    while (!(manager.windowHandle() && manager.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    study->RecalcLayout();
    study->Relayout();
    study->repaint();
    std::vector<double> all;
    for (auto _ : state) {
        cell->SetFrameRate(99);
        cell->PlayFrames();
        const std::vector<double> intervals
            = recordFrames(2.0, [cell] { return cell->GetDisplayStatus().frameIndex; });
        cell->StopFrames();
        all.insert(all.end(), intervals.begin(), intervals.end());
    }
    reportIntervals(state, all, 1000.0 / 99);
    delete study;
}
BENCHMARK(CineCellAt99)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
