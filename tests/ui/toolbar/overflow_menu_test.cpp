// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QListWidget>
// Local
#include "toolbar_test_support.h"
#include "ui/my_global_data.h"
#include "ui/toolbar/command_text_table.h"
#include "ui/toolbar/my_customize_button.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button_popup_menu.h"
#include "ui/toolbar/my_tool_bar_layout_button.h"
#include "ui/toolbar/my_tool_bar_layout_button_popup_menu.h"
#include "ui/toolbar/toolbar_codes.h"
#include "ui/toolbar/toolkit_flags.h"
#include "ui/ui_test_support.h"

namespace {

using namespace toolbartest;

// Drives a toolbar too narrow for its buttons and checks the menu that its customize button opens
// for the hidden ones: which items it lists, how they follow the owner's command states and how a
// pick travels back. Each test inserts its buttons, calls finish() and then openOverflow(), in
// that order. A plain pick reaches the owner as a command, while a pick in a combo or layout popup
// reaches it as a message whose wParam packs the button ID with CBN_SELENDOK. Popups that a pick
// closes are held in QPointers, which turn null once the menus are deleted.
constexpr int kFirst = 19630;
constexpr int kA = 19680;
constexpr int kB = 19690;
constexpr int kExams = 19620;
constexpr int kStudyLayout = 19610;

// A toolbar that shows only its first button: everything after goes to the overflow menu.
struct OverflowBench : Bench {
    // The sum, 43 pixels, becomes the bar's width in Bench. kFirst goes in here so that whatever a
    // test inserts comes after it and falls into the overflow.
    OverflowBench()
        : Bench(1 + 23 + 14 + 5)
    {
        bar->InsertButton(CMyToolBarButton(kFirst, 0));
    }
    // Call this after the last insertion: show() waits for the window to be exposed and then runs
    // AdjustLayout(), which has to see the complete set of buttons.
    void finish()
    {
        bar->EnableCustomizeButton(true, -1, QString());
        show();
    }
    // Needs finish() first, since the click goes to the customize button's laid-out rectangle.
    // activePopup() waits up to a second and gives null if no menu of this type appears, so
    // callers check the result.
    CMyCustomizeButtonPopupMenu *openOverflow()
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->GetCustomizeButton()->Rect().center());
        return activePopup<CMyCustomizeButtonPopupMenu>();
    }
};

TEST(CMyCustomizeButton, MenuListsTheHiddenButtonsWithoutLeadingOrTrailingSeparators)
{
    OverflowBench b;
    b.bar->InsertSeparator();
    b.bar->InsertButton(CMyToolBarButton(kA, 1, QStringLiteral("Previous")));
    b.bar->InsertSeparator();
    b.bar->InsertButton(CMyToolBarButton(kB, 2, QStringLiteral("Next")));
    b.bar->InsertSeparator();
    b.finish();
    // The separators are hidden along with the buttons: separator, kA, separator, kB, separator.
    // The menu drops the first and the last, which leaves the three items below.
    ASSERT_EQ(b.bar->GetHiddenButtons().size(), 5u);
    CMyCustomizeButtonPopupMenu *popup = b.openOverflow();
    ASSERT_NE(popup, nullptr);
    ToolBarPopupMenuBar *menu = popup->GetMenuBar();
    ASSERT_EQ(menu->GetCount(), 3);
    EXPECT_EQ(menu->GetButton(0)->GetID(), kA);
    EXPECT_TRUE(menu->GetButton(1)->IsSeparator());
    EXPECT_EQ(menu->GetButton(2)->GetID(), kB);
    EXPECT_NE(dynamic_cast<CMyToolBarMenuButton *>(menu->GetButton(0)), nullptr);
    popup->CloseMenu(false);
}

TEST(CMyCustomizeButton, PlainItemsFollowTheOwnersUpdateAndAPickReachesIt)
{
    OverflowBench b;
    b.bar->InsertButton(CMyToolBarButton(kA, 1, QStringLiteral("Previous")));
    b.bar->InsertButton(CMyToolBarButton(kB, 2, QStringLiteral("Next")));
    // Only kA gets a state. For kB the owner's updateCommand() returns false, which is the case of
    // a command nobody handles.
    b.owner.states[kA] = disabledState();
    b.finish();
    QPointer<CMyCustomizeButtonPopupMenu> popup = b.openOverflow();
    ASSERT_TRUE(popup);
    ToolBarPopupMenuBar *menu = popup->GetMenuBar();
    EXPECT_TRUE(menu->GetButton(0)->IsDisabled());
    EXPECT_FALSE(menu->GetButton(1)->IsDisabled()); // no handler anywhere: still enabled

    // A click on the disabled item must send nothing. Draining the events first gives a posted
    // command the chance to arrive, so the empty list means that none was sent.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->GetButton(0)->Rect().center());
    drainEvents();
    EXPECT_TRUE(b.owner.commands.empty());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->GetButton(1)->Rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.owner.commands.empty(); }, 2000));
    EXPECT_EQ(b.owner.commands, std::vector<int> {kB});
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
}

