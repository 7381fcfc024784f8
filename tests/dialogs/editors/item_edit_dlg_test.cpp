// The ordered list editor, shown offscreen and driven with the mouse and keys.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QLineEdit>
#include <QTest>
// Local
#include "dialogs/editors/editor_list_view.h"
#include "dialogs/editors/my_item_edit_dlg.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"

namespace {

// As the mark opener sets it: ";" forbidden, 1 to 100 marks of 16 characters, unique.
void configureAsMarks(CMyItemEditDlg &d)
{
    d.SetDialogTitle(QStringLiteral("Edit Mark"));
    d.SetInvalidCharacters(QStringLiteral(";"));
    d.SetMinItemCount(1);
    d.SetMaxItemCount(100);
    d.SetMaxItemLength(16);
    d.SetAllowSameItem(false);
    d.SetApplyDefaultFont(true);
}

// As the study list's AE title opener would: forbidden ' " |, no minimum, 16 characters.
void configureAsAeTitles(CMyItemEditDlg &d)
{
    d.SetDialogTitle(QStringLiteral("Edit Source AETitle"));
    d.SetInvalidCharacters(QStringLiteral("'\"|"));
    d.SetMaxItemLength(16);
    d.SetAllowSameItem(false);
    d.SetApplyDefaultFont(true);
}

void show(CMyItemEditDlg &d)
{
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
}

QStringList rows(const CMyItemEditDlg &d)
{
    QStringList out;
    for (int row = 0; row < d.List()->RowCount(); ++row)
        out << d.List()->Text(row);
    return out;
}

QLineEdit *editor(const CMyItemEditDlg &d)
{
    return d.List()->Editor();
}

// Types over the row's in-place editor and ends the edit with a key.
void typeInto(CMyItemEditDlg &d, const QString &text, Qt::Key end = Qt::Key_Return)
{
    QLineEdit *edit = editor(d);
    ASSERT_TRUE(edit);
    edit->selectAll();
    if (text.size() > 100)
        edit->insert(text); // pasted
    else if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, end);
    QCoreApplication::processEvents();
}

void renameRow(CMyItemEditDlg &d, int row, const QString &text, Qt::Key end = Qt::Key_Return)
{
    d.List()->SelectRow(row);
    QTest::mouseClick(d.Button(4), Qt::LeftButton);
    typeInto(d, text, end);
}

} // namespace

