/*
 * Checks how window placements, docking layouts and a custom icon pass between real Qt windows and
 * an in-memory configuration. The first tests call the pure placement functions with plain
 * rectangles. The later ones build a configuration block, widgets and a fake window registry, hand
 * the first and last to a WindowStateStorage, call it, then read the configuration or the widgets
 * back. Desktop geometry and the current folder are process-wide, so scope objects set them before
 * the storage is used and put them back afterwards.
 */
#include "application/window_placement.h"
#include "application/window_state_storage.h"

#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

#include "app/desktop_geometry.h"
#include "app/user_param.h"

namespace {

using platform::Rect;

// One 1920 x 1080 monitor with a 40-pixel panel at the top, unless a test scripts another.
DesktopGeometry oneMonitor()
{
    // Rectangles here hold edges, not sizes: the work area runs from 40 down to 1080, so it is
    // 1040 high.
    DesktopGeometry desktop;
    desktop.WorkArea = DesktopRect {0, 40, 1920, 1080};
    desktop.Monitors = {DesktopRect {0, 0, 1920, 1080}};
    return desktop;
}

// Holds the override for a test's duration, so results do not depend on the real screens. The end
// clears the override instead of bringing back an earlier one, so scopes must not be nested.
class DesktopScope {
public:
    explicit DesktopScope(const DesktopGeometry &desktop) { SetDesktopGeometryOverride(desktop); }
    ~DesktopScope() { SetDesktopGeometryOverride(std::nullopt); }
};

// Stands in for the program's windows. It owns none of them: a test points it at its own widgets,
// and a pointer left null means that window does not exist. The counters record the calls that
// would otherwise leave no trace.
class FakeFrames : public FrameWindows {
public:
    QMainWindow *studyListFrame() const override { return studyList; }
    QMainWindow *viewerFrame(int screen) const override
    {
        // Screens outside 0 to 3 give null, as a screen without a frame does.
        return screen >= 0 && screen < 4 ? viewers[static_cast<std::size_t>(screen)] : nullptr;
    }
    int screenCount() const override { return screens; }
    QWidget *mainViewerWindow() const override { return outer; }
    void bringMainViewerToFront() override
    {
        // The state change matters as well as the count: code that saves after this call must find
        // the window no longer minimised. Only that flag is cleared, so a maximised state would
        // survive. A test that gets here must have set the outer window.
        ++broughtToFront;
        outer->setWindowState(outer->windowState() & ~Qt::WindowMinimized);
    }
    void switchOffEmptyViewerBackground() override { ++backgroundSwitchedOff; }

