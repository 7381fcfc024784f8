/*
 * Checks how ScreenGeometry turns a desktop and a user configuration into monitor lists, window
 * rectangles and a first layout. Each test first installs an invented desktop, then fills a
 * configuration and builds the ScreenGeometry on it, so the results don't depend on the monitors
 * of the machine. The configuration is shared both ways: ScreenGeometry also writes corrected
 * screen counts and protocol codes back into it, and the tests read them there. Where real windows
 * matter, FakeFrames passes Qt windows in; the last test drives the owned layout manager against
 * frames that merely record what they are told.
 */
#include "application/screen_geometry.h"

// Qt
#include <QMainWindow>
#include <QTest>
#include <QWidget>
// std
#include <array>
#include <memory>
#include <optional>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/desktop_geometry.h"
#include "app/user_param.h"
#include "application/window_state_storage.h"

#include "rect_printer.h"

using platform::Rect;

namespace {

// Keeps a desktop override in force for the lifetime of the object. The destructor clears the
// override instead of restoring an earlier one, so two of these must not overlap; the table tests
// create one per row inside the loop for that reason.
class ScriptedDesktop {
public:
    explicit ScriptedDesktop(const DesktopGeometry &desktop) { SetDesktopGeometryOverride(desktop); }
    ~ScriptedDesktop() { SetDesktopGeometryOverride(std::nullopt); }
};

// Monitors 1920 x 1080 side by side, each with a panel of `panel` pixels at its top.
DesktopGeometry sideBySide(int count, int panel = 0)
{
    DesktopGeometry desktop;
    for (int i = 0; i < count; ++i) {
        desktop.Monitors.push_back({i * 1920, 0, (i + 1) * 1920, 1080});
        // Only the top edge differs from the monitor. With a panel of 30, monitor 1 is (1920, 0,
        // 3840, 1080) and its work area (1920, 30, 3840, 1080). Right and bottom are exclusive, so
        // neighbours share the coordinate 1920 without overlapping.
        desktop.WorkAreas.push_back({i * 1920, panel, (i + 1) * 1920, 1080});
    }
    return desktop;
}

// Hands out windows that the test owns; a pointer left null stands for a window that does not
// exist yet. The windows must outlive the calls made on the ScreenGeometry that was given this
// object.
class FakeFrames : public FrameWindows {
public:
    QMainWindow *studyListFrame() const override { return studyList; }
    QMainWindow *viewerFrame(int) const override { return nullptr; }
    int screenCount() const override { return 1; }
    QWidget *mainViewerWindow() const override { return outer; }
    void bringMainViewerToFront() override { }
    void switchOffEmptyViewerBackground() override { }

