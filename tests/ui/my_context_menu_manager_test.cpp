// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QDialog>
#include <QPointer>
// Local
#include "platform/command_target.h"
#include "platform/recording_graphics.h"
#include "ui/menu_spec.h"
#include "ui/my_context_menu_manager.h"
#include "ui/my_popup_menu.h"
#include "ui_test_support.h"

namespace {

// Records the command ids it is given, in order of arrival, so a test can tell which widget was
// reached and how often. Returning true reports the command as handled.
class Target : public QWidget, public platform::CommandTarget {
public:
    using QWidget::QWidget;
    std::vector<int> commands;
    bool onCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

// The tests index the result by position: 0 Copy, 1 separator, 2 Paste, 3 Delete, 4 More, 5 Empty,
// 6 Copy again. Adding or moving an item here means changing those indexes. Id 101 appears twice
// on purpose, at 0 and 6.
MenuSpec imageMenu()
{
    MenuSpec more;
    more.AppendItem(201, QStringLiteral("Flip &Horizontal"))
        .AppendSeparator()
        .AppendItem(202, QStringLiteral("Rotate"));
    MenuSpec menu;
    // The two optional flags are checked and then enabled, so Copy starts with a check mark and
    // Paste starts grey.
    menu.AppendItem(101, QStringLiteral("&Copy\tCtrl+C"), true)
        .AppendSeparator()
        .AppendItem(102, QStringLiteral("Paste\tCtrl+V"), false, false)
        .AppendItem(103, QStringLiteral("Delete"))
        .AppendSubmenu(QStringLiteral("More"), more)
        .AppendSubmenu(QStringLiteral("Empty"), MenuSpec())
        .AppendItem(101, QStringLiteral("Copy again"));
    menu.SetDefaultItem(103);
    return menu;
}

// Clicks the first action of the menu with the id.
void clickCommand(QMenu *menu, int id)
{
    // Only the menu's own rows are searched, not its submenus, so 201 would not be found in
    // imageMenu(). The loop stops after one click because ids can repeat: 101 clicks "Copy" and
    // never "Copy again".
    for (QAction *action : menu->actions()) {
        if (CMyPopupMenu::CommandId(action) == id) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no item " << id;
}

} // namespace

TEST(PopupMenu, BuiltFromTheSpec)
{
    CMyPopupMenu menu;
    menu.Fill(imageMenu());
    const QList<QAction *> actions = menu.actions();
    // A submenu counts as one row however many items it holds, and separators count too.
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(CMyPopupMenu::CommandId(actions[0]), 101);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Copy\tCtrl+C"));
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_FALSE(actions[2]->isCheckable());
    EXPECT_TRUE(actions[3]->font().bold()); // the default item
    EXPECT_FALSE(actions[0]->font().bold());
    ASSERT_NE(actions[4]->menu(), nullptr);
    // A row that opens a submenu carries no command, so its id reads as 0.
    EXPECT_EQ(CMyPopupMenu::CommandId(actions[4]), 0);
    const QList<QAction *> more = actions[4]->menu()->actions();
    ASSERT_EQ(more.size(), 3);
    EXPECT_EQ(CMyPopupMenu::CommandId(more[2]), 202);
    EXPECT_TRUE(more[1]->isSeparator());
    // An empty submenu is kept as a row with an empty menu behind it, rather than being dropped.
    EXPECT_TRUE(actions[5]->menu()->actions().isEmpty());
    EXPECT_EQ(CMyPopupMenu::CommandId(actions[6]), 101); // ids need not be unique

    // The spec's own edits reach every item with the id.
    MenuSpec spec = imageMenu();
    EXPECT_TRUE(spec.CheckItem(101, false));
    EXPECT_FALSE(spec.items.back().checked);
    // Item 202 lies inside the "More" submenu, so both EnableItem and FindItem search below the
    // top level. An id found nowhere, such as 999, gives false.
    EXPECT_TRUE(spec.EnableItem(202, false));
    EXPECT_FALSE(spec.FindItem(202)->enabled);
    EXPECT_FALSE(spec.EnableItem(999, true));

    // The flat border over the menu's own painting.
    menu.adjustSize();
    // The menu has not been shown, so it is sized here first. The border is then compared with a
    // rectangle that fits the items.
    platform::RecordingGraphics g;
    menu.DrawBorder(g);
    ASSERT_EQ(g.primitives().size(), 2u);
    EXPECT_EQ(g.primitives()[0].pen->color, QColor(118, 118, 118));
    EXPECT_EQ(g.primitives()[0].rect, QRectF(menu.rect()));
}

TEST(ContextMenuManager, ChosenCommandReachesTheOwner)
{
    CMyContextMenuManager &manager = GetMyContextMenuManager();
    // The cell is a child of the frame and both record commands, so each half of the test can also
    // check that the other one received nothing. The frame deletes the cell.
    Target frame;
    auto *cell = new Target(&frame);
    frame.resize(300, 200);
    frame.show();

    // Own-message: the child that asked gets the command.
    QPointer<CMyPopupMenu> first = manager.ShowPopupMenu(imageMenu(), 40, 40, cell, true);
    // A QPointer is used because the menu deletes itself after use. The pointer then turns null
    // instead of dangling.
    ASSERT_TRUE(first);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(first));
    clickCommand(first, 103);
    // The command need not have arrived when the click returns, so the test runs the event loop
    // until it does, for 2 seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([cell] { return !cell->commands.empty(); }, 2000));
    EXPECT_EQ(cell->commands, std::vector<int> {103});
    EXPECT_TRUE(frame.commands.empty());
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 2000)); // it deleted itself

    // Not own-message: the top-level window gets it.
    QPointer<CMyPopupMenu> second = manager.ShowPopupMenu(imageMenu(), 40, 40, cell, false);
    ASSERT_TRUE(second);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(second));
    clickCommand(second, 101);
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return !frame.commands.empty(); }, 2000));
    EXPECT_EQ(frame.commands, std::vector<int> {101});
    // The cell still has only its first command: the second went to the frame alone and not to
    // both.
    EXPECT_EQ(cell->commands.size(), 1u);
}

