// The review file's saves with the program's real windows: the end of the program never cuts a
// save, the interface never waits for one, and a save keeps the path it took.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
// std
#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>
// Local
#include "../bench/interface_stretch.h"
#include "../bench/review_file_maker.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "anno/core/anno_geometry.h"
#include "app/desktop_geometry.h"
#include "app/ini.h"
#include "app/my_config_manager.h"
#include "app/process_objects.h"
#include "app/review_study_file.h"
#include "app/review_study_table.h"
#include "application/program_windows.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

constexpr char kChildVariable[] = "ZAVRIX_END_CHILD_ROOT";
constexpr char kPlacedMark[] = "ZAVRIX-DISTANCE-PLACED";

// The annotations the table holds.
int annotationsIn(const _REVIEW_STUDY_TABLE_ &table)
{
    int count = 0;
    const auto lock = table.lock();
    for (const auto &[studyKey, study] : table.studies())
        for (const auto &[imageKey, image] : study->Images)
            count += int(image->Annotation.count(QLatin1Char(';')));
    return count;
}

// Takes the section of the study whose status names `studyUid` out of a review file's text: from
// its "[key]" line to the next section's or the end. Empty, the text unchanged, when none does.
QByteArray takeSection(QByteArray &text, const QByteArray &studyUid)
{
    const qsizetype status = text.indexOf("|" + studyUid + "|");
    if (status < 0)
        return {};
    const qsizetype start = text.lastIndexOf("\n[", status) + 1;
    const qsizetype next = text.indexOf("\n[", status);
    const qsizetype end = next < 0 ? text.size() : next + 1;
    const QByteArray section = text.mid(start, end - start);
    text.remove(start, end - start);
    return section;
}

// A program folder below `root` with the shipped configuration and a language of its own,
// beside a data and a temporary folder; the program's review file is "program/review_study.ini".
bool layOutProgram(const QString &root)
{
    const QString program = root + QStringLiteral("/program/");
    if (!testdata::copyTree(QDir::cleanPath(testdata::fixture(QStringLiteral("../../config"))),
                            program + QStringLiteral("Config/")))
        return false;
    for (const char *folder : {"/data", "/temp", "/program/MultiLanguage"})
        if (!QDir().mkpath(root + QLatin1String(folder)))
            return false;
    QFile language(program + QStringLiteral("MultiLanguage/MultiLanguage_Test.ini"));
    if (!language.open(QIODevice::WriteOnly))
        return false;
    language.write("[1]\nID=1\nTEXT=Cine\nTRANS=Kino\n");
    CIni(program + QStringLiteral("Config/language_info.ini"))
        .WriteString(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("Test"));
    return true;
}

// The program on CT_small in the folders of layOutProgram, on one monitor, with its own exit
// deadline, no splash and the test's message boxes.
CZavrixClinicViewerApp::Environment ctSmallIn(const QString &root)
{
    DesktopGeometry desktop;
    desktop.Monitors.push_back(DesktopRect {0, 0, 1280, 1024});
    desktop.WorkAreas = desktop.Monitors;
    desktop.WorkArea = desktop.Monitors.front();
    desktop.PrimaryMonitor = 0;
    SetDesktopGeometryOverride(desktop);
    CZavrixClinicViewerApp::Environment env;
    env.arguments = {testdata::pydicomFile(QStringLiteral("CT_small.dcm"))};
    env.programFolder = root + QStringLiteral("/program/");
    env.dataFolder = root + QStringLiteral("/data/");
    env.tempFolder = root + QStringLiteral("/temp/");
    env.showSplash = false;
    env.installMessageBoxes = false;
    env.singleInstance = false;
    env.dicomUtilityFound = [] { return true; };
    return env;
}

// The program started and CT_small shown, its first save over.
struct RunningProgram {
    platform::ScriptedMessageBoxService boxes;
    CZavrixClinicViewerApp app;
    ProgramWindows *windows = nullptr;
    CMainFrameViewer *main = nullptr;
    CUIStudyViewerManager *studies = nullptr;
    CUIInstanceBase *cell = nullptr;

