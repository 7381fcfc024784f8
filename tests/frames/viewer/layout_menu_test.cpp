// The "Layout" menu: the layouts grouped by the monitors they cover, only those the monitors can
// show enabled, the plus layout types with their own codes, and a single monitor with the button
// disabled and its tip saying why.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QCoreApplication>
#include <QCursor>
#include <QTest>
// Local
#include "frames/viewer/main_frame_viewer.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_ribbon_builder.h"
#include "ui/my_popup_menu.h"
#include "ui/ribbon/my_ribbon_bar.h"
#include "ui/ribbon/my_ribbon_category.h"
#include "ui/ribbon/my_ribbon_panel.h"
#include "viewer_fixture.h"

namespace {

// "group: item item" per submenu, an item or group in brackets when disabled.
QStringList describe(const MenuSpec &menu)
{
    QStringList out;
    for (const MenuSpec::Item &group : menu.items) {
        QString line = group.enabled ? group.text : QStringLiteral("[%1]").arg(group.text);
        line += u':';
        for (const MenuSpec::Item &item : group.submenu)
            line += u' ' + (item.enabled ? item.text : QStringLiteral("[%1]").arg(item.text));
        out << line;
    }
    return out;
}

CMyRibbonBaseElement *layoutButton(CMyRibbonBar *bar)
{
    for (int i = 0; i < bar->GetCategoryCount(); ++i) {
        CMyRibbonCategory *category = bar->GetCategory(i);
        for (int p = 0; category->GetKey() == 10850 && p < category->GetPanelCount(); ++p)
            for (CMyRibbonBaseElement *e : category->GetPanel(p)->GetElements())
                if (e->GetID() == 0 && e->GetText() == QLatin1String("Layout"))
                    return e;
    }
    return nullptr;
}

} // namespace

TEST(LayoutMenu, GroupsByMonitorsAndEnablesWhatTheMonitorsShow)
{
    struct Case {
        const char *name;
        std::vector<int> offered;
        QStringList expected;
    };
    const Case cases[] = {
        {"one monitor",
         {0},
         {"[2 Monitors]: [1-1] [2]", "[3 Monitors]: [1-1-1] [1-2] [2-1] [3]",
          "[4 Monitors]: [1-1-1-1] [1-2-1] [1-1-2] [1-3] [2-1-1] [2-2] [3-1] [4]"}},
        {"two neighbouring monitors",
         {10, 11},
         {"2 Monitors: 1-1 2", "[3 Monitors]: [1-1-1] [1-2] [2-1] [3]",
          "[4 Monitors]: [1-1-1-1] [1-2-1] [1-1-2] [1-3] [2-1-1] [2-2] [3-1] [4]"}},
        {"three monitors, the middle one apart", {20, 22}, {"[2 Monitors]: [1-1] [2]", "3 Monitors: 1-1-1 [1-2] 2-1 [3]",
          "[4 Monitors]: [1-1-1-1] [1-2-1] [1-1-2] [1-3] [2-1-1] [2-2] [3-1] [4]"}},
        {"plus layout type 5",
         {40},
         {"2 Monitors: 1-1", "[3 Monitors]: [1-1-1] [1-2]", "[4 Monitors]: [1-1-1-1] [1-2-1] [1-1-2] [1-3]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(CViewerRibbonBuilder::LayoutMenu(c.offered)), c.expected);
    }
}

TEST(LayoutMenu, OneMonitorDisablesTheButtonAndTwoOpenTheirGroupByMouse)
{
    ViewerFixture viewer;
    std::vector<int> offered {0};
    std::vector<std::pair<int, int>> applied;
    viewer.main->SetScreenLayoutHandlers(
        [&](int code, int screen) {
            applied.push_back({code, screen});
            return true;
        },
        [] { return 0; }, [&] { return offered; });
    CSubFrameViewer *frame = viewer.frame(0);
    CMyRibbonBar *bar = frame->GetRibbonBar();
    frame->RefreshCommandStates();
    CMyRibbonBaseElement *button = layoutButton(bar);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->IsDisabled());
    EXPECT_EQ(button->GetDisabledReason(), QStringLiteral("The monitors in use show one screen only."));
    // "1-1" on one monitor is refused, whatever asks for it.
    frame->onCommand(14040);
    EXPECT_TRUE(applied.empty());

    offered = {0, 10, 11};
    frame->RefreshCommandStates();
    EXPECT_FALSE(button->IsDisabled());
    ASSERT_TRUE(bar->ActivateCategoryByKey(10850));
    QCoreApplication::processEvents();
    const QRect face = button->GetRect();
    ASSERT_FALSE(face.isEmpty());
    // Pressed: the menu opens and takes the mouse, the release goes to the menu.
    QTest::mouseMove(bar, face.center());
    QTest::mousePress(bar, Qt::LeftButton, {}, face.center());
    CMyPopupMenu *menu = nullptr;
    for (CMyPopupMenu *each : bar->findChildren<CMyPopupMenu *>())
        if (each->isVisible())
            menu = each;
    ASSERT_TRUE(menu) << "the layout menu did not open";
    QStringList groups;
    for (QAction *action : menu->actions())
        groups << (action->isEnabled() ? action->text() : QStringLiteral("[%1]").arg(action->text()));
    EXPECT_EQ(groups, QStringList({"2 Monitors", "[3 Monitors]", "[4 Monitors]"}));
    EXPECT_TRUE(button->IsPressed());
    // The pointer goes down to an image and the menu closes: the button is up and unlit.
    QCursor::setPos(bar->mapToGlobal(QPoint(face.center().x(), bar->height() + 200)));
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->IsHighlighted());
    EXPECT_FALSE(button->IsDroppedDown());
    frame->onCommand(14041);
    EXPECT_EQ(applied, (std::vector<std::pair<int, int>> {{11, 0}}));
}
