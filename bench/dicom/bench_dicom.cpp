// Listing every element of an enhanced MR for the tag dialog, against DCMTK reading the same
// file and printing it, so the ratio means something on a busy machine. Both files are made
// with DCMTK on first use:
//   small: 770 frames of 16 x 16, about 10,000 elements in the per-frame functional groups;
//   large: 1,024 frames of 512 x 512 at 16 bits, 512 MiB of pixel data, which listing must
//          never read (the memory counters say what the rows and the walk cost).
// The walk over the headers that refuses a file nested too deep runs on three images too (pydicom's
// CT_small, a 512 x 512 CT and a 3000 x 3000 CR) beside DCMTK's own load of them.
// Filtering runs on the small file's rows as the dialog's filter worker would, sorting on 1,000
// siblings of the large one as a header click would. The tag list and dialog parts run as the
// user meets them: a filter pass's rows shown, a header click over 1,000 siblings, a repaint,
// and what the dialog of the large file adds to the process.

#include <benchmark/benchmark.h>

// std
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>

// Qt
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

// DCMTK
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcuid.h>

// Local
#include "offscreen_benchmarks.h"
#include "dicom/dicom_header_rows.h"
#include "dicom/dicom_header_snapshot.h"
#include "dicom/my_dicom_header_info_dlg.h"
#include "dicom/my_dicom_info_list_ctrl.h"
#include "platform/dicom/dicom_data_set.h"
#include "platform/dicom/sequence_nesting.h"
#include "ui/my_header_ctrl.h"
#include "../process_memory.h"

