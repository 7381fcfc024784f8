// The viewer's open and review paths:
//   - ReadersInALoop/ThroughTheRunner: 200 small images (32 x 32, one study) read onto a screen
//     by calling the readers in a loop on the interface thread, and through the open operation
//     with its progress bar, worker and event loop; the runner should cost at most a tenth more;
//   - CollectStudy: one study of 300 images with 10 distances each collected into the review
//     table on the interface thread (a frame lasts 16 ms).
// Studies are closed (and the table emptied) outside the timings.

#include <benchmark/benchmark.h>

// Qt
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
// DCMTK
#include <dcmtk/dcmdata/dctk.h>
// Local
#include "offscreen_benchmarks.h"
#include "anno/basic/anno_basic_registration.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_type_registry.h"
#include "app/user_param.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "platform/message_box_service.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

// count 32 x 32 images of one study and series in a folder of their own.
QStringList makeImages(const QTemporaryDir &folder, int count)
{
    QStringList files;
    std::vector<Uint16> pixels(32 * 32);
    // With 1024 pixels the ramp runs from 0 to 1023. The modulo holds values within the 12 stored
    // bits should the image ever grow past 4096 pixels.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint16(i % 4096);
    for (int i = 0; i < count; ++i) {
        DcmFileFormat file;
        DcmDataset *ds = file.getDataset();
        // The instance UID and number are the only attributes that differ between the files. The
        // shared study and series UIDs make all the files one series of one study.
        const std::string sop = "1.2.826.0.1.3680043.10.999.3." + std::to_string(i + 1);
        ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, sop.c_str());
        ds->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.999.1");
        ds->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.999.2");
        ds->putAndInsertString(DCM_Modality, "OT");
        ds->putAndInsertString(DCM_PatientName, "Bench^Frames");
        ds->putAndInsertString(DCM_PatientID, "BENCH");
        ds->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        ds->putAndInsertUint16(DCM_Rows, 32);
        ds->putAndInsertUint16(DCM_Columns, 32);
        ds->putAndInsertUint16(DCM_BitsAllocated, 16);
        ds->putAndInsertUint16(DCM_BitsStored, 12);
        // The high bit is the stored bits less one, 12 - 1 = 11, so the samples sit in the low end
        // of each 16-bit word.
        ds->putAndInsertUint16(DCM_HighBit, 11);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        // The length counts 16-bit words, not bytes: 1024 for 32 x 32.
        ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
        // The index is padded to four digits (7 gives im0007.dcm), so sorting by name keeps the
        // instance order.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("im%1.dcm").arg(i, 4, 10, QLatin1Char('0')));
        // A file that fails to save is left out, so the list can be shorter than count; the images
        // counter of the benchmarks then shows fewer.
        if (file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good())
            files.append(path);
    }
    return files;
}

