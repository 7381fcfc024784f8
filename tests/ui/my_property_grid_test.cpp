// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
// Local
#include "platform/message_box_service.h"
#include "platform/recording_graphics.h"
#include "ui/my_property_grid_ctrl.h"
#include "ui/my_property_grid_property.h"
#include "ui/my_property_page.h"

namespace {

// A grid with a group of every kind of row, shown.
struct Grid {
    CMyPropertyGridCtrl grid;
    // The rows are raw pointers with no delete here: a tree widget deletes its items, and an item
    // deletes its sub-items.
    CMyPropertyGridProperty *group = new CMyPropertyGridProperty(QStringLiteral("Display"));
    CMyPropertyGridProperty *name = new CMyPropertyGridProperty(QStringLiteral("Name"), QStringLiteral("Left"));
    CMyPropertyGridProperty *flag = new CMyPropertyGridProperty(QStringLiteral("Enabled"), true);
    CBoundedNumberSubProp *count = new CBoundedNumberSubProp(QStringLiteral("Count"), 3, 1, 10);
    CMyPropertyGridProperty *percent = new CMyPropertyGridProperty(QStringLiteral("Percent"), 40);
    CMyPropertyGridProperty *secret = new CMyPropertyGridProperty(QStringLiteral("Password"), QStringLiteral("abc"));
    CMyPropertyGridColorProperty *colour
        = new CMyPropertyGridColorProperty(QStringLiteral("Colour"), QColor(255, 128, 0));
    CMyPropertyGridProperty *other = new CMyPropertyGridProperty(QStringLiteral("More"));
    CMyPropertyGridProperty *last = new CMyPropertyGridProperty(QStringLiteral("Width"), 640);

    Grid()
    {
        // A plain property with spin bounds. It treats a value out of range differently from
        // count: the text reverts without a message.
        percent->EnableSpinControl(true, 0, 100);
        secret->SetPasswordMode(true);
        // The order fixes the sub-item indexes, from name at 0 to colour at 5. The list type is
        // spelled out because the pointers have different classes and could not be deduced.
        for (CMyPropertyGridProperty *row :
             std::initializer_list<CMyPropertyGridProperty *> {name, flag, count, percent, secret, colour})
            group->AddSubItem(row);
        other->AddSubItem(last);
        EXPECT_EQ(grid.AddProperty(group), 0);
        EXPECT_EQ(grid.AddProperty(other), 1);
        grid.resize(360, 320);
        grid.show();
        // The grid gets the focus after its window is on screen, since key() sends to the widget
        // that holds it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Looked up on each call because the target changes: the editor of a row while it has the
        // focus, otherwise the grid. Falling back to the grid keeps keys working when nothing has
        // the focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};

} // namespace

TEST(PropertyGrid, RowsInInsertionOrderAndAddedOnce)
{
    Grid g;
    EXPECT_EQ(g.group->GetSubItem(0), g.name);
    EXPECT_EQ(g.group->GetSubItem(5), g.colour);
    // AddProperty returns the top-level index, or -1 for a row that is already in the grid.
    EXPECT_EQ(g.grid.AddProperty(g.group), -1);
    auto *loose = new CMyPropertyGridProperty(QStringLiteral("Loose"), 1);
    EXPECT_FALSE(g.group->AddSubItem(g.name)); // already placed
    // Index 2 follows directly after the two groups, so the refused second add of the group took
    // no place.
    EXPECT_EQ(g.grid.AddProperty(loose), 2);
    EXPECT_EQ(g.grid.GetRowHeight(), QFontMetrics(g.grid.font()).height() + 8);
    EXPECT_EQ(g.grid.visualItemRect(g.name).height(), g.grid.GetRowHeight());
    // Spin bounds start unset.
    EXPECT_EQ(loose->GetSpinMin(), kUnsetSpinBound);
    EXPECT_EQ(loose->GetSpinMax(), kUnsetSpinBound);
}

TEST(PropertyGrid, TabWalksTheRows)
{
    Grid g;
    ASSERT_EQ(g.grid.GetCurSel(), nullptr);
    g.key(Qt::Key_Tab);
    // Here Tab lands on a group header, unlike the step between groups further down, which passes
    // over the header to a value row.
    EXPECT_EQ(g.grid.GetCurSel(), g.group); // no selection: the first row
    g.grid.SetCurSel(g.name);
    // Shift+Tab on the grid's first value row: nothing before it.
    g.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(g.grid.GetCurSel(), g.name);
    // With no row to go to, Shift+Tab opens no editor either; the selection simply stays.
    EXPECT_EQ(g.grid.GetEditedProperty(), nullptr);
    // Tab: the next row, edited.
    g.key(Qt::Key_Tab);
    EXPECT_EQ(g.grid.GetCurSel(), g.flag);
    EXPECT_EQ(g.grid.GetEditedProperty(), g.flag);
    // From the last row of the group over the next group's header to its first row.
    g.grid.EndEditItem();
    g.grid.SetCurSel(g.colour);
    g.key(Qt::Key_Tab);
    EXPECT_EQ(g.grid.GetCurSel(), g.last);
    // And back: the last row of the group before.
    g.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(g.grid.GetCurSel(), g.colour);
}

TEST(PropertyGrid, UpDownChangeTheValueNotTheSelection)
{
    Grid g;
    g.grid.SetCurSel(g.flag);
    ASSERT_TRUE(g.grid.EditItem(g.flag));
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.grid.GetCurSel(), g.flag);
    EXPECT_EQ(g.flag->GetEditText(), QStringLiteral("False"));
    g.key(Qt::Key_Down); // wraps
    EXPECT_EQ(g.flag->GetEditText(), QStringLiteral("True"));
    // The two Downs brought the text from True to False and back, so this Up gives False, which
    // Return then stores as the value.
    g.key(Qt::Key_Up);
    g.key(Qt::Key_Return);
    EXPECT_EQ(g.flag->GetValue(), QVariant(false));
    EXPECT_EQ(g.grid.GetCurSel(), g.flag);