    explicit RunningProgram(const QString &root)
        : app(nullptr, ctSmallIn(root))
    { }
    ~RunningProgram()
    {
        app.ExitInstance();
        SetDesktopGeometryOverride(std::nullopt);
    }
    // False when the program did not start or show the image.
    bool start()
    {
        if (!app.InitInstance())
            return false;
        windows = dynamic_cast<ProgramWindows *>(app.GetWindows());
        if (!windows || !QTest::qWaitFor([&] { return !windows->Viewer().IsLoading(); }, testdata::kPatienceMs))
            return false;
        main = windows->Viewer().MainWindow();
        CSubFrameViewer *frame = main ? main->GetSubFrame(0) : nullptr;
        studies = frame ? frame->GetStudyViewerManager() : nullptr;
        CUIStudyBase *study = studies ? studies->GetActiveStudy() : nullptr;
        cell = study ? study->GetFirstCell() : nullptr;
        if (!cell)
            return false;
        // The study's first save waits for the first image on the screen.
        if (!QTest::qWaitFor([&] { return !main->ReviewRecords().IsHoldingSaves(); }, testdata::kPatienceMs))
            return false;
        main->ReviewRecords().WaitForSaves();
        return true;
    }
    CAnnoContainer *annotations() const
    {
        return dynamic_cast<CAnnoContainer *>(cell->GetInstance()->GetAnnoContainer());
    }
    // A distance drawn with the tool key and the mouse, as a user does.
    void placeDistance()
    {
        const auto screen = [&](QPoint p) {
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            return annogeometry::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
        };
        windows->HandleViewerKey(Qt::Key_D, Qt::NoModifier);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(QPoint(14, 60)));
        QTest::mouseMove(cell->Surface(), screen(QPoint(60, 60)));
        QTest::mouseMove(cell->Surface(), screen(QPoint(114, 60)));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(QPoint(114, 60)));
    }
};

} // namespace

TEST(ReviewAtTheEndChild, PlaceADistanceAndRunUntilTheSignal)
{
    const QString root = qEnvironmentVariable(kChildVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by ReviewAtTheEnd";
    const ProcessObjectsScope objects;
    RunningProgram program(root);
    // The program's own deadline, as it ends a user's run.
    ASSERT_GT(ctSmallIn(root).exitDeadlineMs, 0);
    ASSERT_TRUE(program.start());
    program.placeDistance();
    ASSERT_EQ(program.annotations()->GetAnnotationCount(), 1);
    std::printf("%s\n", kPlacedMark);
    std::fflush(stdout);
    // The save the distance asks for starts in the loop; the signal ends it.
    EXPECT_EQ(program.app.Exec(), 0);
}

// Issue 92: SIGTERM 0.1 s after a distance was placed lost it in a review file of 44 MB, and the
// program was ended by its deadline, with exit status 0. A child process (this binary again)
// runs the program with its termination signals and exit deadline on a review file of 50 MB
// (1,000 studies of 100 images with three distances each, none of them CT_small's),
// places a distance and goes into the event loop; SIGTERM follows 0, 50, 200 and 500 ms after
// the mouse was released. Each time the program ends by itself, and the file holds the distance
// and, byte for byte, every line it held before.
TEST(ReviewAtTheEnd, ADistancePlacedBeforeSigtermIsInTheFileAndTheFileIsWhole)
{
    ZAVRIX_REQUIRE_PYDICOM();
    // Years of records: 1,000 studies of 100 images with three distances each, 50 MB, made once
    // and compared byte for byte: a save writes every line it did not change as it read it.
    const QByteArray records = reviewfilemaker::text();
    ASSERT_GT(records.size(), 50'000'000);

    for (const int delayMs : {0, 50, 200, 500}) {
        SCOPED_TRACE(delayMs);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
        const QString review = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
        {
            QFile file(review);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(records), records.size());
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildVariable), root.path());
        child.setProcessEnvironment(environment);
        // One channel, read all along: a child whose log fills a pipe nobody reads would stall.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReviewAtTheEndChild.*")});
        ASSERT_TRUE(child.waitForStarted(testdata::kPatienceMs));
        QByteArray output;
        QElapsedTimer patience;
        patience.start();
        while (!output.contains(kPlacedMark) && child.state() == QProcess::Running
               && patience.elapsed() < testdata::kPatienceMs) {
            child.waitForReadyRead(20);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains(kPlacedMark)) << output.toStdString();
        if (delayMs > 0)
            QThread::msleep(delayMs);
        ::kill(pid_t(child.processId()), SIGTERM);
        ASSERT_TRUE(child.waitForFinished(testdata::kPatienceMs)) << "still running after SIGTERM";
        output += child.readAllStandardOutput();
        const std::string log = output.right(4000).toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << log;
        EXPECT_FALSE(output.contains("did not end in time")) << log;

        QFile file(review);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray after = file.readAll();
        const QByteArray placed = takeSection(after, "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322");
        _REVIEW_STUDY_TABLE_ ctSmall;
        readReviewStudyText(placed, ctSmall);
        EXPECT_EQ(annotationsIn(ctSmall), 1) << "CT_small's distance: " << placed.toStdString();
        // Not EXPECT_EQ: a failure would print 50 MB.
        EXPECT_TRUE(after == records) << "every other line of the file as it was; " << after.size() << " bytes of "
                                      << records.size();
    }
}

