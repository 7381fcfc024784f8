// The end of the program as a user or the system asks for it, with the viewer program itself:
// SIGTERM while a message box waits for an answer and while a medium loads. The program ends in
// its order (no fault from the C library or a sanitizer in its log), not by its last-resort
// deadline (which strikes after two seconds without progress), and within ten seconds of the
// signal by the test's clock: a stall shows, a busy machine slow to run the test does not fail
// it. Run with ZAVRIX_VIEWER_PROGRAM naming a build with the sanitizers to have them watch.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
// std
#include <string>
// POSIX
#include <sys/stat.h>
// Local
#include "application/single_instance_guard.h"
#include "test_data.h"
#include "viewer_process.h"

namespace {

// From the signal to the end of the process, however the program ended.
constexpr qint64 kEndBoundMs = 10000;

// `status`: 1 where the end could not save the review records, which the log then names.
void expectCleanEnd(ViewerProcess &viewer, qint64 ms, int status = 0)
{
    EXPECT_GE(ms, 0) << "still running " << testdata::kPatienceMs / 1000 << " s after SIGTERM";
    EXPECT_LT(ms, kEndBoundMs) << "the end took " << ms << " ms";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), status);
    EXPECT_EQ(viewer.faults(), QString());
    EXPECT_FALSE(viewer.log().contains(QStringLiteral("did not end in time"))) << "ended by the deadline";
}

} // namespace

// A SIGTERM with a message box open once ended in "double free or corruption". The
// box: "No DICOM file was found." for an empty folder named on the command line.
TEST(ProgramEnd, SigtermWithAMessageBoxOpenEndsInOrderWithinTenSeconds)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ViewerProcess viewer(root.path());
    ASSERT_TRUE(viewer.isReady()) << ViewerProcess::program().toStdString();
    const QString empty = root.path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(viewer.start({empty}));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("No DICOM file found"), testdata::kPatienceMs)) << viewer.log().toStdString();
    const qint64 ms = viewer.terminate(testdata::kPatienceMs);
    expectCleanEnd(viewer, ms);
}

// A thousand later starts, each on a path that opens nothing, while the first start's "No DICOM
// file was found." is open: the owner takes every path, shows no second notice over the open one
// (each box used to wait in the event loop of the one below it: 1,001 boxes, and SIGTERM then
// ended the program by the deadline, status 1) and ends in order.
TEST(ProgramEnd, AThousandHandedOverPathsThatOpenNothingShowOneNoticeAndEndOnSigterm)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ViewerProcess viewer(root.path());
    ASSERT_TRUE(viewer.isReady()) << ViewerProcess::program().toStdString();
    const QString empty = root.path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(viewer.start({empty}));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("No DICOM file found"), testdata::kPatienceMs))
        << viewer.log().toStdString();

    // As a later start of the program hands its path over: one connection, one line, one answer.
    const QString server = viewer.runtimeFolder() + QStringLiteral("/Zavri.PV/") + SingleInstanceGuard::instanceName()
        + QStringLiteral(".socket");
    constexpr int kStarts = 1000;
    int answered = 0;
    for (int i = 0; i < kStarts; ++i) {
        QLocalSocket later;
        later.connectToServer(server);
        ASSERT_TRUE(later.waitForConnected(testdata::kPatienceMs))
            << "start " << i << ": " << later.errorString().toStdString();
        later.write(QStringLiteral("%1/missing/%2/DICOMDIR\n").arg(root.path()).arg(i).toUtf8());
        // The events meanwhile also take the program's log, which would otherwise fill its pipe
        // and stop the program at its next line.
        QByteArray answer;
        const bool ended = QTest::qWaitFor(
            [&] {
                answer += later.readAll();
                return answer.contains('\n') || later.state() != QLocalSocket::ConnectedState;
            },
            testdata::kPatienceMs);
        answered += ended && answer == "OK\n" ? 1 : 0;
    }
    EXPECT_EQ(answered, kStarts);
    const QString missing = QStringLiteral("No DICOM file found in");
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.log().count(missing) >= kStarts + 1; }, testdata::kPatienceMs));
    EXPECT_EQ(viewer.log().count(QStringLiteral("the notice of another path is open")), kStarts);

    const qint64 ms = viewer.terminate(testdata::kPatienceMs);
    expectCleanEnd(viewer, ms);
    EXPECT_FALSE(viewer.log().contains(QStringLiteral("Not saved")));
}