    // A spin row steps within its bounds.
    g.grid.SetCurSel(g.percent);
    ASSERT_TRUE(g.grid.EditItem(g.percent));
    // Puts the text at the upper bound of 100. Up must stay there instead of wrapping as the
    // boolean row does, and Down gives 99.
    g.percent->SetEditText(QStringLiteral("100"));
    g.key(Qt::Key_Up);
    EXPECT_EQ(g.percent->GetEditText(), QStringLiteral("100"));
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.percent->GetEditText(), QStringLiteral("99"));
    EXPECT_EQ(g.grid.GetCurSel(), g.percent);
}

TEST(PropertyGrid, BoundedNumberRefusesOutOfRange)
{
    // Collects the messages in calls, so a case can check whether one was asked for. Declared
    // before the grid, it also outlives it.
    platform::ScriptedMessageBoxService boxes;
    Grid g;
    QSignalSpy changes(&g.grid, &CMyPropertyGridCtrl::propertyChanged);
    g.grid.SetCurSel(g.count);
    // The bounds are 1 to 10, so 0 and 11 lie just outside, and the long number exceeds a signed
    // 64-bit integer. The refused texts come first and rely on the value still being 3; "5" has to
    // stay last because it changes the value.
    struct Case {
        const char *text;
        bool refused;
    } cases[] = {{"0", true},  {"abc", true}, {"12345678901234567890", true}, {"-", true}, {"11", true},
                 {"3", false}, {"5", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        boxes.calls.clear();
        ASSERT_TRUE(g.grid.EditItem(g.count));
        g.count->SetEditText(QString::fromLatin1(c.text));
        g.key(Qt::Key_Return);
        if (c.refused) {
            ASSERT_EQ(boxes.calls.size(), 1u);
            EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Value must be between 1 and 10."));
            EXPECT_EQ(g.grid.GetEditedProperty(), g.count); // the edit stays open
            EXPECT_EQ(g.count->GetValue(), QVariant(3));
            // Closes the edit without taking the refused text, so the next case can open the row
            // again with the value 3.
            g.grid.EndEditItem(false);
        } else {
            EXPECT_TRUE(boxes.calls.empty());
            EXPECT_EQ(g.grid.GetEditedProperty(), nullptr);
        }
    }
    EXPECT_EQ(g.count->GetValue(), QVariant(5));
    // The change of 5 and the one of its group.
    EXPECT_EQ(changes.count(), 2);

    // A minimum above the maximum bounds nothing.
    CBoundedNumberSubProp loose(QStringLiteral("Loose"), 1, 10, 1);
    g.grid.AddProperty(&loose);
    g.grid.SetCurSel(&loose);
    ASSERT_TRUE(g.grid.EditItem(&loose));
    // 50 lies above both numbers, 10 and 1, so bounds that were merely swapped into order would
    // refuse it.
    loose.SetEditText(QStringLiteral("50"));
    EXPECT_TRUE(g.grid.EndEditItem());
    EXPECT_EQ(loose.GetValue(), QVariant(50));
    // The row lives on the stack, while a tree widget owns its top-level items. Taking it out
    // hands the ownership back without deleting it.
    g.grid.takeTopLevelItem(g.grid.indexOfTopLevelItem(&loose));
}

// The range message is open and something asks again (a focus change the box caused): the
// second check refuses rather than taking the value unchecked.
TEST(PropertyGrid, SecondCheckWhileTheRangeMessageIsOpenRefuses)
{
    // Stands in for the message box and calls the check again from inside show(), while the outer
    // OnUpdateValue is still waiting for its answer.
    struct Reentering : platform::MessageBoxService {
        CBoundedNumberSubProp *row = nullptr;
        std::vector<bool> nested;
        // Installs itself for its own lifetime; the destructor has to clear it, or later messages
        // would go to a destroyed object.
        Reentering() { install(this); }
        ~Reentering() override { install(nullptr); }
        int show(const QString &, unsigned, QWidget *) override
        {
            // The inner check must refuse without asking. If it opened another message, it would
            // come back to this line again and again.
            nested.push_back(row->OnUpdateValue());
            return platform::IDOK;
        }
    } boxes;
    Grid g;
    // Must be set before the first message, because show() uses the pointer without a test.
    boxes.row = g.count;
    g.grid.SetCurSel(g.count);
    ASSERT_TRUE(g.grid.EditItem(g.count));
    g.count->SetEditText(QStringLiteral("42"));
    // Called directly instead of through Return, so that the result of the outer check can be
    // seen: 42 is above 10, and both checks answer false.
    EXPECT_FALSE(g.count->OnUpdateValue());
    ASSERT_EQ(boxes.nested.size(), 1u);
    EXPECT_FALSE(boxes.nested[0]);
    EXPECT_EQ(g.count->GetValue(), QVariant(3));
}

TEST(PropertyGrid, SpinRangeRevertsOnEnter)
{
    Grid g;
    QSignalSpy changes(&g.grid, &CMyPropertyGridCtrl::propertyChanged);
    g.grid.SetCurSel(g.percent);
    ASSERT_TRUE(g.grid.EditItem(g.percent));
    // 150 is above the spin maximum of 100. Return puts back the stored 40, not the nearest bound,
    // and leaves the edit open.
    g.percent->SetEditText(QStringLiteral("150"));
    g.key(Qt::Key_Return);
    EXPECT_EQ(g.percent->GetValue(), QVariant(40));
    EXPECT_EQ(g.percent->GetEditText(), QStringLiteral("40"));
    // The revert signals a change although the value is 40 before and after, so listeners must
    // cope with a signal that brings the same value.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(changes.at(0).at(0).value<CMyPropertyGridProperty *>(), g.percent);
    // The text is back in range: Enter takes it without another change.
    g.key(Qt::Key_Return);
    EXPECT_EQ(g.grid.GetEditedProperty(), nullptr);
    EXPECT_EQ(changes.count(), 1);
}

TEST(PropertyGrid, ValuesAsShown)
{
    Grid g;
    struct Case {
        const char *name;
        CMyPropertyGridProperty *row;
        QString shown;
    } cases[] = {
        {"password", g.secret, QStringLiteral("***")},
        {"colour", g.colour, QStringLiteral("255,128,0")},
        {"boolean", g.flag, QStringLiteral("True")},
        {"text", g.name, QStringLiteral("Left")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingGraphics rec;
        // OnDrawValue both draws the text and returns it, and the two are compared with the same
        // string. The password "abc" gives one asterisk per character.
        EXPECT_EQ(c.row->OnDrawValue(rec, QRect(0, 0, 200, 22)), c.shown);
        EXPECT_EQ(rec.texts().join(QString()), c.shown);
    }
    // An empty password shows nothing; the password is typed unseen.
    CMyPropertyGridProperty empty(QStringLiteral("Empty"), QString());
    empty.SetPasswordMode(true);
    platform::RecordingGraphics rec;
    EXPECT_EQ(empty.OnDrawValue(rec, QRect(0, 0, 200, 22)), QString());
    g.grid.SetCurSel(g.secret);
    ASSERT_TRUE(g.grid.EditItem(g.secret));
    EXPECT_EQ(g.secret->GetInPlaceEdit()->echoMode(), QLineEdit::Password);
    // The text limit reaches the edit.
    g.grid.EndEditItem();
    // Set before the row is edited, so the limit is in place when the in-place editor opens.
    g.name->SetMaxTextLength(4);
    g.grid.SetCurSel(g.name);
    ASSERT_TRUE(g.grid.EditItem(g.name));
    EXPECT_EQ(g.name->GetInPlaceEdit()->maxLength(), 4);
    // A masked row edits through Qt's input mask.
    EXPECT_EQ(CMyPropertyGridProperty::ToInputMask(QStringLiteral("DD DD"), QStringLiteral("__:__")),
              QStringLiteral("00:00"));
}

TEST(PropertyPage, FlagsTitleAndEnable)
{
    struct Page : CMyPropertyPage {
        // Created with the page as parent, so Qt deletes it with the page and disabling the page
        // can reach it.
        QLineEdit *edit = new QLineEdit(this);
        void SetControlTexts() override { edit->setPlaceholderText(QStringLiteral("Name")); }
    } page;
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(page.IsRestartRequired());
    page.SetModified();
    page.SetRestartRequired();
    EXPECT_TRUE(page.IsModified() && page.IsRestartRequired());
    page.SetPageTitle(QStringLiteral("Display Configuration"));
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Display Configuration"));
    page.EnablePage(false);
    EXPECT_FALSE(page.edit->isEnabled());
    EXPECT_FALSE(page.isEnabled());
    page.EnablePage(true);
    EXPECT_TRUE(page.edit->isEnabled());
}
