// The review file's saves with the program's real windows: the end of the program never cuts a
// save, the interface never waits for one, and a save keeps the path it took.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
// std
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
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
#include "app/atomic_file.h"
#include "application/program_end_box.h"
#include "application/program_windows.h"
#include "application/single_instance_guard.h"
#include "application/zavrix_clinic_viewer_app.h"
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_review_records.h"
#include "frames/studylist/study_list_ribbon_builder.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "test_data.h"
#include "ui/ribbon/my_ribbon_status_bar.h"
#include "ui/ribbon/ribbon_element.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

constexpr char kChildVariable[] = "ZAVRIX_END_CHILD_ROOT";
// The child waits for another process to hold the review file's lock before it measures.
constexpr char kAwaitLockVariable[] = "ZAVRIX_END_CHILD_AWAIT_LOCK";
// How long the child's saves wait for the lock (ms); unset: the program's own wait.
constexpr char kLockWaitVariable[] = "ZAVRIX_END_CHILD_LOCK_WAIT_MS";
// 1: the child places no distance, and its end has nothing new to save.
constexpr char kNoDistanceVariable[] = "ZAVRIX_END_CHILD_NO_DISTANCE";
constexpr char kStartedMark[] = "ZAVRIX-PROGRAM-STARTED";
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
        : RunningProgram(ctSmallIn(root))
    { }
    explicit RunningProgram(CZavrixClinicViewerApp::Environment environment)
        : app(nullptr, std::move(environment))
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
    // A distance drawn with the tool key and the mouse, as a user does, across the image's row
    // `y` (CT_small has 128).
    void placeDistance(int y = 60)
    {
        const auto screen = [&](QPoint p) {
            const CUIInstanceDisplayStatus &s = cell->GetDisplayStatus();
            return annogeometry::ImageToScreenPoint(p.x(), p.y(), s.imageArea, s.imageRect);
        };
        windows->HandleViewerKey(Qt::Key_D, Qt::NoModifier);
        QTest::mousePress(cell->Surface(), Qt::LeftButton, {}, screen(QPoint(14, y)));
        QTest::mouseMove(cell->Surface(), screen(QPoint(60, y)));
        QTest::mouseMove(cell->Surface(), screen(QPoint(114, y)));
        QTest::mouseRelease(cell->Surface(), Qt::LeftButton, {}, screen(QPoint(114, y)));
    }
    // The end as main() makes it: the event loop's status, else the one the windows leave.
    [[noreturn]] void endAsTheProgramDoes()
    {
        const int status = app.Exec();
        const int ended = app.ExitInstance();
        std::fflush(nullptr);
        std::_Exit(status != 0 ? status : ended);
    }
};

// The distances of the review file at `path` (the only annotations of these runs).
int distancesIn(const QString &path)
{
    _REVIEW_STUDY_TABLE_ table;
    return QFileInfo(path).isFile() && readReviewStudyFile(path, table) ? annotationsIn(table) : -1;
}

// Runs this binary again on the child test `filter` with the variables set, everything it says in
// one channel, read all along (a child whose log fills a pipe nobody reads would stall).
class ChildRun {
public:
    ChildRun(const QString &filter, std::initializer_list<std::pair<QString, QString>> variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : variables)
            environment.insert(name, value);
        m_child.setProcessEnvironment(environment);
        m_child.setProcessChannelMode(QProcess::MergedChannels);
        m_child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    }
    ~ChildRun()
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill();
            m_child.waitForFinished(testdata::kPatienceMs);
        }
    }
    // Waits until the child has said `mark`; false when it ended or took too long first.
    bool waitFor(const QByteArray &mark)
    {
        return QTest::qWaitFor(
                   [&] {
                       read();
                       return m_output.contains(mark) || m_child.state() == QProcess::NotRunning;
                   },
                   testdata::kPatienceMs)
            && m_output.contains(mark);
    }
    // Waits up to `ms` for the child to end; whether it has.
    bool waitForEnd(int ms)
    {
        const bool ended = QTest::qWaitFor(
            [&] {
                read();
                return m_child.state() == QProcess::NotRunning;
            },
            ms);
        read();
        return ended;
    }
    void signal(int number) { ::kill(pid_t(m_child.processId()), number); }
    const QByteArray &output() const { return m_output; }
    // The end of the output, for a failure's message.
    std::string tail() const { return m_output.right(4000).toStdString(); }
    int exitCode() const { return m_child.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_child.exitStatus(); }

