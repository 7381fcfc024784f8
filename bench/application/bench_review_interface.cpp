// What the user feels of the review file's saves in the running program: the program with its
// real windows on CT_small and a review file of years of records (review_file_maker.h: 50 MB,
// 1,000 studies of 100 images with three distances each) beside it. While each step runs and until its save has reached
// the disk, a precise 1 ms timer ticks on the interface thread; its longest gap between two ticks is how long the
// windows could not answer (aim: under one frame, 16 ms):
//   - distance_ms: a distance placed with the tool key and the mouse;
//   - close_ms: the study closed with a second distance not yet saved;
//   - data_folder_ms: a save that fails beside the program, the question answered Yes, the
//     records saved in the data folder;
//   - save_s: how long the last of those saves took to reach the disk;
//   - idle_ms: the same timer for two seconds with nothing to do, the machine's own noise;
//   - *_slept_ms: the longest the interface thread slept within one stretch of each step (on the
//     table's lock, a disk; the timer's own millisecond included) rather than ran or waited for a
//     processor: the program's own part, which the machine's load does not blur.
// DistanceDragStep: what one step of a distance's drag costs the interface thread in the same
// program (the cell repainted at every mouse move, as while the user places a distance), in
// time per step; beside the file's saves it is the rest of what a placed distance keeps from the
// event loop.
#include <benchmark/benchmark.h>

// std
#include <algorithm>
// Qt
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
// Local
#include "anno/core/anno_geometry.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"
#include "app/process_objects.h"
#include "application/program_windows.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "interface_stretch.h"
#include "offscreen_benchmarks.h"
#include "review_file_maker.h"
#include "platform/message_box_service.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    return true;
}

using interfacestretch::measure;

// The program as the user starts it: its real windows on CT_small, records beside it in the
// program folder, message boxes answered Yes. `work` gets the running program; false when it
// did not start.
struct Program {
    CZavrixClinicViewerApp &app;
    ProgramWindows &windows;
    CMainFrameViewer &main;
    CUIStudyViewerManager &studies;
    CUIInstanceBase &cell;
    QString review; // the review file beside the program
    QString inData; // where the data folder keeps it
};

template<typename Work> bool runProgram(const QByteArray &records, Work work)
{
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/program/");
    copyFolder(QStringLiteral(ZAVRIX_SHIPPED_CONFIG_DIR), program + QStringLiteral("Config"));
    copyFolder(QStringLiteral(ZAVRIX_SHIPPED_CONFIG_DIR "/MultiLanguage"), program + QStringLiteral("MultiLanguage"));
    for (const char *folder : {"/data", "/temp"})
        QDir().mkpath(root.path() + QLatin1String(folder));
    const QString review = program + QStringLiteral("review_study.ini");
    {
        QFile file(review);
        file.open(QIODevice::WriteOnly);
        file.write(records);
    }
    const ProcessObjectsScope objects;
    platform::ScriptedMessageBoxService boxes;
    boxes.fallback = platform::IDYES;
    DesktopGeometry desktop;
    desktop.Monitors.push_back(DesktopRect {0, 0, 1280, 1024});
    desktop.WorkAreas = desktop.Monitors;
    desktop.WorkArea = desktop.Monitors.front();
    SetDesktopGeometryOverride(desktop);
    CZavrixClinicViewerApp::Environment env;
    env.arguments = {QStringLiteral(ZAVRIX_PYDICOM_DIR "/CT_small.dcm")};
    env.programFolder = program;
    env.dataFolder = root.path() + QStringLiteral("/data/");
    env.tempFolder = root.path() + QStringLiteral("/temp/");
    env.showSplash = false;
    env.installMessageBoxes = false;
    env.singleInstance = false;
    env.exitDeadlineMs = 0;
    env.dicomUtilityFound = [] { return true; };
    bool started = false;
    {
        CZavrixClinicViewerApp app(nullptr, env);
        auto *windows = app.InitInstance() ? dynamic_cast<ProgramWindows *>(app.GetWindows()) : nullptr;
        if (windows && QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, 120000)) {
            started = true;
            CMainFrameViewer *main = windows->Viewer().MainWindow();
            CUIStudyViewerManager *studies = main->GetSubFrame(0)->GetStudyViewerManager();
            CUIInstanceBase *cell = studies->GetActiveStudy()->GetFirstCell();
            main->ReviewRecords().WaitForSaves();
            work(Program {app, *windows, *main, *studies, *cell, review,
                          root.path() + QStringLiteral("/data/review_study.ini")});
            app.ExitInstance();
        }
    }
    SetDesktopGeometryOverride(std::nullopt);
    return started;
}

// A point of the image where the cell shows it.
QPoint onScreen(CUIInstanceBase &cell, QPoint p)
{
    const CUIInstanceDisplayStatus &s = cell.GetDisplayStatus();
    return annogeometry::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
}

