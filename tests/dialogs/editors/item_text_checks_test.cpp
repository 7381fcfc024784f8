// The text checks and messages every list editor shares, as tables.
// GoogleTest
#include <gtest/gtest.h>
// Local
#include "dialogs/editors/item_text_checks.h"
#include "platform/color_ref.h"
#include "platform/message_box_service.h"

using namespace itemtext;

// Runs the shared item checks as direct calls, with no dialog shown: message wording, length and
// character limits, the accepted integer form, button colours, and the outcome of an in-place
// edit. The larger cases are tables whose loops name the current row through SCOPED_TRACE, so one
// failing row is identified and the rest still run. The last test combines the earlier rules:
// EndItemEdit gets the old text, the typed text, the other rows and the settings, and answers with
// an action, a text and a message.
TEST(ItemTextChecks, MessagesNameEachForbiddenCharacterAndTheLength)
{
    // The characters are listed one by one, each after a space, behind a line break and a tab. The
    // three characters '"| therefore come out as " ' \" |" and not as one run.
    EXPECT_EQ(InvalidCharactersMessage(QStringLiteral(";")),
              QStringLiteral("An item name can't contain any of the following characters:\r\n\t ;"));
    EXPECT_EQ(InvalidCharactersMessage(QStringLiteral("'\"|")),
              QStringLiteral("An item name can't contain any of the following characters:\r\n\t ' \" |"));
    EXPECT_EQ(LengthMessage(16), QStringLiteral("An item length can't exceed 16 characters."));
    EXPECT_TRUE(HasInvalidCharacter(QStringLiteral("a|b"), QStringLiteral("'\"|")));
    // An empty set forbids nothing, so the semicolon passes here although other settings refuse
    // it.
    EXPECT_FALSE(HasInvalidCharacter(QStringLiteral("a;b"), QString()));
    // The maximum itself is allowed: with 16 set, 17 characters are too long and 16 are not.
    EXPECT_TRUE(IsTooLong(QString(17, u'x'), 16));
    EXPECT_FALSE(IsTooLong(QString(16, u'x'), 16));
    EXPECT_FALSE(IsTooLong(QString(10000, u'x'), 0)); // no maximum set
}

TEST(ItemTextChecks, IntegerTextsAreExactlyWhatPercentDWrites)
{
    // Only the canonical spelling of a 32-bit signed integer is valid. A plus sign, a leading zero
    // and "-0" are refused although they have a numeric value, and 2147483648 is refused for being
    // one above the largest int.
    const struct {
        const char *text;
        bool valid;
    } cases[] = {{"-40", true},  {"0", true},   {"2147483647", true}, {"-2147483648", true},
                 {"+40", false}, {"040", false}, {"4.5", false},       {"40a", false},
                 {"2147483648", false}, {"", false}, {"-0", false},    {" 40", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidIntegerText(QString::fromLatin1(c.text)), c.valid);
    }
    // Blanks around are trimmed first where a value is read.
    EXPECT_EQ(ItemInteger(QStringLiteral(" 400 ")), 400);
    // Trimming is the only leniency: "04" still fails the strict form, and blanks alone trim to an
    // empty text, which is not a number. Both give nullopt, so a caller can tell bad input from a
    // real 0.
    EXPECT_EQ(ItemInteger(QStringLiteral("04")), std::nullopt);
    EXPECT_EQ(ItemInteger(QStringLiteral("   ")), std::nullopt);
}

TEST(ItemTextChecks, ButtonColoursLightenWithWrapAndKeepTextReadable)
{
    // The hot colour adds 24 to each channel modulo 256: 0x20 becomes 0x38, while 0xF0 gives 0x108
    // and keeps only 0x08. A carry into the neighbouring channel would break the second row.
    const struct {
        platform::ColorRef background, text, hot, shownText;
    } cases[] = {
        {0x000000, 0x000000, 0x181818, 0xFFFFFF}, // same colour: white text
        {0xF0F0F0, 0x000000, 0x080808, 0x000000}, // 0xF0 + 24 wraps to 0x08
        {0x202020, 0x2020FF, 0x383838, 0xFFFFFF}, // 223 apart: too near, white
        {0x000000, 0xFFFFFF, 0x181818, 0xFFFFFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.background);
        // The table holds packed colour values, so inputs are converted before the call and
        // results converted back before they are compared.
        const FlatButtonColors colors
            = EditorButtonColors(platform::colorFromRef(c.background), platform::colorFromRef(c.text));
        EXPECT_EQ(platform::refFromColor(colors.face), c.background);
        EXPECT_EQ(platform::refFromColor(colors.hot), c.hot);
        // The border shares the hot colour, so there is no separate column for it.
        EXPECT_EQ(platform::refFromColor(colors.border), c.hot);
        EXPECT_EQ(platform::refFromColor(colors.text), c.shownText);
    }
}

