// Google Benchmark
#include <benchmark/benchmark.h>
// DCMTK
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
// Qt
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
// std
#include <atomic>
#include <cstdio>
#include <thread>
#include <memory>
#include <vector>
#include <unistd.h>
// Local
#include "offscreen_benchmarks.h"
#include "app/user_param.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "view/cell/cell_owners.h"
#include "view/cell/cell_surface.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/layout_frame_sink.h"
#include "view/layout/ui_series_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

// What a program's memory grows by for each image it opens, against the image's raw pixel
// bytes: every image goes the way the viewer opens it (read and decoded on a worker, a viewer
// cell and a thumbnail made for it, shown), and each shown image gets one window change, as a
// user's first drag gives it. Run one benchmark per process (--benchmark_filter): memory freed
// by one would be reused by the next.

namespace {

// The frame the screen lives in: it answers nothing and records nothing.
class Frame : public QWidget, public LayoutFrameSink, public CellNotifySink {
public:
    void OnProgressBegin(int) override { }
    void OnProgressStep(int) override { }
    bool IsProgressStopRequested() const override { return false; }
    void OnProgressEnd() override { }
    void OnImageDragStart(CUIInstanceBase *) override { }
    void OnFirstImageShown(CUIStudyBase *, int) override { }
    bool OnCurrentStudy(CUIStudyBase *, unsigned) override { return true; }
    void OnCloseStudiesBegin() override { }
    bool OnStudyClosing(CUIStudyBase *) override { return true; }
    void OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ &) override { }
    void OnCloseStudiesEnd() override { }
    void OnOpenNonImageObject(CUIInstanceBase *) override { }
    void OnOpenAvailableExam(const QString &, int) override { }
    void OnGeneratedStudyCommand(int, int) override { }
    int OnContextMenuRequest(CUIInstanceBase *, unsigned) override { return 0; }
    int OnNavigate(CUIInstanceBase *, int) override { return 1; }
    int OnOverlayItemAction(CUIInstanceBase *, int, int) override { return 0; }
    void OnInstanceClosing(CInstance *) override { }
    void OnInstanceClosed(const _INSTANCE_ATTRIBUTE_INFO_ *) override { }
    void OnRepaintCell(CUIInstanceBase *) override { }
    void OnAnnotationCompleted(CUIInstanceBase *, int) override { }
    void OnAnnotationResized(CUIInstanceBase *, int) override { }
    int OnAnnotationDeleted(CUIInstanceBase *, int) override { return 0; }
};

double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// A 16-bit monochrome image of one series: unsigned (a CR's 12 bits stored) or a signed CT
// with the usual rescale.
QString writeImage(const QTemporaryDir &dir, int index, int size, bool ct)
{
    DcmFileFormat file;
    DcmDataset *ds = file.getDataset();
    ds->putAndInsertString(DCM_SOPClassUID, ct ? UID_CTImageStorage : UID_ComputedRadiographyImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, QStringLiteral("1.2.826.0.1.3680043.10.999.42.1.1.%1").arg(index + 1).toLatin1());
    ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.42.1");
    ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.999.42.1.1");
    ds->putAndInsertString(DCM_PatientID, "P42");
    ds->putAndInsertString(DCM_PatientName, "MEMORY^BENCH");
    ds->putAndInsertString(DCM_Modality, ct ? "CT" : "CR");
    ds->putAndInsertString(DCM_InstanceNumber, QByteArray::number(index + 1));
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_Rows, Uint16(size));
    ds->putAndInsertUint16(DCM_Columns, Uint16(size));
    ds->putAndInsertUint16(DCM_BitsAllocated, 16);
    ds->putAndInsertUint16(DCM_BitsStored, ct ? 16 : 12);
    ds->putAndInsertUint16(DCM_HighBit, ct ? 15 : 11);
    ds->putAndInsertUint16(DCM_PixelRepresentation, ct ? 1 : 0);
    if (ct) {
        ds->putAndInsertString(DCM_RescaleIntercept, "-1024");
        ds->putAndInsertString(DCM_RescaleSlope, "1");
        ds->putAndInsertString(DCM_WindowCenter, "40");
        ds->putAndInsertString(DCM_WindowWidth, "400");
    }
    std::vector<Uint16> samples(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            samples[size_t(y) * size_t(size) + size_t(x)] = Uint16(((x + y + index * 7) * (ct ? 1 : 3)) % (ct ? 2048 : 4096));
    ds->putAndInsertUint16Array(DCM_PixelData, samples.data(), unsigned(samples.size()));
    const QString path = dir.filePath(QStringLiteral("im%1.dcm").arg(index));
    file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
    return path;
}