    QMainWindow *studyList = nullptr;
    QWidget *outer = nullptr;
};

// Serves both the study list's placement and the main viewer window's, which hold their normal
// rectangle as four separate edges.
void storeNormalRect(_WINDOW_PLACEMENT_PARAM_ &placement, const Rect &rect)
{
    placement.NormalLeft = rect.left;
    placement.NormalTop = rect.top;
    placement.NormalRight = rect.right;
    placement.NormalBottom = rect.bottom;
}

// The main viewer window and its frames as the layout manager sees them.
class Frame : public DisplayLayoutFrame {
public:
    void setGeometry(const Rect &rect) override { geometry = rect; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void repaintNow() override { }
    // Only the last rectangle is kept, so a test must check it before the next layout replaces it.
    Rect geometry;
    bool visible = false;
};

class Host : public DisplayLayoutHost {
public:
    explicit Host(int count)
        : frames(count)
    { }
    int GetSubFrameCount() const override { return static_cast<int>(frames.size()); }
    DisplayLayoutFrame *GetSubFrame(int i) const override
    {
        // An index outside the frames gives null instead of reaching past the vector.
        return i >= 0 && i < GetSubFrameCount() ? &frames[i] : nullptr;
    }
    // Matches two 1920 x 1080 monitors side by side without panels, the desktop of the test that
    // uses this host.
    Rect clientRect() const override { return Rect(0, 0, 3840, 1080); }
    bool isMaximized() const override { return true; }
    int GetCaptionHeight() const override { return 24; }
    bool UpdateWindowRegion() override { return true; }
    void setUpdatesEnabled(bool) override { }
    // Mutable because the const GetSubFrame hands out writable pointers into it. It is sized once
    // in the constructor; growing it later would invalidate pointers already given out.
    mutable std::vector<Frame> frames;
};

// Agrees to every request and records nothing, so a test with it judges a layout by its frames
// alone.
class Screens : public DisplayLayoutScreens {
public:
    bool SetStudyManagerActive(int, bool) override { return true; }
    bool SetMonitorSpan(int, int) override { return true; }
    void UpdateAvailableExams(int) override { }
};

} // namespace

TEST(MonitorList, ScreenRectanglesAreWorkAreasInTheMainWindowsClient)
{
    const ScriptedDesktop desktop(sideBySide(2, 30));
    _USER_CONFIG_DATA_ config;
    config.DisplayConfig.SetLayoutType(2);
    ScreenGeometry screens(config);
    screens.BuildMonitorList();

    // No frame windows are set yet, so both rectangles are in desktop coordinates; the panel of 30
    // shows in the screen rectangle but not in the monitor's.
    EXPECT_EQ(screens.GetMonitorRect(1), Rect(1920, 0, 3840, 1080));
    EXPECT_EQ(screens.GetScreenRect(1), Rect(1920, 30, 3840, 1080));
    // Two screens have the indices 0 and 1, so 2 is the first one past the end. An index outside
    // yields a null rectangle.
    for (int outside : {-1, 2, 5}) {
        EXPECT_TRUE(screens.GetScreenRect(outside).isNull()) << outside;
        EXPECT_TRUE(screens.GetMonitorRect(outside).isNull()) << outside;
    }

    QWidget outer;
    outer.setGeometry(100, 50, 800, 600);
    outer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
    FakeFrames frames;
    frames.outer = &outer;
    screens.SetFrameWindows(&frames);
    // The origin is read back from the shown window because a window manager may place it
    // elsewhere than asked. Were the client at (100, 50), screen 1 would be expected at (1820,
    // -20, 3740, 1030); negative edges are valid here.
    const QPoint origin = outer.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(screens.GetScreenRect(1), Rect(1920 - origin.x(), 30 - origin.y(), 3840 - origin.x(), 1080 - origin.y()));
    EXPECT_TRUE(screens.GetScreenRect(5).isNull());
    // A minimized window gives no usable origin, so the desktop coordinates are expected again
    // although the window is still set.
    outer.showMinimized();
    EXPECT_EQ(screens.GetScreenRect(1), Rect(1920, 30, 3840, 1080));
}

// The raw list keeps the monitors as the desktop reports them; the viewer's list takes the
// custom rectangles, four of them on one monitor.
TEST(MonitorList, CustomLayoutReplacesOnlyTheViewersList)
{
    const ScriptedDesktop desktop(sideBySide(1));
    _USER_CONFIG_DATA_ config;
    _DISPLAY_CONFIG_ &display = config.DisplayConfig;
    display.SetLayoutType(4);
    display.EnableCustomLayout = 1;
    // Four strips of 480 pixels, together exactly as wide as the monitor: strip 3 runs from 1440
    // to 1920, and the viewer window rectangle below is their union.
    for (int i = 0; i < 4; ++i)
        display.CustomizedDisplays[i] = {i * 480, 0, (i + 1) * 480, 1080};
    ScreenGeometry screens(config);
    screens.BuildMonitorList();
    // Both sizes are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(screens.GetMonitorList().size(), 4u);
    ASSERT_EQ(screens.GetRawMonitorList().size(), 1u);
    EXPECT_EQ(screens.GetRawMonitorList()[0].rcMonitor, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens.GetScreenRect(3), Rect(1440, 0, 1920, 1080));
    EXPECT_EQ(screens.GetMonitorList()[3].ScreenNumber, 3);
    EXPECT_EQ(display.ScreenCount, 4);
    EXPECT_EQ(screens.GetViewerWindowRect(), Rect(0, 0, 1920, 1080));
}

// The main viewer window covers the work areas of the screens in use; with more screens
// configured than monitors, one screen (its custom rectangles kept).
TEST(MonitorList, ViewerWindowRectangle)
{
    DesktopGeometry stacked;
    // No work areas are given for this desktop; its row expects the full monitor rectangles.
    stacked.Monitors = {{0, 0, 1920, 1080}, {0, 1080, 1920, 2160}};
    DesktopGeometry unequal = sideBySide(2);
    // A second monitor of 1280 x 1024. The expected bounding rectangle (0, 0, 3200, 1080)
    // therefore includes a strip 56 pixels high below it that lies on no monitor.
    unequal.Monitors[1] = unequal.WorkAreas[1] = {1920, 0, 3200, 1024};
    const struct {
        const char *name;
        DesktopGeometry desktop;
        int layoutType;
        Rect expected;
        int screensAfter;
    } rows[] = {
        {"panels at the top stay outside", sideBySide(2, 30), 2, Rect(0, 30, 3840, 1080), 2},
        {"one screen of two monitors", sideBySide(2, 30), 1, Rect(0, 30, 1920, 1080), 1},
        {"monitors of different sizes", unequal, 2, Rect(0, 0, 3200, 1080), 2},
        {"one above the other", stacked, 2, Rect(0, 0, 1920, 2160), 2},
        {"three screens on two monitors", sideBySide(2, 30), 3, Rect(0, 30, 1920, 1080), 1},
        {"no monitors at all", DesktopGeometry(), 1, Rect(), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ScriptedDesktop desktop(row.desktop);
        _USER_CONFIG_DATA_ config;
        config.DisplayConfig.SetLayoutType(row.layoutType);
        config.DisplayConfig.DefaultHangingProtocol = 21;
        // A marker value: falling back to one screen must leave this entry as it was.
        config.DisplayConfig.CustomizedDisplays[2] = {7, 7, 70, 70};
        ScreenGeometry screens(config);
        EXPECT_EQ(screens.GetViewerWindowRect(), row.expected); // builds the lists itself
        EXPECT_EQ(config.DisplayConfig.ScreenCount, row.screensAfter);
        // Three screens on two monitors must end as layout type 1 with one screen, not just draw a
        // smaller window.
        EXPECT_EQ(config.DisplayConfig.DisplayLayoutType, row.screensAfter == 1 ? 1 : row.layoutType);
        // The protocol is reset to 0 only when the fallback reduced the screens. A layout
        // configured as one screen from the start keeps its 21.
        EXPECT_EQ(config.DisplayConfig.DefaultHangingProtocol, row.screensAfter == 1 && row.layoutType != 1 ? 0 : 21);
        // The extra parentheses keep the commas in the braces from splitting the macro's argument.
        EXPECT_TRUE((config.DisplayConfig.CustomizedDisplays[2] == DisplayRect {7, 7, 70, 70}));
    }
}

// The splash covers the monitors on which the study list and the main viewer window lie.
TEST(MonitorList, StartupScreensAreThoseTheWindowsLieOn)
{
    const Rect m0(0, 0, 1920, 1080), m1(1920, 0, 3840, 1080);
    const struct {
        const char *name;
        Rect studyList;
        Rect viewer;
        Rect expected;
        int count;
    } rows[] = {
        {"study list on 1, viewer on 0", Rect(2000, 100, 3000, 900), Rect(100, 100, 900, 900), Rect(0, 0, 3840, 1080),
         2},
        {"both on 0", Rect(0, 0, 1920, 1080), Rect(100, 100, 900, 900), m0, 1},
        {"viewer over both", Rect(2000, 100, 3000, 900), Rect(0, 0, 3840, 1080), Rect(0, 0, 3840, 1080), 2},
        // Only 5 pixels on monitor 1: shrunk by 10, the edge middles all stay on monitor 0.
        {"a window edge just over", Rect(100, 100, 1925, 900), Rect(100, 100, 900, 900), m0, 1},
        {"both off every monitor", Rect(5000, 0, 6000, 800), Rect(-3000, 0, -2000, 800), Rect(0, 20, 1920, 1080), 1},
    };
    // The panel of 20 tells monitors from work areas: rows with a window on a monitor expect tops
    // of 0, while the row with both windows off every monitor expects the work area of monitor 0,
    // with its top at 20.
    const ScriptedDesktop desktop(sideBySide(2, 20));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        _USER_CONFIG_DATA_ config;
        storeNormalRect(config.Worklist.Placement, row.studyList);
        storeNormalRect(config.ViewerSuperFrame, row.viewer);
        ScreenGeometry screens(config);
        // Set to 0 before each call, so a count left from the call before cannot pass for a new
        // result.
        int count = 0;
        EXPECT_EQ(screens.GetStartupScreensRect(count, true), row.expected);
        EXPECT_EQ(count, row.count);
        // Without the start-up flag and without windows, the stored rectangles again.
        count = 0;
        EXPECT_EQ(screens.GetStartupScreensRect(count, false), row.expected);
        EXPECT_EQ(count, row.count);
    }

    // Once the study list exists, its window counts, not its stored rectangle.
    _USER_CONFIG_DATA_ config;
    storeNormalRect(config.Worklist.Placement, Rect(100, 100, 900, 900));
    storeNormalRect(config.ViewerSuperFrame, Rect(100, 100, 900, 900));
    QMainWindow studyList;
    // Spans 2100 to 2900, on monitor 1, while both stored rectangles lie on monitor 0. The two
    // sources thus give different answers: two monitors without the start-up flag, one with it.
    studyList.setGeometry(2100, 100, 800, 600);
    studyList.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&studyList));
    FakeFrames frames;
    frames.studyList = &studyList;
    ScreenGeometry screens(config);
    screens.SetFrameWindows(&frames);
    int count = 0;
    EXPECT_EQ(screens.GetStartupScreensRect(count, false), Rect(0, 0, 3840, 1080));
    EXPECT_EQ(count, 2);
    count = 0;
    EXPECT_EQ(screens.GetStartupScreensRect(count, true), m0);
    EXPECT_EQ(count, 1);
}

