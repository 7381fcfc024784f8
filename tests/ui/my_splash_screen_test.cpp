// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QApplication>
#include <QDialog>
#include <QPointer>
// std
#include <functional>
#include <memory>
// Local
#include "app/desktop_geometry.h"
#include "platform/clock.h"
#include "platform/recording_graphics.h"
#include "ui/my_notice_message_box.h"
#include "ui/my_splash_screen_shell_wnd.h"
#include "ui/my_splash_screen_wnd.h"
#include "ui/startup_screens_rect.h"

using platform::Rect;

// A monitor covers the shell here by its height, not its width: in the first case 800 is less than
// 1200 and drops out, and the second monitor is taken though it spans just part of the shell.
TEST(SplashScreen, CentredOnTheLeftmostMonitorCoveringTheShell)
{
    struct Case {
        const char *name;
        // Four slots, of which a case fills two or none. The unfilled ones keep the default
        // rectangle and must not be taken for monitors. The case where both cover lists the
        // right-hand monitor first, so position decides and not list order.
        std::array<Rect, 4> monitors;
        Rect shell;
        Rect expected;
    } cases[] = {
        {"two monitors of different heights: the taller one covers the shell",
         {Rect(0, 0, 1280, 800), Rect(1280, 0, 3200, 1200)},
         Rect(0, 0, 3200, 1200),
         Rect(1280, 0, 3200, 1200)},
        {"both cover: the leftmost",
         {Rect(1920, 0, 3840, 1080), Rect(0, 0, 1920, 1080)},
         Rect(0, 0, 3840, 1080),
         Rect(0, 0, 1920, 1080)},
        {"none covers: the shell itself",
         {Rect(0, 0, 1280, 800), Rect(1280, 0, 2560, 900)},
         Rect(0, 0, 2560, 1000),
         Rect(0, 0, 2560, 1000)},
        {"no monitors: the shell itself", {}, Rect(100, 50, 900, 650), Rect(100, 50, 900, 650)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMySplashScreenShellWnd::SplashMonitorRect(c.monitors, c.shell), c.expected);
    }

    CMySplashScreenShellWnd shell;
    shell.Create(nullptr, 0);
    // The same two monitors as in the first case, given as position and size where Rect takes the
    // four edges. The result is the number of monitors taken over.
    EXPECT_EQ(shell.SetMonitorRects({QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1200)}), 2);
    shell.setGeometry(0, 0, 3200, 1200);
    shell.show();
    // A 540 pixel square centred on the second monitor: x is 1280 + 960 - 270 = 1970 and y is 600
    // - 270 = 330.
    EXPECT_EQ(shell.SplashRect(), QRect(1280 + 960 - 270, 600 - 270, 540, 540));
    ASSERT_NE(shell.GetSplash(), nullptr);
    EXPECT_EQ(shell.GetSplash()->geometry(), shell.SplashRect());
}