namespace {

using benchmemory::resetPeak;
using benchmemory::statusMiB;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

DcmItem *addItem(DcmItem &parent, const DcmTagKey &sequence)
{
    DcmItem *item = nullptr;
    parent.findOrCreateSequenceItem(sequence, item, -2);
    return item;
}

// `file` saved as `name` in the folder with `bytes` of zero pixels (OW). The pixel values come
// from a sparse file of zeros: nothing that size is held in memory. Empty where it could not be.
QString savedWithZeroPixels(DcmFileFormat &file, const char *name, Uint32 bytes)
{
    const QString zeros = folder().filePath(QStringLiteral("%1.zeros").arg(QLatin1String(name)));
    QFile zeroFile(zeros);
    if (!zeroFile.open(QIODevice::WriteOnly) || !zeroFile.resize(bytes))
        return {};
    zeroFile.close();
    auto *pixels = new DcmPixelData(DCM_PixelData);
    pixels->setVR(EVR_OW);
    pixels->createValueFromTempFile(new DcmInputFileStreamFactory(zeros.toLocal8Bit().constData(), 0), bytes,
                                    EBO_LittleEndian);
    file.getDataset()->insert(pixels, OFTrue);
    const QString path = folder().filePath(QLatin1String(name));
    if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
        return {};
    QFile::remove(zeros);
    return path;
}

// An enhanced MR with `frames` frames of side x side, 16 bits. Each frame's functional group
// holds its position, orientation and content, as scanners write them.
QString makeEnhancedMr(const char *name, int frames, int side)
{
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    ds.putAndInsertString(DCM_SOPClassUID, UID_EnhancedMRImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.9.7433.1.1");
    ds.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.9.7433.1.2");
    ds.putAndInsertString(DCM_Modality, "MR");
    ds.putAndInsertString(DCM_PatientName, "Bench^Enhanced");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    ds.putAndInsertUint16(DCM_Rows, Uint16(side));
    ds.putAndInsertUint16(DCM_Columns, Uint16(side));
    ds.putAndInsertUint16(DCM_BitsAllocated, 16);
    ds.putAndInsertUint16(DCM_BitsStored, 12);
    ds.putAndInsertUint16(DCM_HighBit, 11);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    DcmItem *shared = addItem(ds, DCM_SharedFunctionalGroupsSequence);
    addItem(*shared, DCM_PixelMeasuresSequence)->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    for (int f = 0; f < frames; ++f) {
        DcmItem *group = addItem(ds, DCM_PerFrameFunctionalGroupsSequence);
        const std::string z = std::to_string(2.5 * f);
        addItem(*group, DCM_PlanePositionSequence)
            ->putAndInsertString(DCM_ImagePositionPatient, ("-120\\-120\\" + z).c_str());
        addItem(*group, DCM_PlaneOrientationSequence)
            ->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
        DcmItem *content = addItem(*group, DCM_FrameContentSequence);
        content->putAndInsertString(DCM_FrameAcquisitionDateTime, "20240301101500.125");
        content->putAndInsertString(DCM_StackID, "1");
        content->putAndInsertUint32(DCM_InStackPositionNumber, Uint32(f + 1));
        const Uint32 index[2] = {1, Uint32(f + 1)};
        content->putAndInsertUint32Array(DCM_DimensionIndexValues, index, 2);
    }
    return savedWithZeroPixels(file, name, Uint32(frames) * Uint32(side) * Uint32(side) * 2);
}

const QString &smallFile()
{
    static const QString path = makeEnhancedMr("small.dcm", 770, 16);
    return path;
}

const QString &largeFile()
{
    static const QString path = makeEnhancedMr("large.dcm", 1024, 512);
    return path;
}


void BM_FillRows(benchmark::State &state, const QString &(*file)())
{
    const QString &path = file();
    if (path.isEmpty()) {
        state.SkipWithError("the enhanced MR could not be written");
        return;
    }
    // Memory first, from a cold start: what the rows keep, and the most the fill held at once.
    malloc_trim(0);
    const double before = statusMiB("VmRSS:");
    resetPeak();
    std::size_t rows = 0;
    {
        DicomHeaderRows filled;
        filled.FillFromFile(path);
        rows = filled.Rows().size();
        state.counters["rss_added_MiB"] = statusMiB("VmRSS:") - before;
        state.counters["peak_added_MiB"] = statusMiB("VmHWM:") - before;
    }
    for (auto _ : state) {
        DicomHeaderRows filled;
        filled.FillFromFile(path);
        benchmark::DoNotOptimize(filled.Rows().data());
    }
    state.counters["rows"] = double(rows);
    state.counters["file_MiB"] = double(QFile(path).size()) / (1024 * 1024);
}
BENCHMARK_CAPTURE(BM_FillRows, small, smallFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillRows, large, largeFile)->Unit(benchmark::kMillisecond);

void BM_DcmtkLoadAndPrint(benchmark::State &state, const QString &(*file)())
{
    const QString &path = file();
    if (path.isEmpty()) {
        state.SkipWithError("the enhanced MR could not be written");
        return;
    }
    for (auto _ : state) {
        DcmFileFormat dcm;
        dcm.loadFile(path.toLocal8Bit().constData());
        std::ostringstream text;
        dcm.print(text);
        benchmark::DoNotOptimize(text.str().size());
    }
}
BENCHMARK_CAPTURE(BM_DcmtkLoadAndPrint, small, smallFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DcmtkLoadAndPrint, large, largeFile)->Unit(benchmark::kMillisecond);

// The load every reader of a file goes through, and the walk over the file's headers that
// refuses a data set nested too deep for DCMTK's recursive reader before the load parses it:
// the walk's share of the load is what the refusal costs on a real file.
void BM_LoadDataSet(benchmark::State &state, const QString &(*file)())
{
    const QString &path = file();
    if (path.isEmpty()) {
        state.SkipWithError("the enhanced MR could not be written");
        return;
    }
    for (auto _ : state) {
        platform::dicom::DicomDataSet dataSet;
        benchmark::DoNotOptimize(dataSet.load(path));
    }
}
BENCHMARK_CAPTURE(BM_LoadDataSet, small, smallFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadDataSet, large, largeFile)->Unit(benchmark::kMillisecond);

void BM_ScanNesting(benchmark::State &state, const QString &(*file)())
{
    const QString &path = file();
    if (path.isEmpty()) {
        state.SkipWithError("the enhanced MR could not be written");
        return;
    }
    int depth = 0;
    for (auto _ : state) {
        depth = platform::dicom::scanFileNesting(path).depth;
        benchmark::DoNotOptimize(depth);
    }
    state.counters["depth"] = depth;
}
BENCHMARK_CAPTURE(BM_ScanNesting, small, smallFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanNesting, large, largeFile)->Unit(benchmark::kMillisecond);

// A single-frame image of side x side at 16 bits, as a modality writes it: a short header, then
// pixels that a load leaves on disk. Its pixels come from a sparse file.
QString makeImage(const char *name, const char *sopClass, const char *modality, int side)
{
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    ds.putAndInsertString(DCM_SOPClassUID, sopClass);
    ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.9.7433.2.1");
    ds.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.9.7433.2.2");
    ds.putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.9.7433.2.3");
    ds.putAndInsertString(DCM_Modality, modality);
    ds.putAndInsertString(DCM_PatientName, "Bench^Image");
    ds.putAndInsertString(DCM_PatientID, "SB1");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds.putAndInsertUint16(DCM_Rows, Uint16(side));
    ds.putAndInsertUint16(DCM_Columns, Uint16(side));
    ds.putAndInsertUint16(DCM_BitsAllocated, 16);
    ds.putAndInsertUint16(DCM_BitsStored, 12);
    ds.putAndInsertUint16(DCM_HighBit, 11);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    return savedWithZeroPixels(file, name, Uint32(side) * Uint32(side) * 2);
}

const QString &ctSmall()
{
    static const QString path = QStringLiteral(ZAVRIX_PYDICOM_DIR "/CT_small.dcm");
    return path;
}

const QString &ct512()
{
    static const QString path = makeImage("ct512.dcm", UID_CTImageStorage, "CT", 512);
    return path;
}

const QString &cr3000()
{
    static const QString path = makeImage("cr3000.dcm", UID_ComputedRadiographyImageStorage, "CR", 3000);
    return path;
}

// The measured steps apart from the warm-up's (the dictionary, the first reading of the file),
// so that a profile of the benchmark can count them alone (callgrind --toggle-collect).
[[gnu::noinline]] int measuredScan(const QString &path)
{
    return platform::dicom::scanFileNesting(path).depth;
}
[[gnu::noinline]] bool measuredDcmtkLoad(const QByteArray &path)
{
    DcmFileFormat dcm;
    return dcm.loadFile(path.constData()).good();
}

// The walk over an image's headers that every open makes before DCMTK reads the file, against
// DCMTK's own load of it (its pixels left on disk): what the walk adds to reading an image.
void BM_ScanImageNesting(benchmark::State &state, const QString &(*file)())
{
    const QString &path = file();
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("the image is missing (CT_small: configure with ZAVRIX_PYDICOM_DIR)");
        return;
    }
    benchmark::DoNotOptimize(platform::dicom::scanFileNesting(path).depth);
    for (auto _ : state)
        benchmark::DoNotOptimize(measuredScan(path));
}
BENCHMARK_CAPTURE(BM_ScanImageNesting, CT_small, ctSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanImageNesting, ct512, ct512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanImageNesting, cr3000, cr3000)->Unit(benchmark::kMicrosecond);

void BM_DcmtkLoadImage(benchmark::State &state, const QString &(*file)())
{
    const QString &path = file();
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("the image is missing (CT_small: configure with ZAVRIX_PYDICOM_DIR)");
        return;
    }
    const QByteArray name = path.toLocal8Bit();
    DcmFileFormat warm;
    benchmark::DoNotOptimize(warm.loadFile(name.constData()).good());
    for (auto _ : state)
        benchmark::DoNotOptimize(measuredDcmtkLoad(name));
}
BENCHMARK_CAPTURE(BM_DcmtkLoadImage, CT_small, ctSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DcmtkLoadImage, ct512, ct512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DcmtkLoadImage, cr3000, cr3000)->Unit(benchmark::kMicrosecond);

