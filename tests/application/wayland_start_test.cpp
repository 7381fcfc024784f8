// The viewer program itself on Qt's Wayland platform, as on a Wayland desktop: weston's headless
// compositor on a socket of the run's own, the viewer opening CT_small on it. The viewer once
// ended with SIGSEGV before its first window there, as it wrote to its windows' memory outside a
// paint; offscreen and on X11 the same code had run. Once it runs, the viewer with the image the
// program was started on is in front: a compositor stacks windows as they are first drawn and
// lets no program raise one, and the study list once came up over the image. A second start in
// the same program folder, over the settings the first wrote at its end, once died before its
// window: the viewer asked for the size of its maximised window again, which the compositor had
// set itself, and the compositor ended the connection.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "side_program.h"
#include "test_data.h"
#include "viewer_process.h"

namespace {

// Generous for a machine busy with other builds: a start takes a few seconds when it is idle.
constexpr int kCompositorStartMs = 60'000;
constexpr int kFirstImageMs = 240'000;
constexpr int kEndMs = 60'000;

// The compositor's screen, through weston's screenshot client (it needs weston started with
// --debug); a null image when none was written.
QImage takeScreenshot(const QProcessEnvironment &env, const QString &folder)
{
    QDir dir(folder);
    for (const QString &old : dir.entryList({QStringLiteral("*.png")}))
        dir.remove(old);
    QProcess shooter;
    shooter.setProcessEnvironment(env);
    shooter.setWorkingDirectory(folder);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(60'000))
        shooter.kill();
    const QStringList shots = dir.entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first()));
}

bool waylandPluginInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                             + QStringLiteral("/platforms/libqwayland-generic.so"));
}

// One start on the compositor: the image shown and in front, the viewer still running, then ended
// cleanly by SIGTERM, as a session ends it (the settings are written then).
void startShowAndEnd(ViewerProcess &viewer, const QProcessEnvironment &env, const QString &socket, const char *run)
{
    SCOPED_TRACE(run);
    ASSERT_TRUE(viewer.start({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}));
    EXPECT_TRUE(viewer.waitForLog(QStringLiteral("Opening 1 paths on screen 0 finished"), kFirstImageMs))
        << viewer.log().toStdString();
    ASSERT_FALSE(viewer.waitForEnd(0)) << "the viewer ended (exit status " << int(viewer.exitStatus()) << ", code "
                                       << viewer.exitCode() << "): " << viewer.log().toStdString();

    // The start-up cover goes a second or two after the first image; the image then stays in front.
    if (!QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")).isEmpty()) {
        QTemporaryDir shots;
        ASSERT_TRUE(shots.isValid());
        QProcessEnvironment client = env;
        client.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        QImage screen;
        const bool inFront = QTest::qWaitFor(
            [&] {
                screen = takeScreenshot(client, shots.path());
                return ctInTheMiddle(screen);
            },
            kFirstImageMs);
        const QString kept = QDir::temp().filePath(QStringLiteral("zavrix-wayland-start-%1.png").arg(run));
        if (!inFront && !screen.isNull())
            screen.save(kept);
        EXPECT_FALSE(screen.isNull()) << "weston wrote no screenshot";
        EXPECT_TRUE(inFront) << "the image is not in front; the screen is in " << kept.toStdString();
    }

    EXPECT_GE(viewer.terminate(kEndMs), 0) << "still running after SIGTERM";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_EQ(viewer.faults(), QString());
}

} // namespace

TEST(WaylandStart, ShowsTheStudyAndEndsCleanlyOnAWaylandCompositor)
{
    ZAVRIX_REQUIRE_PYDICOM();
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty() || !waylandPluginInstalled())
        GTEST_SKIP() << "weston and Qt's Wayland plugin (qt6-wayland) are needed";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ViewerProcess viewer(root.path());
    ASSERT_TRUE(viewer.isReady());

    // The compositor's socket lies in the viewer's own runtime folder, where its client looks.
    const QString socket = QStringLiteral("zavrix-wl");
    SideProgram compositor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), viewer.runtimeFolder());
    compositor.process.setProcessEnvironment(env);
    compositor.process.setProcessChannelMode(QProcess::MergedChannels);
    compositor.process.start(QStringLiteral("weston"),
                             {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                              QStringLiteral("--debug"), QStringLiteral("--socket=") + socket,
                              QStringLiteral("--width=1600"), QStringLiteral("--height=1000"),
                              QStringLiteral("--idle-time=0")});
    ASSERT_TRUE(compositor.process.waitForStarted(kCompositorStartMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(viewer.runtimeFolder() + u'/' + socket)
                || compositor.process.state() == QProcess::NotRunning;
        },
        kCompositorStartMs));
    ASSERT_EQ(compositor.process.state(), QProcess::Running) << compositor.process.readAll().toStdString();

    viewer.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    viewer.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), socket);
    viewer.setEnvironment(QStringLiteral("DISPLAY"), QString());
    startShowAndEnd(viewer, env, socket, "first");
    if (HasFatalFailure())
        return;
    // The first run left its maximised window in the settings, which the second start reads.
    ASSERT_TRUE(QFileInfo::exists(viewer.programFolder() + QStringLiteral("viewer.ini")));
    startShowAndEnd(viewer, env, socket, "second");
}