TEST(ItemEditDlg, OpensWithTheRowsAndTheTitle)
{
    CMyItemEditDlg d;
    configureAsMarks(d);
    d.SetItems({QStringLiteral("L"), QStringLiteral("R")});
    show(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Mark"));
    EXPECT_EQ(rows(d), QStringList({"L", "R"}));
    EXPECT_EQ(d.List()->objectName(), QStringLiteral("id1007"));
    EXPECT_EQ(d.List()->columnWidth(0), d.List()->viewport()->width() - 20);
    for (int id : {7, 6, 3, 4, 5, 1, 2}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(d.Button(id));
        EXPECT_EQ(d.Button(id)->objectName(), QStringLiteral("id%1").arg(id));
        EXPECT_EQ(d.Button(id)->HotFaceColor(), QColor(24, 24, 24));
    }
    // Move Up and Down follow the selected row.
    d.List()->SelectRow(0);
    EXPECT_FALSE(d.Button(7)->isEnabled());
    EXPECT_TRUE(d.Button(6)->isEnabled());
    d.List()->SelectRow(1);
    EXPECT_TRUE(d.Button(7)->isEnabled());
    EXPECT_FALSE(d.Button(6)->isEnabled());
}

TEST(ItemEditDlg, EndsOfEditsDecideTheRows)
{
    platform::ScriptedMessageBoxService boxes;
    CMyItemEditDlg d;
    configureAsMarks(d);
    d.SetItems({QStringLiteral("CT"), QStringLiteral("XA"), QStringLiteral("US")});
    show(d);

    // A new row left as the placeholder, in any case, goes.
    QTest::mouseClick(d.Button(3), Qt::LeftButton);
    ASSERT_EQ(d.List()->RowCount(), 4);
    ASSERT_TRUE(editor(d));
    EXPECT_EQ(editor(d)->text(), QStringLiteral("Add Here..."));
    EXPECT_EQ(editor(d)->selectedText(), QStringLiteral("Add Here..."));
    typeInto(d, QStringLiteral("add here..."));
    EXPECT_EQ(rows(d), QStringList({"CT", "XA", "US"}));
    EXPECT_TRUE(boxes.calls.empty());

    // ";" removes a new row and keeps an old one's text.
    QTest::mouseClick(d.Button(3), Qt::LeftButton);
    typeInto(d, QStringLiteral("a;b"));
    EXPECT_EQ(rows(d), QStringList({"CT", "XA", "US"}));
    renameRow(d, 1, QStringLiteral("a;b"));
    EXPECT_EQ(rows(d), QStringList({"CT", "XA", "US"}));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("An item name can't contain any of the following characters:\r\n\t ;"));
    EXPECT_EQ(boxes.calls[1].type & platform::MB_ICONMASK, platform::MB_ICONERROR);

    // 17 characters are refused with the length.
    renameRow(d, 1, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(d.List()->Text(1), QStringLiteral("XA"));
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("An item length can't exceed 16 characters."));

    // A change of case alone is not taken; blanks around are trimmed.
    renameRow(d, 0, QStringLiteral("ct"));
    EXPECT_EQ(d.List()->Text(0), QStringLiteral("CT"));
    renameRow(d, 1, QStringLiteral("  MR  "));
    EXPECT_EQ(d.List()->Text(1), QStringLiteral("MR"));
    // Another row's name in another case.
    const std::size_t before = boxes.calls.size();
    renameRow(d, 2, QStringLiteral("mr"));
    EXPECT_EQ(d.List()->Text(2), QStringLiteral("US"));
    ASSERT_EQ(boxes.calls.size(), before + 1);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Do not allow same item."));

    // Escape ends the edit with the text typed, as Enter does.
    renameRow(d, 2, QStringLiteral("Foo"), Qt::Key_Escape);
    EXPECT_EQ(d.List()->Text(2), QStringLiteral("Foo"));
    QTest::mouseClick(d.Button(3), Qt::LeftButton);
    typeInto(d, QStringLiteral("Bar"), Qt::Key_Escape);
    EXPECT_EQ(rows(d), QStringList({"CT", "MR", "Foo", "Bar"}));

    // 10,000 pasted characters are refused by the length, not taken in part.
    renameRow(d, 3, QString(10000, u'x'));
    EXPECT_EQ(d.List()->Text(3), QStringLiteral("Bar"));

    QTest::mouseClick(d.Button(1), Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(d.GetItems(), QStringList({"CT", "MR", "Foo", "Bar"}));
}

TEST(ItemEditDlg, LimitsOfCountAndMoves)
{
    platform::ScriptedMessageBoxService boxes;
    CMyItemEditDlg d;
    configureAsMarks(d);
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << QStringLiteral("M%1").arg(i);
    d.SetItems(hundred);
    show(d);
    QTest::mouseClick(d.Button(3), Qt::LeftButton);
    EXPECT_EQ(d.List()->RowCount(), 100);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Cannot add anymore."));
    EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONWARNING);

    CMyItemEditDlg one;
    configureAsMarks(one);
    one.SetItems({QStringLiteral("L")});
    show(one);
    one.List()->SelectRow(0);
    QTest::mouseClick(one.Button(5), Qt::LeftButton);
    EXPECT_EQ(rows(one), QStringList({"L"}));
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Cannot delete anymore."));
    // Blanking the last mark is refused the same way, and it keeps its text.
    renameRow(one, 0, QStringLiteral("   "));
    EXPECT_EQ(rows(one), QStringList({"L"}));
    EXPECT_EQ(boxes.calls.size(), 3u);
    EXPECT_EQ(boxes.calls.back().text, QStringLiteral("Cannot delete anymore."));

    // Moves carry the text and the selection; none past the ends.
    CMyItemEditDlg m;
    configureAsMarks(m);
    m.SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    show(m);
    m.List()->SelectRow(0);
    QTest::mouseClick(m.Button(7), Qt::LeftButton);
    EXPECT_EQ(rows(m), QStringList({"A", "B", "C"}));
    m.List()->SelectRow(2);
    QTest::mouseClick(m.Button(7), Qt::LeftButton);
    EXPECT_EQ(rows(m), QStringList({"A", "C", "B"}));
    EXPECT_EQ(m.List()->SelectedRow(), 1);
    QTest::mouseClick(m.Button(6), Qt::LeftButton);
    QTest::mouseClick(m.Button(6), Qt::LeftButton);
    EXPECT_EQ(rows(m), QStringList({"A", "B", "C"}));
    EXPECT_EQ(m.List()->SelectedRow(), 2);
}

TEST(ItemEditDlg, OkAfterEmptyingEveryNameHandsAnEmptyListAndCancelNothing)
{
    platform::ScriptedMessageBoxService boxes;
    CMyItemEditDlg d;
    configureAsAeTitles(d);
    d.SetItems({QStringLiteral("STORESCP"), QStringLiteral("PACS")});
    show(d);
    renameRow(d, 1, QString());
    renameRow(d, 0, QStringLiteral("  "));
    EXPECT_EQ(d.List()->RowCount(), 0);
    QTest::mouseClick(d.Button(1), Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_TRUE(d.GetItems().isEmpty());
    EXPECT_TRUE(boxes.calls.empty());

    CMyItemEditDlg c;
    configureAsAeTitles(c);
    c.SetItems({QStringLiteral("PACS")});
    show(c);
    renameRow(c, 0, QStringLiteral("OTHER"));
    QTest::mouseClick(c.Button(2), Qt::LeftButton);
    EXPECT_EQ(c.result(), platform::IDCANCEL);
    EXPECT_EQ(c.GetItems(), QStringList({"PACS"}));
}
