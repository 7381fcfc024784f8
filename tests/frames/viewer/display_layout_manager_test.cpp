#include "frames/viewer/display_layout_manager.h"

// std
#include <array>
#include <optional>
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "app/desktop_geometry.h"
#include "app/display_config.h"
#include "frames/viewer/display_layout_host.h"
#include "ui/my_global_data.h"

#include "rect_printer.h"

using platform::Rect;

namespace {

class RecordingHost;

// A frame that remembers where it was put and whether the host painted meanwhile.
class RecordingFrame : public DisplayLayoutFrame {
public:
    explicit RecordingFrame(RecordingHost &host)
        : m_host(host)
    { }
    void setGeometry(const Rect &rect) override;
    void show() override;
    void hide() override;
    void repaintNow() override;

    Rect geometry;
    bool visible = false;
    bool touched = false;
    int repaints = 0;

private:
    RecordingHost &m_host;
};

class RecordingHost : public DisplayLayoutHost {
public:
    explicit RecordingHost(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_frames.push_back(std::make_unique<RecordingFrame>(*this));
    }
    int GetSubFrameCount() const override { return static_cast<int>(m_frames.size()); }
    DisplayLayoutFrame *GetSubFrame(int index) const override
    {
        return index >= 0 && index < GetSubFrameCount() ? m_frames[index].get() : nullptr;
    }
    Rect clientRect() const override { return client; }
    bool isMaximized() const override { return maximized; }
    int GetCaptionHeight() const override { return 24; }
    bool UpdateWindowRegion() override
    {
        ++regionUpdates;
        return true;
    }
    void setUpdatesEnabled(bool enabled) override { updatesEnabled = enabled; }

    RecordingFrame &frame(int i) { return *m_frames[i]; }

    Rect client;
    bool maximized = true;
    bool updatesEnabled = true;
    int regionUpdates = 0;
    // Frame changes seen while the host could paint, and repaints while it could not.
    int movesWhilePainting = 0;
    int repaintsWhileOff = 0;

private:
    std::vector<std::unique_ptr<RecordingFrame>> m_frames;
};

void RecordingFrame::setGeometry(const Rect &rect)
{
    geometry = rect;
    touched = true;
    m_host.movesWhilePainting += m_host.updatesEnabled;
}

void RecordingFrame::show()
{
    visible = true;
    touched = true;
    m_host.movesWhilePainting += m_host.updatesEnabled;
}

void RecordingFrame::hide()
{
    visible = false;
    touched = true;
    m_host.movesWhilePainting += m_host.updatesEnabled;
}

void RecordingFrame::repaintNow()
{
    ++repaints;
    m_host.repaintsWhileOff += !m_host.updatesEnabled;
}

class RecordingScreens : public DisplayLayoutScreens {
public:
    bool SetStudyManagerActive(int screen, bool on) override
    {
        if (screen < 0 || screen >= 4 || screen == missingStudyManager)
            return false;
        active[screen] = on;
        return true;
    }
    bool SetMonitorSpan(int screen, int monitors) override
    {
        if (screen < 0 || screen >= 4)
            return false;
        spans[screen] = monitors;
        return true;
    }
    void UpdateAvailableExams(int screen) override { examsUpdated.push_back(screen); }