TEST(CMyCustomizeButton, AHiddenComboOpensItsListAndAPickClosesBothAndReachesTheOwner)
{
    // The text has three lines, and the menu item is expected to show the second alone. The table
    // is one instance for the whole process, so the test clears it at the end.
    CommandTextTable::instance().setText(kExams, QStringLiteral("Open studies\nAvailable Exams\nmore"));
    OverflowBench b;
    auto combo = std::make_unique<CMyToolBarComboBoxButton>(kExams, -1, QStringLiteral("Exams"),
                                                            CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, 160);
    for (const char *name : {"DOE^JOHN", "ROE^JANE", "POE^EDGAR"})
        combo->AddItem(QString::fromLatin1(name));
    // The pointer is taken before the move hands the button to the toolbar. It later shows that
    // the menu item works on this very button and that the pick changed its selection.
    CMyToolBarComboBoxButton *source = combo.get();
    b.bar->InsertButton(std::move(combo));
    b.finish();

    QPointer<CMyCustomizeButtonPopupMenu> overflow = b.openOverflow();
    ASSERT_TRUE(overflow);
    auto *bar = overflow->GetOverflowBar();
    auto *item = dynamic_cast<CMyToolBarComboBoxMenuButton *>(bar->GetButton(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Text(), QStringLiteral("Available Exams")); // the command's tip, not the label
    EXPECT_EQ(item->GetSourceButton(), source);

    const QPoint box = item->GetComboRect().center();
    // Press and release are sent apart because the press alone opens the list. The release then
    // lands on the menu bar while the list is open, and it must neither close the menu nor send a
    // command.
    QTest::mousePress(bar, Qt::LeftButton, {}, box);
    QPointer<CMyToolBarComboBoxButtonPopupMenu> list = activePopup<CMyToolBarComboBoxButtonPopupMenu>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(bar->IsChildPopupOpen());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, box);
    drainEvents();
    EXPECT_TRUE(overflow && !overflow->IsClosing()); // the release that opened the list is no command
    EXPECT_TRUE(b.owner.commands.empty());

    QListWidget *rows = list->GetComboCtrl()->GetList();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(2)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.owner.messages.size() == 1; }, 2000));
    EXPECT_EQ(b.owner.messages[0].wParam, MakeWParam(kExams, CBN_SELENDOK));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.isNull() && overflow.isNull(); }, 2000));
    EXPECT_EQ(source->GetCurSel(), 2);
    EXPECT_EQ(source->GetText(), QStringLiteral("POE^EDGAR"));
    CommandTextTable::instance().clear();
}

TEST(CMyCustomizeButton, AHiddenFourByFourPickerStaysFourByFour)
{
    uitest::ScriptedCursor cursor;
    OverflowBench b;
    // Inserted by value: the toolbar holds a copy.
    b.bar->InsertButton(CMyToolBarLayoutButton(kStudyLayout, -1, QString(), 0, 70, 2, 3, 4, 4));
    b.finish();
    QPointer<CMyCustomizeButtonPopupMenu> overflow = b.openOverflow();
    ASSERT_TRUE(overflow);
    auto *bar = overflow->GetOverflowBar();
    auto *item = dynamic_cast<CMyToolBarLayoutMenuButton *>(bar->GetButton(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetText(), QStringLiteral("2x3"));

    QTest::mousePress(bar, Qt::LeftButton, {}, item->GetComboRect().center());
    QPointer<CMyToolBarLayoutButtonPopupMenu> grid = activePopup<CMyToolBarLayoutButtonPopupMenu>();
    ASSERT_TRUE(grid);
    CMyRibbonLayoutCtrl *cells = grid->GetLayoutCtrl();
    // The limit of 4 x 4 has to survive both the copy into the toolbar and the step from toolbar
    // button to menu item. The width agrees with it: 4 x 18 + 6 = 78.
    EXPECT_EQ(cells->GetMaxRows(), 4);
    EXPECT_EQ(cells->GetMaxColumns(), 4);
    EXPECT_EQ(cells->width(), 78);
    EXPECT_EQ(cells->GetRows(), 2);
    EXPECT_EQ(cells->GetColumns(), 3);

    // The hover goes 40 pixels right and down from the centre of the last cell, beyond a 15-pixel
    // cell. The click then returns to that cell and picks 4 x 4.
    hoverTo(cells, cells->CellCenter(4, 4) + QPoint(40, 40));
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->CellCenter(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.owner.messages.size() == 1; }, 2000));
    EXPECT_EQ(b.owner.messages[0].wParam, MakeWParam(kStudyLayout, CBN_SELENDOK));
    EXPECT_EQ(b.owner.messages[0].lParam, MakeLParam(4, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.isNull() && overflow.isNull(); }, 2000));
}

TEST(CMyCustomizeButton, WithLargeRibbonIconsAMenuButtonHasAScaledImageBox)
{
    CMyGlobalData &look = GetGlobalData();
    // The scale belongs to global data that other tests read too, so its old value is kept and
    // written back below.
    const double scale = look.m_dblRibbonImageScale;
    SetUseLargeRibbonIcon(true);
    look.m_dblRibbonImageScale = 1.25;
    OverflowBench b;
    b.bar->InsertButton(CMyToolBarButton(kA, 1, QStringLiteral("Previous")));
    b.finish();
    CMyCustomizeButtonPopupMenu *popup = b.openOverflow();
    ASSERT_NE(popup, nullptr);
    ToolBarPopupMenuBar *menu = popup->GetMenuBar();
    const ToolBarButtonContext ctx = menu->ButtonContext();
    EXPECT_EQ(menu->GetButton(0)->MenuImageBox(ctx), QSize(40, 40));
    EXPECT_GE(menu->GetButton(0)->Rect().height(), 40);
    // The context was taken while large icons were on. Reusing it shows that MenuImageBox() reads
    // the flag at the time of the call and falls back to the context's own size.
    SetUseLargeRibbonIcon(false);
    EXPECT_EQ(menu->GetButton(0)->MenuImageBox(ctx), ctx.menuImageSize);
    look.m_dblRibbonImageScale = scale;
    popup->CloseMenu(false);
}

} // namespace
