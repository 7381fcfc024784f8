// The free-line style editor, shown offscreen and driven with the mouse and keys.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLineEdit>
#include <QTest>
// Local
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/my_line_item_edit_dlg.h"
#include "platform/color_ref.h"
#include "platform/message_box_service.h"
#include "ui/my_color_button.h"
#include "ui/my_flat_color_button.h"

namespace {

_USER_FREE_LINE_DATA_ lines(std::initializer_list<std::tuple<const char *, COLORREF, int>> entries)
{
    _USER_FREE_LINE_DATA_ list;
    for (const auto &[name, colour, thickness] : entries)
        list.Add(QString::fromLatin1(name), colour, thickness);
    return list;
}

struct ShownLineEditor {
    explicit ShownLineEditor(const _USER_FREE_LINE_DATA_ &list)
    {
        d.SetDialogTitle(QStringLiteral("Edit Free Line"));
        d.SetInvalidCharacters(QStringLiteral(";"));
        d.SetMinItemCount(1);
        d.SetMaxItemCount(10);
        d.SetMaxItemLength(16);
        d.SetAllowSameItem(false);
        d.SetApplyDefaultFont(true);
        d.SetFreeLineList(list);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    void click(int id) { QTest::mouseClick(d.Button(id), Qt::LeftButton); }
    // Ends the running in-place edit with the text.
    void type(const QString &text, Qt::Key end = Qt::Key_Return)
    {
        QLineEdit *edit = d.List()->Editor();
        ASSERT_TRUE(edit);
        edit->setText(text);
        QTest::keyClick(edit, end);
        QCoreApplication::processEvents(); // Enter ends the edit from the event loop
    }
    void rename(int row, const QString &text)
    {
        d.List()->SelectRow(row);
        click(4);
        type(text);
    }
    QStringList entries() const
    {
        QStringList out;
        for (const _USER_FREE_LINE_PROPERTY_ &e : d.GetFreeLineList().Entries)
            out << QStringLiteral("%1 %2 %3").arg(e.Name).arg(e.Colour, 6, 16, QLatin1Char('0')).arg(e.Thickness);
        return out;
    }
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < d.List()->RowCount(); ++row)
            out << d.List()->Text(row);
        return out;
    }
    CMyLineItemEditDlg d;
};

} // namespace

TEST(LineItemEditDlg, ANewStyleTakesTheColourAndThicknessShown)
{
    ShownLineEditor s(lines({{"White", 0xFFFFFF, 1}, {"Blue", 0xBD6F00, 3}}));
    EXPECT_EQ(s.d.windowTitle(), QStringLiteral("Edit Free Line"));
    // The first row is selected; its colour and thickness show.
    EXPECT_EQ(s.d.List()->SelectedRow(), 0);
    EXPECT_EQ(s.d.ColorButton()->GetColor(), QColor(255, 255, 255));
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("1"));
    EXPECT_FALSE(s.d.Button(7)->isEnabled());

    s.click(3);
    ASSERT_TRUE(s.d.List()->Editor());
    EXPECT_EQ(s.d.List()->Editor()->text(), QStringLiteral("Add Here..."));
    s.type(QStringLiteral("Red"));
    EXPECT_EQ(s.entries(), QStringList({"White ffffff 1", "Blue bd6f00 3", "Red ffffff 1"}));
    // Its colour changes once it is selected.
    s.d.List()->SelectRow(2);
    EXPECT_TRUE(s.d.ColorButton()->isEnabled());
    s.d.ColorButton()->PickColor(QColor(255, 0, 0));
    s.d.ThicknessEdit()->setText(QStringLiteral("9"));
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(s.entries().last(), QStringLiteral("Red 0000ff 5"));

    // A new style's thickness: 1 when the edit is empty.
    s.d.ThicknessEdit()->clear();
    s.click(3);
    s.type(QStringLiteral("Thin"));
    EXPECT_EQ(s.entries().last(), QStringLiteral("Thin 0000ff 1"));
}

