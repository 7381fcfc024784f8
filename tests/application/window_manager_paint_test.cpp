// The viewer program under X11 window managers on a virtual screen (Xvfb), opening CT_small: icewm,
// whose panel gives the maximised viewer the work area, and openbox with another program's window
// made active over the viewer. The screen is read as the window system holds it, one image of the
// root window, and must show the viewer's ribbon and the image.
//
// Screenshots taken with xwd once showed every window of the program black under these window
// managers, the viewer's and the Open dialog's alike. The windows were painted: xwd reads a screen
// where windows keep colormaps of their own (Qt makes one for each window) region by region, and
// takes the windows sharing one colormap from the lowest of them, which an X server reads back
// black where it lies covered. A second window of the program over the first (the viewer over the
// study list) was enough. The program's windows now take the screen's colormap, so the screen is
// read whole both ways: from the root window, as a user sees it, and through xwd where installed.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
// std
#include <cstdio>
#include <memory>
// Local
#include "side_program.h"
#include "test_data.h"
#include "viewer_process.h"

namespace {

constexpr char kGrabVariable[] = "ZAVRIX_WM_PAINT_GRAB";
constexpr char kWindowVariable[] = "ZAVRIX_WM_PAINT_WINDOW";
constexpr int kServerStartMs = 30'000;
constexpr int kFirstImageMs = 240'000;
constexpr int kActiveMs = 60'000;

using Program = SideProgram;

// An X server of its own on the first display number from `from` that no other server holds;
// 0 when none started.
int startVirtualScreen(Program &server, int from)
{
    for (int display = from; display < from + 40; ++display) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
            continue;
        server.process.start(QStringLiteral("Xvfb"),
                             {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.process.waitForStarted(kServerStartMs))
            return 0;
        const bool listening = QTest::qWaitFor(
            [&] {
                return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))
                    || server.process.state() == QProcess::NotRunning;
            },
            kServerStartMs);
        if (listening && server.process.state() == QProcess::Running)
            return display;
        // Taken by another server meanwhile: the next number.
        server.process.waitForFinished(10'000);
    }
    return 0;
}

QProcessEnvironment onDisplay(int display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// The whole screen, read from the root window by this test program run again on the display.
QImage grabScreen(int display, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("screen.png"));
    QFile::remove(file);
    QProcess child;
    QProcessEnvironment env = onDisplay(display);
    env.insert(QLatin1String(kGrabVariable), file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowManagerPaintChild.GrabTheScreen")});
    if (!child.waitForFinished(testdata::kPatienceMs))
        child.kill();
    return QImage(file);
}

// The screen as xwd reads it, through the colormaps of the windows on it; a null image when xwd is
// not installed or its file is not the 24-bit true-colour picture a virtual screen gives.
QImage grabScreenThroughColormaps(int display)
{
    const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    if (xwd.isEmpty())
        return {};
    QProcess child;
    child.setProcessEnvironment(onDisplay(display));
    child.start(xwd, {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!child.waitForFinished(testdata::kPatienceMs)) {
        child.kill();
        return {};
    }
    const QByteArray file = child.readAllStandardOutput();
    // The header: 25 big-endian 32-bit fields, the window's name after them, then the colours.
    const auto field = [&](int i) -> quint32 {
        const auto *b = reinterpret_cast<const uchar *>(file.constData()) + 4 * i;
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    };
    if (file.size() < 100)
        return {};
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qint64 pixels = qint64(headerSize) + 12 * qint64(colours);
    // Read through several colormaps, a 24-bit screen comes packed, three bytes a pixel.
    const quint32 step = bitsPerPixel / 8;
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || bytesPerLine < step * width
        || pixels + qint64(bytesPerLine) * height > file.size())
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(file.constData()) + pixels + qint64(bytesPerLine) * y;
        for (quint32 x = 0; x < width; ++x) {
            const uchar *p = row + step * x;
            // Least significant byte first (0): blue, green, red; else the other way round.
            image.setPixel(int(x), int(y), byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[step - 3], p[step - 2], p[step - 1]));
        }
    }
    return image;
}

// The ribbon's band right of the other program's window: its dark grey face, its buttons and
// their names, never plain black.
double ribbonBrightness(const QImage &screen)
{
    double sum = 0;
    int count = 0;
    for (int y = 60; y < 140; y += 2)
        for (int x = 400; x < screen.width(); x += 2) {
            sum += qGray(screen.pixel(x, y));
            ++count;
        }
    return count ? sum / count : 0;
}

struct Case {
    const char *windowManager;
    bool anotherProgramActive;
};