    QMainWindow *studyList = nullptr;
    std::array<QMainWindow *, 4> viewers {};
    int screens = 1;
    QWidget *outer = nullptr;
    int broughtToFront = 0;
    int backgroundSwitchedOff = 0;
};

// A frame with one pane, docked left by default, as the frames build themselves.
struct PaneFrame {
    // The object name is what QMainWindow's saved state identifies a pane by. As every PaneFrame
    // uses the same one, a layout saved from one can be restored into another. The frame is the
    // parent of the pane and deletes it.
    PaneFrame()
    {
        frame.setCentralWidget(new QWidget);
        pane = new QDockWidget(QStringLiteral("Thumbnails"), &frame);
        pane->setObjectName(QStringLiteral("ThumbnailPane"));
        frame.addDockWidget(Qt::LeftDockWidgetArea, pane);
    }
    QMainWindow frame;
    QDockWidget *pane = nullptr;
};

// Fills the show command and the four normal edges; the other fields keep their defaults.
_WINDOW_PLACEMENT_PARAM_ placement(int showCmd, Rect normal)
{
    _WINDOW_PLACEMENT_PARAM_ p;
    p.ShowCmd = showCmd;
    p.NormalLeft = normal.left;
    p.NormalTop = normal.top;
    p.NormalRight = normal.right;
    p.NormalBottom = normal.bottom;
    return p;
}

TEST(WindowPlacement, StoredValuesFollowTheFrameRules)
{
    // Show commands: only minimised changes.
    for (const auto &[given, stored] : {std::pair {2, 5}, {1, 1}, {3, 3}, {5, 5}})
        EXPECT_EQ(StorableShowCommand(given), stored) << given;

    // Outer viewer window against the default minimum tracking size 640 x 480.
    const struct {
        Rect window;
        Rect stored;
    } outer[] = {
        {Rect(10, 20, 510, 420), Rect(0, 0, 640, 480)},     // 500 x 400
        {Rect(100, 50, 740, 530), Rect(100, 50, 740, 530)}, // exactly 640 x 480
        {Rect(0, 0, 1000, 479), Rect(0, 0, 640, 480)},      // too low only
        {Rect(300, 0, 939, 1000), Rect(0, 0, 640, 480)},    // too narrow only
    };
    // One short side is enough to replace the whole rectangle, position included: 300 to 939 is
    // 639 wide, one below the minimum, so its height of 1000 does not save it.
    for (const auto &c : outer)
        EXPECT_EQ(OuterViewerRectToStore(c.window, 640, 480), c.stored) << c.window.left << "," << c.window.right;

    // A frame whose restored rectangle still equals the stored one is stored by its window rectangle,
    // unless it is maximised.
    const _WINDOW_PLACEMENT_PARAM_ stored = placement(1, Rect(100, 100, 900, 700));
    const Rect window(0, 40, 960, 1080); // snapped to the left half
    EXPECT_EQ(PlacementRectToStore(stored, Rect(100, 100, 900, 700), 1, window), window);
    EXPECT_EQ(PlacementRectToStore(stored, Rect(100, 100, 900, 700), 3, window), Rect(100, 100, 900, 700));
    // Here the restored rectangle differs from the stored one, so it is taken and the window
    // rectangle is ignored.
    EXPECT_EQ(PlacementRectToStore(stored, Rect(50, 50, 850, 650), 1, window), Rect(50, 50, 850, 650));

    // The shipped default of the study list (maximised at the left edge) is not applied.
    EXPECT_FALSE(IsStudyListPlacementApplied(placement(3, Rect(0, 40, 1920, 1080))));
    // Both conditions are needed for the refusal: a left edge of 8 is enough to apply a maximised
    // placement, and so is show command 1 at left edge 0.
    EXPECT_TRUE(IsStudyListPlacementApplied(placement(3, Rect(8, 40, 1920, 1080))));
    EXPECT_TRUE(IsStudyListPlacementApplied(placement(1, Rect(0, 40, 800, 600))));
}

TEST(WindowPlacement, RestoredRectangleComesBackOnScreen)
{
    DesktopGeometry twoMonitors = oneMonitor();
    // Adjoins the first monitor on the right, 1280 x 1024.
    twoMonitors.Monitors.push_back(DesktopRect {1920, 0, 3200, 1024});
    const struct {
        const char *name;
        Rect stored;
        // The desktop is passed as an argument, so no override is needed in this test.
        DesktopGeometry desktop;
        // Empty means there is nothing to place, which is different from a rectangle left
        // unchanged.
        std::optional<Rect> placed;
    } cases[] = {
        {"never stored", Rect(), oneMonitor(), std::nullopt},
        {"on the monitor", Rect(100, 100, 900, 700), oneMonitor(), Rect(100, 100, 900, 700)},
        {"partly on the monitor", Rect(1800, 100, 2600, 700), oneMonitor(), Rect(1800, 100, 2600, 700)},
        {"on the second monitor", Rect(2000, 100, 2800, 700), twoMonitors, Rect(2000, 100, 2800, 700)},
        {"on a monitor that is gone", Rect(2000, 100, 2800, 700), oneMonitor(), Rect(0, 40, 800, 640)},
        {"gone and larger than the work area", Rect(-3000, 0, 0, 1200), oneMonitor(), Rect(0, 40, 1920, 1080)},
        {"no screens known", Rect(5000, 5000, 5100, 5100), DesktopGeometry(), Rect(5000, 5000, 5100, 5100)},
    };
    // A rectangle that still overlaps a monitor is kept, even with 680 of its 800 columns off the
    // edge. One on no monitor moves to the work area's corner with its size: 2000,100 to 2800,700
    // is 800 x 600 and becomes 0,40 to 800,640. The 3000 x 1200 one is also cut to 1920 x 1040;
    // its right edge at 0 only touches the monitor, which does not count as overlap.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VisibleRestoredRect(c.stored, c.desktop), c.placed);
    }
}