private:
    void read()
    {
        m_child.waitForReadyRead(20);
        m_output += m_child.readAll();
    }
    QProcess m_child;
    QByteArray m_output;
};

constexpr char kCtSmallStudy[] = "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322";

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
    if (const int wait = qEnvironmentVariableIntValue(kLockWaitVariable); wait > 0)
        setReviewFileLockWaitForTesting(wait);
    std::printf("%s\n", kStartedMark);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet(kAwaitLockVariable)) {
        // The distance comes once another program holds the review file's lock.
        const QLockFile held(root + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName)
                             + QStringLiteral(".lock"));
        qint64 holder = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return held.getLockInfo(&holder, nullptr, nullptr) && holder != QCoreApplication::applicationPid(); },
            testdata::kPatienceMs));
    }
    if (qEnvironmentVariableIntValue(kNoDistanceVariable) != 1) {
        program.placeDistance();
        ASSERT_EQ(program.annotations()->GetAnnotationCount(), 1);
    }
    std::printf("%s\n", kPlacedMark);
    std::fflush(stdout);
    // The save the distance asks for starts in the loop; the signal ends it.
    program.endAsTheProgramDoes();
}

// SIGTERM 0.1 s after a distance was placed lost it in a review file of 44 MB, and the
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

// With another program holding the review file's lock across the end, the end logged
// "saved again soon" though no save came after it, and the program exited 0: a distance placed
// just before SIGTERM was lost without a word; where the waiting for the lock was cut by the
// deadline instead, nothing said which study. The child (this binary again) runs the program on
// CT_small with its signals and exit deadline, and places a distance once this process holds
// the lock; SIGTERM follows at once. Released 3 s later (past the deadline's 1.8 s of quiet), the
// end waits for it, saves the distance and exits 0. Held until the child ends (its saves
// wait 1 s for the lock), the end gives up: status 1, the log names CT_small's study, and the
// file holds no distance; with no distance placed, nothing is lost and the status is 0.
TEST(ReviewAtTheEnd, AnotherProgramsLockIsWaitedForAndWhatItKeptOutIsNamed)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const struct {
        const char *name;
        bool released;
        const char *childLockWaitMs;
        bool distance; // placed before the signal
    } cases[] = {
        {"released 3 s after the signal", true, "", true},
        {"held across the end", false, "1000", true},
        {"held across an end with nothing new", false, "1000", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
        const QString review = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
        ChildRun child(QStringLiteral("ReviewAtTheEndChild.*"),
                       {{QLatin1String(kChildVariable), root.path()},
                        {QLatin1String(kAwaitLockVariable), QStringLiteral("1")},
                        {QLatin1String(kLockWaitVariable), QLatin1String(c.childLockWaitMs)},
                        {QLatin1String(kNoDistanceVariable), c.distance ? QStringLiteral("0") : QStringLiteral("1")}});
        ASSERT_TRUE(child.waitFor(kStartedMark)) << child.tail();
        QLockFile other(review + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock(testdata::kPatienceMs));
        ASSERT_TRUE(child.waitFor(kPlacedMark)) << child.tail();
        child.signal(SIGTERM);
        if (c.released) {
            EXPECT_FALSE(child.waitForEnd(3000)) << "ended while the lock was held: " << child.tail();
            other.unlock();
        }
        ASSERT_TRUE(child.waitForEnd(testdata::kPatienceMs)) << "still running after SIGTERM";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        const QByteArray named = QByteArray("Not saved: the measurements of study ") + kCtSmallStudy;
        if (c.released || !c.distance) {
            EXPECT_EQ(child.exitCode(), 0) << child.tail();
            EXPECT_FALSE(child.output().contains("Not saved")) << child.tail();
            EXPECT_EQ(distancesIn(review), c.distance ? 1 : 0);
        } else {
            EXPECT_EQ(child.exitCode(), 1) << child.tail();
            EXPECT_TRUE(child.output().contains(named)) << child.tail();
            EXPECT_EQ(distancesIn(review), 0);
        }
    }
}