void showsTheViewer(const Case &c)
{
    SCOPED_TRACE(c.windowManager);
    if (QStandardPaths::findExecutable(QString::fromLatin1(c.windowManager)).isEmpty()) {
        std::printf("%s is not installed; not tried\n", c.windowManager);
        return;
    }
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Program server;
    const int display = startVirtualScreen(server,
                                           qEnvironmentVariableIntValue("ZAVRIX_TEST_X_DISPLAY_FROM") > 0
                                               ? qEnvironmentVariableIntValue("ZAVRIX_TEST_X_DISPLAY_FROM")
                                               : 140);
    ASSERT_GT(display, 0) << "no virtual screen could be started";
    const QProcessEnvironment env = onDisplay(display);
    Program manager;
    manager.process.setProcessEnvironment(env);
    manager.process.setProcessChannelMode(QProcess::MergedChannels);
    manager.process.setStandardOutputFile(QProcess::nullDevice());
    manager.process.start(QString::fromLatin1(c.windowManager), {});
    ASSERT_TRUE(manager.process.waitForStarted(kServerStartMs));

    ViewerProcess viewer(root.path() + QStringLiteral("/viewer"));
    ASSERT_TRUE(viewer.isReady());
    viewer.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    viewer.setEnvironment(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    ASSERT_TRUE(viewer.start({testdata::pydicomFile(QStringLiteral("CT_small.dcm"))}));
    ASSERT_TRUE(viewer.waitForLog(QStringLiteral("Opening 1 paths on screen 0 finished"), kFirstImageMs))
        << viewer.log().toStdString();

    Program other;
    if (c.anotherProgramActive) {
        QProcessEnvironment childEnv = env;
        childEnv.insert(QLatin1String(kWindowVariable), QStringLiteral("1"));
        other.process.setProcessEnvironment(childEnv);
        other.process.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=WindowManagerPaintChild.AnotherProgramsWindow")});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                other.process.waitForReadyRead(100);
                return other.process.peek(1 << 20).contains("another program active");
            },
            kActiveMs))
            << "the other program's window never became active";
    }

    // The start-up cover goes a second or two after the first image.
    QImage screen;
    const bool shown = QTest::qWaitFor(
        [&] {
            screen = grabScreen(display, root.path());
            return ctInTheMiddle(screen) && ribbonBrightness(screen) > 20;
        },
        kFirstImageMs);
    const QString kept = QDir::temp().filePath(QStringLiteral("zavrix-wm-paint-%1.png").arg(c.windowManager));
    if (!shown && !screen.isNull())
        screen.save(kept);
    ASSERT_FALSE(screen.isNull()) << "the screen could not be read";
    EXPECT_TRUE(ctInTheMiddle(screen)) << "no image in the middle of the screen; it is in " << kept.toStdString();
    EXPECT_GT(ribbonBrightness(screen), 20) << "the ribbon is black; the screen is in " << kept.toStdString();
    const QImage read = grabScreenThroughColormaps(display);
    if (!read.isNull()) {
        const QString readKept = QDir::temp().filePath(QStringLiteral("zavrix-wm-paint-xwd-%1.png").arg(c.windowManager));
        const bool whole = ctInTheMiddle(read) && ribbonBrightness(read) > 20;
        if (!whole)
            read.save(readKept);
        EXPECT_TRUE(whole) << "xwd reads the viewer black; the screen it read is in " << readKept.toStdString();
    }
    EXPECT_FALSE(viewer.waitForEnd(0)) << viewer.log().toStdString();
    EXPECT_EQ(viewer.faults(), QString());
}

} // namespace

TEST(WindowManagerPaint, TheViewerPaintsUnderAWindowManagerWithAPanelAndBehindAnotherProgram)
{
    ZAVRIX_REQUIRE_PYDICOM();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is needed (apt-get install xvfb openbox icewm)";
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        && QStandardPaths::findExecutable(QStringLiteral("icewm")).isEmpty())
        GTEST_SKIP() << "a window manager is needed (apt-get install openbox icewm)";
    const Case cases[] = {
        {"icewm", false},
        {"openbox", true},
    };
    for (const Case &c : cases)
        showsTheViewer(c);
}

// Run by the test above as a program of its own on the virtual screen.
TEST(WindowManagerPaintChild, GrabTheScreen)
{
    const QString file = qEnvironmentVariable(kGrabVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "run by WindowManagerPaint";
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->grabWindow(0).save(file));
}

// Another program's window, made active over the viewer; it says so and stays until ended.
TEST(WindowManagerPaintChild, AnotherProgramsWindow)
{
    if (qEnvironmentVariableIsEmpty(kWindowVariable))
        GTEST_SKIP() << "run by WindowManagerPaint";
    QWidget window;
    window.setWindowTitle(QStringLiteral("Another program"));
    window.setGeometry(40, 40, 300, 200);
    window.show();
    window.raise();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, kActiveMs));
    std::puts("another program active");
    std::fflush(stdout);
    // The test ends this program; the wait only bounds its life.
    QTest::qWait(kFirstImageMs);
}