TEST(ContextMenuManager, SecondMenuClosesTheFirst)
{
    CMyContextMenuManager &manager = GetMyContextMenuManager();
    Target owner;
    owner.show();
    QPointer<CMyPopupMenu> first = manager.ShowPopupMenu(imageMenu(), 10, 10, &owner);
    QPointer<CMyPopupMenu> second = manager.ShowPopupMenu(imageMenu(), 60, 60, &owner);
    ASSERT_TRUE(second);
    // The first menu may be hidden or already deleted by now, and either counts as closed. The
    // null test must come first, as isVisible() on a deleted menu would be invalid.
    EXPECT_TRUE(QTest::qWaitFor([&first] { return first.isNull() || !first->isVisible(); }, 2000));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(manager.ActivePopupMenu(), second.data());
    // Closed here so that the dialog cases below do not begin with this menu still open.
    second->close();

    // A dialog owner is refused unless it takes the command itself; an empty spec shows nothing.
    QDialog dialog;
    EXPECT_EQ(manager.ShowPopupMenu(imageMenu(), 10, 10, &dialog, false), nullptr);
    QPointer<CMyPopupMenu> forDialog = manager.ShowPopupMenu(imageMenu(), 10, 10, &dialog, true);
    EXPECT_TRUE(forDialog);
    if (forDialog)
        forDialog->close();
    EXPECT_EQ(manager.ShowPopupMenu(MenuSpec(), 10, 10, &owner), nullptr);
}

TEST(ContextMenuManager, LargeAndOddMenus)
{
    MenuSpec big;
    // The ids run from 14000 to 14009, each used 100 times, so the menu is tested for repeated ids
    // as well as for its length.
    for (int i = 0; i < 1000; ++i)
        big.AppendItem(14000 + i % 10, QStringLiteral("Item %1").arg(i));
    big.AppendSubmenu(QStringLiteral("Empty"), MenuSpec());
    big.AppendSeparator().AppendSeparator();
    Target owner;
    owner.show();
    QPointer<CMyPopupMenu> menu = GetMyContextMenuManager().ShowPopupMenu(big, 0, 0, &owner);
    ASSERT_TRUE(menu);
    // 1000 items, one empty submenu and two separators make 1003 rows: neighbouring separators are
    // not merged and repeated ids are not dropped.
    EXPECT_EQ(menu->actions().size(), 1003);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->close();

    // A tracked menu answers the id chosen.
    uitest::whenShown<CMyPopupMenu>([](CMyPopupMenu *shown) { clickCommand(shown, 102); });
    MenuSpec small;
    small.AppendItem(101, QStringLiteral("One")).AppendItem(102, QStringLiteral("Two"));
    EXPECT_EQ(GetMyContextMenuManager().TrackPopupMenu(small, 20, 20, &owner), 102);
}
