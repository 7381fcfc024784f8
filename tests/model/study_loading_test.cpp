/*
 * Checks how the study manager turns DICOM records into a tree of studies, series, instances and
 * frames, and how it takes that tree apart again. Records come from sample files, generated data
 * or multi-frame files written on the spot, and go in through AddStudy. The tests then compare the
 * tree, the pixel data and the calls that the fake windows recorded. Two helpers steer the
 * loading: one runs it on a worker while this thread handles events, the other answers the stop
 * query that is asked between frames.
 */
#include <gtest/gtest.h>

// std
#include <atomic>
#include <map>
#include <thread>
// Qt
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

#include "model/instance.h"
#include "model/instance_pixel_data.h"
#include "model/pixel_cache.h"
#include "model/series.h"
#include "model/study.h"
#include "model_fixture.h"
#include "recording_anno_container.h"

#include <dcmtk/dcmdata/dcfilefo.h>

namespace {

// Sorted because a directory iterator promises no order, while the expected tree depends on the
// order in which files arrive.
QStringList mediumFiles()
{
    QStringList files;
    for (const char *patient : {"77654033", "98892001", "98892003"}) {
        QDirIterator it(testdata::pydicomFile(QStringLiteral("dicomdirtests/") + QLatin1String(patient)),
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

// The study and series UIDs straight from the file, without the model's reader.
std::pair<QString, QString> uidsOf(const QString &path)
{
    DcmFileFormat file;
    file.loadFile(path.toLocal8Bit().constData());
    OFString study, series;
    file.getDataset()->findAndGetOFString(DCM_StudyInstanceUID, study);
    file.getDataset()->findAndGetOFString(DCM_SeriesInstanceUID, series);
    return {QString::fromLatin1(study.c_str()), QString::fromLatin1(series.c_str())};
}

// Runs work on a worker thread while this (the user-interface) thread keeps handling the
// steps handed to it.
void runOnWorker(const std::function<void()> &work)
{
    // Atomic because the worker writes it while the loop below reads it.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        // The work must not throw: an exception that leaves a thread's function ends the whole
        // process.
        work();
        done = true;
    });
    // Joining at once would stop event handling here, and a worker waiting for a step to run on
    // this thread would never finish. Each pass handles events for at most about 5 ms before it
    // looks at the flag again.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

// Installs a stop query that counts its calls and answers "stop" from the given check onwards:
// with 4, checks 1 to 3 go on and the fourth stops. The query is shared by all series and holds a
// pointer to this object, so the destructor has to take it out.
struct StopAfter
{
    explicit StopAfter(int checks)
    {
        CSeries::SetStopQuery([this, checks](int) { return ++count >= checks; });
    }
    ~StopAfter() { CSeries::SetStopQuery({}); }
    // Starts at 0 before the constructor body installs the query. Atomic, as the query may be
    // asked on a worker thread while the test reads the count.
    std::atomic<int> count = 0;
};

} // namespace

TEST(StudyLoading, MediumLoadsOnAWorkerIntoStudiesAndSeriesByUid)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const QStringList files = mediumFiles();
    // Stops the test when sample files are lacking; otherwise the loops below would pass over a
    // nearly empty set.
    ASSERT_GE(files.size(), 30);

    // Expected tree in arrival order, from the files themselves.
    QStringList studyOrder;
    std::map<QString, QStringList> seriesOrder;
    std::map<QString, int> perSeries;
    for (const QString &path : files) {
        const auto [study, series] = uidsOf(path);
        if (!studyOrder.contains(study))
            studyOrder.append(study);
        if (!seriesOrder[study].contains(series))
            seriesOrder[study].append(series);
        // Counted by series UID alone, which works because a series UID belongs to a single study.
        ++perSeries[series];
    }

    Screen screen(0);
    int added = 0;
    runOnWorker([&] {
        for (const QString &path : files) {
            _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(path);
            // AddStudy answers 1 for a record it takes, so the sum equals the number of files only
            // if none was turned down.
            added += screen.manager->AddStudy(&record);
        }
    });
    EXPECT_EQ(added, files.size());
    // Loading ran on the worker, yet each recorded window call must have arrived on the
    // application's thread.
    EXPECT_EQ(screen.recorder.offThreadCalls, 0);

    // Asserted, not just expected, because the loop below uses these counts as indexes into the
    // tree.
    ASSERT_EQ(screen.manager->GetStudyCount(), studyOrder.size());
    for (int s = 0; s < studyOrder.size(); ++s) {
        CStudy *study = screen.manager->GetStudyAt(s);
        SCOPED_TRACE(qPrintable(studyOrder[s]));
        EXPECT_EQ(study->GetAttributeInfo()->studyInstanceUid, studyOrder[s]);
        const QStringList &series = seriesOrder[studyOrder[s]];
        ASSERT_EQ(study->GetSeriesCount(), series.size());
        for (int i = 0; i < series.size(); ++i) {
            CSeries *one = study->GetSeriesAt(i);
            EXPECT_EQ(one->GetAttributeInfo()->seriesInstanceUid, series[i]);
            EXPECT_EQ(one->GetInstanceCount(), perSeries[series[i]]);
            // The cast holds because the recorder makes the series cells that the model gets.
            EXPECT_EQ(static_cast<FakeSeriesCell *>(one->GetSeriesViewer())->cells.size(),
                      size_t(perSeries[series[i]]));
            for (CInstance *instance : one->GetInstanceList()) {
                EXPECT_EQ(instance->GetPixelData()->Loaded, 1);
                EXPECT_GT(instance->GetPixelData()->Info.Width, 0);
                EXPECT_NE(instance->GetThumbView(), nullptr);
            }
        }
    }
    // Twice the number, because each study and image gets one cell in the viewer and one among the
    // thumbnails.
    EXPECT_EQ(screen.recorder.only({"addStudy"}).size(), 2 * studyOrder.size());
    EXPECT_EQ(screen.recorder.only({"addImage"}).size(), 2 * files.size());

    // Reading the same file again changes nothing.
    _INSTANCE_ATTRIBUTE_INFO_ again = readRecord(files.first());
    const qsizetype calls = screen.recorder.only({"addStudy", "addSeries", "addImage"}).size();
    // A known instance is also answered with 1, so the return value does not show whether
    // something was added; the unchanged number of add calls does.
    EXPECT_EQ(screen.manager->AddStudy(&again), 1);
    EXPECT_EQ(screen.recorder.only({"addStudy", "addSeries", "addImage"}).size(), calls);
}

// At each level the viewer cell comes before the thumbnail cell, and a parent's cells before its
// children's. The first image of a new study is also activated and reported as shown.
TEST(StudyLoading, CellCallsOfANewStudyComeInTreeOrder)
{
    Screen screen(0);
    _INSTANCE_ATTRIBUTE_INFO_ first = generatedRecord("5.1", "5.1.1", "5.1.1.1");
    ASSERT_EQ(screen.manager->AddStudy(&first), 1);
    EXPECT_EQ(screen.recorder.calls,
              QStringList({"viewer.addStudy 5.1", "thumb.addStudy 5.1", "viewer.addSeries 5.1.1",
                           "thumb.addSeries 5.1.1", "viewer.addImage 5.1.1.1", "thumb.addImage 5.1.1.1",
                           "viewer.activate 5.1.1.1", "viewer.firstImageShown 0"}));
    EXPECT_EQ(screen.recorder.firstSelection, 1);

    screen.recorder.calls.clear();
    _INSTANCE_ATTRIBUTE_INFO_ second = generatedRecord("5.1", "5.1.1", "5.1.1.2");
    ASSERT_EQ(screen.manager->AddStudy(&second), 1);
    // The study and series cells exist already, so a further image adds only its own two cells and
    // refreshes the scroll bars; it is not activated.
    EXPECT_EQ(screen.recorder.calls,
              QStringList({"viewer.addImage 5.1.1.2", "thumb.addImage 5.1.1.2", "viewer.scrollBars"}));
    EXPECT_EQ(screen.manager->GetStudyCount(), 1);

    screen.recorder.calls.clear();
    _INSTANCE_ATTRIBUTE_INFO_ other = generatedRecord("5.1", "5.1.2", "5.1.2.1");
    ASSERT_EQ(screen.manager->AddStudy(&other), 1);
    // Filtered to the two upper levels: a new series in a known study must not add a study cell
    // again.
    EXPECT_EQ(screen.recorder.only({"addStudy", "addSeries"}),
              QStringList({"viewer.addSeries 5.1.2", "thumb.addSeries 5.1.2"}));
}

// Each case makes one step of AddStudy go wrong and then expects the cells made so far to be
// removed in reverse order, images before series before study and thumbnail before viewer. An add
// that was refused or threw made no cell, so it has no matching removal. The decoding case lists
// no image removal, as its failure is expected before image cells are added.
TEST(StudyLoading, FailuresUndoEverythingTheCallCreated)
{
    QTemporaryDir dir;
    MultiFrameSpec broken;
    broken.frames = 4;
    broken.framesWithPixels = 2; // frames 2 and 3 cannot be decoded
    const QString brokenPath = writeMultiFrame(dir, "broken.dcm", broken);

    struct Case
    {
        const char *name;
        QString path;         // empty: a generated record
        QStringList refuse;   // add calls the windows refuse
        QStringList fail;     // add calls that throw
        QStringList expected; // calls after the add calls
    } cases[] = {
        {"decode fails half-way through the frames", brokenPath, {}, {},
         {"thumb.removeSeries", "viewer.removeSeries", "thumb.removeStudy", "viewer.removeStudy"}},
        {"thumbnail refuses the image cell", {}, {"thumb.addImage"}, {},
         {"viewer.removeImage", "thumb.removeSeries", "viewer.removeSeries", "thumb.removeStudy",
          "viewer.removeStudy"}},
        {"study cell refuses the series cell", {}, {"viewer.addSeries"}, {}, {"thumb.removeStudy", "viewer.removeStudy"}},
        {"manager refuses the thumbnail study cell", {}, {"thumb.addStudy"}, {}, {"viewer.removeStudy"}},
        {"thumbnail series cell creation throws", {}, {}, {"thumb.addSeries"},
         {"viewer.removeSeries", "thumb.removeStudy", "viewer.removeStudy"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, so refused keys, recorded calls and studies do not carry
        // over.
        Screen screen(0);
        screen.recorder.refuse = QSet<QString>(c.refuse.begin(), c.refuse.end());
        screen.recorder.fail = QSet<QString>(c.fail.begin(), c.fail.end());
        _INSTANCE_ATTRIBUTE_INFO_ record =
            c.path.isEmpty() ? generatedRecord("6.1", "6.1.1", "6.1.1.1") : readRecord(c.path);
        // A refusal or a decoding failure makes AddStudy return 0, while an exception from a
        // window passes through to the caller; the clean-up expected below is the same for both.
        if (c.fail.isEmpty()) {
            // The limit is far above the number of frames, so the query never answers "stop" here.
            StopAfter probe(1000); // counts the frames reached
            EXPECT_EQ(screen.manager->AddStudy(&record), 0);
            if (!c.path.isEmpty()) {
                // Frame 0 is loaded without a check, so the two checks are the ones before frames
                // 1 and 2.
                EXPECT_EQ(probe.count, 2) << "frame 1 decoded, frame 2 failed";
            }
        } else {
            EXPECT_THROW(screen.manager->AddStudy(&record), std::runtime_error);
        }
        EXPECT_EQ(screen.manager->GetStudyCount(), 0);
        EXPECT_EQ(CStudyManager::Cache().Size(), 0);
        EXPECT_EQ(record.dataSet, nullptr);
        QStringList removals;
        for (const QString &call : screen.recorder.calls) {
            // Drops the side first: "viewer.removeStudy 6.1" becomes "removeStudy 6.1" for the
            // test, and "viewer.removeStudy" is what gets listed.
            if (call.section(u'.', 1).startsWith(u"remove"))
                removals.append(call.section(u' ', 0, 0));
        }
        // Joined into one text, so the order of the removals counts as well as their names.
        EXPECT_EQ(removals.join(u' '), c.expected.join(u' '));
    }
}

// The undo must stop at what the failed call itself created. The broken file carries the UID of a
// study that is already loaded, so its series has to go while the study, its first series and its
// cells stay.
TEST(StudyLoading, FailedSeriesLeavesTheStudyItJoined)
{
    QTemporaryDir dir;
    MultiFrameSpec broken;
    broken.framesWithPixels = 1;
    // Same study UID as the good record below, which makes the broken file join that study.
    broken.study = "6.2";
    const QString brokenPath = writeMultiFrame(dir, "broken.dcm", broken);
    Screen screen(0);
    _INSTANCE_ATTRIBUTE_INFO_ good = generatedRecord("6.2", "6.2.1", "6.2.1.1");
    ASSERT_EQ(screen.manager->AddStudy(&good), 1);
    _INSTANCE_ATTRIBUTE_INFO_ bad = readRecord(brokenPath);
    EXPECT_EQ(screen.manager->AddStudy(&bad), 0);
    ASSERT_EQ(screen.manager->GetStudyCount(), 1);
    EXPECT_EQ(screen.manager->GetFirstStudy()->GetSeriesCount(), 1);
    EXPECT_FALSE(screen.recorder.calls.contains("viewer.removeStudy 6.2"));
}

TEST(StudyLoading, MultiFrameCtReadsEachFramesPositionAndPixels)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        const char *modality;
        const char *sopClass;
        bool ownPositions;
    } cases[] = {
        {"CT frames read their own geometry", "CT", kCtImageStorage, true},
        {"ultrasound frames keep the first frame's", "US", kUltrasoundMultiFrameStorage, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MultiFrameSpec spec;
        spec.frames = spec.framesWithPixels = 10;
        spec.modality = c.modality;
        spec.sopClass = c.sopClass;
        const QString path = writeMultiFrame(dir, QString::fromLatin1(c.modality) + ".dcm", spec);
        Screen screen(0);
        _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(path);
        ASSERT_EQ(screen.manager->AddStudy(&record), 1);
        CInstance *first = screen.manager->FindInstance(record);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetSeries()->GetInstanceCount(), 1);
        // The list leaves out frame 0, which is the first instance itself, so ten frames give nine
        // entries and GetFrame(i - 1) is frame i.
        ASSERT_EQ(first->GetFrameListCount(), 9);
        EXPECT_EQ(first->AreFramesComplete(), 1);
        for (int i = 1; i <= 9; ++i) {
            const CInstance *frame = first->GetFrame(i - 1);
            const _INSTANCE_PIXEL_DATA_ *pixels = frame->GetPixelData();
            EXPECT_EQ(pixels->FrameIndex, i);
            // Has to hold before the bytes are read as 16-bit samples below.
            ASSERT_EQ(pixels->Info.BytesPerSample, 2);
            const auto *samples = reinterpret_cast<const uint16_t *>(pixels->Pixels.data());
            // Each frame starts with a value of its own, 301 for frame 3, so a frame decoded from
            // the wrong place shows up.
            EXPECT_EQ(samples[0], 100 * i + 1) << "frame " << i;
            EXPECT_DOUBLE_EQ(frame->GetAttributeInfo()->imagePosition[2], c.ownPositions ? 10.0 * i : 0.0);
        }
        // GetFrame(4) is frame 5. With its own position, 50 for CT, it finds itself; the
        // ultrasound frames share one position, so the search ends at the first entry of the list.
        EXPECT_EQ(first->FindFrameByPosition(*first->GetFrame(4)->GetAttributeInfo()),
                  c.ownPositions ? first->GetFrame(4) : first->GetFrame(0));
    }
}

// A stop is not a failure: AddStudy still answers 1 and the instance stays, marked as incomplete.
TEST(StudyLoading, StopRequestKeepsTheFramesLoadedSoFar)
{
    QTemporaryDir dir;
    MultiFrameSpec spec;
    spec.frames = spec.framesWithPixels = 10;
    const QString path = writeMultiFrame(dir, "ten.dcm", spec);
    Screen screen(0);
    StopAfter stop(4); // the fourth check, before frame 4, answers "stop"
    _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(path);
    runOnWorker([&] { EXPECT_EQ(screen.manager->AddStudy(&record), 1); });
    CInstance *first = screen.manager->FindInstance(record);
    ASSERT_TRUE(first);
    // Checks 1 to 3 let frames 1 to 3 in. With frame 0 that makes 4 loaded frames, and the frame
    // count of each is cut from 10 to 4 to match.
    EXPECT_EQ(first->GetFrameListCount(), 3);
    EXPECT_EQ(first->AreFramesComplete(), 0);
    EXPECT_EQ(first->GetAttributeInfo()->numberOfFrames, 4);
    for (const CInstance *frame : first->GetFrameList())
        EXPECT_EQ(frame->GetAttributeInfo()->numberOfFrames, 4);
    // One image cell for each side, however many frames the instance has.
    EXPECT_EQ(screen.recorder.only({"addImage"}).size(), 2);
    EXPECT_EQ(screen.recorder.offThreadCalls, 0);
}

TEST(StudyLoading, SavedOrientationAndFiltersApplyOncePerFrame)
{
    // Comes before the screen, so the recording factory is in place when instances get their
    // containers and is removed only after the screen is gone.
    RecordingAnnoScope annotations;
    QTemporaryDir dir;
    MultiFrameSpec spec;
    spec.frames = spec.framesWithPixels = 3;
    const QString path = writeMultiFrame(dir, "three.dcm", spec);
    Screen screen(0);
    _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(path);
    // A reference into the record, so the saved state is part of what AddStudy receives.
    KIMAGESTATEInfoEx &state = record.imageViewState;
    state.InstanceKey = state.SeriesKey = state.StudyKey = 3;
    // The filter list "4,7," must come back as exactly 4 and 7, with no extra entry for the
    // closing comma.
    state.ImageState = "0|500|5|0|1.000000|0|0|0|0|999999.000000|*|-1|4,7,|0.000000|";
    ASSERT_EQ(screen.manager->AddStudy(&record), 1);
    CInstance *first = screen.manager->FindInstance(record);
    ASSERT_TRUE(first);
    // A copy, so putting the first instance in front does not change the instance's own frame
    // list.
    std::vector<CInstance *> all = first->GetFrameList();
    all.insert(all.begin(), first);
    for (CInstance *instance : all) {
        SCOPED_TRACE(instance->GetPixelData()->FrameIndex);
        EXPECT_EQ(instance->GetPixelData()->Info.OrientationState, 5u);
        // Orientation 5 swaps the sides, so the width is now the number of rows. Turning the image
        // a second time would swap them back.
        EXPECT_EQ(instance->GetPixelData()->Info.Width, spec.rows);
        EXPECT_EQ(instance->GetFilterArray(), QList<int>({4, 7}));
        // One flip or rotate entry means the annotations were turned once along with the pixels;
        // applying the state again for a frame would log a second one.
        EXPECT_EQ(static_cast<RecordingAnnoContainer *>(instance->GetAnnoContainer())->moves().size(), 1);
    }
}

// A structured report has no image to decode, yet it is accepted and gets a picture of fixed size
// that counts as loaded, so the instance can be handled like the others.
TEST(StudyLoading, NonImageObjectsGetAPlaceholder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    Screen screen(0);
    _INSTANCE_ATTRIBUTE_INFO_ record = readRecord(testdata::pydicomFile("reportsi.dcm"));
    ASSERT_EQ(screen.manager->AddStudy(&record), 1);
    CInstance *report = screen.manager->FindInstance(record);
    ASSERT_TRUE(report);
    const _INSTANCE_PIXEL_DATA_ *pixels = report->GetPixelData();
    EXPECT_EQ(pixels->Info.Width, 1280);
    EXPECT_EQ(pixels->Info.Height, 1024);
    EXPECT_EQ(pixels->Loaded, 1);
    EXPECT_EQ(pixels->Deferred, 0);
    EXPECT_NE(record.objectKind, 1);
}

// Removal starts at an instance and climbs only while the parent is left empty. Thumbnail cells go
// before viewer cells, the reverse of how they were added.
TEST(StudyLoading, RemovalCascadesFromTheLastInstanceToTheStudy)
{
    Screen screen(0);
    _INSTANCE_ATTRIBUTE_INFO_ a = generatedRecord("8.1", "8.1.1", "8.1.1.1");
    _INSTANCE_ATTRIBUTE_INFO_ b = generatedRecord("8.1", "8.1.1", "8.1.1.2");
    ASSERT_EQ(screen.manager->AddStudy(&a), 1);
    ASSERT_EQ(screen.manager->AddStudy(&b), 1);
    screen.recorder.calls.clear();

    EXPECT_EQ(screen.manager->FindInstance(a)->RemoveFromSeries(), 1);
    // The series still holds the second instance, so series and study stay, and only the two image
    // cells were removed.
    EXPECT_EQ(screen.manager->GetStudyCount(), 1);
    EXPECT_EQ(screen.manager->GetFirstStudy()->GetInstanceCount(), 1);
    EXPECT_EQ(screen.recorder.calls, QStringList({"thumb.removeImage 8.1.1.1", "viewer.removeImage 8.1.1.1"}));

    screen.recorder.calls.clear();
    // The last instance empties the series, and that empties the study, so one call removes the
    // cells of all three levels.
    EXPECT_EQ(screen.manager->FindInstance(b)->RemoveFromSeries(), 1);
    EXPECT_EQ(screen.manager->GetStudyCount(), 0);
    EXPECT_EQ(screen.recorder.calls,
              QStringList({"thumb.removeImage 8.1.1.2", "viewer.removeImage 8.1.1.2", "thumb.removeSeries 8.1.1",
                           "viewer.removeSeries 8.1.1", "thumb.removeStudy 8.1", "viewer.removeStudy 8.1"}));
    // No pixel data may stay in the shared cache once the study is gone.
    EXPECT_EQ(CStudyManager::Cache().Size(), 0);
}
