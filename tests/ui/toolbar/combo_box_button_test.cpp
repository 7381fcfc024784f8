// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>
// Local
#include "app/desktop_geometry.h"
#include "toolbar_test_support.h"
#include "ui/toolbar/my_tool_bar_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button.h"
#include "ui/toolbar/my_tool_bar_combo_box_button_popup_menu.h"
#include "ui/toolbar/toolbar_codes.h"

namespace {

using namespace toolbartest;

// Drives a combo box button on a shown toolbar with mouse, key and wheel events, and checks the
// popup list, the selection and the WM_COMMAND messages the owner receives. A bench builds the
// bar, a click on the combo's rectangle opens the list, and a pick travels from the list back to
// the button and on to the owner. By default that message is posted and the popup goes away later,
// so the tests wait for both or drain the event queue before they count. Placement tests also
// replace the desktop geometry while they run.
constexpr int kDrives = 19437;

// A toolbar with one plain button and a combo box of `count` items.
struct ComboBench : Bench {
    // Borrowed: the bar owns the button once it is inserted, so this must not be used after the
    // button is removed.
    CMyToolBarComboBoxButton *combo = nullptr;

    explicit ComboBench(int count, QPoint pos = QPoint(100, 100))
        : Bench(400, pos)
    {
        // The plain button takes index 0, which puts the combo at index 1; the removal test relies
        // on that.
        bar->InsertButton(CMyToolBarButton(1, 0));
        auto button = std::make_unique<CMyToolBarComboBoxButton>(kDrives, -1, QString(),
                                                                 CMyToolBarComboBoxButton::CBS_DROPDOWNLIST, 140);
        // Data values differ from row numbers, so item 2 carries 1002 and a lookup by data cannot
        // pass by mistaking one for the other.
        for (int i = 0; i < count; ++i)
            button->AddItem(QStringLiteral("Item %1").arg(i), 1000 + i);
        // Taken before the move below, which leaves the unique_ptr empty.
        combo = button.get();
        bar->InsertButton(std::move(button));
        show();
    }
    QPoint comboCenter() const { return combo->GetComboRect().center(); }
    CMyToolBarComboBoxButtonPopupMenu *open()
    {
        // The click is sent to the bar at the combo's position, so it takes the toolbar's own
        // mouse handling rather than calling the button directly.
        QTest::mouseClick(bar, Qt::LeftButton, {}, comboCenter());
        return activePopup<CMyToolBarComboBoxButtonPopupMenu>();
    }
    static void pick(CMyToolBarComboBoxButtonPopupMenu *popup, int row)
    {
        QListWidget *list = popup->GetComboCtrl()->GetList();
        // visualItemRect is in viewport coordinates, so the click has to go to the viewport and
        // not to the list itself. The row must be scrolled into view for the point to lie inside
        // it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

// One 1920 x 1080 monitor, whatever the platform has.
struct ScriptedMonitor {
    ScriptedMonitor()
    {
        DesktopGeometry desktop;
        // The work area ends 40 pixels above the monitor's bottom edge, so the two rectangles can
        // be told apart.
        desktop.WorkArea = DesktopRect {0, 0, 1920, 1040};
        desktop.Monitors = {DesktopRect {0, 0, 1920, 1080}};
        desktop.WorkAreas = {desktop.WorkArea};
        SetDesktopGeometryOverride(desktop);
    }
    // Clears the override, so that it does not reach into tests that run later in the same
    // process.
    ~ScriptedMonitor() { SetDesktopGeometryOverride(std::nullopt); }
};

TEST(CMyToolBarComboBoxButton, ListOpensBelowWithOneRowPerItemUpToFifteen)
{
    // Declared before the bench, so the override is in place when the list is positioned and
    // outlasts the window.
    ScriptedMonitor monitor;
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        ComboBench b(count);
        CMyToolBarComboBoxButtonPopupMenu *popup = b.open();
        ASSERT_NE(popup, nullptr);
        CMyComboCtrl *host = popup->GetComboCtrl();
        // 3 items give 3 rows, 40 items give the cap of 15.
        const int rows = std::min(count, 15);
        EXPECT_EQ(host->height(), rows * host->RowHeight());
        EXPECT_EQ(host->GetList()->count(), count);
        const QRect anchor = b.combo->GetScreenComboRect();
        // y plus height is the first pixel row below the box; QRect::bottom() would be one less.
        EXPECT_EQ(popup->geometry().top(), anchor.y() + anchor.height());
        EXPECT_EQ(popup->geometry().left(), anchor.x());
        // The list is as wide as its widest item and its scroll bar.
        EXPECT_GE(host->width(), QFontMetrics(host->GetList()->font()).horizontalAdvance(QStringLiteral("Item 39")));
        QListWidget *list = host->GetList();
        // A scroll bar whose maximum is 0 has nothing to scroll: expected for 3 items, not for 40.
        EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, count > 15);
        popup->CloseMenu(false);
    }
}

TEST(CMyToolBarComboBoxButton, NearTheMonitorsBottomTheListOpensAboveTheButton)
{
    ScriptedMonitor monitor;
    // At y 1040 the bar sits just above the monitor's lower edge of 1080, too low for ten rows
    // beneath it.
    ComboBench b(10, QPoint(300, 1040));
    CMyToolBarComboBoxButtonPopupMenu *popup = b.open();
    ASSERT_NE(popup, nullptr);
    const QRect anchor = b.combo->GetScreenComboRect();
    // Guards the premise: if the list did fit below, opening upwards would not be the expected
    // result.
    ASSERT_GT(anchor.y() + anchor.height() + popup->height(), 1080);
    // The popup's end meets the box's top edge with no gap and no overlap.
    EXPECT_EQ(popup->geometry().y() + popup->geometry().height(), anchor.y());
    EXPECT_EQ(popup->geometry().left(), anchor.x());
}

TEST(CMyToolBarComboBoxButton, PickingStoresAndPostsSelEndOkEvenForTheSelectedItem)
{
    ComboBench b(5);
    // Row 2 is selected beforehand and then picked again, so the first message cannot stem from a
    // changed selection.
    ASSERT_TRUE(b.combo->SelectItem(2));
    // The QPointer turns null when the popup is destroyed, which is how the test notices that the
    // list has really gone.
    QPointer<CMyToolBarComboBoxButtonPopupMenu> popup = b.open();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->GetComboCtrl()->GetList()->currentRow(), 2);
    ComboBench::pick(popup, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.owner.messages.size() == 1; }, 2000));
    EXPECT_EQ(b.owner.messages[0].id, WM_COMMAND);
    // The command id is in the low word and the notification code in the high word.
    EXPECT_EQ(b.owner.messages[0].wParam, MakeWParam(kDrives, CBN_SELENDOK));
    EXPECT_EQ(b.owner.messages[0].lParam, 0);
    // The first popup must be gone before the next click, which would otherwise meet an open list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));

    popup = b.open();
    ASSERT_TRUE(popup);
    ComboBench::pick(popup, 4);
    // Messages pile up in the owner, so the second pick is seen as a count of 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.owner.messages.size() == 2; }, 2000));
    EXPECT_EQ(b.combo->GetCurSel(), 4);
    EXPECT_EQ(b.combo->GetText(), QStringLiteral("Item 4"));
}

