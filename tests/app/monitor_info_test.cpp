#include "app/desktop_geometry.h"
#include "app/display_config.h"
#include "app/monitor_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "rect_printer.h"

using platform::Rect;

namespace {

// The scripted desktop for the length of a test.
class ScriptedDesktop {
public:
    explicit ScriptedDesktop(const DesktopGeometry &desktop) { SetDesktopGeometryOverride(desktop); }
    ~ScriptedDesktop() { SetDesktopGeometryOverride(std::nullopt); }
};

_MONITOR_INFO_ monitorAt(const Rect &work)
{
    _MONITOR_INFO_ monitor;
    monitor.rcMonitor = work;
    monitor.rcWork = work;
    return monitor;
}

std::vector<int> screenNumbers(const MonitorList &list)
{
    std::vector<int> numbers;
    for (const _MONITOR_INFO_ &m : list)
        numbers.push_back(m.ScreenNumber);
    return numbers;
}

} // namespace

// The desktop reports monitors in its own order; the list runs left to right by work area, and
// monitors whose work areas start at the same x keep the desktop's order.
TEST(MonitorList, EnumeratesLeftToRightByWorkAreaKeepingTies)
{
    DesktopGeometry desktop;
    desktop.Monitors = {{1920, 0, 3840, 1080}, {0, 0, 1920, 1080}, {0, 1080, 1920, 2160}, {-1280, 0, 0, 1024}};
    // The first monitor's panel sits on its left: its work area starts at 1980.
    desktop.WorkAreas = {{1980, 0, 3840, 1080}, {0, 0, 1920, 1040}};
    desktop.PrimaryMonitor = 1;
    desktop.Names = {QStringLiteral("DP-1"), QStringLiteral("HDMI-1"), QStringLiteral("HDMI-2")};
    const ScriptedDesktop scripted(desktop);

    MonitorList list(1); // not emptied: the caller empties it
    list[0].szDevice = QStringLiteral("kept");
    EnumerateMonitors(list);
    ASSERT_EQ(list.size(), 5u);
    // The monitor at -1280 first; then the three at x 0, the one already listed leading.
    const char *names[] = {"", "kept", "HDMI-1", "HDMI-2", "DP-1"};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].szDevice, QString::fromLatin1(names[i])) << i;
    EXPECT_EQ(list[0].rcWork, Rect(-1280, 0, 0, 1024)); // no work area scripted: the whole monitor
    EXPECT_EQ(list[4].rcMonitor, Rect(1920, 0, 3840, 1080));
    EXPECT_EQ(list[4].rcWork, Rect(1980, 0, 3840, 1080));
    EXPECT_EQ(list[2].rcWork, Rect(0, 0, 1920, 1040));
    for (size_t i : {0, 2, 3, 4}) {
        SCOPED_TRACE(i);
        const bool primary = i == 2;
        EXPECT_EQ(list[i].Primary, primary);
        EXPECT_EQ(list[i].dwFlags, primary ? _MONITOR_INFO_::MONITORINFOF_PRIMARY : 0u);
        EXPECT_EQ(list[i].ScreenNumber, -1);
        EXPECT_EQ(list[i].Reserved, -1);
        EXPECT_TRUE(list[i].AdjacencyList.empty());
    }
}

