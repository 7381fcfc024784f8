// A save of the review file while the user works: a distance placed on one image of a file of
// years of records (0.3, 5 and 50 MB, about 470 bytes an image record). The save runs on a
// worker while this thread takes the table's lock as the interface does at every change; the
// longest it waited is what the user feels ("stall_ms", aim: under one frame, 16 ms). When the
// interface thread saved, it waited for the whole save ("save_ms", the time of an iteration).
// The saves and the read of a file of years of records also count their page faults ("faults", a
// save's or a read's minor faults: memory touched for the first time), which unlike their time do
// not depend on what a fault costs on the machine at hand.
#include <benchmark/benchmark.h>

#include "app/atomic_file.h"
#include "app/my_config_manager.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "process_memory.h"
#include "review_file_maker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <malloc.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

QString distance(int image, int step)
{
    // A distance record with its label and style, as the tools leave it.
    return QStringLiteral("1|1|45123.500000|admin|2|60|Segoe UI|16777215|2|16777215|%1|%2|%3|%4|"
                          "0|0|0|0|0|0|0|0|1|0.500000|0.500000|Distance %5 mm|")
               .arg(100 + step)
               .arg(120 + image % 300)
               .arg(340 + step)
               .arg(260 + image % 200)
               .arg(image)
        + QString(260, QLatin1Char('x')) + u';';
}

void ReviewSaveWhileTheInterfaceWorks(benchmark::State &state)
{
    const double megabytes = double(state.range(0)) / 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    {
        _REVIEW_STUDY_TABLE_ table;
        const int images = int(megabytes * 1024 * 1024 / 470);
        for (int i = 0; i < images; ++i) {
            const qint32 studyKey = 1000 + i / 20;
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, studyKey);
            if (!study) {
                _REVIEW_STUDY_INFO_ fresh;
                fresh.StudyKey = studyKey;
                fresh.StudyStatus = QStringLiteral("1|0|2|1.2.840.113619.2.55.3.%1").arg(studyKey);
                AddReviewStudyInfo(&table, &fresh);
                study = FindReviewStudyInfo(&table, studyKey);
            }
            _REVIEW_IMAGE_INFO_ image;
            image.InstanceKey = i % 20 + 1;
            image.StudyKey = studyKey;
            image.SeriesKey = 7;
            image.UserID = QStringLiteral("PortableViewer|1.2.840.113619.2.55.3.%1.%2|").arg(studyKey).arg(i);
            image.ImageState = QStringLiteral("0|0|1|1.000000|0|0|2048|1024|0|0|");
            image.Annotation = distance(i, 0);
            AddReviewImageInfo(study, &image);
        }
        if (!saveReviewStudyFile(path, table)) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    _REVIEW_STUDY_TABLE_ table;
    if (!readReviewStudyFile(path, table)) {
        state.SkipWithError("the file could not be read");
        return;
    }
    double longestStall = 0;
    int step = 0;
    for (auto _ : state) {
        {
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, 1000);
            study->Images.begin()->second->Annotation = distance(0, ++step);
        }
        std::atomic<bool> done {false};
        bool saved = false;
        std::thread worker([&] {
            saved = saveReviewStudyFile(path, table);
            done = true;
        });
        while (!done) {
            const Clock::time_point asked = Clock::now();
            {
                _REVIEW_STUDY_TABLE_::Lock held = table.lock();
                benchmark::DoNotOptimize(table.count());
            }
            longestStall
                = std::max(longestStall, std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        worker.join();
        if (!saved)
            state.SkipWithError("the save failed");
    }
    state.counters["file_MB"] = double(QFile(path).size()) / (1024 * 1024);
    state.counters["stall_ms"] = longestStall;
}

// Saves of a file of years of records (review_file_maker.h: 100 or 1,000 studies of 100 images with
// three distances, 5 or 50 MB) beside their floor: the same bytes written atomically (temporary
// file, flush, rename), which no save of the whole file can beat.
reviewfilemaker::Shape shapeOf(const benchmark::State &state, int variant = 0)
{
    reviewfilemaker::Shape shape;
    shape.studies = int(state.range(0)) * 100;
    shape.variant = variant;
    return shape;
}

void setFileCounter(benchmark::State &state, const QString &path)
{
    state.counters["file_MB"] = double(QFile(path).size()) / (1024 * 1024);
}

void ReviewSaveFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    const QByteArray bytes = reviewfilemaker::text(shapeOf(state));
    for (auto _ : state)
        if (!atomicfile::write(path, bytes))
            state.SkipWithError("the file could not be written");
    setFileCounter(state, path);
}