// One screen of the viewer, made as the program makes it.
struct Screen {
    _USER_PARAM_ config;
    Frame frame;
    QWidget thumbnails;
    std::unique_ptr<CMyViewerManager> viewer;

    Screen()
    {
        RegisterStudyViewerManagerFactory();
        viewer = std::make_unique<CMyViewerManager>(&config);
        frame.resize(1280, 1000);
        // The thumbnail strip below the viewer, as the viewer frame holds it.
        thumbnails.setParent(&frame);
        thumbnails.setGeometry(0, 860, 1280, 140);
        viewer->CreateStudyManager(0);
        viewer->CreateStudyViewerThumbManager(0, &thumbnails);
        viewer->CreateStudyViewerManager(0, &frame);
        manager()->setGeometry(0, 0, 1280, 860);
        if (QWidget *strip = dynamic_cast<QWidget *>(viewer->GetStudyViewerThumbManager(0)))
            strip->setGeometry(thumbnails.rect());
        frame.show();
        viewer->ConnectScreens();
        QElapsedTimer wait;
        wait.start();
        while (!(frame.windowHandle() && frame.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~Screen() { viewer.reset(); }
    CUIStudyViewerManager *manager() const
    {
        return dynamic_cast<CUIStudyViewerManager *>(viewer->GetStudyViewerManager(0));
    }
    // On a worker, as the program reads (its heap is not the user-interface thread's), while
    // this thread serves the worker's calls.
    int open(const QString &path)
    {
        std::atomic<bool> done = false;
        int result = 0;
        std::thread worker([&] {
            _INSTANCE_ATTRIBUTE_INFO_ record;
            record.filePath = path;
            result = viewer->OpenFileOnScreen(0, &record, 0);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
        return result;
    }
    // The shown cells get one window change each and the screen is painted.
    void changeWindows()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        CUIStudyBase *study = manager()->GetStudyAt(0);
        if (!study)
            return;
        for (CUISeriesBase *series : study->GetSeriesCells()) {
            for (int i = 0; i < series->GetCellCount(); ++i) {
                auto *cell = dynamic_cast<CUIInstanceBase *>(series->GetCellAt(i));
                if (!cell || cell->GetDisplayImage().isNull())
                    continue;
                _IMAGE_PIXEL_INFO_ window = *cell->GetImageGeometry();
                window.WindowLow += 10;
                window.WindowHigh -= 10;
                cell->SetWindowLevel(window);
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// Growth of the resident memory per image opened, for `count` images of size x size, 16-bit.
void OpenImages(benchmark::State &state, int count, int size, bool ct)
{
    QTemporaryDir dir;
    std::vector<QString> files;
    for (int i = 0; i < count; ++i)
        files.push_back(writeImage(dir, i, size, ct));
    for (auto _ : state) {
        Screen screen;
        // The costs paid once, whatever the number of images (fonts, codecs, the first study),
        // go before the measurement with an image of its own study.
        QTemporaryDir first;
        {
            DcmFileFormat file;
            file.loadFile(writeImage(first, 0, 16, ct).toLocal8Bit().constData());
            file.getDataset()->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.42.9");
            file.getDataset()->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.999.42.9.1");
            file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.999.42.9.1.1");
            file.saveFile(first.filePath(QStringLiteral("first.dcm")).toLocal8Bit().constData(), EXS_LittleEndianExplicit);
        }
        screen.open(first.filePath(QStringLiteral("first.dcm")));
        screen.changeWindows();
        const double before = residentBytes();
        int opened = 0;
        for (const QString &file : files)
            opened += screen.open(file) > 0 ? 1 : 0;
        screen.changeWindows();
        const double after = residentBytes();
        const double raw = double(size) * double(size) * 2;
        state.counters["opened"] = opened;
        state.counters["raw_bytes_per_image"] = raw;
        state.counters["growth_bytes_per_image"] = (after - before) / count;
        state.counters["growth_over_raw"] = (after - before) / count / raw;
        state.counters["beyond_pixels_bytes_per_image"] = (after - before) / count - raw;
        // Windows of viewer cells and thumbnails, shown or kept for reuse.
        state.counters["cell_windows"] = double(screen.frame.findChildren<CellSurface *>().size());
    }
}

void OneImage3000Unsigned(benchmark::State &state) { OpenImages(state, 1, 3000, false); }
void OneImage3000SignedCt(benchmark::State &state) { OpenImages(state, 1, 3000, true); }
void Series8Of3000(benchmark::State &state) { OpenImages(state, 8, 3000, true); }
void Series2000Of64(benchmark::State &state) { OpenImages(state, 2000, 64, true); }
BENCHMARK(OneImage3000Unsigned)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OneImage3000SignedCt)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Series8Of3000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Series2000Of64)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