namespace {

constexpr char kFailuresChildVariable[] = "ZAVRIX_SAVE_FAILURES_CHILD_ROOT";
constexpr char kBoxesMark[] = "ZAVRIX-BOXES";
constexpr char kEndingMark[] = "ZAVRIX-ENDING";

// Boxes that stay open as a modal box does: the event loop turns while one waits for its answer,
// and `meanwhile` runs inside the first box that opens after it was set. Answers No; counts the
// boxes and how many were open at once.
class ModalBoxes : public platform::MessageBoxService {
public:
    ModalBoxes() { install(this); }
    ~ModalBoxes() override { install(nullptr); }
    int show(const QString &text, unsigned, QWidget *) override
    {
        texts << text;
        deepest = std::max(deepest, ++open);
        if (const std::function<void()> now = std::exchange(meanwhile, {}))
            now();
        QCoreApplication::processEvents();
        --open;
        return platform::IDNO;
    }
    QStringList texts;
    int open = 0, deepest = 0;
    std::function<void()> meanwhile;
};

} // namespace

TEST(ReviewFailuresChild, FailSucceedFailThenExit)
{
    const QString root = qEnvironmentVariable(kFailuresChildVariable);
    if (root.isEmpty())
        GTEST_SKIP() << "run by ReviewFailures";
    const ProcessObjectsScope objects;
    RunningProgram program(root);
    ASSERT_TRUE(program.start());
    ModalBoxes boxes;
    CViewerReviewRecords &records = program.main->ReviewRecords();
    const QString review = root + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
    const auto failing = [](bool fail) {
        atomicfile::setFaultForTesting(fail ? atomicfile::Fault::CreateTemporary : atomicfile::Fault::None);
    };
    // A save that fails: the first box.
    failing(true);
    program.placeDistance(20);
    // The child's failures print their reason and let the end come: its status is the program's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() >= 1; }, 20000));
    // One that succeeds: both distances in the file.
    failing(false);
    program.placeDistance(40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return distancesIn(review) == 2; }, 20000));
    // And one that fails again: a box again. While it is open, a save succeeds (the third
    // distance) and the next fails (the fourth): the open box says it, no second box opens.
    failing(true);
    // The saves asked for made, and what they report delivered, as the event loop does it.
    const auto tell = [&] {
        records.WaitForSaves();
        QCoreApplication::processEvents();
    };
    // A distance placed, its record in the table and its save asked for.
    const _REVIEW_STUDY_TABLE_ &table = theConfigManager().GetUserParam()->Config.ReviewStudyTable;
    const auto place = [&](int y, int count) {
        program.placeDistance(y);
        EXPECT_TRUE(QTest::qWaitFor([&] { return annotationsIn(table) == count; }, 20000));
    };
    boxes.meanwhile = [&] {
        failing(false);
        records.SaveInBackground();
        tell();
        failing(true);
        place(80, 4);
        tell();
    };
    place(60, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() >= 2; }, 20000));
    // A distance placed after that box was answered, failing too: told again.
    place(100, 5);
    tell();
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() >= 3; }, 20000));
    // A save retried, failing as before with nothing new: nothing new to tell.
    records.SaveInBackground();
    tell();
    std::printf("%s %lld %d\n", kBoxesMark, qlonglong(boxes.texts.size()), boxes.deepest);
    std::printf("%s\n", kEndingMark);
    std::fflush(stdout);
    // The user ends the program with its saves still failing.
    QTimer::singleShot(0, program.windows,
                       [&] { program.windows->StudyListCommand(CStudyListRibbonBuilder::kExitId); });
    program.endAsTheProgramDoes();
}

