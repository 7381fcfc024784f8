/*
 * Checks that texts joined into one record come back unchanged when it is split, and that numbers
 * are read from whole texts only. join() ends each field with the separator and escapes what would
 * be mistaken for one, along with line breaks; split() reverses this and reports whether the last
 * field lacked its separator. The same split() must also read records that were written without
 * escapes.
 */
#include "app/record_fields.h"

#include <gtest/gtest.h>

namespace {

struct SeparatorCase
{
    const char *name;
    QStringView separator;
};

// The views own no text, they refer to the constants in recordfields. The name only labels a
// failure.
const SeparatorCase kSeparators[] = {
    {"bar", recordfields::kBar},
    {"semicolon", recordfields::kSemicolon},
    {"review", recordfields::kReviewSeparator},
};

// Texts a user could type into an annotation, chosen to break a naive record.
const QStringList kNastyFields = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("a|b|c"),
    QStringLiteral("x;y;"),
    QStringLiteral("@%#$"),
    QStringLiteral("ends with @"),
    QStringLiteral("%#$ starts like the separator's tail"),
    QStringLiteral("50% stenosis, %25 already looks escaped, %zz, %"),
    QStringLiteral("line one\nline two\r\nline three\r"),
    QStringLiteral("Größe Ø 3,5 mm — 肺結節 — Ŝajno — مرحبا"),
    QStringLiteral("  leading and trailing blanks  "),
    QStringLiteral("|;@%#$\r\n|"),
};

} // namespace

TEST(RecordFields, JoinThenSplitGivesBackEveryFieldForEverySeparator)
{
    for (const SeparatorCase &c : kSeparators) {
        SCOPED_TRACE(c.name);
        const QString record = recordfields::join(kNastyFields, c.separator);
        EXPECT_FALSE(record.contains(u'\n'));
        EXPECT_FALSE(record.contains(u'\r'));
        // One separator per field: nothing inside a text can add or hide one.
        EXPECT_EQ(record.count(c.separator), kNastyFields.size());
        EXPECT_TRUE(record.endsWith(c.separator));

        // Starts as true so that the check below passes only if split() writes false. The first
        // field is a null QString, which compares equal to an empty one, so the two are not told
        // apart here.
        bool unterminated = true;
        EXPECT_EQ(recordfields::split(record, c.separator, &unterminated), kNastyFields);
        EXPECT_FALSE(unterminated);
    }
}

// A whole record becomes one field of another. Splitting the outer one must return the inner
// record with its own escapes still in place, or the second split would cut "note: a;b" in two.
// "100%@%#$" holds the outer separator, which must not end the outer field early.
TEST(RecordFields, NestedRecordsUndoOneLevelAtATime)
{
    const QStringList inner = {QStringLiteral("note: a;b"), QStringLiteral("100%@%#$")};
    const QString annotations = recordfields::join(inner, recordfields::kSemicolon);
    const QStringList outer = {QStringLiteral("12"), annotations, QString()};
    const QString review = recordfields::join(outer, recordfields::kReviewSeparator);

    const QStringList back = recordfields::split(review, recordfields::kReviewSeparator);
    ASSERT_EQ(back, outer);
    EXPECT_EQ(recordfields::split(back[1], recordfields::kSemicolon), inner);
}

TEST(RecordFields, SplitReadsRecordsWrittenWithoutEscapes)
{
    struct Case
    {
        const char *name;
        QString record;
        QStringView separator;
        QStringList fields;
        bool unterminated;
    };
    // A separator ends a field rather than standing between two, so "|||" is three empty fields,
    // not four. Text after the last one is still returned as a field but sets the flag, as "tail"
    // does; an empty record has no fields and does not set it. A '%' that begins no escape of
    // join() stays as it is, so "%41%20" is not decoded.
    const Case cases[] = {
        {"empty fields keep their place", QStringLiteral("a||b|"), recordfields::kBar,
         {QStringLiteral("a"), QString(), QStringLiteral("b")}, false},
        {"only separators", QStringLiteral("|||"), recordfields::kBar, {QString(), QString(), QString()}, false},
        {"literal percent signs", QStringLiteral("50% done;%;100%;"), recordfields::kSemicolon,
         {QStringLiteral("50% done"), QStringLiteral("%"), QStringLiteral("100%")}, false},
        {"percent before hex that is no escape", QStringLiteral("%41%20;"), recordfields::kSemicolon,
         {QStringLiteral("%41%20")}, false},
        {"review record with empty texts", QStringLiteral("12@%#$3@%#$7@%#$@%#$@%#$@%#$@%#$"),
         recordfields::kReviewSeparator,
         {QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("7"), QString(), QString(), QString(), QString()},
         false},
        {"text after the last separator", QStringLiteral("1|2|tail"), recordfields::kBar,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("tail")}, true},
        {"empty record", QString(), recordfields::kBar, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the opposite value makes a split() that never sets the flag fail in each
        // row.
        bool unterminated = !c.unterminated;
        EXPECT_EQ(recordfields::split(c.record, c.separator, &unterminated), c.fields);
        EXPECT_EQ(unterminated, c.unterminated);
    }
}

TEST(RecordFields, NumbersParseWholeTextsOnly)
{
    struct Case
    {
        const char *name;
        QString text;
        bool intOk;
        int intValue;
        bool doubleOk;
        double doubleValue;
    };
    // Blanks around a number are accepted, other leftover text is not. 2147483648 is one more than
    // a 32-bit int holds, so only the double parse takes it. The 0 in a refused row is a filler
    // and is not compared.
    const Case cases[] = {
        {"plain", QStringLiteral("42"), true, 42, true, 42.0},
        {"blanks and sign", QStringLiteral("  -7 "), true, -7, true, -7.0},
        {"plus sign", QStringLiteral("+3"), true, 3, true, 3.0},
        {"leading zero", QStringLiteral("07"), true, 7, true, 7.0},
        {"decimal point", QStringLiteral("2.5"), false, 0, true, 2.5},
        {"decimal comma", QStringLiteral("2,5"), false, 0, false, 0},
        {"exponent", QStringLiteral("1e3"), false, 0, true, 1000.0},
        {"trailing letters", QStringLiteral("12abc"), false, 0, false, 0},
        {"letters", QStringLiteral("abc"), false, 0, false, 0},
        {"empty", QString(), false, 0, false, 0},
        {"int overflow", QStringLiteral("2147483648"), false, 0, true, 2147483648.0},
        {"not finite", QStringLiteral("inf"), false, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // -99 is in no row, so finding it afterwards shows that a refused text left the caller's
        // variable untouched.
        int i = -99;
        double d = -99;
        EXPECT_EQ(recordfields::parseInt(c.text, &i), c.intOk);
        EXPECT_EQ(i, c.intOk ? c.intValue : -99);
        EXPECT_EQ(recordfields::parseDouble(c.text, &d), c.doubleOk);
        EXPECT_DOUBLE_EQ(d, c.doubleOk ? c.doubleValue : -99);
    }
}
