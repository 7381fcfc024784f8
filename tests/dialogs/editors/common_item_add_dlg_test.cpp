// The dialog that names a new item: shown offscreen, typed into and answered with keys.
// GoogleTest
#include <gtest/gtest.h>
// Qt
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
// Local
#include "dialogs/editors/my_common_item_add_dlg.h"
#include "platform/message_box_service.h"
#include "ui/my_flat_color_button.h"

namespace {

// Shown, not run: the test answers as the user would and reads the result.
struct ShownAddDialog {
    // The names and the duplicate test are set before the window is shown. They are parameters
    // because the tests vary just these two.
    explicit ShownAddDialog(const QStringList &names, bool check)
    {
        dialog.SetItemList(names);
        dialog.SetCheckDuplicates(check);
        dialog.SetApplyDefaultFont(true);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Selecting everything first makes the keys replace the "New" the dialog opens with. Real key
    // presses are used so that the limits of the box apply as they would for a user.
    void type(const QString &text)
    {
        dialog.AliasEdit()->selectAll();
        QTest::keyClicks(dialog.AliasEdit(), text);
    }
    CMyCommonItemAddDlg dialog;
};

} // namespace

TEST(CommonItemAddDlg, OpensWithNewSelectedAndNoneFirst)
{
    ShownAddDialog s({QStringLiteral("CT"), QStringLiteral("MR")}, true);
    CMyCommonItemAddDlg &d = s.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New"));
    EXPECT_EQ(d.AliasEdit()->text(), QStringLiteral("New"));
    // The suggested name is selected, so the first key typed replaces it.
    EXPECT_EQ(d.AliasEdit()->selectedText(), QStringLiteral("New"));
    // Object names are "id" followed by the control number, which lets a widget be found by
    // number.
    EXPECT_EQ(d.AliasEdit()->objectName(), QStringLiteral("id1010"));
    QComboBox *combo = d.CopySourceCombo();
    // "None" takes index 0, so the names handed in start at index 1 and two names give three
    // entries.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("CT"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("MR"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(d.OkButton()->objectName(), QStringLiteral("id1008"));
    EXPECT_EQ(d.CancelButton()->objectName(), QStringLiteral("id1009"));
    // Black background: faces black, hot and border 0x181818, white text.
    EXPECT_EQ(d.OkButton()->FaceColor(), QColor(0, 0, 0));
    EXPECT_EQ(d.OkButton()->HotFaceColor(), QColor(24, 24, 24));
    EXPECT_EQ(d.OkButton()->TextColor(), QColor(255, 255, 255));
}

TEST(CommonItemAddDlg, TheAliasTakesSixtyFourCharactersAtMost)
{
    ShownAddDialog s({}, true);
    const QString typed = QString(65, u'a');
    s.type(typed);
    EXPECT_EQ(s.dialog.AliasEdit()->text(), QString(64, u'a'));
    // 10,000 pasted characters keep the first 64 as well.
    s.dialog.AliasEdit()->clear();
    // insert() puts the whole text in at once, as a paste does, and is held to the same maximum
    // length.
    s.dialog.AliasEdit()->insert(QString(10000, u'b'));
    EXPECT_EQ(s.dialog.AliasEdit()->text().size(), 64);
    // Return in the alias box acts as OK, so the name can be confirmed without the mouse.
    QTest::keyClick(s.dialog.AliasEdit(), Qt::Key_Return);
    EXPECT_EQ(s.dialog.result(), 1);
    EXPECT_EQ(s.dialog.GetAlias(), QString(64, u'b'));
    // An untouched source box gives the text "None", not an empty string; callers have to treat
    // that word as no source.
    EXPECT_EQ(s.dialog.GetCopySource(), QStringLiteral("None"));
}

TEST(CommonItemAddDlg, AnswersOfOk)
{
    // The typed name is trimmed first. What is left must not be empty, and with the duplicate test
    // on it must differ from the names in the list regardless of case: " abc " becomes "abc" and
    // collides with "ABC".
    const struct {
        const char *name;
        const char *typed;
        bool check;
        int result;            // 0: still open
        const char *alias;     // with IDOK
        const char *message;   // shown, if any
    } cases[] = {
        {"blanks only: open, silent", "   ", true, 0, "", ""},
        {"same name in another case and blanks: refused", " abc ", true, 0, "", "Do not allow same alias."},
        {"without the test: taken trimmed", " abc ", false, 1, "abc", ""},
        {"a new name", "Dense", true, 1, "Dense", ""},
        {"separators are only text here", "a;b|c", true, 1, "a;b|c", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case starts with no calls. It is declared before the dialog and
        // so is destroyed after it.
        platform::ScriptedMessageBoxService boxes;
        ShownAddDialog s({QStringLiteral("ABC"), QStringLiteral("MR")}, c.check);
        s.type(QString::fromLatin1(c.typed));
        QTest::mouseClick(s.dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(s.dialog.result(), c.result);
        // A QDialog has result 0 until it is closed, and 0 is also its own value for rejected.
        // Visibility is checked too, to prove that the dialog is really still open.
        EXPECT_EQ(s.dialog.isVisible(), c.result == 0);
        if (c.result == 1) {
            // The alias is compared in the accepted cases; for the others the table holds just a
            // placeholder.
            EXPECT_EQ(s.dialog.GetAlias(), QString::fromLatin1(c.alias));
        }
        // An empty message in the table means silence, and then any message box at all is a
        // failure. Blanks alone keep the dialog open without a word.
        if (*c.message) {
            ASSERT_EQ(boxes.calls.size(), 1u);
            EXPECT_EQ(boxes.calls[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(boxes.calls[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
        } else {
            EXPECT_TRUE(boxes.calls.empty());
        }
    }
}

TEST(CommonItemAddDlg, EnterIsOkAndEscapeCancels)
{
    {
        ShownAddDialog s({QStringLiteral("CT"), QStringLiteral("MR")}, true);
        s.type(QStringLiteral("MG"));
        s.dialog.CopySourceCombo()->setCurrentIndex(1);
        // Key_Enter is the key on the number pad, unlike Key_Return in the length test; both must
        // confirm.
        QTest::keyClick(s.dialog.AliasEdit(), Qt::Key_Enter);
        EXPECT_EQ(s.dialog.result(), 1);
        EXPECT_EQ(s.dialog.GetAlias(), QStringLiteral("MG"));
        // Index 1 is "CT", because "None" comes before the names.
        EXPECT_EQ(s.dialog.GetCopySource(), QStringLiteral("CT"));
    }
    {
        ShownAddDialog s({QStringLiteral("CT")}, true);
        s.type(QStringLiteral("MG"));
        QTest::keyClick(s.dialog.AliasEdit(), Qt::Key_Escape);
        // Cancelling ends with IDCANCEL instead of Qt's usual 0, so a caller can tell it from a
        // dialog that was not answered.
        EXPECT_EQ(s.dialog.result(), platform::IDCANCEL);
        EXPECT_FALSE(s.dialog.isVisible());
        // "MG" was typed, but the alias is stored on OK, so nothing is left to read after Escape.
        EXPECT_TRUE(s.dialog.GetAlias().isEmpty());
    }
    {
        // The Cancel button must give the same result as Escape.
        ShownAddDialog s({}, false);
        QTest::mouseClick(s.dialog.CancelButton(), Qt::LeftButton);
        EXPECT_EQ(s.dialog.result(), platform::IDCANCEL);
    }
}
