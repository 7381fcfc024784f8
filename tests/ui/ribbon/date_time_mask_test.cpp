// GoogleTest
#include <gtest/gtest.h>
// Local
#include "ui/ribbon/date_time_mask.h"

namespace {

// Drives the mask through parsing, rendering, stepping, masked typing, tabbing and rescue of free
// text, and compares the results as plain text. This fixed moment stands in for the current time,
// so the results do not depend on the day of the run. No two of its fields are equal, so a field
// borrowed from it can be told apart in an expected text.
const DateTimeValue kNow = DateTimeValue::of(2024, 6, 15, 12, 34, 56);

// Collapses every invalid value to one word, so a case can expect a failed parse without knowing
// what the other fields hold then.
QString show(const DateTimeValue &v)
{
    if (!v.valid)
        return QStringLiteral("invalid");
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day, v.hour, v.minute, v.second);
}

} // namespace

TEST(DateTimeMask, ParsesByTheFormat)
{
    struct Case {
        const char *name;
        QString format;
        QString text;
        QString expected;
    };
    const QString def = QString::fromLatin1(DateTimeMask::kDefaultFormat);
    // Clamping works field by field, before the date is checked as a whole: month 13 becomes 12
    // and day 45 becomes 31, but 30 February has both fields in range and fails as a date.
    // Separators must match by position, so "99999-01-01" fails at index 4, where a digit stands
    // instead of the dash.
    const Case cases[] = {
        {"out of range fields clamp", def, "2023-13-45 25:61:61", "2023-12-31 23:59:59"},
        {"impossible date", def, "2023-02-30 00:00:00", "invalid"},
        {"leap day", def, "2024-02-29 10:00:00", "2024-02-29 10:00:00"},
        {"text beyond the format is ignored", def, "2024-01-05 10:30:00 and more", "2024-01-05 10:30:00"},
        {"letters in a field", def, "2024-0a-05 10:30:00", "invalid"},
        {"a sign in first place", def, "-024-01-05 10:30:00", "1900-01-05 10:30:00"},
        {"a sign later", def, "20-4-01-05 10:30:00", "invalid"},
        {"wrong separator", def, "2024/01/05 10:30:00", "invalid"},
        {"short text", def, "2024-01-05 10:3", "invalid"},
        {"20 digits", def, "20240105103000123456", "invalid"},
        {"year 99999", def, "99999-01-01 00:00:00", "invalid"},
        {"a year field of 9 digits clamps", "YYYYYYYYY", "000099999", "9990-06-15 12:34:56"},
        {"fields the format lacks come from now", "DD.MM.YYYY", "05.01.2024", "2024-01-05 12:34:56"},
        {"a format without fields", "--", "--", "2024-06-15 12:34:56"},
        {"empty format", "", "anything", "2024-06-15 12:34:56"},
        {"spaces inside a field", def, "2024- 1-05 10:30:00", "2024-01-05 10:30:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(DateTimeMask(c.format).parse(c.text, kNow)), c.expected);
    }
}

TEST(DateTimeMask, RendersZeroFilledAndClamped)
{
    // A run of letters gives the least width, not the exact one: D prints 1 without a zero, mm
    // prints 05, and YY still prints all of 2024.
    DateTimeMask mask(QStringLiteral("D.M.YY h:mm"));
    EXPECT_EQ(mask.render(DateTimeValue::of(2024, 3, 1, 7, 5, 0)), QStringLiteral("1.3.2024 7:05"));
    EXPECT_EQ(DateTimeMask().render(DateTimeValue::of(1850, 1, 1)), QStringLiteral("1900-01-01 00:00:00"));
    // Only single fields are clamped when rendering; a day its month does not have gives no text
    // at all.
    EXPECT_EQ(DateTimeMask().render(DateTimeValue::of(2023, 2, 30)), std::nullopt);
}

TEST(DateTimeMask, StepsWithCarry)
{
    struct Case {
        const char *name;
        QString text;
        int caret;
        int delta;
        std::optional<QString> expected;
    };
    // The caret is an index into "YYYY-MM-DD hh:mm:ss": year 0 to 3, month 5 to 6, day 8 to 9,
    // hour 11 to 12, minute 14 to 15, second 17 to 18. On a separator it belongs to the field
    // before it, so 4 steps the year and 19 the seconds. One second down from the first moment
    // borrows through every field and wraps 1900 to 9990.
    const Case cases[] = {
        {"year 9990 up wraps to 1900", "9990-05-05 00:00:00", 2, +1, "1900-05-05 00:00:00"},
        {"seconds down from the very first moment", "1900-01-01 00:00:00", 18, -1, "9990-12-31 23:59:59"},
        {"day down from 1 March of a leap year", "2024-03-01 00:00:00", 9, -1, "2024-02-29 00:00:00"},
        {"day down from 1 March of a common year", "2023-03-01 00:00:00", 9, -1, "2023-02-28 00:00:00"},
        {"day up from 30 April", "2023-04-30 00:00:00", 8, +1, "2023-05-01 00:00:00"},
        {"day up from 28 February", "2023-02-28 00:00:00", 8, +1, "2023-03-01 00:00:00"},
        {"day up from 31 December", "2023-12-31 00:00:00", 8, +1, "2024-01-01 00:00:00"},
        {"caret at the end steps the seconds", "2024-01-05 10:30:59", 19, +1, "2024-01-05 10:31:00"},
        {"caret after a field steps it", "2024-01-05 10:30:00", 4, +1, "2025-01-05 10:30:00"},
        {"month up carries into the year", "2024-12-05 10:30:00", 5, +1, "2025-01-05 10:30:00"},
        {"month step onto an impossible day changes nothing", "2024-01-31 10:30:00", 5, +1, std::nullopt},
        {"hour up past midnight makes a day step", "2024-02-28 23:00:00", 11, +1, "2024-02-29 00:00:00"},
        {"minute down carries through the hour into the day", "2024-03-01 00:00:00", 14, -1,
         "2024-02-29 23:59:00"},
        {"caret past the format", "2024-01-05 10:30:00", 25, +1, std::nullopt},
        {"a text that does not parse", "2024-0x-05 10:30:00", 2, +1, std::nullopt},
    };
    const DateTimeMask mask;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mask.step(c.text, c.caret, c.delta, kNow), c.expected);
    }
}