    std::array<bool, 4> active {false, false, false, false};
    std::array<int, 4> spans {0, 0, 0, 0};
    std::vector<int> examsUpdated;
    int missingStudyManager = -1;
};

// The screens at the main window's client origin (0, 0): their work areas as they are.
class WorkAreas : public ScreenRectSource {
public:
    explicit WorkAreas(const MonitorList &monitors)
        : m_monitors(monitors)
    { }
    Rect GetScreenRect(int screen) const override
    {
        return screen >= 0 && screen < static_cast<int>(m_monitors.size()) ? m_monitors[screen].rcWork : Rect();
    }

private:
    const MonitorList &m_monitors;
};

// The viewer's monitor list from a scripted desktop, fitted to a layout type.
struct ScriptedScreens {
    ScriptedScreens(const std::vector<DesktopRect> &workAreas, int layoutType)
    {
        DesktopGeometry desktop;
        desktop.Monitors = workAreas;
        SetDesktopGeometryOverride(desktop);
        EnumerateMonitors(monitors);
        SetDesktopGeometryOverride(std::nullopt);
        config.SetLayoutType(layoutType);
        ApplyCustomDisplayRects(&config, &monitors);
    }
    _DISPLAY_CONFIG_ config;
    MonitorList monitors;
};

std::vector<DesktopRect> sideBySide(int count, int width = 1920, int height = 1040)
{
    std::vector<DesktopRect> rects;
    for (int i = 0; i < count; ++i)
        rects.push_back({i * width, 0, (i + 1) * width, height});
    return rects;
}

// Everything a placement needs, wired the way the application wires its own manager.
struct Wired {
    Wired(const std::vector<DesktopRect> &workAreas, int layoutType, int frames)
        : screens(workAreas, layoutType)
        , host(frames)
        , rects(screens.monitors)
    {
        manager.SetLayoutTypeRef(&screens.config.DisplayLayoutType);
        manager.SetScreenCountRef(&screens.config.ScreenCount);
        manager.SetMonitorList(&screens.monitors);
        manager.SetViewerManager(&studies);
        manager.SetMainFrame(&host);
        manager.SetScreenRects(&rects);
    }
    ScriptedScreens screens;
    RecordingHost host;
    RecordingScreens studies;
    WorkAreas rects;
    CDisplayLayoutManager manager;
};

std::vector<int> offered(const CDisplayLayoutManager &manager, int layoutType)
{
    std::vector<_HANGING_PROTOCOL_TYPE_> codes;
    manager.OfferedHangingProtocols(layoutType, codes);
    return codes;
}

} // namespace

TEST(DisplayLayoutManager, NamesStartScreensAndCommands)
{
    const struct {
        int code;
        const char *name;
        int startScreen;
        int command;
    } rows[] = {
        {0, "1", 0, 0},          {10, "1-1", 0, 14040},   {11, "2", 0, 14041},       {20, "1-1-1", 0, 14050},
        {21, "1-2", 1, 14051},   {22, "2-1", 0, 14052},   {23, "3", 0, 14053},       {30, "1-1-1-1", 0, 14060},
        {31, "1-2-1", 1, 14061}, {32, "1-1-2", 2, 14062}, {33, "1-3", 1, 14063},     {34, "2-1-1", 0, 14064},
        {35, "2-2", 0, 14065},   {36, "3-1", 0, 14066},   {37, "4", 0, 14067},       {40, "1-1", 0, 14070},
        {50, "1-1-1", 0, 14080}, {51, "1-2", 1, 14081},   {60, "1-1-1-1", 0, 14090}, {61, "1-2-1", 1, 14091},
        {62, "1-1-2", 2, 14092}, {63, "1-3", 1, 14093},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(CDisplayLayoutManager::HangingProtocolName(row.code), QString::fromLatin1(row.name));
        EXPECT_EQ(CDisplayLayoutManager::HangingProtocolStartScreen(row.code), row.startScreen);
        EXPECT_EQ(CDisplayLayoutManager::HangingProtocolCommand(row.code), row.command);
        if (row.command) {
            EXPECT_EQ(CDisplayLayoutManager::HangingProtocolFromCommand(row.command), row.code);
        }
        // The plus layouts' codes share their names with 10 to 33 and never come back by name.
        EXPECT_EQ(CDisplayLayoutManager::HangingProtocolFromName(QString::fromLatin1(row.name)),
                  row.code < 40 ? row.code : row.code - 30);
    }
    EXPECT_EQ(CDisplayLayoutManager::HangingProtocolFromName(QStringLiteral("1-1")), 10);
    EXPECT_EQ(CDisplayLayoutManager::HangingProtocolFromName(QStringLiteral("1 - 1")), 0);
    EXPECT_EQ(CDisplayLayoutManager::HangingProtocolName(12), QString());
    EXPECT_EQ(CDisplayLayoutManager::HangingProtocolStartScreen(12), 0);
    EXPECT_EQ(CDisplayLayoutManager::HangingProtocolFromCommand(14042), -1);
    EXPECT_EQ(CDisplayLayoutManager::HangingProtocolFromCommand(0), -1);
}