// The first layout: one screen shows the caption and places code 0; more screens take the
// default hanging protocol on its start screen, or the first code the monitors offer.
TEST(MonitorList, StartupLayoutFollowsTheOfferedCodes)
{
    // Same sizes as in the viewer window test; here they decide which codes are offered, so the
    // default 11 gives way to 10.
    DesktopGeometry unequal = sideBySide(2);
    unequal.Monitors[1] = unequal.WorkAreas[1] = {1920, 0, 3200, 1024};
    const struct {
        const char *name;
        DesktopGeometry desktop;
        int layoutType;
        int defaultCode;
        int code;
        int screen;
        bool caption;
    } rows[] = {
        {"one screen", sideBySide(2), 1, 11, 0, 0, true},
        {"2 on neighbours", sideBySide(2), 2, 11, 11, 0, false},
        {"1 on two screens becomes 1-1", sideBySide(2), 2, 0, 10, 0, false},
        {"2 on monitors of different sizes", unequal, 2, 11, 10, 0, false},
        {"1-2 starts on screen 1", sideBySide(3), 3, 21, 21, 1, false},
        {"1-1-2 starts on screen 2", sideBySide(4), 4, 32, 32, 2, false},
        {"a code of four screens on three", sideBySide(3), 3, 37, 20, 0, false},
        {"nothing offered keeps the default", sideBySide(3), 6, 0, 0, 0, false},
        {"too few monitors: one screen", sideBySide(2), 3, 21, 0, 0, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ScriptedDesktop desktop(row.desktop);
        _USER_CONFIG_DATA_ config;
        config.DisplayConfig.SetLayoutType(row.layoutType);
        config.DisplayConfig.DefaultHangingProtocol = row.defaultCode;
        ScreenGeometry screens(config);
        // Must come before the layout is asked for: with three screens on two monitors, the
        // reduction to one screen is what leads to code 0 with the caption.
        screens.BuildMonitorList();
        const ScreenGeometry::StartupLayout layout = screens.GetStartupLayout();
        EXPECT_EQ(layout.code, row.code);
        EXPECT_EQ(layout.screen, row.screen);
        EXPECT_EQ(layout.showCaption, row.caption);
        // With several screens the chosen code is also stored as the new default: 37 on three
        // screens returns 20 and leaves 20 in the configuration. The one-screen rows make no claim
        // about the stored value.
        if (!row.caption) {
            EXPECT_EQ(config.DisplayConfig.DefaultHangingProtocol, row.code);
        }
    }
}

// A 3840 x 1080 desktop as two monitors, layout 2, protocol "1-1": the start order places one
// frame on each monitor through the owned layout manager.
TEST(MonitorList, StartOrderPlacesOneFramePerMonitor)
{
    const ScriptedDesktop desktop(sideBySide(2));
    _USER_CONFIG_DATA_ config;
    config.DisplayConfig.SetLayoutType(2);
    config.DisplayConfig.DefaultHangingProtocol = 10;
    ScreenGeometry screens(config);
    screens.BuildMonitorList();
    Host host(2);
    Screens studies;
    screens.GetScreenLayout()->SetViewerManager(&studies);
    // The layout manager needs both the studies and the main frame before SetScreenLayout can
    // place anything.
    screens.GetScreenLayout()->SetMainFrame(&host);
    EXPECT_EQ(screens.GetViewerWindowRect(), Rect(0, 0, 3840, 1080));

    const ScreenGeometry::StartupLayout layout = screens.GetStartupLayout();
    ASSERT_TRUE(screens.SetScreenLayout(layout.code, layout.screen));
    EXPECT_EQ(screens.GetScreenLayout()->GetHangingProtocol(), 10);
    EXPECT_EQ(host.frames[0].geometry, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(host.frames[1].geometry, Rect(1920, 0, 3840, 1080));
    EXPECT_TRUE(host.frames[0].visible && host.frames[1].visible);
    EXPECT_EQ(ScreenGeometry::GetDisplayTypeVariant(63), 1);

    // Chosen later on frame 1, "2" widens it over both monitors.
    ASSERT_TRUE(screens.SetScreenLayout(11, 1));
    EXPECT_EQ(host.frames[1].geometry, Rect(0, 0, 3840, 1080));
    // Frame 0 was visible after the first layout, so this shows that the second one hid it.
    EXPECT_FALSE(host.frames[0].visible);
}