TEST(MonitorList, LayoutTypesNamesAndScreenCounts)
{
    // The plus types halve: "1+3" gives three screens, not four. No range check in the record:
    // the configuration reader keeps the type within 1 to 7.
    const struct {
        int type;
        const char *name;
        int screens;
    } rows[] = {{1, "1", 1},   {2, "2", 2},   {3, "3", 3}, {4, "4", 4}, {5, "1+1", 2},
                {6, "1+2", 3}, {7, "1+3", 3}, {0, "", 0},  {8, "", 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        _DISPLAY_CONFIG_ config;
        config.SetLayoutType(row.type);
        EXPECT_EQ(config.ScreenCount, row.screens);
        EXPECT_EQ(LayoutTypeName(row.type), QString::fromLatin1(row.name));
        if (*row.name) {
            EXPECT_EQ(LayoutTypeFromName(QString::fromLatin1(row.name)), row.type);
        }
    }
    EXPECT_EQ(LayoutTypeFromName(QStringLiteral("1 + 1")), 1);
    EXPECT_EQ(LayoutTypeFromName(QStringLiteral("")), 1);
    EXPECT_EQ(LayoutTypeFromName(QStringLiteral("1+3 ")), 1);
}

TEST(MonitorList, CustomRectanglesNumbersAndNeighbours)
{
    const Rect left(0, 0, 1920, 1040), middle(1920, 0, 3840, 1040), right(3840, 0, 5120, 1024);
    const struct {
        const char *name;
        MonitorList monitors;
        int layoutType;
        std::vector<std::vector<int>> neighbours;
    } rows[] = {
        {"one monitor", {monitorAt(left)}, 1, {{}}},
        {"two equal side by side", {monitorAt(left), monitorAt(middle)}, 2, {{1}, {0}}},
        {"a third of another height is nobody's neighbour",
         {monitorAt(left), monitorAt(middle), monitorAt(right)},
         3,
         {{1}, {0}, {}}},
        {"same size, other top", {monitorAt(left), monitorAt(Rect(1920, 40, 3840, 1080))}, 2, {{}, {}}},
        {"only screens in use are neighbours",
         {monitorAt(left), monitorAt(middle), monitorAt(Rect(3840, 0, 5760, 1040))},
         2,
         {{1}, {0}, {}}},
        {"one position apart only",
         {monitorAt(left), monitorAt(Rect(1920, 0, 2000, 100)), monitorAt(Rect(2000, 0, 3920, 1040))},
         3,
         {{}, {}, {}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        _DISPLAY_CONFIG_ config;
        config.SetLayoutType(row.layoutType);
        MonitorList list = row.monitors;
        ApplyCustomDisplayRects(&config, &list);
        ASSERT_EQ(list.size(), row.neighbours.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].ScreenNumber, static_cast<int>(i));
            EXPECT_EQ(list[i].AdjacencyList, row.neighbours[i]) << "monitor " << i;
        }
    }
}

// One monitor with custom layout on gives four entries: copies of the one before, carrying the
// custom rectangles (an empty one included) as both their monitor and work areas.
TEST(MonitorList, CustomLayoutOnOneMonitorGivesFourEntries)
{
    _DISPLAY_CONFIG_ config;
    config.SetLayoutType(4);
    config.EnableCustomLayout = 1;
    config.CustomizedDisplays[0] = {0, 0, 960, 1080};
    config.CustomizedDisplays[1] = {960, 0, 1920, 1080};
    config.CustomizedDisplays[2] = {1920, 0, 2880, 1080};
    MonitorList list = {monitorAt(Rect(0, 0, 1920, 1040))};
    list[0].Primary = true;
    list[0].szDevice = QStringLiteral("eDP-1");
    ApplyCustomDisplayRects(&config, &list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(screenNumbers(list), (std::vector<int> {0, 1, 2, 3}));
    const Rect expected[] = {{0, 0, 960, 1080}, {960, 0, 1920, 1080}, {1920, 0, 2880, 1080}, {}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].rcMonitor, expected[i]);
        EXPECT_EQ(list[i].rcWork, expected[i]);
        EXPECT_TRUE(list[i].Primary);
        EXPECT_EQ(list[i].szDevice, QStringLiteral("eDP-1"));
    }
    EXPECT_EQ(list[0].AdjacencyList, (std::vector<int> {1}));
    EXPECT_EQ(list[1].AdjacencyList, (std::vector<int> {0, 2}));
    EXPECT_EQ(list[2].AdjacencyList, (std::vector<int> {1}));
    EXPECT_TRUE(list[3].AdjacencyList.empty());

    // No monitor at all (no screens known): blank entries, no copy of a missing one.
    MonitorList none;
    ApplyCustomDisplayRects(&config, &none);
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(none[1].rcWork, Rect(960, 0, 1920, 1080));
    EXPECT_FALSE(none[1].Primary);

    ApplyCustomDisplayRects(nullptr, &none);
    ApplyCustomDisplayRects(&config, nullptr);
    EXPECT_EQ(none.size(), 4u);
}

// The real desktop (the offscreen platform's one screen, which has no name) reports its primary
// monitor.
TEST(MonitorList, RealDesktopMarksItsPrimaryMonitor)
{
    MonitorList list;
    EnumerateMonitors(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].Primary);
    EXPECT_EQ(list[0].dwFlags, _MONITOR_INFO_::MONITORINFOF_PRIMARY);
    EXPECT_FALSE(list[0].rcWork.isEmpty());
}

// Start-up reads the settings on a thread from before the toolkit knows the screens: a reader
// there waits for the screens the application's thread hands over and gets exactly those, and
// once the hand-over has ended nothing waits any more.
TEST(DesktopGeometry, AReaderOnAnotherThreadWaitsForTheScreensTheApplicationHandsOver)
{
    using namespace std::chrono_literals;
    const DesktopGeometry live = CurrentDesktopGeometry();
    ASSERT_FALSE(live.Monitors.empty());

    BeginDesktopGeometryHandOver();
    std::future<DesktopGeometry> read = std::async(std::launch::async, [] { return CurrentDesktopGeometry(); });
    EXPECT_EQ(read.wait_for(200ms), std::future_status::timeout);
    HandOverDesktopGeometry();
    ASSERT_EQ(read.wait_for(10s), std::future_status::ready);
    const DesktopGeometry handed = read.get();
    EXPECT_EQ(handed.WorkArea, live.WorkArea);
    EXPECT_EQ(handed.Monitors, live.Monitors);
    EndDesktopGeometryHandOver();

    std::future<DesktopGeometry> after = std::async(std::launch::async, [] { return CurrentDesktopGeometry(); });
    ASSERT_EQ(after.wait_for(10s), std::future_status::ready);
}