TEST(WindowStateStorage, SaveStateStoresPlacementsWithTheOuterViewerWindowOnOneScreen)
{
    // The maximised rectangle expected below is this desktop's work area.
    const DesktopScope desktop(oneMonitor());
    const struct {
        const char *name;
        int screens;
        QSize outerSize;
        Qt::WindowStates outerState;
        Qt::WindowStates viewerState;
        // A null rectangle leaves the outer window's edges unchecked; its show command is still
        // compared.
        Rect superFrame;
        int superShowCmd;
        int viewerShowCmd;
        int broughtToFront;
    } cases[] = {
        {"500 x 400 outer window", 1, QSize(500, 400), Qt::WindowNoState, Qt::WindowNoState, Rect(0, 0, 640, 480), 5, 1,
         0},
        {"maximised outer window", 1, QSize(1024, 768), Qt::WindowMaximized, Qt::WindowNoState, Rect(), 3, 1, 0},
        {"minimised outer window comes to the front first", 1, QSize(1024, 768), Qt::WindowMinimized, Qt::WindowNoState,
         Rect(30, 60, 1054, 828), 5, 1, 1},
        {"minimised viewer frame is stored shown", 1, QSize(1024, 768), Qt::WindowNoState, Qt::WindowMinimized,
         Rect(30, 60, 1054, 828), 5, 5, 0},
        {"two screens leave the outer window alone", 2, QSize(500, 400), Qt::WindowNoState, Qt::WindowNoState,
         Rect(1, 2, 3, 4), 7, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        _USER_CONFIG_DATA_ config;
        // Recognisable values that no save would produce, so the two-screen case can prove that
        // the block was not written.
        config.ViewerSuperFrame = placement(7, Rect(1, 2, 3, 4));
        QWidget outer;
        // Position plus size gives the expected edges: 30,60 with 1024 x 768 ends at 1054,828.
        outer.setGeometry(QRect(QPoint(30, 60), c.outerSize));
        QMainWindow viewer;
        viewer.setGeometry(200, 300, 800, 600);
        viewer.setWindowState(c.viewerState);
        FakeFrames frames;
        frames.viewers[0] = &viewer;
        frames.screens = c.screens;
        frames.outer = &outer;
        outer.setWindowState(c.outerState);
        WindowStateStorage storage(config, frames);

        // Only the viewer frame is passed, yet with one screen the outer window's placement is
        // stored by the same call.
        ASSERT_TRUE(storage.SaveState(&viewer));
        EXPECT_EQ(frames.broughtToFront, c.broughtToFront);
        const _WINDOW_PLACEMENT_PARAM_ &v = config.ViewerFrames[0].Placement;
        // 200,300 with 800 x 600 gives the edges 1000,900, also when the frame is minimised.
        EXPECT_EQ(StoredNormalRect(v), Rect(200, 300, 1000, 900));
        EXPECT_EQ(Rect(v.MaximumLeft, v.MaximumTop, v.MaximumRight, v.MaximumBottom), Rect(0, 40, 1920, 1080));
        EXPECT_EQ(v.ShowCmd, c.viewerShowCmd);
        // An outer window that is not maximised is stored with 5, a maximised one with 3; 7 is the
        // value set above, left alone with two screens.
        EXPECT_EQ(config.ViewerSuperFrame.ShowCmd, c.superShowCmd);
        if (!c.superFrame.isNull()) {
            EXPECT_EQ(StoredNormalRect(config.ViewerSuperFrame), c.superFrame);
        }
    }
}

TEST(WindowStateStorage, StudyListKeepsItsWindowRectangleWhenOnlyTheDesktopMovedIt)
{
    const DesktopScope desktop(oneMonitor());
    _USER_CONFIG_DATA_ config;
    config.Worklist.Placement = placement(1, Rect(100, 100, 900, 700));
    QMainWindow studyList;
    // As edges this is 0,40 to 960,1080, the rectangle expected in the configuration.
    studyList.setGeometry(0, 40, 960, 1040); // snapped to the left half
    FakeFrames frames;
    frames.studyList = &studyList;
    WindowStateStorage storage(config, frames);

    // The restored rectangle passed in equals the stored one, so the frame's own geometry is
    // stored in its place.
    EXPECT_TRUE(storage.StoreFrameWindowPlacement(&studyList, Rect(100, 100, 900, 700), Rect(0, 40, 1920, 1080), 0, 1));
    EXPECT_EQ(StoredNormalRect(config.Worklist.Placement), Rect(0, 40, 960, 1080));

    // A frame that the registry does not report is refused by storing, saving and reloading alike.
    QMainWindow stranger;
    EXPECT_FALSE(storage.StoreFrameWindowPlacement(&stranger, Rect(1, 1, 2, 2), Rect(), 0, 1));
    EXPECT_FALSE(storage.SaveState(&stranger));
    EXPECT_FALSE(storage.ReloadWindowPlacement(&stranger));
}

TEST(WindowStateStorage, DockingLayoutGoesToTheFramesOwnBlockAndBack)
{
    _USER_CONFIG_DATA_ config;
    PaneFrame studyList, viewer2, stranger;
    FakeFrames frames;
    frames.studyList = &studyList.frame;
    // Screens 0, 1 and 3 have no frame although the count below is 4, so the storage has to cope
    // with null frames.
    frames.viewers[2] = &viewer2.frame;
    frames.screens = 4;
    WindowStateStorage storage(config, frames);

    // The user moves the panes: right in the study list, floating in the viewer of screen 2.
    studyList.frame.addDockWidget(Qt::RightDockWidgetArea, studyList.pane);
    viewer2.pane->setFloating(true);
    // Closing the study list also stores the viewers' layouts: the block of screen 2 is filled
    // though its frame is not passed.
    storage.OnClosingMainFrame(&studyList.frame);
    EXPECT_FALSE(config.Worklist.PaneLayout.Data.isEmpty());
    EXPECT_FALSE(config.ViewerFrames[2].PaneLayout.Data.isEmpty());
    for (const int screen : {0, 1, 3})
        EXPECT_TRUE(config.ViewerFrames[screen].PaneLayout.Data.isEmpty()) << screen;
    EXPECT_FALSE(storage.SaveState(&stranger.frame));

    // The next frames of the run start with the default layout and take the stored ones.
    PaneFrame nextStudyList, nextViewer2;
    // The same storage is kept while the frames change, so it has to ask the registry at each call
    // and not remember the windows.
    frames.studyList = &nextStudyList.frame;
    frames.viewers[2] = &nextViewer2.frame;
    EXPECT_TRUE(storage.LoadState(&nextStudyList.frame));
    EXPECT_TRUE(storage.LoadState(&nextViewer2.frame));
    // A new PaneFrame docks its pane on the left, so the right side can only come from the stored
    // layout.
    EXPECT_EQ(nextStudyList.frame.dockWidgetArea(nextStudyList.pane), Qt::RightDockWidgetArea);
    EXPECT_TRUE(nextViewer2.pane->isFloating());
    EXPECT_FALSE(storage.LoadState(&stranger.frame));
}

TEST(WindowStateStorage, UnreadableLayoutLeavesTheDefaultAndFloatingPanesEnabled)
{
    PaneFrame source;
    source.frame.addDockWidget(Qt::RightDockWidgetArea, source.pane);
    const struct {
        const char *name;
        // The literal form keeps the zero bytes at the front; a plain character pointer would end
        // at the first one. The last case is the start of a genuine layout, so it fails only for
        // being incomplete.
        QByteArray block;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a layout", QByteArrayLiteral("\x00\x00\x00\x10garbage-garbage-garbage")},
        {"cut short", source.frame.saveState().left(12)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        _USER_CONFIG_DATA_ config;
        config.Worklist.PaneLayout.Data = c.block;
        PaneFrame studyList;
        QDockWidget *floating = new QDockWidget(QStringLiteral("Guide"), &studyList.frame);
        floating->setObjectName(QStringLiteral("GuidePane"));
        studyList.frame.addDockWidget(Qt::BottomDockWidgetArea, floating);
        floating->setFloating(true);
        // Disabled on purpose: the load must enable a floating pane even when it returns false and
        // restores nothing.
        floating->setEnabled(false);
        FakeFrames frames;
        frames.studyList = &studyList.frame;
        WindowStateStorage storage(config, frames);

        EXPECT_FALSE(storage.LoadState(&studyList.frame));
        EXPECT_EQ(studyList.frame.dockWidgetArea(studyList.pane), Qt::LeftDockWidgetArea);
        EXPECT_TRUE(floating->isEnabled());
    }
}

TEST(WindowStateStorage, ReloadPlacesOnlyTheStudyList)
{
    const DesktopScope desktop(oneMonitor());
    const struct {
        const char *name;
        _WINDOW_PLACEMENT_PARAM_ stored;
        // Position and size, unlike the edges in the stored placement; null for the maximised
        // case, where geometry is not compared.
        QRect geometry;
        bool maximized;
    } cases[] = {
        {"a normal placement", placement(1, Rect(50, 60, 850, 660)), QRect(50, 60, 800, 600), false},
        {"the shipped default keeps the frame's own", placement(3, Rect(0, 40, 1920, 1080)), QRect(7, 8, 300, 200),
         false},
        {"a maximised placement", placement(3, Rect(50, 60, 850, 660)), QRect(), true},
        {"a placement on a monitor that is gone", placement(1, Rect(3000, 60, 3800, 660)), QRect(0, 40, 800, 600),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        _USER_CONFIG_DATA_ config;
        config.Worklist.Placement = c.stored;
        // A placement that would visibly move the viewer frame if it were applied; the last check
        // expects the frame to stay at 7,8.
        config.ViewerFrames[0].Placement = placement(1, Rect(50, 60, 850, 660));
        QMainWindow studyList, viewer;
        studyList.setGeometry(7, 8, 300, 200);
        viewer.setGeometry(7, 8, 300, 200);
        FakeFrames frames;
        frames.studyList = &studyList;
        frames.viewers[0] = &viewer;
        WindowStateStorage storage(config, frames);

        // True means the frame is known, not that it moved: the shipped default and the viewer
        // frame also return true and stay where they were.
        EXPECT_TRUE(storage.ReloadWindowPlacement(&studyList));
        EXPECT_EQ(studyList.isMaximized(), c.maximized);
        if (!c.maximized) {
            EXPECT_EQ(studyList.geometry(), c.geometry);
        }
        EXPECT_TRUE(storage.ReloadWindowPlacement(&viewer));
        EXPECT_EQ(viewer.geometry(), QRect(7, 8, 300, 200));
    }
}

// Writes a one-image icon file per size with Qt and joins them into one icon directory.
QByteArray iconFile(const std::vector<int> &sizes)
{
    // Each image is first written as a complete icon file of its own, then taken apart below.
    std::vector<QByteArray> singles;
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32);
        // The colour depends on the size, which works for sizes up to 255.
        image.fill(QColor(size, 0, 255 - size));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        // An ASSERT would not compile here, as GoogleTest allows it only in functions returning
        // void.
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        singles.push_back(bytes);
    }
    // ICONDIR: reserved, type 1, count; then 16-byte entries whose last 4 bytes are the data offset.
    const auto le16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray &out, quint32 v) {
        le16(out, quint16(v & 0xFFFF));
        le16(out, quint16(v >> 16));
    };
    QByteArray out;
    le16(out, 0);
    le16(out, 1);
    le16(out, quint16(singles.size()));
    // Image data starts after the 6-byte header and all 16-byte entries: for three sizes at 6 + 48
    // = 54.
    quint32 offset = quint32(6 + 16 * singles.size());
    for (const QByteArray &single : singles) {
        // The entry's first 12 bytes are reused from the single file; its offset is left out
        // because the data moves.
        out.append(single.mid(6, 12));
        le32(out, offset);
        // A single file has 6 + 16 = 22 bytes before its data, so the rest is the length to step
        // over. The data must be appended in the same order as the entries, or the offsets point
        // to the wrong images.
        offset += quint32(single.size() - 22);
    }
    for (const QByteArray &single : singles)
        out.append(single.mid(22));
    return out;
}