// Which codes each arrangement of scripted monitors offers, in the order found. Neighbours are
// monitors one position apart with work areas of the same size and top.
TEST(DisplayLayoutManager, OffersTheCodesTheMonitorsAllow)
{
    const std::vector<DesktopRect> tallThird = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}, {3840, 0, 5120, 1024}};
    const std::vector<DesktopRect> tallFirst = {{0, 0, 1280, 1024}, {1280, 0, 3200, 1040}, {3200, 0, 5120, 1040}};
    const std::vector<DesktopRect> twoPairs
        = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}, {3840, 0, 5120, 1024}, {5120, 0, 6400, 1024}};
    const struct {
        const char *name;
        std::vector<DesktopRect> monitors;
        int layoutType;
        std::vector<int> codes;
    } rows[] = {
        {"one monitor", sideBySide(1), 1, {0}},
        {"two neighbours", sideBySide(2), 2, {10, 11}},
        {"two of different heights", {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}}, 2, {10}},
        {"plus layout of two", sideBySide(2), 5, {40}},
        {"three neighbours", sideBySide(3), 3, {20, 22, 23, 21}},
        {"three, the last apart", tallThird, 3, {20, 22}},
        {"three, the first apart", tallFirst, 3, {20, 21}},
        {"four neighbours", sideBySide(4), 4, {30, 34, 35, 36, 37, 31, 33, 32}},
        {"two pairs", twoPairs, 4, {30, 34, 35, 32}},
        {"plus layout of three (1+2)", sideBySide(3), 6, {}},
        {"plus layout 1+3", sideBySide(4), 7, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ScriptedScreens screens(row.monitors, row.layoutType);
        CDisplayLayoutManager manager;
        manager.SetLayoutTypeRef(&screens.config.DisplayLayoutType);
        manager.SetScreenCountRef(&screens.config.ScreenCount);
        manager.SetMonitorList(&screens.monitors);
        EXPECT_EQ(offered(manager, row.layoutType), row.codes);
    }

    // Unwired (no record, no monitors): nothing.
    EXPECT_TRUE(offered(CDisplayLayoutManager(), 2).empty());
}

// "1-2" is offered on the middle frame only when the middle and right monitors are neighbours,
// not merely when both have as many neighbours. Lists as a foreign arrangement could give them.
TEST(DisplayLayoutManager, OffersOneTwoOnlyOverNeighbouringMonitors)
{
    _DISPLAY_CONFIG_ config;
    config.SetLayoutType(3);
    MonitorList monitors(3);
    monitors[1].AdjacencyList = {0};
    monitors[2].AdjacencyList = {3};
    CDisplayLayoutManager manager;
    manager.SetLayoutTypeRef(&config.DisplayLayoutType);
    manager.SetScreenCountRef(&config.ScreenCount);
    manager.SetMonitorList(&monitors);
    EXPECT_EQ(offered(manager, 3), (std::vector<int> {20}));
}