// A row is new when its text before the edit is the placeholder. That decides what a refusal does:
// a new row is removed, an old one stays with its former text.
TEST(ItemTextChecks, EndOfAnEditDecidesTheRow)
{
    const QString placeholder = QStringLiteral("Add Here...");
    Settings marks;
    marks.invalidCharacters = QStringLiteral(";");
    marks.minItemCount = 1;
    marks.maxItemCount = 100;
    marks.maxItemLength = 16;
    marks.allowSameItem = false;
    // Differs from marks only in accepting duplicates. With it " ct " is taken with its blanks,
    // even though CT is among the other rows; with marks, accepted text is trimmed.
    Settings free = marks;
    free.allowSameItem = true;
    // The texts of the rows not being edited. CT is also the old text in the change-of-case row,
    // which must end without a message, so the row's own text has to be compared before the
    // duplicates are looked up.
    const QStringList others = {QStringLiteral("CT"), QStringLiteral("US")};
    const struct {
        const char *name;
        const char *before, *typed;
        // The count that blank text is held against: with a minimum of 1, an old row may go at 3
        // rows but not at 1. A new row goes even then.
        int rows;
        const Settings *settings;
        EditEnd::Action action;
        const char *text;
        const char *message;
        unsigned icon;
    } cases[] = {
        {"placeholder kept removes the new row", "Add Here...", "Add Here...", 3, &marks, EditEnd::Remove, "", "", 0},
        {"placeholder in another case too", "Add Here...", "add here...", 3, &marks, EditEnd::Remove, "", "", 0},
        {"forbidden character removes a new row", "Add Here...", "a;b", 3, &marks, EditEnd::Remove, "", "An item name", platform::MB_ICONERROR},
        {"forbidden character keeps an old row", "MR", "a;b", 3, &marks, EditEnd::Keep, "", "An item name", platform::MB_ICONERROR},
        {"17 characters refused", "MR", "abcdefghijklmnopq", 3, &marks, EditEnd::Keep, "", "An item length can't exceed 16 characters.", platform::MB_ICONERROR},
        {"16 characters taken", "MR", "abcdefghijklmnop", 3, &marks, EditEnd::SetText, "abcdefghijklmnop", "", 0},
        {"a change of case alone is not taken", "CT", "ct", 3, &marks, EditEnd::Keep, "", "", 0},
        {"another row's text in another case", "MR", "us", 3, &marks, EditEnd::Keep, "", "Do not allow same item.", platform::MB_ICONERROR},
        {"another row's text with blanks around", "MR", " us ", 3, &marks, EditEnd::Keep, "", "Do not allow same item.", platform::MB_ICONERROR},
        {"a new row with another row's text goes", "Add Here...", "CT", 3, &marks, EditEnd::Remove, "", "Do not allow same item.", platform::MB_ICONERROR},
        {"blanks around are trimmed", "XA", "  MR  ", 3, &marks, EditEnd::SetText, "MR", "", 0},
        {"blank removes an old row above the minimum", "MR", "   ", 3, &marks, EditEnd::Remove, "", "", 0},
        {"blank keeps the last row (minimum 1)", "MR", "", 1, &marks, EditEnd::Keep, "", "Cannot delete anymore.", platform::MB_ICONWARNING},
        {"blank removes a new row even at the minimum", "Add Here...", "", 1, &marks, EditEnd::Remove, "", "", 0},
        {"same items allowed: taken as typed", "MR", " ct ", 3, &free, EditEnd::SetText, " ct ", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EditEnd end = EndItemEdit(QString::fromLatin1(c.before), QString::fromLatin1(c.typed), placeholder,
                                        others, c.rows, *c.settings);
        EXPECT_EQ(end.action, c.action);
        // The text column is filled in only for SetText; for Keep and Remove its empty string is a
        // filler and is not compared.
        if (c.action == EditEnd::SetText) {
            EXPECT_EQ(end.text, QString::fromLatin1(c.text));
        }
        // A prefix is enough to recognise the message. An empty prefix would match any text, so
        // rows that expect silence need the separate isEmpty check.
        if (*c.message) {
            EXPECT_TRUE(end.message.text.startsWith(QString::fromLatin1(c.message))) << end.message.text.toStdString();
        } else {
            EXPECT_TRUE(end.message.isEmpty()) << end.message.text.toStdString();
        }
        // Checked for silent rows too, where the icon must be 0.
        EXPECT_EQ(end.message.icon, c.icon);
    }
}