// The storage is given no path for the icon; it is found relative to the current folder, which
// belongs to the whole process.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const QString &folder)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolderScope() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

TEST(WindowStateStorage, CustomIconTakesTheLargestAndSmallestListedSizes)
{
    const struct {
        const char *name;
        std::vector<int> sizes; // empty: no icon file
        // In order of width, as the sizes read back are sorted before the comparison.
        QList<QSize> iconSizes;
    } cases[] = {
        {"no icon file", {}, {}},
        {"only 32 x 32", {32}, {QSize(32, 32)}},
        {"20, 48 and 16", {20, 48, 16}, {QSize(16, 16), QSize(48, 48)}},
        {"no listed size", {20, 40}, {QSize(20, 20), QSize(40, 40)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Declared after the temporary folder, so it is destroyed first and the process has left
        // the folder before that is removed.
        const CurrentFolderScope current(dir.path());
        if (!c.sizes.empty()) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("#Custom")));
            // The file lives only in this block, so it is closed and its data written out before
            // the storage looks for it.
            QFile file(dir.filePath(QStringLiteral("#Custom/Viewer.ico")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(iconFile(c.sizes));
        }
        _USER_CONFIG_DATA_ config;
        QMainWindow studyList;
        QWidget outer;
        FakeFrames frames;
        frames.studyList = &studyList;
        frames.outer = &outer;
        WindowStateStorage storage(config, frames);

        // With 20, 48 and 16 in the file, 20 is not a listed size and is dropped, leaving 16 and
        // 48; with only 20 and 40, neither listed, both are taken.
        EXPECT_EQ(storage.ApplyCustomIcon(&studyList), !c.sizes.empty());
        EXPECT_EQ(frames.backgroundSwitchedOff, c.sizes.empty() ? 0 : 1);
        QList<QSize> sizes = studyList.windowIcon().availableSizes();
        if (c.sizes.empty())
            sizes.clear(); // the application's own icon, whatever it is
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        EXPECT_EQ(sizes, c.iconSizes);
        if (!c.sizes.empty()) {
            // The outer viewer window gets the icon too, though only the study list was passed.
            EXPECT_EQ(outer.windowIcon().availableSizes().size(), c.iconSizes.size());
        }
    }
}

} // namespace