// Where each frame goes, how many monitors each screen's study layout spans and which study
// managers stay active, for codes chosen on a frame. Monitors 1920 x 1040 side by side; a hidden
// frame shows as an empty rectangle.
TEST(DisplayLayoutManager, PlacesTheFramesOfEachCode)
{
    const Rect s0(0, 0, 1920, 1040), s1(1920, 0, 3840, 1040), s2(3840, 0, 5760, 1040), s3(5760, 0, 7680, 1040);
    const Rect hidden;
    const struct {
        const char *name;
        int monitors;
        int code;
        int screen;
        std::vector<Rect> frames;
        std::vector<int> spans;
        std::vector<bool> active;
    } rows[] = {
        {"1-1", 2, 10, 0, {s0, s1}, {1, 1}, {true, true}},
        {"2 on frame 1", 2, 11, 1, {hidden, Rect(0, 0, 3840, 1040)}, {1, 2}, {false, true}},
        {"1-2 on frame 0", 3, 21, 0, {Rect(0, 0, 3840, 1040), hidden, s2}, {2, 1, 1}, {true, false, true}},
        // On the last frame it widens from the middle screen's left.
        {"1-2 on the last frame", 3, 21, 2, {s0, hidden, Rect(1920, 0, 5760, 1040)}, {1, 1, 2}, {true, false, true}},
        {"1-2 of the plus layouts as 1-2",
         3,
         51,
         2,
         {s0, hidden, Rect(1920, 0, 5760, 1040)},
         {1, 1, 2},
         {true, false, true}},
        {"2-1 on frame 1", 3, 22, 1, {hidden, Rect(0, 0, 3840, 1040), s2}, {1, 2, 1}, {false, true, true}},
        {"3 on frame 1", 3, 23, 1, {hidden, Rect(0, 0, 5760, 1040), hidden}, {1, 3, 1}, {false, true, false}},
        {"1-1-1-1", 4, 30, 0, {s0, s1, s2, s3}, {1, 1, 1, 1}, {true, true, true, true}},
        {"1-2-1 on frame 2",
         4,
         31,
         2,
         {s0, hidden, Rect(1920, 0, 5760, 1040), s3},
         {1, 1, 2, 1},
         {true, false, true, true}},
        {"1-1-2 on frame 3",
         4,
         32,
         3,
         {s0, s1, hidden, Rect(3840, 0, 7680, 1040)},
         {1, 1, 1, 2},
         {true, true, false, true}},
        {"1-3 on frame 2",
         4,
         33,
         2,
         {s0, hidden, Rect(1920, 0, 7680, 1040), hidden},
         {1, 1, 3, 1},
         {true, false, true, false}},
        {"1-3 on frame 0", 4, 33, 0, {s0, s1, s2, s3}, {1, 1, 1, 1}, {true, true, true, true}},
        {"2-1-1 on frame 0",
         4,
         34,
         0,
         {Rect(0, 0, 3840, 1040), hidden, s2, s3},
         {2, 1, 1, 1},
         {true, false, true, true}},
        // Both wide frames keep their mark of two monitors.
        {"2-2 on frame 1",
         4,
         35,
         1,
         {hidden, Rect(0, 0, 3840, 1040), Rect(3840, 0, 7680, 1040), hidden},
         {1, 2, 2, 1},
         {false, true, true, false}},
        {"2-2 on frame 3",
         4,
         35,
         3,
         {Rect(0, 0, 3840, 1040), hidden, hidden, Rect(3840, 0, 7680, 1040)},
         {2, 1, 1, 2},
         {true, false, false, true}},
        {"3-1 on frame 2",
         4,
         36,
         2,
         {hidden, hidden, Rect(0, 0, 5760, 1040), s3},
         {1, 1, 3, 1},
         {false, false, true, true}},
        {"4 on frame 2 starts at x 0",
         4,
         37,
         2,
         {hidden, hidden, Rect(0, 0, 7680, 1040), hidden},
         {1, 1, 4, 1},
         {false, false, true, false}},
        // A code for more screens than frames places the frames there are.
        {"1-1-1-1 on two frames", 2, 30, 0, {s0, s1}, {1, 1}, {true, true}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Wired w(sideBySide(row.monitors), row.monitors, row.monitors);
        ASSERT_TRUE(w.manager.ApplyHangingProtocol(row.code, row.screen));
        EXPECT_EQ(w.manager.GetHangingProtocol(), row.code);
        EXPECT_TRUE(w.manager.HasHangingProtocol());
        for (int i = 0; i < row.monitors; ++i) {
            SCOPED_TRACE(i);
            const RecordingFrame &frame = w.host.frame(i);
            EXPECT_EQ(frame.visible ? frame.geometry : Rect(), row.frames[i]);
            EXPECT_EQ(w.studies.spans[i], row.spans[i]);
            EXPECT_EQ(w.studies.active[i], row.active[i]);
        }
        EXPECT_EQ(w.host.movesWhilePainting, 0);
        EXPECT_EQ(w.host.repaintsWhileOff, 0);
        EXPECT_TRUE(w.host.updatesEnabled);
        EXPECT_EQ(w.host.regionUpdates, 1);
    }
}

// Code 0 puts frame 0 below the caption over the client area, inside the sizing border while
// the window is not maximised; the other frames stay as they are and no region is cut.
TEST(DisplayLayoutManager, SingleLayoutFillsTheClientBelowTheCaption)
{
    const int half = GetGlobalData().GetSystemMetrics(SM_CXFRAME) / 2;
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized);
        Wired w(sideBySide(1), 1, 2);
        w.host.client = Rect(0, 0, 1000, 800);
        w.host.maximized = maximized;
        ASSERT_TRUE(w.manager.ApplyHangingProtocol(0, 0));
        const int inset = maximized ? 0 : half;
        EXPECT_EQ(w.host.frame(0).geometry, Rect(inset, 24, 1000 - inset, 800 - inset));
        EXPECT_TRUE(w.host.frame(0).visible);
        EXPECT_FALSE(w.host.frame(1).touched);
        EXPECT_EQ(w.host.regionUpdates, 0);
        EXPECT_TRUE(w.studies.examsUpdated.empty());
        // Code 0 in force is "none yet": the first resize may apply it again.
        EXPECT_FALSE(w.manager.HasHangingProtocol());
        EXPECT_TRUE(w.manager.ApplyHangingProtocol(0, 0));
    }
}