// The file of the benchmark's size made at `path` and read into the table, as a start reads it.
bool madeAndRead(benchmark::State &state, const QString &path, _REVIEW_STUDY_TABLE_ &table)
{
    if (reviewfilemaker::write(path, shapeOf(state)) && readReviewStudyFile(path, table))
        return true;
    state.SkipWithError("the file could not be made");
    return false;
}

// One distance moved on one image, as after each edit of the user.
void ReviewSaveOneRecord(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    _REVIEW_STUDY_TABLE_ table;
    if (!madeAndRead(state, path, table))
        return;
    const qint32 studyKey = ReviewKeyFromUid(reviewfilemaker::studyUid(0));
    int step = 0;
    double faults = 0;
    for (auto _ : state) {
        {
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, studyKey);
            study->Images.begin()->second->Annotation = distance(0, ++step);
        }
        const double before = benchmemory::minorFaults();
        if (!saveReviewStudyFile(path, table))
            state.SkipWithError("the save failed");
        faults += benchmemory::minorFaults() - before;
    }
    setFileCounter(state, path);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// One step of a save timed against its floor: the floor's atomic write of the same bytes goes
// before the save on odd steps and after it on even ones, so that both meet the same disk and the
// same neighbours; the iteration's time is the save's.
template<class Save, class Floor>
void saveBesideTheFloor(benchmark::State &state, int step, Save save, Floor floor, double &saveSeconds,
                        double &floorSeconds)
{
    const auto timedFloor = [&] {
        const auto start = Clock::now();
        if (!floor())
            state.SkipWithError("the floor could not be written");
        floorSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    if (step % 2)
        timedFloor();
    const auto start = Clock::now();
    if (!save())
        state.SkipWithError("the save failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    saveSeconds += seconds;
    if (step % 2 == 0)
        timedFloor();
    state.SetIterationTime(seconds);
}

// The means of the saves and the floors, and their ratio.
void reportAgainstTheFloor(benchmark::State &state, const QString &path, double saveSeconds, double floorSeconds)
{
    setFileCounter(state, path);
    state.counters["save_ms"] = benchmark::Counter(saveSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floorSeconds > 0 ? saveSeconds / floorSeconds : 0;
}

// The same save timed against its floor in one run: each iteration writes the file's bytes
// atomically beside it and saves one moved distance, the two in turn first, so that both meet the
// same disk and the same neighbours. "ratio" is the saves' time over the floor's (aim: under 1.1),
// "save_ms" and "floor_ms" their means; the iteration's time is the save's.
void ReviewSaveOneRecordAgainstTheFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.ini"));
    _REVIEW_STUDY_TABLE_ table;
    if (!madeAndRead(state, path, table))
        return;
    QByteArray bytes;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const qint32 studyKey = ReviewKeyFromUid(reviewfilemaker::studyUid(0));
    int step = 0;
    double floorSeconds = 0, saveSeconds = 0;
    for (auto _ : state) {
        {
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, studyKey);
            study->Images.begin()->second->Annotation = distance(0, ++step);
        }
        saveBesideTheFloor(
            state, step, [&] { return saveReviewStudyFile(path, table); },
            [&] { return atomicfile::write(floorPath, bytes); }, saveSeconds, floorSeconds);
    }
    reportAgainstTheFloor(state, path, saveSeconds, floorSeconds);
}

// The measured steps apart from the set-up's, so that a profile of the benchmark can count them
// alone (callgrind --toggle-collect='*measuredMergingSave*', '*measuredFloor*').
[[gnu::noinline]] bool measuredMergingSave(const QString &path, _REVIEW_STUDY_TABLE_ &table)
{
    return saveReviewStudyFile(path, table);
}
[[gnu::noinline]] bool measuredFloor(const QString &path, const QByteArray &bytes)
{
    return atomicfile::write(path, bytes);
}

// A save that carries its change onto another viewer's: two viewers read the file at start and
// each moves one distance in turn (each in its own study) and saves, so that every save finds the
// file changed since it read it, and reads it again before it writes its change onto it. The
// first viewer's saves are timed against the file's bytes written atomically beside it, the two
// in turn first, as in ReviewSaveOneRecordAgainstTheFloor ("ratio", aim: under 1.2); the other
// viewer's saves are not counted, nor the first save of each, before the timed ones: the first
// read of a text this size after the start's takes fresh memory, which costs the kernel more than
// the save (tens of milliseconds at 50 MB), and a run of few iterations would time that.
void ReviewSaveMergingAgainstTheFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.ini"));
    _REVIEW_STUDY_TABLE_ table, other;
    if (!madeAndRead(state, path, table))
        return;
    if (!readReviewStudyFile(path, other)) {
        state.SkipWithError("the file could not be read");
        return;
    }
    QByteArray bytes;
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    const int studies = int(state.range(0)) * 100;
    const qint32 mine = ReviewKeyFromUid(reviewfilemaker::studyUid(0));
    const qint32 theirs = ReviewKeyFromUid(reviewfilemaker::studyUid(studies / 2));
    const auto move = [](_REVIEW_STUDY_TABLE_ &of, qint32 studyKey, int step) {
        _REVIEW_STUDY_TABLE_::Lock held = of.lock();
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&of, studyKey);
        study->Images.begin()->second->Annotation = distance(0, step);
    };
    int step = 0;
    for (_REVIEW_STUDY_TABLE_ *viewer : {&other, &table}) {
        move(*viewer, viewer == &other ? theirs : mine, step);
        if (!saveReviewStudyFile(path, *viewer)) {
            state.SkipWithError("the first saves failed");
            return;
        }
    }
    double floorSeconds = 0, saveSeconds = 0, faults = 0;
    for (auto _ : state) {
        ++step;
        move(other, theirs, step);
        if (!saveReviewStudyFile(path, other))
            state.SkipWithError("the other viewer's save failed");
        move(table, mine, step);
        saveBesideTheFloor(
            state, step,
            [&] {
                const double before = benchmemory::minorFaults();
                const bool saved = measuredMergingSave(path, table);
                faults += benchmemory::minorFaults() - before;
                return saved;
            },
            [&] { return measuredFloor(floorPath, bytes); }, saveSeconds, floorSeconds);
    }
    reportAgainstTheFloor(state, path, saveSeconds, floorSeconds);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// A record of an image that had none (the first annotation placed on it): a line put after its