// pydicom's test folder (some 200 files) named on the command line: SIGTERM once the first
// files have been read stops the run and ends the program.
TEST(ProgramEnd, SigtermWhileAMediumLoadsEndsWithinTenSeconds)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ViewerProcess viewer(root.path());
    ASSERT_TRUE(viewer.isReady());
    ASSERT_TRUE(viewer.start({testdata::pydicomDir()}));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("review record"), testdata::kPatienceMs)) << viewer.log().toStdString();
    const qint64 ms = viewer.terminate(testdata::kPatienceMs);
    expectCleanEnd(viewer, ms);
}

// The review file lies in the program folder when that can be written; one the
// viewer cannot read was written over at the end, and one flipped byte dropped the damaged
// study's record. Fixture: a review file of 200 studies of three images each in the program
// folder, damaged (one byte of a record flipped, and a record of another writer in Latin-1) or
// over the size limit (1 GiB and one byte, sparse); the viewer opens CT_small.dcm and ends on
// SIGTERM. The file over the limit is left untouched, and the end says what it could not save
// there (the view of CT_small's study: nothing measured, so no loss of the user's and status 0);
// the damaged one keeps every line byte for byte.
TEST(ProgramEnd, TheViewerLeavesAReviewFileItCannotReadOrUnderstandAsItWas)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QByteArray records;
    for (int s = 0; s < 200; ++s) {
        records += "[" + QByteArray::number(1000 + s) + "]\nStudyStatus=1|1|0|1|-1|0|0|0|1.2." + QByteArray::number(s)
            + "|\n";
        for (int i = 1; i <= 3; ++i)
            records += QByteArray::number(i) + "=" + QByteArray::number(i) + "@%#$2@%#$" + QByteArray::number(1000 + s)
                + "@%#$@%#$@%#$@%#$Text|1|10|20|Dr. \xCE\xA9;@%#$\n";
        records += "\n";
    }
    QByteArray damaged = records;
    damaged[damaged.indexOf("[1100]\nStudyStatus") + 50] = 'X'; // "1=1@%X$..." no longer decodes
    damaged += "[77]\nStudyStatus=x\n1=1@%#$1@%#$77@%#$@%#$@%#$@%#$Dr. M\xFCller@%#$\n";
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 size; // past the bytes, as a sparse file
        const char *shown; // the log line the start reaches
        bool unsaved;      // the end names the study's view as not kept
    } cases[] = {
        {"damaged", damaged, 0, "Opening 1 paths on screen 0 finished", false},
        // A file the viewer cannot save into: it says so at the study's first save, which
        // comes once the image is on the screen; the view alone is not saved, nothing to ask.
        {"over the size limit", records, (qint64(1) << 30) + 1, "The view of the images could not be saved", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ViewerProcess viewer(root.path());
        ASSERT_TRUE(viewer.isReady());
        const QString review = viewer.programFolder() + QStringLiteral("review_study.ini");
        QFile file(review);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        if (c.size) {
            ASSERT_TRUE(file.resize(c.size));
        }
        file.close();
        const QFileInfo before(review);
        ASSERT_TRUE(viewer.start({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}));
        ASSERT_TRUE(viewer.waitForLog(QString::fromLatin1(c.shown), testdata::kPatienceMs)) << viewer.log().toStdString();
        expectCleanEnd(viewer, viewer.terminate(testdata::kPatienceMs), 0);
        EXPECT_FALSE(viewer.log().contains(QStringLiteral("Not saved:"))) << viewer.log().right(2000).toStdString();
        EXPECT_EQ(viewer.log().contains(QStringLiteral("Not kept: the view of study "
                                                       "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322")),
                  c.unsaved)
            << viewer.log().right(2000).toStdString();
        const QFileInfo after(review);
        if (c.size) {
            // Never read, never written.
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(after.lastModified(), before.lastModified());
        } else {
            // Every line as it was, the damaged record and the Latin-1 one included; the
            // viewer's own record of CT_small's study may follow.
            QFile back(review);
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            EXPECT_TRUE(back.readAll().startsWith(c.bytes));
        }
    }
}