// A main viewer window with one screen, shown offscreen.
struct Scene {
    Scene()
    {
        RegisterStudyViewerManagerFactory();
        main = std::make_unique<CMainFrameViewer>(&viewerManager, &config);
        auto *frame = new CSubFrameViewer(&viewerManager, 0);
        main->RegisterSubFrame(frame, 0);
        viewerManager.CreateStudyManager(0);
        // The screen's viewer manager is given the frame's view window, so the frame has to exist
        // by now.
        viewerManager.CreateStudyViewerManager(0, frame->GetViewWindow());
        frame->OnActivateCategory(10850);
        frame->setGeometry(0, 0, 1000, 600);
        viewerManager.ConnectScreens();
        main->resize(1000, 600);
        main->show();
        // Handles the events that showing the window has queued, so that they don't fall into the
        // first timed iteration.
        QApplication::processEvents();
    }
    ~Scene()
    {
        // The screens are torn down while the window still exists, then the window goes while the
        // viewer manager and the configuration it was given pointers to are still alive.
        viewerManager.DestroyScreens();
        main.reset();
    }
    // The closed studies' windows go at once, as the event loop would delete them: otherwise
    // they pile up and every later run disables and enables them too.
    void closeAll()
    {
        manager()->CloseAllStudies(false);
        // The null receiver covers every object with a pending deletion. The event type is named
        // because a plain processEvents call does not carry out deferred deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CUIStudyViewerManager *manager() const
    {
        return dynamic_cast<CUIStudyViewerManager *>(viewerManager.GetStudyViewerManager(0));
    }
    int images() const
    {
        // A screen without a study manager counts as 0 images.
        const CStudyManager *studies = viewerManager.GetStudyManager(0);
        int count = 0;
        for (int i = 0; studies && i < studies->GetStudyCount(); ++i)
            for (int j = 0; j < studies->GetStudyAt(i)->GetSeriesCount(); ++j)
                count += studies->GetStudyAt(i)->GetSeriesAt(j)->GetInstanceCount();
        return count;
    }

    platform::ScriptedMessageBoxService boxes;
    // Declared ahead of viewerManager, whose initializer takes its address, and so destroyed after
    // it.
    _USER_PARAM_ config;
    CMyViewerManager viewerManager {&config};
    std::unique_ptr<CMainFrameViewer> main;
};

const QStringList &images200()
{
    // The folder is initialized before the list that is written into it, and both last until the
    // process exits. The first caller writes the files; later calls and the other benchmark reuse
    // them.
    static QTemporaryDir folder;
    static const QStringList files = makeImages(folder, 200);
    return files;
}

void ReadersInALoop(benchmark::State &state)
{
    Scene scene;
    const QStringList &files = images200();
    for (auto _ : state) {
        for (const QString &file : files) {
            _INSTANCE_ATTRIBUTE_INFO_ record;
            record.filePath = file;
            scene.viewerManager.OpenFileOnScreen(0, &record, 3);
        }
        // Runs once after all the files, not once for each, and counts towards the measured time.
        scene.viewerManager.RefreshScreenStudies(0);
        state.PauseTiming();
        // Counted before the studies are closed, as afterwards the screen would be empty. Each
        // iteration overwrites the value, so the last one is reported.
        state.counters["images"] = scene.images();
        scene.closeAll();
        state.ResumeTiming();
    }
}
BENCHMARK(ReadersInALoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void ThroughTheRunner(benchmark::State &state)
{
    Scene scene;
    const QStringList &files = images200();
    for (auto _ : state) {
        scene.main->OpenPathList(files, 0);
        state.PauseTiming();
        // Should equal the count of ReadersInALoop; the two times compare only when both put the
        // same images on the screen.
        state.counters["images"] = scene.images();
        scene.closeAll();
        state.ResumeTiming();
    }
}
// Wall time, because the work done on the worker thread is not in the CPU time of the thread
// running the benchmark.
BENCHMARK(ThroughTheRunner)->Unit(benchmark::kMillisecond)->UseRealTime();

void CollectStudy(benchmark::State &state)
{
    Scene scene;
    static QTemporaryDir folder;
    static const QStringList files = makeImages(folder, 300);
    scene.main->OpenPathList(files, 0);
    // The study stays open through the whole benchmark, so this pointer holds for the loop and for
    // the counters after it.
    const CStudy *study = scene.viewerManager.GetStudyManager(0)->GetStudyAt(0);
    for (int j = 0; j < study->GetSeriesCount(); ++j) {
        const CSeries *series = study->GetSeriesAt(j);
        for (int k = 0; k < series->GetInstanceCount(); ++k) {
            auto *container = dynamic_cast<CAnnoContainer *>(series->GetInstanceAt(k)->GetAnnoContainer());
            for (int n = 0; n < 10; ++n) {
                std::unique_ptr<CAnno> distance = CAnnoTypeRegistry::Create(CAnno::AnnoDist, AnnoListKind::Annotation);
                if (!distance)
                    continue;
                // The end points shift with n, from (2,3)-(20,5) to (11,3)-(20,14), so no two
                // distances of an image are alike and all coordinates stay below 32.
                distance->CopyPoints({QPoint(2 + n, 3), QPoint(20, 5 + n)});
                // The container takes ownership, which is why each pass creates a new distance.
                container->AddAnnotation(std::move(distance));
            }
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied before each run rather than after it, so every run collects into an empty table
        // and the last result is still there for the records counter.
        scene.config.Config.ReviewStudyTable.RemoveAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.main->CollectStudyReview(study));
    }
    state.counters["images"] = scene.images();
    // Held until the function returns, so the table stays locked while the record found in it is
    // read.
    const auto lock = scene.config.Config.ReviewStudyTable.lock();
    const _REVIEW_STUDY_INFO_ *kept
        = FindReviewStudyInfo(&scene.config.Config.ReviewStudyTable, study->GetAttributeInfo()->studyKey);
    // A study not found in the table is reported as 0 records.
    state.counters["records"] = kept ? double(kept->Images.size()) : 0.0;
}
BENCHMARK(CollectStudy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        // CollectStudy relies on both: it casts each image's container to CAnnoContainer and
        // creates its distances through the type registry.
        CAnnoContainer::InstallAsModelContainer();
        RegisterBasicAnnotations();
    });
}