// The equal step refreshes the open-study lists of its screens; a widened frame paints at once,
// after the host paints again.
TEST(DisplayLayoutManager, EqualStepRefreshesStudiesAndWidenedFramePaints)
{
    Wired w(sideBySide(3), 3, 3);
    ASSERT_TRUE(w.manager.ApplyHangingProtocol(22, 2));
    EXPECT_EQ(w.studies.examsUpdated, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(w.host.frame(2).repaints, 1);
    EXPECT_EQ(w.host.frame(0).repaints, 0);
    EXPECT_EQ(w.host.frame(1).repaints, 0);
}

// Choosing the code in force again does nothing, from whatever frame: "1-2" applied from frame 1
// and chosen again on frame 2 keeps frame 1 wide.
TEST(DisplayLayoutManager, CodeInForceAgainDoesNothing)
{
    Wired w(sideBySide(3), 3, 3);
    ASSERT_TRUE(w.manager.ApplyHangingProtocol(21, 1));
    const Rect wide = w.host.frame(1).geometry;
    EXPECT_EQ(wide, Rect(1920, 0, 5760, 1040));
    w.studies.examsUpdated.clear();
    EXPECT_FALSE(w.manager.ApplyHangingProtocol(21, 2));
    EXPECT_EQ(w.host.frame(1).geometry, wide);
    EXPECT_FALSE(w.host.frame(2).visible);
    EXPECT_TRUE(w.studies.examsUpdated.empty());
    EXPECT_EQ(w.host.regionUpdates, 1);

    EXPECT_TRUE(w.manager.ApplyHangingProtocol(20, 0));
    EXPECT_EQ(w.host.frame(2).geometry, Rect(3840, 0, 5760, 1040));
    EXPECT_TRUE(w.host.frame(2).visible);
}

// Refused requests change nothing: no frame moves, the code in force stays.
TEST(DisplayLayoutManager, RefusesWhatItCannotPlace)
{
    const struct {
        const char *name;
        int frames;
        int code;
        int screen;
        int missingStudyManager;
    } rows[] = {
        {"unknown code", 4, 12, 0, -1},  {"frame index below 0", 4, 37, -1, -1},
        {"frame index 4", 4, 37, 4, -1}, {"frame index past the frames", 2, 11, 2, -1},
        {"no frames", 0, 10, 0, -1},     {"a screen without study manager", 4, 30, 0, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Wired w(sideBySide(4), 4, row.frames);
        ASSERT_TRUE(w.manager.ApplyHangingProtocol(0, 0) || row.frames == 0);
        for (int i = 0; i < row.frames; ++i)
            w.host.frame(i).touched = false;
        w.studies.missingStudyManager = row.missingStudyManager;
        EXPECT_FALSE(w.manager.ApplyHangingProtocol(row.code, row.screen));
        EXPECT_EQ(w.manager.GetHangingProtocol(), 0);
        for (int i = 0; i < row.frames; ++i)
            EXPECT_FALSE(w.host.frame(i).touched) << i;
        EXPECT_EQ(w.host.regionUpdates, 0);
    }

    // Without a main window or study managers nothing is placed either.
    CDisplayLayoutManager unwired;
    EXPECT_FALSE(unwired.ApplyHangingProtocol(10, 0));
    Wired noStudies(sideBySide(2), 2, 2);
    noStudies.manager.SetViewerManager(nullptr);
    EXPECT_FALSE(noStudies.manager.ApplyHangingProtocol(10, 0));
    EXPECT_FALSE(noStudies.host.frame(0).touched);
}
