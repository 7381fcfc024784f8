// The viewer program itself on Qt's Wayland platform, as on a Wayland desktop: weston's headless
// compositor on a socket of the run's own, the viewer opening CT_small on it. The viewer once
// ended with SIGSEGV before its first window there, as it wrote to its windows' memory outside a
// paint; offscreen and on X11 the same code had run.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
// Local
#include "test_data.h"
#include "viewer_process.h"

namespace {

// Generous for a machine busy with other builds: a start takes a few seconds when it is idle.
constexpr int kCompositorStartMs = 60'000;
constexpr int kFirstImageMs = 240'000;
constexpr int kEndMs = 60'000;

struct HeadlessCompositor {
    QProcess process;
    ~HeadlessCompositor()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10'000))
                process.kill();
            process.waitForFinished(10'000);
        }
    }
};

bool waylandPluginInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                             + QStringLiteral("/platforms/libqwayland-generic.so"));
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
    HeadlessCompositor compositor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), viewer.runtimeFolder());
    compositor.process.setProcessEnvironment(env);
    compositor.process.setProcessChannelMode(QProcess::MergedChannels);
    compositor.process.start(QStringLiteral("weston"),
                             {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket,
                              QStringLiteral("--width=1600"), QStringLiteral("--height=1000"), QStringLiteral("--idle-time=0")});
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
    ASSERT_TRUE(viewer.start({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}));
    EXPECT_TRUE(viewer.waitForLog(QStringLiteral("Opening 1 paths on screen 0 finished"), kFirstImageMs))
        << viewer.log().toStdString();
    ASSERT_FALSE(viewer.waitForEnd(0)) << "the viewer ended (exit status " << int(viewer.exitStatus()) << ", code "
                                       << viewer.exitCode() << "): " << viewer.log().toStdString();

    EXPECT_GE(viewer.terminate(kEndMs), 0) << "still running after SIGTERM";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_EQ(viewer.faults(), QString());
}