// study's last line, in the middle of the file.
void ReviewSaveOneNewRecord(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    _REVIEW_STUDY_TABLE_ table;
    if (!madeAndRead(state, path, table))
        return;
    const qint32 studyKey = ReviewKeyFromUid(reviewfilemaker::studyUid(int(state.range(0)) * 50));
    int step = 0;
    for (auto _ : state) {
        {
            _REVIEW_STUDY_TABLE_::Lock held = table.lock();
            _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, studyKey);
            _REVIEW_IMAGE_INFO_ image = *study->Images.begin()->second;
            image.InstanceKey = 1000000 + ++step;
            image.Annotation = distance(step, step);
            AddReviewImageInfo(study, &image);
        }
        if (!saveReviewStudyFile(path, table))
            state.SkipWithError("the save failed");
    }
    setFileCounter(state, path);
}

// Every record changed: the first save after a start that read another folder's file, whose
// records all differ from the saved file's. The table reads that file as its own, as the other
// rows read theirs: records read beneath the file saved to (addReviewStudyFile) are no change, and
// a save of them writes nothing.
void ReviewSaveEveryRecordChanged(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    const QByteArray saved = reviewfilemaker::text(shapeOf(state));
    if (!reviewfilemaker::write(other, shapeOf(state, 1))) {
        state.SkipWithError("the file could not be made");
        return;
    }
    double faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        _REVIEW_STUDY_TABLE_ table;
        const bool ready = atomicfile::write(path, saved) && readReviewStudyFile(other, table);
        const double before = benchmemory::minorFaults();
        state.ResumeTiming();
        if (!ready || !saveReviewStudyFile(path, table))
            state.SkipWithError("the save failed");
        state.PauseTiming();
        faults += benchmemory::minorFaults() - before;
        state.ResumeTiming();
    }
    setFileCounter(state, path);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// What a start does with the review file before its first image: read it, and look up the records