// A failed review save used to be told once a run only. On a full disk: the first failure was
// told, a later save succeeded, the disk filled again, and the next failures and the end's own
// said nothing, the process exiting 0 with the last distance lost. The child (this binary
// again) runs the program on CT_small with saves that fail while a temporary file cannot be
// made: fail, succeed, fail (with a success and a failure while its box is open), fail again,
// then a distance placed after that box was answered, then Exit. A box for each failure that
// follows a success or carries a change made since the last box, never two at once, and none for
// a save retried with nothing new; the end exits 1 and its log names CT_small's study; the file
// holds the three distances saved.
TEST(ReviewFailures, AFailureAfterASuccessOrWithANewChangeIsToldAndTheEndSaysWhatItLost)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
    const QString review = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
    ChildRun child(QStringLiteral("ReviewFailuresChild.*"), {{QLatin1String(kFailuresChildVariable), root.path()}});
    ASSERT_TRUE(child.waitFor(kEndingMark)) << child.tail();
    ASSERT_TRUE(child.waitForEnd(testdata::kPatienceMs)) << "still running after Exit";
    EXPECT_TRUE(child.output().contains(QByteArray(kBoxesMark) + " 3 1")) << child.tail();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1) << child.tail();
    EXPECT_TRUE(child.output().contains(QByteArray("Not saved: the measurements of study ") + kCtSmallStudy))
        << child.tail();
    EXPECT_EQ(distancesIn(review), 3);
}

// With a review file of 50 MB beside the program, the study's first save (the file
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

// Closing a study with changes, and answering Yes to saving in the data folder after a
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

// The worker's save read the save folder while the interface thread moved the saves to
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

namespace {

// What the process logs while it lives (every thread), passed on to the handler before it.
class LogLines {
public:
    LogLines()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    bool contains(const QString &text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.join(u'\n').contains(text);
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogLines *self = s_self) {
            {
                const std::lock_guard<std::mutex> lock(self->m_mutex);
                self->m_lines << message;
            }
            if (self->m_previous)
                self->m_previous(type, context, message);
        }
    }
    static inline LogLines *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    QStringList m_lines;
};

// The saves' wait for the review file's lock, shortened for a test and put back after it.
struct ShortLockWait {
    explicit ShortLockWait(int ms) { setReviewFileLockWaitForTesting(ms); }
    ~ShortLockWait() { setReviewFileLockWaitForTesting(10000); }
};

} // namespace