TEST(LineItemEditDlg, TheFirstStyleKeepsItsLookUntilItMoves)
{
    ShownLineEditor s(lines({{"White", 0xFFFFFF, 1}, {"Blue", 0xBD6F00, 3}}));
    // The first row selected, the colour and thickness still take what the user gives them,
    // and the first style keeps its own.
    ASSERT_EQ(s.d.List()->SelectedRow(), 0);
    EXPECT_TRUE(s.d.ColorButton()->isEnabled());
    EXPECT_TRUE(s.d.ThicknessEdit()->isEnabled());
    s.d.ColorButton()->PickColor(QColor(0, 255, 0));
    s.d.ThicknessEdit()->selectAll();
    QTest::keyClicks(s.d.ThicknessEdit(), QStringLiteral("4"));
    EXPECT_EQ(s.d.ThicknessEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(s.entries().first(), QStringLiteral("White ffffff 1"));
    // A style added then copies them.
    s.click(3);
    s.type(QStringLiteral("Green"));
    EXPECT_EQ(s.entries(), QStringList({"White ffffff 1", "Blue bd6f00 3", "Green 00ff00 4"}));
    s.d.List()->SelectRow(0);
    s.click(6);
    EXPECT_EQ(s.rows(), QStringList({"Blue", "White", "Green"}));
    EXPECT_EQ(s.d.List()->SelectedRow(), 1);
    s.d.ColorButton()->PickColor(QColor(0, 255, 0));
    EXPECT_EQ(s.entries(), QStringList({"Blue bd6f00 3", "White 00ff00 1", "Green 00ff00 4"}));
}

TEST(LineItemEditDlg, MovesCarryTheLookAndTheSelectedStyle)
{
    _USER_FREE_LINE_DATA_ list = lines({{"Red", 0x1814FF, 2}, {"Yellow", 0x31FFFF, 2}, {"Green", 0x54AF00, 4}});
    list.SelectedIndex = 2;
    ShownLineEditor s(list);
    s.d.List()->SelectRow(2);
    s.click(7);
    s.click(1);
    EXPECT_EQ(s.d.result(), 1);
    EXPECT_EQ(s.entries(), QStringList({"Red 1814ff 2", "Green 54af00 4", "Yellow 31ffff 2"}));
    EXPECT_EQ(s.d.GetFreeLineList().SelectedIndex, 1);
}

TEST(LineItemEditDlg, NamesCountsAndDeletion)
{
    platform::ScriptedMessageBoxService boxes;
    _USER_FREE_LINE_DATA_ list = lines({{"Red", 0x1814FF, 2}, {"Yellow", 0x31FFFF, 2}, {"Green", 0x54AF00, 4}});
    list.SelectedIndex = 2;
    ShownLineEditor s(list);
    // The placeholder kept adds nothing.
    s.click(3);
    s.type(QStringLiteral("Add Here..."));
    EXPECT_EQ(s.rows(), QStringList({"Red", "Yellow", "Green"}));
    // Another style's name in another case.
    s.rename(1, QStringLiteral("red"));
    EXPECT_EQ(s.rows(), QStringList({"Red", "Yellow", "Green"}));
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Do not allow same item."));
    // A new name keeps the look.
    s.rename(1, QStringLiteral("Amber"));
    EXPECT_EQ(s.entries(), QStringList({"Red 1814ff 2", "Amber 31ffff 2", "Green 54af00 4"}));
    // Emptying an existing name removes the style; the selected one follows its entry.
    s.rename(0, QString());
    EXPECT_EQ(s.entries(), QStringList({"Amber 31ffff 2", "Green 54af00 4"}));
    EXPECT_EQ(s.d.GetFreeLineList().SelectedIndex, 1);
    s.d.List()->SelectRow(1);
    s.click(5);
    EXPECT_EQ(s.entries(), QStringList({"Amber 31ffff 2"}));
    EXPECT_EQ(s.d.GetFreeLineList().SelectedIndex, -1);
    // One style: no deletion, and its name cannot be emptied.
    boxes.calls.clear();
    s.d.List()->SelectRow(0);
    s.click(5);
    s.rename(0, QStringLiteral(" "));
    EXPECT_EQ(s.rows(), QStringList({"Amber"}));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot delete anymore."));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("Cannot delete anymore."));
    // An emptied new row adds nothing.
    s.click(3);
    s.type(QString());
    EXPECT_EQ(s.rows(), QStringList({"Amber"}));

    // Ten styles: no more.
    ShownLineEditor ten(lines({{"1", 0, 1}, {"2", 0, 1}, {"3", 0, 1}, {"4", 0, 1}, {"5", 0, 1},
                               {"6", 0, 1}, {"7", 0, 1}, {"8", 0, 1}, {"9", 0, 1}, {"10", 0, 1}}));
    boxes.calls.clear();
    ten.click(3);
    EXPECT_EQ(ten.rows().size(), 10);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Cannot add anymore."));
}