// Issue 92: with a review file of 50 MB beside the program, the study's first save (the file
// read, rewritten and synced on the worker) ran beside the making of the first image and put
// it off by up to a fifth. Fixture: CT_small, a study new to the review file (which asks for
// its save at its first showing), started with the program's windows offscreen. When the image
// is first painted, nothing has been written; once it is on the screen, the study's record is.
TEST(ReviewAtTheStart, TheStudysFirstSaveWaitsUntilTheFirstImageIsOnTheScreen)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
    const QString review = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
    const QByteArray uid = "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322";
    const auto written = [review, uid] {
        QFile file(review);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(uid);
    };
    // What the file held when the image was painted; the handler outlives the test when no
    // image comes.
    auto atImage = std::make_shared<int>(-1);
    CUIInstanceBase::AddFirstImagePaintedHandler([atImage, written] { *atImage = written() ? 1 : 0; });
    RunningProgram program(root.path());
    ASSERT_TRUE(program.app.InitInstance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return *atImage >= 0; }, testdata::kPatienceMs));
    EXPECT_EQ(*atImage, 0) << "the study's record was written before its image was painted";
    EXPECT_TRUE(QTest::qWaitFor(written, testdata::kPatienceMs)) << "the study's first save never came";
}

// Issue 92: closing a study with changes, and answering Yes to saving in the data folder after a
// failed save, saved on the interface thread, which stood still for the whole save (17.6 s at
// 53 MB). Fixture: CT_small with a distance, each save held for two seconds; the interface
// keeps turning its loop meanwhile, and the save is made all the same.
TEST(ReviewSavesOffTheInterface, TheInterfaceGoesOnWhileASaveIsHeld)
{
    ZAVRIX_REQUIRE_PYDICOM();
    enum class Act { CloseTheStudy, AnswerYesToTheDataFolder };
    const struct {
        const char *name;
        Act act;
    } cases[] = {
        {"closing the study", Act::CloseTheStudy},
        {"Yes to saving in the data folder", Act::AnswerYesToTheDataFolder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessObjectsScope objects;
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
        const QString inProgram = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
        const QString inData = root.path() + QStringLiteral("/data/") + QLatin1String(kReviewStudyFileName);
        RunningProgram program(root.path());
        ASSERT_TRUE(program.start());
        const auto hasDistance = [](const QString &path) {
            _REVIEW_STUDY_TABLE_ table;
            return QFileInfo(path).isFile() && readReviewStudyFile(path, table) && annotationsIn(table) == 1;
        };
        QString saved = inProgram;
        if (c.act == Act::AnswerYesToTheDataFolder) {
            // Saves beside the program fail from now on: a folder stands at the file's path.
            ASSERT_TRUE(QFile::remove(inProgram) && QDir().mkpath(inProgram));
            program.boxes.answers = {platform::IDYES};
            saved = inData;
        }
        QSemaphore release;
        setReviewSaveStepForTesting([&release] { release.tryAcquire(1, 2000); });
        const double longest = interfacestretch::longestStretchMs(
            [&] {
                program.placeDistance();
                // Closed as Ctrl+W does, before the distance's own save is asked for: the close
                // saves it.
                if (c.act == Act::CloseTheStudy)
                    program.studies->CloseActiveStudy();
            },
            [] { return false; }, 3000);
        release.release(100);
        // A loaded machine may be slow to turn the loop, never two seconds slow.
        EXPECT_LT(longest, 1000) << "the interface waited for the save";
        EXPECT_TRUE(QTest::qWaitFor([&] { return hasDistance(saved); }, 20000)) << saved.toStdString();
        program.main->ReviewRecords().WaitForSaves();
        setReviewSaveStepForTesting({});
    }
}

// Issue 92: the worker's save read the save folder while the interface thread moved the saves to
// the data folder, and a failure was told with the path the saves had moved to instead of the
// one that failed (the data folder then no longer offered). Fixture: the save of a distance on
// CT_small, during which the saves move to the data folder and a folder takes the file's place.
TEST(ReviewSavesOffTheInterface, ASaveKeepsThePathItTookWhenSavesMoveMeanwhile)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
    const QString inProgram = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
    const QString data = root.path() + QStringLiteral("/data/");
    RunningProgram program(root.path());
    ASSERT_TRUE(program.start());
    program.boxes.answers = {platform::IDNO};
    bool moved = false;
    setReviewSaveStepForTesting([&] {
        if (std::exchange(moved, true))
            return;
        // What the interface thread does when the user chooses the data folder.
        theConfigManager().SetReviewSaveFolder(data);
        QFile::remove(inProgram);
        QDir().mkpath(inProgram);
    });
    program.placeDistance();
    const auto told = [&] {
        for (const auto &call : program.boxes.calls)
            if (call.text.contains(QStringLiteral("could not be saved")))
                return call.text;
        return QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told().isEmpty(); }, 20000));
    setReviewSaveStepForTesting({});
    EXPECT_TRUE(told().contains(inProgram)) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("own data folder"))) << told().toStdString();
}