// On Exit with the review file held by another program through the whole end, the windows
// went at once, the process lived on unseen while it waited for the file, and it ended having
// lost the distance, with no box before, during or after; a second start meanwhile saw nothing
// until it had gone. A file whose saves fail as they are made (a full disk) ended the same way
// once its failure had been told during the run. Fixture: CT_small with a distance placed while
// this process holds the review file's lock (the saves wait 0.8 s for it, three times at the end),
// or with the file's saves failing as a full disk fails them; then Exit from the study list. A box stands in for the windows
// and says what the end waits for (for as long as it waits); when the save still cannot be made
// the failed-save box offers the data folder: Yes saves the distance there (status 0), No ends
// with status 1 and the study named in the log. A termination signal while the box waits asks
// nothing and ends as a signal's end does (status 1, the log); a later start meanwhile is told,
// the box says so, and it runs as the one instance once the end is over.
TEST(ReviewAtTheEnd, AnExitThatCannotSaveShowsWhatItWaitsForAndOffersTheDataFolder)
{
    ZAVRIX_REQUIRE_PYDICOM();
    enum class Held { ByAnotherProgram, DiskFull };
    const struct {
        const char *name;
        Held held;
        std::deque<int> answers; // to the failed-save boxes of the run, then of the end
        bool signal;             // a termination signal once the box is up
        bool laterStart;         // another start of the program once the box is up
        bool savedInDataFolder;
    } cases[] = {
        {"held by another program, Yes to the data folder", Held::ByAnotherProgram, {platform::IDYES}, false, false, true},
        {"held by another program, No", Held::ByAnotherProgram, {platform::IDNO}, false, false, false},
        {"a full disk, Yes to the data folder", Held::DiskFull, {platform::IDNO, platform::IDYES}, false, false, true},
        {"a termination signal while the box waits", Held::ByAnotherProgram, {}, true, false, false},
        {"a second start while the box waits", Held::ByAnotherProgram, {platform::IDYES}, false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessObjectsScope objects;
        LogLines log;
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
        const QString inProgram = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
        const QString data = root.path() + QStringLiteral("/data/");
        const QString inData = data + QLatin1String(kReviewStudyFileName);
        CZavrixClinicViewerApp::Environment environment = ctSmallIn(root.path());
        environment.singleInstance = c.laterStart;
        RunningProgram program(std::move(environment));
        ASSERT_TRUE(program.start());
        const ShortLockWait lockWait(800);
        QLockFile other(inProgram + QStringLiteral(".lock"));
        if (c.held == Held::ByAnotherProgram) {
            ASSERT_TRUE(other.tryLock(testdata::kPatienceMs));
        } else {
            atomicfile::setFaultForTesting(atomicfile::Fault::DiskFullHalfway, inProgram);
        }
        program.boxes.answers = c.answers;
        program.placeDistance();
        ASSERT_EQ(program.annotations()->GetAnnotationCount(), 1);
        // The run's save of the distance over: told when the disk is full, to be tried again soon
        // when another program holds it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return c.held == Held::DiskFull ? !program.boxes.calls.empty()
                                                : log.contains(QStringLiteral("The measurements wait for"));
            },
            testdata::kPatienceMs));

        // What the user sees while the end runs: looked at as its loop turns.
        QStringList shown;
        QElapsedTimer sinceExit;
        qint64 askedAfterMs = -1;
        const qsizetype callsBefore = program.boxes.calls.size();
        bool signalled = false;
        std::future<SingleInstanceGuard::Outcome> later;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &look, [&] {
            if (askedAfterMs < 0 && qsizetype(program.boxes.calls.size()) > callsBefore)
                askedAfterMs = sinceExit.elapsed();
            ProgramEndBox *box = nullptr;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *end = qobject_cast<ProgramEndBox *>(window); end && end->isVisible())
                    box = end;
            if (!box)
                return;
            if (!shown.contains(box->Text()))
                shown << box->Text();
            if (c.signal && !std::exchange(signalled, true))
                program.windows->ShutDown();
            if (c.laterStart && !later.valid())
                later = std::async(std::launch::async, [folder = root.path() + QStringLiteral("/temp/Zavri.PV")] {
                    SingleInstanceGuard guard(folder);
                    guard.setEndWait(testdata::kPatienceMs);
                    guard.setMessageHook([](const QString &, const QString &) {});
                    return guard.acquire(QString());
                });
        });
        look.start(20);
        sinceExit.start();
        program.windows->StudyListCommand(CStudyListRibbonBuilder::kExitId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !program.windows->Viewer().MainWindow(); }, testdata::kPatienceMs));
        look.stop();
        const int status = program.app.ExitInstance();
        other.unlock();
        const std::string seen = shown.join(QStringLiteral("\n--\n")).toStdString();

        // The holder of the file's lock, as the boxes name it: this process here.
        const QString holder = QStringLiteral("process %1").arg(QCoreApplication::applicationPid());
        if (c.held == Held::ByAnotherProgram) {
            // The box says what the end waits for: the file, and the other program that holds
            // it, from its first showing on.
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(shown.first().contains(inProgram) && shown.first().contains(holder)) << seen;
        }
        const auto offered = std::count_if(program.boxes.calls.begin(), program.boxes.calls.end(), [&](const auto &call) {
            return call.text.contains(QStringLiteral("could not be saved")) && call.text.contains(data)
                && (call.type & platform::MB_TYPEMASK) == platform::MB_YESNO;
        });
        // The question says why: the program that holds the file, or that the disk is full.
        for (const auto &call : program.boxes.calls) {
            if (call.text.contains(QStringLiteral("could not be saved"))) {
                EXPECT_TRUE(call.text.contains(c.held == Held::ByAnotherProgram ? holder
                                                                                : QStringLiteral("No space left on device")))
                    << call.text.toStdString();
            }
        }
        // Asked as soon as the end's first attempt found the file held, not after waiting for it
        // several times over.
        if (!c.signal) {
            EXPECT_LT(askedAfterMs, 10000) << "the question came late";
        }
        // The end's box, and in the full disk's case the run's before it; none at a signal.
        EXPECT_EQ(offered, c.signal ? 0 : c.held == Held::DiskFull ? 2 : 1);
        EXPECT_EQ(status, c.savedInDataFolder ? 0 : 1);
        EXPECT_EQ(log.contains(QStringLiteral("Not saved: the measurements of study ") + QLatin1String(kCtSmallStudy)),
                  !c.savedInDataFolder);
        EXPECT_EQ(distancesIn(inData), c.savedInDataFolder ? 1 : -1);
        EXPECT_EQ(distancesIn(inProgram), 0);
        if (c.laterStart) {
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &text) {
                return text.contains(QStringLiteral("A new start of the program waits"));
            })) << seen;
            ASSERT_TRUE(later.valid()) << "no box to start beside";
            EXPECT_EQ(later.get(), SingleInstanceGuard::Outcome::Owner);
        }
        atomicfile::setFaultForTesting(atomicfile::Fault::None);
    }
}