// A link to a FIFO hung the start for good, and a file of zeros kept the viewer busy
// for minutes, deaf to SIGTERM. Fixture: a medium whose DICOMDIR is 64 MB of zeros, with one
// image, IMAGES/IM000002 linked to a FIFO outside, and IMAGES/IM000003 of 64 MB zeros after a
// preamble and the DICOM mark. The viewer opens the image, says the zeros could not be opened,
// and ends on SIGTERM with that message box open.
TEST(ProgramEnd, AMediumWithAFifoLinkAndFilesOfZerosOpensAndEnds)
{
    ZAVRIX_REQUIRE_PYDICOM();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString medium = root.path() + QStringLiteral("/medium/");
    ASSERT_TRUE(QDir().mkpath(medium + QStringLiteral("IMAGES")));
    ASSERT_TRUE(
        QFile::copy(testdata::pydicomFile(QStringLiteral("CT_small.dcm")), medium + QStringLiteral("IMAGES/IM000001")));
    const QString fifo = root.path() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, medium + QStringLiteral("IMAGES/IM000002")));
    for (const QString &name : {QStringLiteral("DICOMDIR"), QStringLiteral("IMAGES/IM000003")}) {
        QFile zeros(medium + name);
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        if (name != QLatin1String("DICOMDIR")) {
            zeros.seek(128);
            zeros.write("DICM");
        }
        ASSERT_TRUE(zeros.resize(qint64(64) << 20));
    }
    ViewerProcess viewer(root.path() + QStringLiteral("/run"));
    ASSERT_TRUE(viewer.isReady());
    ASSERT_TRUE(viewer.start({medium}));
    // The image opens; the file of zeros after the mark is refused, which a message box says.
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("not opened:"), testdata::kPatienceMs)) << viewer.log().toStdString();
    expectCleanEnd(viewer, viewer.terminate(testdata::kPatienceMs));
}

namespace {

// A display of its own for one run: Xvfb on the first free number, and openbox on it when asked
// and installed. Empty display() when Xvfb is not installed or did not start.
struct ScratchDisplay {
    QProcess server, manager;
    QString number;
    bool managing = false;
    QString m_refusals; // what the earlier starts of openbox said
    explicit ScratchDisplay(bool withManager)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        // Xvfb writes the display's number once it takes connections; a loaded machine may be
        // long about it.
        if (!server.waitForStarted(testdata::kPatienceMs))
            return;
        while (!server.canReadLine()) {
            if (!server.waitForReadyRead(testdata::kPatienceMs))
                return;
        }
        number = QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());
        if (withManager && canManage()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), number);
            manager.setProcessEnvironment(env);
            const bool canAsk = !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty();
            // On a loaded machine openbox now and then finds the new display refusing it at
            // once, though Xvfb said it takes connections: it is started again then.
            for (int attempt = 0; attempt < 3 && !managing; ++attempt) {
                if (attempt > 0) {
                    m_refusals += QString::fromLocal8Bit(manager.readAll() + manager.readAllStandardError());
                    QTest::qWait(300);
                }
                manager.start(QStringLiteral("openbox"), {});
                // A window manager announces itself by the window it names on the root window;
                // until then a close key goes nowhere.
                managing = manager.waitForStarted(testdata::kPatienceMs)
                    && QTest::qWaitFor(
                               [&] {
                                   return manager.state() != QProcess::Running || !canAsk
                                       || run(QStringLiteral("xprop"),
                                              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                              .contains(QLatin1String("window id"));
                               },
                               testdata::kPatienceMs)
                    && manager.state() == QProcess::Running;
                if (!managing && manager.state() == QProcess::Running)
                    break; // running but not managing: not a refusal
            }
        }
    }
    ~ScratchDisplay()
    {
        for (QProcess *p : {&manager, &server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }
    static bool canManage() { return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty(); }
    bool hasManager() const { return managing && manager.state() == QProcess::Running; }
    // What the window manager said, and how it ended, for a failure's message.
    std::string managerReport()
    {
        return QStringLiteral("state %1, exit %2: %3%4")
            .arg(int(manager.state()))
            .arg(manager.state() == QProcess::NotRunning ? manager.exitCode() : -1)
            .arg(m_refusals, QString::fromLocal8Bit(manager.readAll() + manager.readAllStandardError()))
            .toStdString();
    }
    // A tool run on this display; its output.
    QString run(const QString &program, const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), number);
        tool.setProcessEnvironment(env);
        tool.start(program, arguments);
        tool.waitForFinished(testdata::kPatienceMs);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }
    QString xdotool(const QStringList &arguments) const { return run(QStringLiteral("xdotool"), arguments); }
    // The window ids whose title is `title` exactly.
    QStringList windows(const QString &title) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
            .split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace

// The viewer on a real display ends as it does on Exit, its review written, when the window
// manager closes its window or when another program destroys its windows (XDestroyWindow, as
// `xdotool windowclose` does: the viewer then ran on for good with no window). Fixture: CT_small
// opened from the command line under Xvfb, with openbox for the window manager's close.
TEST(ProgramEnd, ClosedOrDestroyedWindowsEndTheProgramWithItsReviewSaved)
{
    ZAVRIX_REQUIRE_PYDICOM();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    const QString viewerTitle = QStringLiteral("Zavrix Portable Viewer");
    const QString listTitle = QStringLiteral("Study List");
    enum class Act { DestroyAll, DestroyViewer, DestroyList, ManagerCloseViewer };
    const struct {
        const char *name;
        Act act;
    } cases[] = {
        {"every frame destroyed", Act::DestroyAll},
        {"the viewer's frame destroyed", Act::DestroyViewer},
        {"the study list destroyed", Act::DestroyList},
        {"the viewer closed by the window manager", Act::ManagerCloseViewer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDisplay display(c.act == Act::ManagerCloseViewer);
        ASSERT_FALSE(display.number.isEmpty()) << "Xvfb did not start";
        // The window manager's close needs openbox; without it that case is left out.
        if (c.act == Act::ManagerCloseViewer) {
            if (!ScratchDisplay::canManage())
                continue;
            ASSERT_TRUE(display.hasManager()) << "openbox did not start: " << display.managerReport();
        }
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ViewerProcess viewer(root.path());
        ASSERT_TRUE(viewer.isReady());
        viewer.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        viewer.setEnvironment(QStringLiteral("DISPLAY"), display.number);
        ASSERT_TRUE(viewer.start({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}));
        ASSERT_TRUE(viewer.waitForLog(QStringLiteral("Opening 1 paths on screen 0 finished"), testdata::kPatienceMs))
            << viewer.log().toStdString();
        QStringList viewerWindows, listWindows;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                viewerWindows = display.windows(viewerTitle);
                listWindows = display.windows(listTitle);
                return !viewerWindows.isEmpty() && !listWindows.isEmpty();
            },
            testdata::kPatienceMs));
        QStringList targets;
        switch (c.act) {
        case Act::DestroyAll:
            targets = viewerWindows + listWindows;
            break;
        case Act::DestroyViewer:
            targets = viewerWindows;
            break;
        case Act::DestroyList:
            targets = listWindows;
            break;
        case Act::ManagerCloseViewer:
            // The manager's close key reaches the window once the manager has made it active,
            // which under load may take more than one try.
            {
                QElapsedTimer clock;
                clock.start();
                do {
                    display.xdotool(
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), viewerWindows.first()});
                    display.xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
                } while (!viewer.waitForEnd(2000) && clock.elapsed() < testdata::kPatienceMs);
            }
            break;
        }
        for (const QString &id : targets)
            display.xdotool({QStringLiteral("windowclose"), id});
        ASSERT_TRUE(viewer.waitForEnd(testdata::kPatienceMs))
            << "still running " << testdata::kPatienceMs / 1000 << " s after its windows went";
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.exitCode(), 0);
        EXPECT_EQ(viewer.faults(), QString());
        // CT_small's study has its record.
        QFile review(viewer.programFolder() + QStringLiteral("review_study.ini"));
        ASSERT_TRUE(review.open(QIODevice::ReadOnly));
        EXPECT_TRUE(review.readAll().contains("1.3.6.1.4.1.5962.1.2.1.20040119072730.12322"));
    }
}