TEST(CMyToolBarComboBoxButton, KeysReachTheListEnterPicksAndEscapeCloses)
{
    ComboBench b(5);
    ASSERT_TRUE(b.combo->SelectItem(0));
    QPointer<CMyToolBarComboBoxButtonPopupMenu> popup = b.open();
    ASSERT_TRUE(popup);
    // Keys go to the popup's window, not to the list widget, so this also covers their way to the
    // list. Down moves from row 0 to row 1 and Return picks it.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.owner.messages.size() == 1; }, 2000));
    EXPECT_EQ(b.combo->GetCurSel(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
    popup = b.open();
    ASSERT_TRUE(popup);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
    // Lets a message still in the queue arrive, so a count that stays at 1 shows that Escape
    // posted nothing.
    drainEvents();
    EXPECT_EQ(b.owner.messages.size(), 1u);
}

TEST(CMyToolBarComboBoxButton, WithSynchronousNotifyTheOwnerHasTheCommandBeforeTheListCloses)
{
    ComboBench b(3);
    b.combo->SetSynchronousNotify(true);
    QPointer<CMyToolBarComboBoxButtonPopupMenu> popup = b.open();
    ASSERT_TRUE(popup);
    bool openWhenNotified = false;
    // Runs while the owner is handling the message, and so records whether the list was still on
    // screen at that moment.
    b.owner.onMessageHook = [&](const platform::Message &) { openWhenNotified = popup && popup->isVisible(); };
    ComboBench::pick(popup, 1);
    ASSERT_EQ(b.owner.messages.size(), 1u); // sent, not posted
    EXPECT_TRUE(openWhenNotified);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
}

TEST(CMyToolBarComboBoxButton, SelectItemNotifiesNobody)
{
    ComboBench b(3);
    b.combo->AddItem(QStringLiteral("Item 0"), 7); // the same text again: a fourth item
    EXPECT_EQ(b.combo->GetCount(), 4);
    EXPECT_EQ(b.combo->GetText(), QStringLiteral("Item 0")); // the first item's text until a selection
    EXPECT_TRUE(b.combo->SelectItem(1));
    EXPECT_TRUE(b.combo->SelectItem(1));
    // Four items make 0 to 3 the valid indexes. A refused index returns false and leaves the
    // selection at 1.
    EXPECT_FALSE(b.combo->SelectItem(4));
    EXPECT_FALSE(b.combo->SelectItem(100000));
    EXPECT_EQ(b.combo->GetCurSel(), 1);
    // Data 7 belongs to the duplicate at index 3, so the search goes by data and not by the text
    // it shares with item 0.
    EXPECT_TRUE(b.combo->SelectItemByData(7));
    EXPECT_EQ(b.combo->GetCurSel(), 3);
    EXPECT_FALSE(b.combo->SelectItemByData(12345));
    // -1 is accepted and clears the selection. The text is then empty, unlike before the first
    // selection, when it was the first item's.
    EXPECT_TRUE(b.combo->SelectItem(-1));
    EXPECT_EQ(b.combo->GetCurSel(), -1);
    EXPECT_EQ(b.combo->GetText(), QString());
    drainEvents();
    EXPECT_TRUE(b.owner.messages.empty());
}

TEST(CMyToolBarComboBoxButton, AClickOnTheBoxWhileTheListIsOpenClosesIt)
{
    ComboBench b(3);
    QPointer<CMyToolBarComboBoxButtonPopupMenu> popup = b.open();
    ASSERT_TRUE(popup);
    QTest::mouseClick(b.bar, Qt::LeftButton, {}, b.comboCenter());
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
    drainEvents();
    // With the queue drained, no active menu means the click did not close the list only to open
    // it again.
    EXPECT_EQ(ToolBarPopupMenu::GetActiveMenu(), nullptr);
    EXPECT_TRUE(b.owner.messages.empty());

    // Called while open, the click closes the list instead of opening another.
    popup = b.open();
    ASSERT_TRUE(popup);
    // Calls the handler directly, without the mouse event that could have closed the popup
    // beforehand.
    b.combo->OnClick(b.bar, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
    EXPECT_EQ(ToolBarPopupMenu::GetActiveMenu(), nullptr);
}

TEST(CMyToolBarComboBoxButton, NoItemsOpenNoListAndTenThousandScroll)
{
    ComboBench empty(0);
    QTest::mouseClick(empty.bar, Qt::LeftButton, {}, empty.comboCenter());
    drainEvents();
    EXPECT_EQ(ToolBarPopupMenu::GetActiveMenu(), nullptr);

    ComboBench b(10000);
    // Selecting the last item makes the list open scrolled down, which leaves room for the wheel
    // to scroll up.
    ASSERT_TRUE(b.combo->SelectItem(9999));
    CMyToolBarComboBoxButtonPopupMenu *popup = b.open();
    ASSERT_NE(popup, nullptr);
    QListWidget *list = popup->GetComboCtrl()->GetList();
    EXPECT_EQ(popup->GetComboCtrl()->height(), 15 * popup->GetComboCtrl()->RowHeight());
    EXPECT_EQ(list->currentRow(), 9999);
    const int before = list->verticalScrollBar()->value();
    EXPECT_GT(before, 0);
    const QPoint at = list->viewport()->rect().center();
    // An angle delta of 120 is one notch of a common mouse wheel; positive turns away from the
    // user, so the scroll value must fall.
    QWheelEvent wheel(QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_LT(list->verticalScrollBar()->value(), before);
    popup->CloseMenu(false);
}

TEST(CMyToolBarComboBoxButton, RemovingTheButtonWhileItsListIsOpenClosesTheList)
{
    ComboBench b(3);
    QPointer<CMyToolBarComboBoxButtonPopupMenu> popup = b.open();
    ASSERT_TRUE(popup);
    // Index 1 is the combo. From here the test looks only at the popup and the owner, not at
    // b.combo.
    b.bar->RemoveButton(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
    drainEvents();
    EXPECT_TRUE(b.owner.messages.empty());
}

} // namespace

TEST(CMyToolBarComboBoxButton, AFixedPitchListLinesUpPaddedFields)
{
    // The open studies: name and ID padded to 20 characters each, the modality to 5. In a font
    // whose letters differ in width the columns would not line up.
    ScriptedMonitor monitor;
    ComboBench b(0);
    // Each line has its fields at characters 0, 20 and 40, with narrow and wide letters swapped
    // between the first two.
    b.combo->AddItem(QStringLiteral("iiii                WWWW                CT   2024"), 1);
    b.combo->AddItem(QStringLiteral("WWWW                iiii                MR   2023"), 2);
    b.combo->SetFixedPitchList(true);
    CMyToolBarComboBoxButtonPopupMenu *popup = b.open();
    ASSERT_NE(popup, nullptr);
    const QFont font = popup->GetComboCtrl()->GetList()->font();
    const QFontMetrics fm(font);
    // In a proportional font i and W differ clearly in width, so equal advances show that a
    // fixed-pitch font was really found. The family name is printed on failure.
    EXPECT_EQ(fm.horizontalAdvance(QLatin1Char('i')), fm.horizontalAdvance(QLatin1Char('W')))
        << QFontInfo(font).family().toStdString();
    const QString first = b.combo->GetItem(0);
    const QString second = b.combo->GetItem(1);
    // The third field starts at the same place in both lines.
    EXPECT_EQ(fm.horizontalAdvance(first.left(40)), fm.horizontalAdvance(second.left(40)));
    popup->CloseMenu(false);
}