const DicomHeaderSnapshot &snapshotOf(const QString &path)
{
    static std::map<QString, std::unique_ptr<DicomHeaderSnapshot>> snapshots;
    std::unique_ptr<DicomHeaderSnapshot> &snapshot = snapshots[path];
    if (!snapshot) {
        DicomHeaderRows rows;
        rows.FillFromFile(path);
        snapshot = std::make_unique<DicomHeaderSnapshot>(rows.TakeRows());
    }
    return *snapshot;
}

// One filter pass over the rows: a text most rows hold in their names (many matches, the
// ancestors of each) and one that only a few values hold.
void BM_FilterPass(benchmark::State &state)
{
    const DicomHeaderSnapshot &snapshot = snapshotOf(smallFile());
    const QString text = state.range(0) ? QStringLiteral("position") : QStringLiteral("-120\\-120\\1000");
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto rows = FilterHeaderRows(snapshot, text);
        shown = rows ? rows->size() : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = snapshot.Count();
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_FilterPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A header click with 1,000 siblings: items of the large file's per-frame groups, by name (all
// equal, so stability carries the order) and by length.
void BM_SortThousandSiblings(benchmark::State &state)
{
    const DicomHeaderSnapshot &snapshot = snapshotOf(largeFile());
    int sequence = -1;
    for (int i : snapshot.Children(-1)) {
        if (snapshot.Rows()[std::size_t(i)].TagCode == 0x52009230)
            sequence = i;
    }
    std::vector<int> siblings = snapshot.Children(sequence);
    siblings.resize(std::min<std::size_t>(siblings.size(), 1000));
    const int column = int(state.range(0));
    bool descending = false;
    for (auto _ : state) {
        std::vector<int> order = siblings;
        SortSiblingRows(order, snapshot.Rows(), column, descending);
        descending = !descending;
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["siblings"] = double(siblings.size());
}
BENCHMARK(BM_SortThousandSiblings)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The tag list of a dialog-sized window over one file's rows, all shown.
struct ListScene {
    QWidget host;
    CMyDicomInfoListCtrl *list = nullptr;
    std::shared_ptr<const DicomHeaderSnapshot> snapshot;
    QImage canvas {580, 330, QImage::Format_ARGB32_Premultiplied};

    explicit ListScene(const QString &path)
    {
        DicomHeaderRows rows;
        rows.FillFromFile(path);
        snapshot = std::make_shared<const DicomHeaderSnapshot>(rows.TakeRows());
        host.resize(canvas.size());
        list = new CMyDicomInfoListCtrl(&host);
        list->Create(&host, 1000);
        list->setGeometry(host.rect());
        list->SetSnapshot(snapshot);
        list->ShowRows(*FilterHeaderRows(*snapshot, QString()));
        host.show();
        QApplication::processEvents();
    }
};

// Made on first use; they hold widgets, so they go before the application object.
std::map<QString, std::unique_ptr<ListScene>> g_scenes;

ListScene &sceneOf(const QString &path)
{
    std::unique_ptr<ListScene> &scene = g_scenes[path];
    if (!scene)
        scene = std::make_unique<ListScene>(path);
    return *scene;
}

// The user-interface part of a filter pass: the worker's rows shown (one model reset, all
// expanded) and sorted, for every row and for the rows of "position".
void BM_ShowFilterPass(benchmark::State &state)
{
    ListScene &scene = sceneOf(smallFile());
    const QString text = state.range(0) ? QStringLiteral("position") : QString();
    const std::vector<int> rows = *FilterHeaderRows(*scene.snapshot, text);
    for (auto _ : state) {
        scene.list->SetRedraw(false);
        scene.list->ShowRows(rows);
        scene.list->ClearCurrentRow();
        scene.list->SortItems();
        scene.list->SetRedraw(true);
    }
    state.counters["shown"] = double(rows.size());
}
BENCHMARK(BM_ShowFilterPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A header click on the Length column with the caret in the per-frame sequence: its 1,024
// items sorted, the display order taken again.
void BM_SortClickThousandSiblings(benchmark::State &state)
{
    ListScene &scene = sceneOf(largeFile());
    int sequence = -1;
    for (int i : scene.snapshot->Children(-1))
        if (scene.snapshot->Rows()[std::size_t(i)].TagCode == 0x52009230)
            sequence = i;
    const std::vector<int> &items = scene.snapshot->Children(sequence);
    if (items.empty()) {
        state.SkipWithError("no per-frame sequence");
        return;
    }
    scene.list->GetTreeCtrl()->setCurrentIndex(scene.list->IndexOfRow(items.front()));
    bool descending = false;
    for (auto _ : state) {
        scene.list->GetHeaderCtrl()->SetSortState((descending ? 0x10000 : 0) | 4);
        scene.list->SortItems();
        descending = !descending;
    }
    state.counters["siblings"] = double(items.size());
}
BENCHMARK(BM_SortClickThousandSiblings)->Unit(benchmark::kMillisecond)->UseRealTime();

// A repaint of the whole list window (header and rows) with a filter text highlighted.
void BM_RepaintList(benchmark::State &state)
{
    ListScene &scene = sceneOf(smallFile());
    scene.list->SetHighlightText(state.range(0) ? QStringLiteral("position") : QString());
    for (auto _ : state) {
        scene.list->render(&scene.canvas);
        benchmark::DoNotOptimize(scene.canvas.constBits());
    }
}
BENCHMARK(BM_RepaintList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a Tag Information dialog of the 512 MiB file adds to the process while it is open.
void BM_TagDialogOfLargeFile(benchmark::State &state)
{
    malloc_trim(0);
    const double before = statusMiB("VmRSS:");
    resetPeak();
    double added = 0;
    double peak = 0;
    for (auto _ : state) {
        auto *dialog = new CMyDicomHeaderInfoDlg(largeFile());
        dialog->resize(615, 700);
        dialog->show();
        QApplication::processEvents();
        added = statusMiB("VmRSS:") - before;
        peak = statusMiB("VmHWM:") - before;
        benchmark::DoNotOptimize(dialog->GetListCtrl()->DisplayedRows().size());
        delete dialog;
    }
    state.counters["rss_added_MiB"] = added;
    state.counters["peak_added_MiB"] = peak;
}
BENCHMARK(BM_TagDialogOfLargeFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, {}, [] { g_scenes.clear(); });
}