TEST(DateTimeMask, TypesInPlace)
{
    struct Case {
        const char *name;
        QString text;
        int caret;
        QChar ch;
        QString expected;
        int caretAfter;
    };
    const QString t = QStringLiteral("2023-02-28 00:00:00");
    // The changed text is clamped like a parsed one: 9 typed at index 5 makes month 92, which
    // becomes 12. A 3 typed at index 8 makes day 38, clamped to 31, which February lacks, so the
    // text stays while the caret still moves.
    const Case cases[] = {
        {"a digit replaces and moves on", t, 2, u'1', "2013-02-28 00:00:00", 3},
        {"a year below 1900 clamps", t, 0, u'1', "1900-02-28 00:00:00", 1},
        {"the last digit of a field jumps over the separator", t, 3, u'4', "2024-02-28 00:00:00", 5},
        {"an impossible day leaves the text", t, 8, u'3', t, 9},
        {"a month clamps to 12", t, 5, u'9', "2023-12-28 00:00:00", 6},
        {"a separator typed over a separator steps over it", t, 4, u'-', t, 5},
        {"backspace moves left and deletes nothing", t, 6, u'\b', t, 5},
        {"a letter moves right", t, 0, u'x', t, 1},
        {"the same digit moves on", t, 0, u'2', t, 1},
        {"typing at the end stays at the end", t, 19, u'5', t, 19},
    };
    const DateTimeMask mask;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DateTimeMask::Edit edit = mask.typeMasked(c.text, c.caret, c.ch, kNow);
        EXPECT_EQ(edit.text, c.expected);
        EXPECT_EQ(edit.caret, c.caretAfter);
    }
}

TEST(DateTimeMask, TabAndSalvage)
{
    const DateTimeMask mask;
    const QString t = QStringLiteral("2024-01-05 10:30:00");
    EXPECT_EQ(mask.tabTarget(t, 0), 5);   // year -> month
    EXPECT_EQ(mask.tabTarget(t, 9), 11);  // day -> hour
    EXPECT_EQ(mask.tabTarget(t, 17), -1); // the last field takes the standard path
    // The text ends before the month starts, so there is no field to go to.
    EXPECT_EQ(mask.tabTarget(QStringLiteral("2024"), 0), -1);

    // Separators are not needed here: the 14 digits fill the fields in order, 4 for the year and 2
    // for each of the others.
    EXPECT_EQ(mask.salvage(QStringLiteral("20240105103000"), kNow), QStringLiteral("2024-01-05 10:30:00"));
    EXPECT_EQ(mask.salvage(QStringLiteral("2024 1 5"), kNow), std::nullopt); // too few digits
    EXPECT_EQ(mask.salvage(QStringLiteral("20240230103000"), kNow), std::nullopt);
    EXPECT_EQ(mask.salvage(QStringLiteral("+-abc"), kNow), std::nullopt);

    // The character is the one just typed. The same full text is accepted after a digit but gives
    // nothing after a backspace.
    EXPECT_EQ(mask.completeFreeEntry(QStringLiteral("2024-01-05 10:30:00"), u'0', kNow),
              QStringLiteral("2024-01-05 10:30:00"));
    EXPECT_EQ(mask.completeFreeEntry(QStringLiteral("2024-01-05 10:30:00"), u'\b', kNow), std::nullopt);
    EXPECT_EQ(mask.completeFreeEntry(QStringLiteral("2024-01-05"), u'5', kNow), std::nullopt);
}