TEST(SplashScreen, AMessageShownDuringTheStartIsNotHiddenUnderTheCover)
{
    // Started on an empty folder, the start's warning box sat under the top-most cover, which
    // stayed until the box was answered blind. A window that is no message (a main window)
    // leaves the cover; a dialog, modal or not, and the notice box each make it step aside.
    const struct {
        const char *name;
        // A factory instead of a ready window, so the window is created in its own pass, after the
        // cover is up.
        std::function<std::unique_ptr<QWidget>()> make;
        bool coverStays;
    } cases[] = {
        {"main window", [] { return std::make_unique<QWidget>(); }, true},
        {"dialog", [] { return std::make_unique<QDialog>(); }, false},
        {"modal window",
         [] {
             auto w = std::make_unique<QWidget>();
             // Set before show(), on a plain widget: modality alone must be enough to move the
             // cover, without the class being a dialog.
             w->setWindowModality(Qt::ApplicationModal);
             return w;
         },
         false},
        {"notice box",
         [] {
             auto box = std::make_unique<CMyNoticeMessageBox>();
             box->Create(nullptr);
             return std::unique_ptr<QWidget>(std::move(box));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The shell may delete itself, and QPointer turns null when it does, which is how the test
        // can tell.
        QPointer<CMySplashScreenShellWnd> shell = new CMySplashScreenShellWnd;
        shell->Create(nullptr, 0);
        shell->setGeometry(0, 0, 800, 600);
        shell->show();
        shell->StartSplash();
        QPointer<CMySplashScreenWnd> splash = shell->GetSplash();
        ASSERT_TRUE(splash && splash->isVisible());

        const std::unique_ptr<QWidget> window = c.make();
        window->show();
        EXPECT_EQ(shell->isVisible(), c.coverStays);
        EXPECT_EQ(splash->isVisible(), c.coverStays);
        // Deferred deletions normally wait for an event loop, which does not run here, so they are
        // carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell.isNull(), !c.coverStays);
        // The shell survives in the main window case and has no parent, so the test has to stop
        // and delete it.
        if (shell) {
            shell->StopSplash();
            delete shell.data();
        }
    }
}

TEST(SplashScreen, StartTwiceRunsOneAnimationAndStopFinishesThePhase)
{
    platform::ManualClock clock;
    CMySplashScreenWnd splash;
    splash.Create(nullptr, 0);
    splash.SetClock(&clock);
    splash.Stop(); // without Start: nothing
    EXPECT_FALSE(splash.IsAnimating());
    splash.SetMessageText(QStringLiteral("Starting Portable Program"));
    splash.Start();
    splash.Start();
    // The second Start must not add a timer of its own; otherwise the animation would run at
    // double speed.
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(100);
    EXPECT_EQ(clock.pendingTimers(), 1);
    ASSERT_TRUE(splash.Animator().growing);
    const float before = splash.Animator().sweep[0];
    EXPECT_GT(before, 0);

    int hidden = 0;
    // Counts the calls, so that a callback that comes too early or twice is noticed.
    splash.SetOnHidden([&] { ++hidden; });
    splash.Stop();
    EXPECT_TRUE(splash.GetMessageText().isEmpty());
    EXPECT_TRUE(splash.isVisible()); // Stop does not wait
    // Growing ends with full circles, faster than before; then the picture stays a second.
    int steps = 0;
    // The limit ends the test with a failure if the animation never finishes. The 10 ms advance
    // has to match the delay between steps, so that the final second is measured from the last
    // step exactly.
    while (splash.IsAnimating() && steps < 10000) {
        clock.advance(10);
        ++steps;
    }
    EXPECT_FALSE(splash.IsAnimating());
    for (float sweep : splash.Animator().sweep)
        EXPECT_EQ(sweep, 360);
    EXPECT_TRUE(splash.isVisible());
    // Checks both sides of the limit: at 999 ms the window is still up and no callback has come,
    // and one more millisecond hides it.
    clock.advance(999);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(hidden, 0);
    clock.advance(1);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(hidden, 1);
}

TEST(SplashScreen, StepperPhases)
{
    // Steps the animator directly, without window or clock. Step returns true on the step that
    // ends a phase, and by then growing has already switched to the other phase.
    SplashAnimator a;
    int steps = 0;
    while (!a.Step(true) && steps < 100000)
        ++steps;
    EXPECT_FALSE(a.growing);
    for (float sweep : a.sweep)
        EXPECT_EQ(sweep, 360);
    // The sectors follow one another: the first shrinks alone until it is past half.
    a.Step(true);
    // Shrinking moves the start forward by what the sweep loses: 273.5 + 356.5 is 630, the same
    // end as 270 + 360, so the far edge stands still.
    EXPECT_EQ(a.sweep[0], 360 - 3.5f);
    EXPECT_EQ(a.start[0], 270 + 3.5f);
    EXPECT_EQ(a.sweep[1], 360);
    steps = 0;
    while (!a.Step(true) && steps < 100000)
        ++steps;
    EXPECT_TRUE(a.growing);
    for (int k = 0; k < SplashAnimator::kSectors; ++k) {
        // A finished shrink puts the start back to 270, so the next growth begins at the same
        // place as the first.
        EXPECT_EQ(a.start[size_t(k)], 270);
        EXPECT_EQ(a.sweep[size_t(k)], 0);
    }
    // Stopping raises the speeds five times, once.
    SplashAnimator b;
    // Passing false tells the animator to stop. The first such step raises the speed from 0.5 to
    // 2.5, and the second must leave it there instead of reaching 12.5.
    b.Step(false);
    b.Step(false);
    EXPECT_FLOAT_EQ(b.grow[0], 2.5f);
    EXPECT_EQ(SplashAnimator::DelayAfter(true), 10);
    EXPECT_EQ(SplashAnimator::DelayAfter(false), 20);
}

TEST(SplashScreen, SectorsAndText)
{
    platform::ManualClock clock; // outlives the splash's timers
    CMySplashScreenWnd splash;
    splash.SetMessageText(QStringLiteral("Starting Portable Program"));
    splash.SetClock(&clock);
    splash.Create(nullptr, 0);
    splash.Start();
    // Gives the sectors time to grow, since there is nothing to compare while no pie is drawn.
    clock.advance(3000);
    platform::RecordingGraphics g;
    splash.Draw(g, QRect(0, 0, 540, 540));
    const auto pies = g.ofKind(platform::Primitive::Kind::Pie);
    ASSERT_FALSE(pies.empty());
    // Outermost first, in drawing order. With the centre at 270, the first pie starts at 270 - 80
    // = 190 and is 160 wide, which is also the spinner's bounds below.
    const qreal diameters[] = {160, 148, 136};
    const int alphas[] = {200, 180, 160};
    for (size_t k = 0; k < pies.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pies[k].rect, QRectF(270 - diameters[k] / 2, 270 - diameters[k] / 2, diameters[k], diameters[k]));
        ASSERT_TRUE(pies[k].brush.has_value());
        EXPECT_EQ(pies[k].brush->style, platform::Brush::Style::Hatch);
        EXPECT_EQ(pies[k].brush->hatch, platform::HatchStyle::Percent05);
        EXPECT_EQ(pies[k].brush->color, QColor(43, 87, 154, alphas[k]));
        EXPECT_EQ(pies[k].brush->background, QColor(Qt::black));
    }
    EXPECT_EQ(splash.GetSpinnerBounds(), QRect(190, 190, 160, 160));
    const auto texts = g.ofKind(platform::Primitive::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Starting Portable Program"));
    EXPECT_EQ(texts[0].font.pixelSize(), 24);
    EXPECT_EQ(texts[0].brush->color, QColor(Qt::white));
    EXPECT_GT(texts[0].rect.top(), 190 + 160 + 100); // below the square grown by 100
    // An empty text draws none; an empty client draws nothing.
    splash.SetMessageText(QString());
    platform::RecordingGraphics none;
    splash.Draw(none, QRect(0, 0, 540, 540));
    EXPECT_TRUE(none.ofKind(platform::Primitive::Kind::Text).empty());
    platform::RecordingGraphics empty;
    splash.Draw(empty, QRect());
    EXPECT_TRUE(empty.primitives().empty());
    splash.Stop();
}

TEST(SplashScreen, StartupScreensRect)
{
    DesktopGeometry desktop;
    // Given as edges. The work areas are 40 pixels lower in height than the monitors, so the
    // result shows which of the two is used.
    desktop.Monitors = {{0, 0, 1280, 800}, {1280, 0, 3200, 1200}};
    desktop.WorkAreas = {{0, 0, 1280, 760}, {1280, 0, 3200, 1160}};
    SetDesktopGeometryOverride(desktop);
    int count = 0;
    // The union of the work areas: 0 to 3200 across and down to 1160, the larger of 760 and 1160,
    // not the monitor height of 1200.
    EXPECT_EQ(GetStartupScreensRect(count), QRect(0, 0, 3200, 1160));
    EXPECT_EQ(count, 2);
    // A provider replaces rectangle and count together, although the geometry override with two
    // monitors is still set.
    SetStartupScreensRectProvider([](int &n) {
        n = 1;
        return QRect(5, 5, 10, 10);
    });
    EXPECT_EQ(GetStartupScreensRect(count), QRect(5, 5, 10, 10));
    EXPECT_EQ(count, 1);
    // Both settings outlast this test unless cleared, and would feed made-up screens to later
    // tests in the same process.
    SetStartupScreensRectProvider({});
    SetDesktopGeometryOverride(std::nullopt);
}