namespace {

// What the first viewer screen's status bar says in the pane `id`; empty without it.
QString paneText(const RunningProgram &program, int id)
{
    CSubFrameViewer *frame = program.main ? program.main->GetSubFrame(0) : nullptr;
    const CMyRibbonBaseElement *pane = frame && frame->GetStatusBar() ? frame->GetStatusBar()->FindElement(id) : nullptr;
    return pane ? pane->GetText() : QString();
}

// The boxes of the run whose text holds `text`.
std::vector<platform::ScriptedMessageBoxService::Call> boxesSaying(const RunningProgram &program, const QString &text)
{
    std::vector<platform::ScriptedMessageBoxService::Call> calls;
    for (const auto &call : program.boxes.calls)
        if (call.text.contains(text))
            calls.push_back(call);
    return calls;
}

} // namespace

// On a full disk, opening an image brought the failed-save box before the user had measured
// anything (the save of the study's first showing failed), and a run that measured nothing
// ended with status 1 and "Not saved: the measurements of study ...". A failure that leaves
// only how the images are viewed unsaved is said in the status bar; the box comes with the first
// measurement; the end names, and ends with status 1 for, a measurement lost only. Fixture:
// CT_small, every save failing halfway through its write as on a full disk from the start; the
// boxes answered No; then Exit.
TEST(ReviewFailures, OnAFullDiskTheViewIsSaidInTheStatusBarAndOnlyAMeasurementBringsTheBoxAndStatusOne)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const struct {
        const char *name;
        bool distance;
    } cases[] = {{"nothing measured", false}, {"a distance placed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessObjectsScope objects;
        LogLines log;
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
        RunningProgram program(root.path());
        program.boxes.fallback = platform::IDNO;
        atomicfile::setFaultForTesting(atomicfile::Fault::DiskFullHalfway);
        const auto told = [&] { return boxesSaying(program, QStringLiteral("could not be saved")).size(); };
        ASSERT_TRUE(program.start());
        QCoreApplication::processEvents();
        EXPECT_EQ(told(), 0u) << "the image opened, nothing measured";
        EXPECT_TRUE(paneText(program, ProgramWindows::kNotSavedPaneId).contains(QStringLiteral("view")))
            << paneText(program, ProgramWindows::kNotSavedPaneId).toStdString();
        if (c.distance) {
            program.placeDistance();
            EXPECT_TRUE(QTest::qWaitFor([&] { return told() == 1; }, testdata::kPatienceMs));
            EXPECT_TRUE(paneText(program, ProgramWindows::kNotSavedPaneId).contains(QStringLiteral("measurements")));
        }
        program.windows->StudyListCommand(CStudyListRibbonBuilder::kExitId);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !program.windows->Viewer().MainWindow(); }, testdata::kPatienceMs));
        const int status = program.app.ExitInstance();
        atomicfile::setFaultForTesting(atomicfile::Fault::None);
        EXPECT_EQ(status, c.distance ? 1 : 0);
        EXPECT_EQ(log.contains(QStringLiteral("Not saved: the measurements of study ") + QLatin1String(kCtSmallStudy)),
                  c.distance);
        if (!c.distance) {
            EXPECT_EQ(told(), 0u) << "nor at the end";
            EXPECT_TRUE(log.contains(QStringLiteral("Not kept: the view of study ") + QLatin1String(kCtSmallStudy)));
        }
    }
}

