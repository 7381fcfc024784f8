// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLabel>
#include <QMainWindow>
#include <QTest>
// Local
#include "app/my_config_manager.h"
#include "app/user_param.h"
#include "ui/my_dockable_pane.h"
#include "ui/my_pane_divider.h"
#include "ui/my_pane_frame_wnd.h"
#include "ui/my_tabbed_pane.h"

using Alignment = CMyVisualManagerWindows7Ex::Alignment;

namespace {

// A frame with a document area and one pane docked at its left.
struct Frame {
    QMainWindow window;
    CMyDockablePane *pane = new CMyDockablePane;
    // The allowed areas are a parameter so that tests can build a pane that docks nowhere or only
    // at the left.
    explicit Frame(Qt::DockWidgetAreas allowed = Qt::AllDockWidgetAreas)
    {
        window.setCentralWidget(new QLabel(QStringLiteral("document")));
        window.resize(900, 600);
        pane->setWidget(new QLabel(QStringLiteral("thumbnails")));
        pane->Create(QStringLiteral("Thumbnails"), &window, QRect(0, 0, 150, 400), true, 7, Qt::LeftDockWidgetArea,
                     allowed);
        window.show();
        // EXPECT is used since GoogleTest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// An unknown id gives a shared default item, so callers can read a flag without a null check.
// Otherwise the reference points into the menu passed in and must not outlive it. With a temporary
// menu it may only be used within the same expression.
const MenuSpec::Item &item(const MenuSpec &menu, int id)
{
    static const MenuSpec::Item none;
    const MenuSpec::Item *found = menu.FindItem(id);
    return found ? *found : none;
}

} // namespace

TEST(DockablePane, CaptionHeightFollowsTheFontRatio)
{
    // The height is 20 pixels times the ratio, cut to a whole number and kept between 0 and the
    // pane's height: 20 * 1.26 = 25.2 gives 25, a negative ratio gives 0 and a huge one stops at
    // 400. NaN is handled as a case of its own, counting as ratio 1.
    struct Case {
        const char *name;
        float ratio;
        int paneHeight;
        int expected;
    } cases[] = {
        {"ratio 1.0", 1.0f, 400, 20},
        {"ratio 1.5", 1.5f, 400, 30},
        {"ratio 1.26 truncates", 1.26f, 400, 25},
        {"ratio 0", 0.0f, 400, 0},
        {"negative ratio", -2.0f, 400, 0},
        {"huge ratio: at most the pane", 1e9f, 400, 400},
        {"no number counts as 1", std::numeric_limits<float>::quiet_NaN(), 400, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMyDockablePane::CaptionHeightFor(c.ratio, c.paneHeight), c.expected);
    }

    // The pane reads the ratio of the user's configuration; floating, it has no caption of its
    // own (its frame's band shows instead).
    CMyConfigManager config;
    CMyDockablePane::SetConfigManager(&config);
    Frame f;
    // The ratio is changed after the pane was created and still takes effect, so the pane looks it
    // up when asked: 20 * 1.5 = 30.
    config.GetUserParam()->Config.FontSizeRatio = 1.5f;
    EXPECT_EQ(f.pane->GetCaptionHeight(), 30);
    // Tells the layout that the title bar's size hint is out of date, since the ratio changed
    // without the widget being involved.
    f.pane->titleBarWidget()->updateGeometry();
    f.pane->FloatPane();
    EXPECT_TRUE(f.pane->isFloating());
    EXPECT_EQ(f.pane->GetCaptionHeight(), 0);
    ASSERT_NE(f.pane->GetFloatingFrame(), nullptr);
    // The two heights differ while floating: GetCaptionHeight() is 0, but the title bar widget
    // asks for the height of the frame's band.
    EXPECT_EQ(f.pane->titleBarWidget()->sizeHint().height(), CMyPaneFrameWnd::CaptionHeight());
    // The manager is shared by all panes through a static setter, while config is local to this
    // test. Without the reset, panes in later tests would reach an object that no longer exists.
    CMyDockablePane::SetConfigManager(nullptr);
}

TEST(DockablePane, MenuRowsAndTheirCommands)
{
    Frame f;
    EXPECT_FALSE(f.pane->features().testFlag(QDockWidget::DockWidgetClosable));

    // Docked: "Docking" checked, "Floating" offered.
    MenuSpec docked = f.pane->BuildControlBarMenu();
    ASSERT_EQ(docked.items.size(), 2u);
    // The order of the rows is fixed, with "Floating" first and "Docking" second. The other checks
    // look rows up by id and would not notice a swap.
    EXPECT_EQ(docked.items[0].id, kPaneMenuFloating);
    EXPECT_EQ(docked.items[0].text, QStringLiteral("Floating"));
    EXPECT_EQ(docked.items[1].text, QStringLiteral("Docking"));
    EXPECT_TRUE(item(docked, kPaneMenuDocking).checked);
    EXPECT_FALSE(item(docked, kPaneMenuFloating).checked);
    EXPECT_TRUE(item(docked, kPaneMenuFloating).enabled);

    // "Floating" floats it; then "Floating" is checked and "Docking" enabled.
    f.pane->OnControlBarMenuCommand(kPaneMenuFloating);
    ASSERT_TRUE(f.pane->isFloating());
    MenuSpec floating = f.pane->BuildControlBarMenu();
    EXPECT_TRUE(item(floating, kPaneMenuFloating).checked);
    EXPECT_FALSE(item(floating, kPaneMenuDocking).checked);
    EXPECT_TRUE(item(floating, kPaneMenuDocking).enabled);

    // "Docking" brings it back to its area.
    f.pane->OnControlBarMenuCommand(kPaneMenuDocking);
    EXPECT_FALSE(f.pane->isFloating());
    // The pane goes back to the left, the area it was docked in before it floated, although the
    // command names no area.
    EXPECT_EQ(f.window.dockWidgetArea(f.pane), Qt::LeftDockWidgetArea);
    EXPECT_EQ(f.pane->GetFloatingFrame(), nullptr);

    // A pane that may dock nowhere shows "Docking" grey; one that can do neither shows nothing.
    Frame nowhere(Qt::NoDockWidgetArea);
    EXPECT_FALSE(item(nowhere.pane->BuildControlBarMenu(), kPaneMenuDocking).enabled);
    // Leaving only the movable feature takes floating away as well. With no area to dock in,
    // neither row has a use, so the menu is empty and showing it returns false.
    nowhere.pane->setFeatures(QDockWidget::DockWidgetMovable);
    EXPECT_TRUE(nowhere.pane->BuildControlBarMenu().IsEmpty());
    EXPECT_FALSE(nowhere.pane->OnShowControlBarMenu(QPoint(10, 10)));
}

TEST(DockablePane, DockedSizeAppliesOnDocking)
{
    struct Case {
        const char *name;
        QSize docked;
        Qt::DockWidgetArea area;
        // The value -2 asks only that the pane be narrower than the window, because the exact
        // width after clamping is up to the layout.
        int expected; // width (left) or height (bottom); -1: as it was
    } cases[] = {
        {"left, (250,250)", QSize(250, 250), Qt::LeftDockWidgetArea, 250},
        {"left, (0,250): width stays", QSize(0, 250), Qt::LeftDockWidgetArea, -1},
        {"bottom, (300,180)", QSize(300, 180), Qt::BottomDockWidgetArea, 180},
        {"left, wider than the frame: clamped", QSize(5000, 5000), Qt::LeftDockWidgetArea, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.pane->FloatPane();
        // Measured while the pane floats, so "width stays" means that the floating width is
        // carried over on docking. A width of 0 in the docked size leads to this case.
        const int before = f.pane->width();
        // The size has to be set before docking, as it is applied in the course of docking.
        f.pane->SetDockedSize(c.docked);
        ASSERT_TRUE(f.pane->DockToFrameWindow(c.area));
        // The main window's layout settles through the event loop, so pending events are handled
        // before any size is read.
        QApplication::processEvents();
        EXPECT_FALSE(f.pane->isFloating());
        EXPECT_EQ(f.window.dockWidgetArea(f.pane), c.area);
        if (c.expected == -1)
            EXPECT_EQ(f.pane->width(), before);
        else if (c.expected == -2)
            EXPECT_LT(f.pane->width(), f.window.width());
        else if (c.area == Qt::LeftDockWidgetArea)
            EXPECT_EQ(f.pane->width(), c.expected);
        else
            EXPECT_EQ(f.pane->height(), c.expected);
    }
    Frame f(Qt::LeftDockWidgetArea);
    // An area outside the allowed ones is refused with false.
    EXPECT_FALSE(f.pane->DockToFrameWindow(Qt::TopDockWidgetArea));
}

TEST(DockablePane, TabbedPanesFloatTheirTabOnTop)
{
    Frame f;
    auto *second = new CMyDockablePane;
    second->setWidget(new QLabel(QStringLiteral("series")));
    second->Create(QStringLiteral("Series"), &f.window, QRect(0, 0, 150, 400), true, 8);
    // The new tabbed pane already holds the pane it was made from. One successful AddTab therefore
    // gives 2 tabs, and adding the same pane again is refused and leaves the count alone.
    CMyTabbedPane *tabbed = f.pane->CreateTabbedPane();
    ASSERT_NE(tabbed, nullptr);
    EXPECT_TRUE(tabbed->AddTab(second));
    EXPECT_FALSE(tabbed->AddTab(second));
    EXPECT_EQ(tabbed->GetTabsNum(), 2);
    QApplication::processEvents();
    // Either pane may be the active one, so the test works with whichever comes back.
    CMyDockablePane *top = tabbed->GetActiveTab();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(item(tabbed->BuildControlBarMenu(), kPaneMenuDocking).checked);
    top->OnControlBarMenuCommand(kPaneMenuFloating);
    EXPECT_TRUE(top->isFloating());
    // Floating the top tab takes it out of the group: the tabbed pane lives on with one tab, and
    // the floated pane no longer refers to it.
    EXPECT_EQ(tabbed->GetTabsNum(), 1);
    EXPECT_EQ(top->GetTabbedPane(), nullptr);
}

TEST(PaneDivider, OffsetRangeOfTheDefaultDivider)
{
    // Root container (0,100)-(200,500) with minimum (40,30); client area (206,100)-(900,500)
    // shrunk by 4 to (210,104)-(896,496).
    const platform::Rect container(0, 100, 200, 500), client(206, 100, 900, 500);
    const QSize min(40, 30);
    // The expected values are the lowest offset, the highest offset and the last argument handed
    // back unchanged. For left and top the limit is added to the lowest offset, so a limit of 1
    // gives 1 - 159 = -158, a single pixel of travel. For right and bottom the highest offset is
    // the limit itself, and the lowest comes from the shrunk client area, not from the minimum
    // size.
    struct Case {
        const char *name;
        Alignment alignment;
        platform::Rect divider;
        QSize limit;
        PaneDividerRange expected;
    } cases[] = {
        // C.left = 40: m = 40 - 200 + 1 = -159; max = 300 - 159.
        {"left", Alignment::Left, platform::Rect(200, 100, 206, 500), QSize(300, 300), {-159, 141, 5}},
        {"left, default limit", Alignment::Left, platform::Rect(200, 100, 206, 500), QSize(1, 1), {-159, -158, 5}},
        // C.top = 130: m = 130 - 500 + 1 = -369; max = 400 - 369.
        {"top", Alignment::Top, platform::Rect(0, 500, 200, 506), QSize(300, 400), {-369, 31, 5}},
        // A.left = 210: m = 210 - 600 + 1 = -389; max = L.cx.
        {"right", Alignment::Right, platform::Rect(600, 100, 606, 500), QSize(250, 250), {-389, 250, 5}},
        // A.top = 104: m = 104 - 300 + 1 = -195; max = L.cy.
        {"bottom", Alignment::Bottom, platform::Rect(206, 300, 900, 306), QSize(250, 120), {-195, 120, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaneDividerOffsets(c.alignment, container, min, c.limit, client, c.divider, 5), c.expected);
    }
}

TEST(PaneDivider, ContainerSizeLimit)
{
    // With a divider, sizes add up along the direction of stacking and the larger one counts
    // across it. Stacked, that is 80 + 200 + 4 = 284 high and 120 wide; side by side, 120 + 90 + 4
    // = 214 wide and 200 high. A sub-container's size replaces those of the panes even when it is
    // smaller.
    struct Case {
        const char *name;
        PaneContainerParts parts;
        QSize expected;
    } cases[] = {
        {"one pane", {QSize(120, 80), std::nullopt, std::nullopt, std::nullopt}, QSize(120, 80)},
        {"two panes, no divider: the larger of each",
         {QSize(120, 80), QSize(90, 200), std::nullopt, std::nullopt},
         QSize(120, 200)},
        {"a visible sub-container wins, left first",
         {QSize(120, 80), QSize(90, 200), QSize(10, 10), QSize(20, 20)},
         QSize(10, 10)},
        {"stacked with a divider of 4",
         {QSize(120, 80), QSize(90, 200), std::nullopt, std::nullopt, true, true, 4},
         QSize(120, 284)},
        {"side by side with a divider of 4",
         {QSize(120, 80), QSize(90, 200), std::nullopt, std::nullopt, true, false, 4},
         QSize(214, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaneContainerSizeLimit(c.parts), c.expected);
    }
}

TEST(PaneDivider, LimitBoundsTheAreaWhileDragging)
{
    Frame f;
    CMyPaneContainerManager manager(&f.window);
    // Unset limit: no highest width.
    const auto [lowest, highest] = manager.ExtentRange(f.pane);
    // QWIDGETSIZE_MAX is Qt's own value for a widget without a maximum, so setting it as the
    // maximum width restricts nothing.
    EXPECT_EQ(highest, QWIDGETSIZE_MAX);
    EXPECT_LE(lowest, f.pane->width());

    f.pane->SetSizeLimit(QSize(200, 1));
    const auto range = manager.ExtentRange(f.pane);
    // The width may grow until the limit past the minimum (the divider's max offset).
    const int minimum = f.pane->minimumSizeHint().expandedTo(f.pane->minimumSize()).width();
    // The pane's current width W cancels out. The lowest offset is minimum - W + 1 and the highest
    // is 200 more. Adding that to W leaves 200 + minimum + 1, so a minimum of 50 would allow a
    // width of 251.
    EXPECT_EQ(range.second, 200 + minimum + 1);

    // A press on the divider bounds the pane; the release gives its own bounds back.
    const std::optional<CMyPaneDivider> divider = CMyPaneContainerManager::DefaultDividerOf(f.pane);
    ASSERT_TRUE(divider.has_value());
    // The divider gives its rectangle in screen coordinates, while the mouse events below need a
    // point relative to the main window.
    const QPoint press = f.window.mapFromGlobal(divider->GetWindowRect().toQRect().center());
    // Saved before the press, because the press overwrites the pane's maximum for as long as the
    // button is held.
    const int ownMaximum = f.pane->maximumWidth();
    QTest::mousePress(&f.window, Qt::LeftButton, {}, press);
    EXPECT_EQ(f.pane->maximumWidth(), range.second);
    // The release is at the same point as the press, so nothing is dragged and only the bounds are
    // tested.
    QTest::mouseRelease(&f.window, Qt::LeftButton, {}, press);
    EXPECT_EQ(f.pane->maximumWidth(), ownMaximum);
}