// of the study it opens. The table stays for the counters: its resident size and the peak over
// the size before the read, beside the file's size.
void ReviewFileReadAtStart(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("review_study.ini"));
    if (!reviewfilemaker::write(path, shapeOf(state))) {
        state.SkipWithError("the file could not be made");
        return;
    }
    const qint32 studyKey = ReviewKeyFromUid(reviewfilemaker::studyUid(int(state.range(0)) * 50));
    double held = 0, peak = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What the file's making freed goes back first, or the read reuses it unseen.
        malloc_trim(0);
        const double before = benchmemory::statusMiB("VmRSS:");
        benchmemory::resetPeak();
        const double faultsBefore = benchmemory::minorFaults();
        state.ResumeTiming();
        _REVIEW_STUDY_TABLE_ table;
        if (!readReviewStudyFile(path, table))
            state.SkipWithError("the file could not be read");
        {
            _REVIEW_STUDY_TABLE_::Lock lock = table.lock();
            const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, studyKey);
            benchmark::DoNotOptimize(study ? study->Images.size() : 0);
        }
        state.PauseTiming();
        faults += benchmemory::minorFaults() - faultsBefore;
        held = std::max(held, benchmemory::statusMiB("VmRSS:") - before);
        peak = std::max(peak, benchmemory::statusMiB("VmHWM:") - before);
        state.ResumeTiming();
    }
    setFileCounter(state, path);
    state.counters["table_MiB"] = held;
    state.counters["peak_MiB"] = peak;
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// The measured save alone, for a profile (callgrind --toggle-collect='*measuredDataFolderSave*').
[[gnu::noinline]] int measuredDataFolderSave(CMyConfigManager &manager)
{
    return manager.SaveReviewStudyStatus();
}

// A save in the user's own data folder, where saves go while the program folder's file cannot be
// written (here: made read-only): one distance moved on one image, with the data folder holding that
// user's changes of every image of the program folder's studies (review_file_maker.h, every
// distance moved; 600 studies, about 30 MB) and, for each record, the program folder's record it
// was changed from, as a start finds them (left by an earlier save, here in the file of bases an
// earlier version kept beside; the first save, not timed, takes them in). The iteration's time is
// the save's; "data_MB": what the data folder holds after the saves.
void ReviewSaveInTheDataFolder(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program/"));
    const QString data = dir.filePath(QStringLiteral("data/"));
    QDir().mkpath(program + QStringLiteral("Config"));
    QDir().mkpath(data);
    reviewfilemaker::Shape shape;
    shape.studies = int(state.range(0));
    const QString programFile = program + QStringLiteral("review_study.ini");
    if (!reviewfilemaker::write(programFile, shape)
        || !reviewfilemaker::write(data + QStringLiteral("review_study_base.ini"), shape)) {
        state.SkipWithError("the files could not be made");
        return;
    }
    shape.variant = 1;
    if (!reviewfilemaker::write(data + QStringLiteral("review_study.ini"), shape)
        || !QFile::setPermissions(programFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)) {
        state.SkipWithError("the files could not be made");
        return;
    }
    CMyConfigManager manager;
    manager.SetBaseFolder(program);
    manager.SetUserDataFolder(data);
    manager.SetProgramFolder(program);
    manager.SetUserName(QStringLiteral("PortableViewer"));
    if (!manager.Load() || !manager.LoadUserOverrides()) {
        state.SkipWithError("the configuration could not be read");
        return;
    }
    _REVIEW_STUDY_TABLE_ &table = manager.GetUserParam()->Config.ReviewStudyTable;
    const qint32 studyKey = ReviewKeyFromUid(reviewfilemaker::studyUid(0));
    const auto move = [&](int step) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, studyKey);
        study->Images.begin()->second->Annotation = distance(0, step);
    };
    int step = 0;
    move(step);
    if (manager.SaveReviewStudyStatus() != 1) {
        state.SkipWithError("the first save failed");
        return;
    }
    for (auto _ : state) {
        move(++step);
        if (measuredDataFolderSave(manager) != 1)
            state.SkipWithError("the save failed");
    }
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(data).entryInfoList(QDir::Files))
        bytes += file.size();
    state.counters["data_MB"] = double(bytes) / (1024 * 1024);
}

} // namespace

// Hundreds of studies: 1 is a file of 5 MB, 10 one of 50 MB.
BENCHMARK(ReviewSaveFloor)->ArgName("hundred_studies")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReviewSaveOneRecord)
    ->ArgName("hundred_studies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReviewSaveOneRecordAgainstTheFloor)
    ->ArgName("hundred_studies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(ReviewSaveMergingAgainstTheFloor)
    ->ArgName("hundred_studies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(ReviewSaveOneNewRecord)
    ->ArgName("hundred_studies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReviewFileReadAtStart)
    ->ArgName("hundred_studies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReviewSaveEveryRecordChanged)
    ->ArgName("hundred_studies")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Tenths of a megabyte.
BENCHMARK(ReviewSaveWhileTheInterfaceWorks)
    ->ArgName("tenths_MB")
    ->Arg(3)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Studies the user changed, each with their bases.
BENCHMARK(ReviewSaveInTheDataFolder)->ArgName("studies")->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();