// Where the program folder's review file cannot be written, the measurements go to the user's
// data folder, and the user was told so by a notice of three or four seconds with its reason cut
// to "...", then nothing on the screen. A box that stays until answered says it with the reason
// whole, at the first save that carries a measurement there (the study's first showing, which
// goes there before the user made anything, brings none), once; the status bar says it from the
// first save there for as long as the saves go there. Fixture: CT_small, the program folder's
// review file read-only from the start; two distances; then the file writable again and the
// saves back in the program folder, as each save decides.
TEST(ReviewInTheDataFolder, ABoxSaysItWithItsReasonAtTheFirstMeasurementAndTheStatusBarAsLongAsItHolds)
{
    ZAVRIX_REQUIRE_PYDICOM();
    const ProcessObjectsScope objects;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid() && layOutProgram(root.path()));
    const QString inProgram = root.path() + QStringLiteral("/program/") + QLatin1String(kReviewStudyFileName);
    const QString inData = root.path() + QStringLiteral("/data/") + QLatin1String(kReviewStudyFileName);
    {
        QFile file(inProgram);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(inProgram, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    RunningProgram program(root.path());
    ASSERT_TRUE(program.start());
    QCoreApplication::processEvents();
    const QString reason = theConfigManager().ProgramReviewFileRefusal();
    ASSERT_FALSE(reason.isEmpty());
    const auto told = [&] { return boxesSaying(program, QStringLiteral("own data folder")); };
    const auto pane = [&] { return paneText(program, ProgramWindows::kDataFolderPaneId); };
    EXPECT_TRUE(told().empty()) << "the study shown, nothing measured";
    EXPECT_TRUE(pane().contains(inData)) << pane().toStdString();

    program.placeDistance(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return distancesIn(inData) == 1 && !told().empty(); }, testdata::kPatienceMs));
    ASSERT_EQ(told().size(), 1u);
    EXPECT_TRUE(told()[0].text.contains(inData)) << told()[0].text.toStdString();
    EXPECT_TRUE(told()[0].text.contains(reason)) << told()[0].text.toStdString();
    // A box: an information would go to the notice, which leaves after a few seconds.
    EXPECT_EQ(told()[0].type, platform::MB_OK | platform::MB_ICONWARNING);
    program.placeDistance(80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return distancesIn(inData) == 2; }, testdata::kPatienceMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(told().size(), 1u) << "said once";
    EXPECT_TRUE(pane().contains(inData)) << "and still in the status bar";

    ASSERT_TRUE(QFile::setPermissions(inProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    theConfigManager().SetReviewSaveFolder(QString());
    program.placeDistance(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane().isEmpty(); }, testdata::kPatienceMs))
        << "saved in the program folder again: " << pane().toStdString();
    EXPECT_EQ(told().size(), 1u);
}