void ReviewSavesWhileTheUserWorks(benchmark::State &state)
{
    if (!QFileInfo::exists(QStringLiteral(ZAVRIX_PYDICOM_DIR "/CT_small.dcm"))) {
        state.SkipWithError("pydicom's test files are not configured");
        return;
    }
    const QByteArray records = reviewfilemaker::text();
    interfacestretch::Stretch idle, distance, close, dataFolder;
    double saveS = 0;
    for (auto _ : state) {
        const bool started = runProgram(records, [&](const Program &p) {
            CUIInstanceBase *cell = &p.cell;
            const QString &review = p.review;
            const auto placeDistance = [&](int y) {
                p.windows.HandleViewerKey(Qt::Key_D, Qt::NoModifier);
                QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, onScreen(*cell, QPoint(14, y)));
                QTest::mouseMove(cell->Surface(), onScreen(*cell, QPoint(60, y)));
                QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, onScreen(*cell, QPoint(114, y)));
            };
            const auto changedSince = [](const QString &path, const QDateTime &before) {
                return [path, before] { return QFileInfo(path).exists() && QFileInfo(path).lastModified() != before; };
            };
            // The machine's own noise: the same timer with nothing to do.
            idle = measure([] {}, [] { return false; }, 2000);
            QElapsedTimer save;
            save.start();
            distance
                = measure([&] { placeDistance(60); }, changedSince(review, QFileInfo(review).lastModified()), 120000);
            p.main.ReviewRecords().WaitForSaves();
            close = measure(
                [&] {
                    placeDistance(90);
                    p.studies.CloseActiveStudy();
                },
                changedSince(review, QFileInfo(review).lastModified()), 120000);
            p.main.ReviewRecords().WaitForSaves();
            // A folder where the file was: the next save fails, and Yes moves the saves.
            QFile::remove(review);
            QDir().mkpath(review);
            save.restart();
            dataFolder = measure([&] { p.main.ReviewRecords().SaveInBackground(); },
                                 [&] { return QFileInfo(p.inData).isFile(); }, 120000);
            p.main.ReviewRecords().WaitForSaves();
            saveS = double(save.elapsed()) / 1000;
        });
        if (!started) {
            state.SkipWithError("the program did not start");
            return;
        }
    }
    state.counters["file_MB"] = double(records.size()) / (1024 * 1024);
    state.counters["idle_ms"] = idle.longestMs;
    state.counters["distance_ms"] = distance.longestMs;
    state.counters["close_ms"] = close.longestMs;
    state.counters["data_folder_ms"] = dataFolder.longestMs;
    state.counters["idle_slept_ms"] = idle.longestBlockedMs;
    state.counters["distance_slept_ms"] = distance.longestBlockedMs;
    state.counters["close_slept_ms"] = close.longestBlockedMs;
    state.counters["data_folder_slept_ms"] = dataFolder.longestBlockedMs;
    state.counters["save_s"] = saveS;
}

// One step of a distance's drag: the mouse moved with the button down, the cell repainted
// before the move returns (as the user sees every step). The points go back and forth so that
// every step draws the line anew.
void DistanceDragStep(benchmark::State &state)
{
    if (!QFileInfo::exists(QStringLiteral(ZAVRIX_PYDICOM_DIR "/CT_small.dcm"))) {
        state.SkipWithError("pydicom's test files are not configured");
        return;
    }
    double pressMs = 0, releaseMs = 0;
    const bool started = runProgram(QByteArray(), [&](const Program &p) {
        QWidget *surface = p.cell.Surface();
        p.windows.HandleViewerKey(Qt::Key_D, Qt::NoModifier);
        QElapsedTimer clock;
        clock.start();
        QTest::mousePress(surface, Qt::LeftButton, {}, onScreen(p.cell, QPoint(14, 60)));
        pressMs = double(clock.nsecsElapsed()) / 1e6;
        int step = 0;
        for (auto _ : state) {
            QTest::mouseMove(surface, onScreen(p.cell, QPoint(40 + step % 60, 60 + step % 7)));
            ++step;
        }
        clock.restart();
        QTest::mouseRelease(surface, Qt::LeftButton, {}, onScreen(p.cell, QPoint(100, 60)));
        releaseMs = double(clock.nsecsElapsed()) / 1e6;
        p.main.ReviewRecords().WaitForSaves();
    });
    if (!started)
        state.SkipWithError("the program did not start");
    // The first press of the tool (the distance begun) and the release (ended, its save queued).
    state.counters["press_ms"] = pressMs;
    state.counters["release_ms"] = releaseMs;
}

} // namespace

BENCHMARK(ReviewSavesWhileTheUserWorks)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(DistanceDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
