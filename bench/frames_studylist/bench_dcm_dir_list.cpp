// The DICOMDIR record list on what the reader gives for a medium of 20,000 images (read once,
// outside the timings), with one more study whose single series holds 5,000 images:
//   - filling: Clear, AddItem for every entry, SelectTopItem, SortRows, redraw on, as the
//     study-list frame fills it after a search (to set against BM_ReadDicomDir/20000);
//   - the first paint after a fill;
//   - opening the 5,000-image series and painting;
//   - a click on a row (selection over every entry, the header switched to the row's level)
//     and painting;
//   - sorting the 5,000 images of the series (alternately up and down) and painting.
// Painting renders the whole list into an image (QWidget::render) on the offscreen platform.

#include <benchmark/benchmark.h>

// std
#include <memory>
// Qt
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
// Local
#include "offscreen_benchmarks.h"
#include "app/date_time_format.h"
#include "bench_medium.h"
#include "frames/studylist/dicom_dir_reader.h"
#include "frames/studylist/my_dcm_dir_list_ctrl.h"
#include "ui/my_header_ctrl.h"

namespace {

constexpr int kBigSeries = 5000;

struct Scene {
    DicomItemList entries;
    CMyDicomItemEx *bigStudy = nullptr;
    CMyDicomItemEx *bigSeries = nullptr;
    CMyWnd host;
    CMyDcmDirListCtrl *list = nullptr;

    Scene()
    {
        InitDateTimeFormats();
        const Medium &m = medium(20000);
        DicomDirReader reader;
        reader.SetResultList(&entries);
        reader.SetLocation(m.dicomDir);
        reader.LoadDicomDir(nullptr);

        entries.push_back(std::make_unique<CMyDicomItemEx>());
        bigStudy = entries.back().get();
        bigStudy->level = CMyDicomItemEx::LevelStudy;
        bigStudy->info.patientName = QStringLiteral("Big Series");
        bigStudy->info.relatedInstances = QString::number(kBigSeries);
        entries.push_back(std::make_unique<CMyDicomItemEx>());
        bigSeries = entries.back().get();
        bigSeries->level = CMyDicomItemEx::LevelSeries;
        bigSeries->parent = bigStudy;
        bigSeries->info.modality = QStringLiteral("CT");
        for (int i = 0; i < kBigSeries; ++i) {
            entries.push_back(std::make_unique<CMyDicomItemEx>());
            CMyDicomItemEx *image = entries.back().get();
            image->level = CMyDicomItemEx::LevelImage;
            image->parent = bigSeries;
            // Instance numbers out of order, with repeats, as long series have them.
            image->info.instanceNumber = (i * 7919) % 4001;
            image->info.sopInstanceUid = QStringLiteral("1.2.826.0.1.3680043.10.543.9.%1").arg(i);
            image->info.sopClassUid = QStringLiteral("1.2.840.10008.5.1.4.1.1.2");
            image->info.transferSyntax = QStringLiteral("1.2.840.10008.1.2.1");
        }

        host.resize(1100, 700);
        list = new CMyDcmDirListCtrl(&host);
        list->Create(&host, 19436);
        list->setGeometry(host.rect());
        host.show();
        QApplication::processEvents();
    }

    void fill()
    {
        list->SetRedraw(false);
        list->Clear();
        for (const auto &entry : entries)
            list->AddItem(entry.get());
        list->SelectTopItem();
        list->SortRows();
        list->SetRedraw(true);
    }
    // Renders the whole list, as a repaint of its window would, into one reused image.
    void paint()
    {
        list->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    QImage canvas {1100, 700, QImage::Format_ARGB32_Premultiplied};
    QModelIndex indexOf(const CMyDicomItemEx *record) const { return list->IndexOf(record); }
    // Opens the big study and series, and makes the series' first row the caret.
    void openBigSeries()
    {
        CMyTreeCtrl *tree = list->GetTreeCtrl();
        tree->expand(indexOf(bigStudy));
        tree->expand(indexOf(bigSeries));
        tree->scrollTo(indexOf(bigSeries), QAbstractItemView::PositionAtTop);
        tree->setCurrentIndex(tree->model()->index(0, 0, indexOf(bigSeries)));
    }
    void click(const QModelIndex &row)
    {
        CMyTreeCtrl *tree = list->GetTreeCtrl();
        const QPoint at = tree->RowGeometry(row).labelRect.center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
    }
};

// Made on first use; it holds widgets, so it goes before the application object.
std::unique_ptr<Scene> g_scene;

Scene &scene()
{
    if (!g_scene)
        g_scene = std::make_unique<Scene>();
    return *g_scene;
}

void BM_FillList(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state)
        s.fill();
    state.counters["entries"] = double(s.list->GetItems().size());
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstPaint(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.fill();
        state.ResumeTiming();
        s.paint();
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpandBigSeries(benchmark::State &state)
{
    Scene &s = scene();
    s.fill();
    CMyTreeCtrl *tree = s.list->GetTreeCtrl();
    tree->expand(s.indexOf(s.bigStudy));
    tree->scrollTo(s.indexOf(s.bigSeries), QAbstractItemView::PositionAtTop);
    s.paint();
    for (auto _ : state) {
        state.PauseTiming();
        tree->collapse(s.indexOf(s.bigSeries));
        s.paint();
        state.ResumeTiming();
        tree->expand(s.indexOf(s.bigSeries));
        s.paint();
    }
    state.counters["rows"] = tree->model()->rowCount(s.indexOf(s.bigSeries));
}
BENCHMARK(BM_ExpandBigSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickRow(benchmark::State &state)
{
    Scene &s = scene();
    s.fill();
    s.openBigSeries();
    s.paint();
    const QModelIndex image = s.list->GetTreeCtrl()->model()->index(3, 0, s.indexOf(s.bigSeries));
    const QModelIndex series = s.indexOf(s.bigSeries);
    bool onImage = false;
    for (auto _ : state) {
        // Alternately a series and an image row: the header changes its columns every time.
        onImage = !onImage;
        s.click(onImage ? image : series);
        s.paint();
    }
    state.counters["entries"] = double(s.list->GetItems().size());
}
BENCHMARK(BM_ClickRow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortBigSeries(benchmark::State &state)
{
    Scene &s = scene();
    s.fill();
    s.openBigSeries();
    s.list->ResetColumns(0, 2);
    s.paint();
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        s.list->GetHeaderCtrl()->SetSortState(descending ? 0x10000 : 0); // "Instance Number"
        s.list->SortRows();
        s.paint();
    }
    state.counters["siblings"] = kBigSeries;
}
BENCHMARK(BM_SortBigSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, {}, [] { g_scene.reset(); });
}
