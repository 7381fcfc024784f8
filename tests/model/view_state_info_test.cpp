/*
 * Checks the text forms of the image and study view states, along with copying and resetting the
 * records that carry them. Building writes the fields into the record's own text member, and
 * parsing reads that member back into the fields, so the tests move only the text from one record
 * to another. Numbers must look the same whatever the locale, short texts are accepted within
 * limits, and a damaged text must leave the record as it was. The starting records differ from the
 * reset values wherever a field wrongly kept or cleared has to show.
 */
#include "model/view_state_info.h"

#include <gtest/gtest.h>

#include <array>

#include "app/german_locale_scope.h"
#include "model/study_info.h"

namespace {

// Fourteen fields, each closed by a separator, in the order in which changedImageState sets them;
// fractions carry six decimals.
constexpr const char *kResetImageState = "0|0|1|0|1.000000|0|0|0|0|999999.000000|*|-1|*|0.000000|";

// A record whose every field differs from its reset value, so that a field the parser
// drops or shifts shows.
KIMAGESTATEInfoEx changedImageState()
{
    KIMAGESTATEInfoEx s;
    s.WindowLow = -1024;
    s.WindowHigh = 3071;
    s.Orientation = 6;
    s.Invert = 1;
    // 2.25, like 1.5 and 0.125 below, is exact in binary and fits six decimals, so it survives the
    // text unchanged and can be compared for equality.
    s.Scale = 2.25;
    s.OffsetX = -13;
    s.OffsetY = 44;
    s.SpecifiedHeight = 512;
    s.Calibrated = 1;
    s.Magnification = 1.5f;
    s.ColorTable = QStringLiteral("16711680,65280,255,");
    s.Reserved = 3;
    s.FilterList = QStringLiteral("3,5,");
    s.UserCalibration = 0.125f;
    return s;
}

} // namespace

TEST(ImageState, RoundTripsEveryFieldUnderBothLocales)
{
    KIMAGESTATEInfoEx edge = changedImageState();
    edge.ColorTable = QString(); // an empty text field keeps its place
    edge.FilterList = QStringLiteral("weird|text;with @%#$ separators\n");
    edge.WindowLow = std::numeric_limits<qint32>::min();
    edge.WindowHigh = std::numeric_limits<qint32>::max();
    const struct
    {
        const char *name;
        KIMAGESTATEInfoEx record;
    } cases[] = {
        {"reset", KIMAGESTATEInfoEx()},
        {"every field changed", changedImageState()},
        {"empty and odd texts, extreme numbers", edge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because building stores the text in the record itself.
        KIMAGESTATEInfoEx written = c.record;
        written.BuildStateString();
        // Separators inside the texts are escaped: exactly one per field.
        EXPECT_EQ(written.ImageState.count(u'|'), KIMAGESTATEInfoEx::kFieldCount);

        // In force until the end of this pass, so the parse below also runs under a locale with a
        // decimal comma.
        GermanLocaleScope german;
        KIMAGESTATEInfoEx writtenInGerman = c.record;
        writtenInGerman.BuildStateString();
        EXPECT_EQ(writtenInGerman.ImageState, written.ImageState);

        // Starts from reset values and receives nothing but the text, so equality proves that
        // every field came through it.
        KIMAGESTATEInfoEx read;
        read.ImageState = written.ImageState;
        ASSERT_TRUE(read.ParseStateString());
        EXPECT_EQ(read, written);
    }
}

TEST(ImageState, ResetRecordWritesTheKnownText)
{
    KIMAGESTATEInfoEx s;
    s.BuildStateString();
    EXPECT_EQ(s.ImageState, QLatin1String(kResetImageState));
    GermanLocaleScope german;
    s.BuildStateString();
    EXPECT_EQ(s.ImageState, QLatin1String(kResetImageState));
}

TEST(ImageState, ParsesShorterTextsAndRejectsDamagedOnes)
{
    // None of these values is a reset value, so a field that is kept can be told from one that is
    // cleared.
    const KIMAGESTATEInfoEx before = changedImageState();
    auto with = [&before](auto change) {
        KIMAGESTATEInfoEx s = before;
        change(s);
        return s;
    };
    struct Case
    {
        const char *name;
        QString text;
        bool ok;
        KIMAGESTATEInfoEx expected;
    };
    // Between five and fourteen fields are accepted. Fields beyond the end of a short text mostly
    // keep their old values, and a refused text changes none, even if the bad field comes last.
    const Case cases[] = {
        {"first five only", QStringLiteral("10|20|3|1|2.5|"), true, with([](KIMAGESTATEInfoEx &s) {
             s.WindowLow = 10;
             s.WindowHigh = 20;
             s.Orientation = 3;
             s.Invert = 1;
             s.Scale = 2.5;
             // Magnification and UserCalibration are the exceptions: when missing they fall back
             // to fixed values, while the offsets stay at -13 and 44 and the height at 512.
             s.Magnification = KIMAGESTATEInfoEx::kNoMagnification;
             s.UserCalibration = 0;
         })},
        {"offset x without y", QStringLiteral("10|20|3|1|2.5|7|"), true, with([](KIMAGESTATEInfoEx &s) {
             s.WindowLow = 10;
             s.WindowHigh = 20;
             s.Orientation = 3;
             s.Invert = 1;
             s.Scale = 2.5;
             s.OffsetX = 7;
             // The offsets go as a pair: once x is given, a missing y becomes 0 instead of keeping
             // 44.
             s.OffsetY = 0;
             s.Magnification = KIMAGESTATEInfoEx::kNoMagnification;
             s.UserCalibration = 0;
         })},
        {"thirteen fields, last without separator", QStringLiteral("1|2|3|0|1.0|4|5|6|0|2.0|*|-1|9,8"), true,
         with([](KIMAGESTATEInfoEx &s) {
             s.WindowLow = 1;
             s.WindowHigh = 2;
             s.Orientation = 3;
             s.Invert = 0;
             s.Scale = 1.0;
             s.OffsetX = 4;
             s.OffsetY = 5;
             s.SpecifiedHeight = 6;
             s.Calibrated = 0;
             s.Magnification = 2.0f;
             s.ColorTable = QStringLiteral("*");
             s.Reserved = -1;
             // The last field counts even without a closing separator.
             s.FilterList = QStringLiteral("9,8");
             s.UserCalibration = 0;
         })},
        {"empty text field keeps its place", QStringLiteral("0|0|1|0|1.0|0|0|0|0|5.0||7|*|0.5|"), true,
         with([](KIMAGESTATEInfoEx &s) {
             // All fourteen fields are present, so nothing of the old record remains; the expected
             // record starts from reset values.
             s = KIMAGESTATEInfoEx();
             s.Magnification = 5.0f;
             s.ColorTable = QString();
             s.Reserved = 7;
             s.UserCalibration = 0.5f;
         })},
        {"four fields", QStringLiteral("10|20|3|1|"), false, before},
        {"fifteen fields", QStringLiteral("0|0|1|0|1.0|0|0|0|0|1.0|*|-1|*|0.0|9|"), false, before},
        {"letters in a number", QStringLiteral("10|2O|3|1|2.5|"), false, before},
        {"decimal comma", QStringLiteral("10|20|3|1|2,5|"), false, before},
        {"empty number", QStringLiteral("10||3|1|2.5|"), false, before},
        {"orientation beyond a byte", QStringLiteral("10|20|300|1|2.5|"), false, before},
        {"bad number late in the text", QStringLiteral("0|0|1|0|1.0|0|0|0|0|1.0|*|-1|*|x|"), false, before},
        {"empty text changes nothing", QString(), true, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KIMAGESTATEInfoEx s = before;
        s.ImageState = c.text;
        KIMAGESTATEInfoEx expected = c.expected;
        // Parsing leaves the text itself alone, whether it is accepted or not.
        expected.ImageState = c.text;
        EXPECT_EQ(s.ParseStateString(), c.ok);
        EXPECT_EQ(s, expected);
    }
}

TEST(ImageState, ColourTableAndFilterList)
{
    KIMAGESTATEInfoEx s;
    // Room for 256 colours of three bytes.
    std::array<unsigned char, 768> table{};
    EXPECT_FALSE(s.HasColorTable());
    EXPECT_FALSE(s.ParseColorTable(table.data()));
    // The 42 shows that a record without a filter list empties the target and still succeeds,
    // whereas a missing colour table counts as failure.
    QList<int> filters{42};
    EXPECT_FALSE(s.HasFilterList());
    EXPECT_TRUE(s.ParseFilterList(&filters));
    EXPECT_TRUE(filters.isEmpty());
    EXPECT_FALSE(s.ParseFilterList(nullptr));

    s.ColorTable = QStringLiteral("16711680, 65280 ,255");
    ASSERT_TRUE(s.ParseColorTable(table.data()));
    // Each number splits into three bytes, highest first: 16711680 is 0xFF0000 and gives FF 00 00.
    // Blanks around a number do no harm.
    const std::array<unsigned char, 9> expected{0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), table.begin()));

    // 300 entries: only 256 fit; an entry after an empty entry is not read.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QString::number(i + 1);
    s.ColorTable = many.join(u',');
    table.fill(0);
    ASSERT_TRUE(s.ParseColorTable(table.data()));
    // Entry 255 holds 256, or 0x000100, so the last byte of the table is 0 and the one before it
    // is 1.
    EXPECT_EQ(table[3 * 255 + 2], 256 & 0xFF);
    EXPECT_EQ(table[3 * 255 + 1], 256 >> 8);

    s.ColorTable = QStringLiteral("255,,65280");
    // The filler 7 is a byte none of these colours would write, so untouched places can be
    // recognised.
    table.fill(7);
    ASSERT_TRUE(s.ParseColorTable(table.data()));
    EXPECT_EQ(table[2], 255);
    EXPECT_EQ(table[4], 7) << "nothing read after the empty entry";

    s.ColorTable = QStringLiteral("255,red");
    table.fill(7);
    EXPECT_FALSE(s.ParseColorTable(table.data()));
    // The valid 255 in front is not written either: the table changes only if the whole text can
    // be read.
    EXPECT_EQ(table[2], 7);

    s.FilterList = QStringLiteral("3,5");
    ASSERT_TRUE(s.ParseFilterList(&filters));
    EXPECT_EQ(filters, (QList<int>{3, 5}));
    s.FilterList = QStringLiteral("3,x");
    EXPECT_FALSE(s.ParseFilterList(&filters));
    // The same holds for filters: the 3 read before the bad entry does not replace the earlier
    // list.
    EXPECT_EQ(filters, (QList<int>{3, 5}));
}

TEST(StudyState, WritesEightFieldsAndReadsThemBack)
{
    KSTUDYSTATEInfoEx reset;
    reset.BuildStateString();
    EXPECT_EQ(reset.StateText, QStringLiteral("1|1|0|1|-1|1|0|0|"));

    KSTUDYSTATEInfoEx changed;
    // The key is not part of the text; the eight fields written start with LayoutStatus1.
    changed.StudyKey = 7;
    changed.LayoutStatus1 = 2;
    changed.LayoutStatus2 = 3;
    changed.ViewMode = 60;
    changed.DisplayFlag1 = 0;
    changed.DisplayValue = 12;
    changed.CollectorFlag = 0;
    changed.DisplayStatus = 255;
    changed.LayoutValue = -4;
    GermanLocaleScope german;
    changed.BuildStateString();
    EXPECT_EQ(changed.StateText, QStringLiteral("2|3|60|0|12|0|255|-4|"));

    struct Case
    {
        const char *name;
        QString text;
        bool ok;
        KSTUDYSTATEInfoEx expected;
    };
    // Fields after the third keep the values of the changed record; unlike the image state, none
    // falls back to a fixed value here.
    KSTUDYSTATEInfoEx three = changed;
    three.LayoutStatus1 = 1;
    three.LayoutStatus2 = 1;
    three.ViewMode = 0;
    const Case cases[] = {
        {"all eight", changed.StateText, true, changed},
        {"first three only", QStringLiteral("1|1|0|"), true, three},
        {"nine fields", QStringLiteral("2|3|60|0|12|0|255|-4|1|"), false, KSTUDYSTATEInfoEx()},
        {"byte out of range", QStringLiteral("2|3|600|"), false, KSTUDYSTATEInfoEx()},
        {"not a number", QStringLiteral("2|x|"), false, KSTUDYSTATEInfoEx()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted texts start from the changed record, so kept fields show; refused ones start
        // from reset values, so a leading 2 that was stored before the error would show.
        KSTUDYSTATEInfoEx s = c.ok ? changed : KSTUDYSTATEInfoEx();
        s.StateText = c.text;
        KSTUDYSTATEInfoEx expected = c.expected;
        expected.StateText = c.text;
        EXPECT_EQ(s.ParseStateString(), c.ok);
        EXPECT_EQ(s, expected);
    }
}

TEST(ViewStateRecords, ImageStateSharesTheReviewRecordAndCopiesWhole)
{
    KDcmDirImageStateInfo handed;
    // Assigns the image state part only; the keys and hand-over texts are set one by one below.
    static_cast<KIMAGESTATEInfoEx &>(handed) = changedImageState();
    handed.InstanceKey = 4;
    handed.SeriesKey = 5;
    handed.StudyKey = 6;
    // Contains the field separator, so the copy and the encoding meet a text that could be split
    // wrongly.
    handed.Annotation = QStringLiteral("Text|1|;");
    handed.FileName = QStringLiteral("IMG0001");
    EXPECT_TRUE(handed.HasKeys());

    KDcmDirImageStateInfo copy;
    copy.CopyFrom(handed);
    EXPECT_EQ(copy, handed);

    // What the collector hands to the review table is the seven-field base part.
    const _REVIEW_IMAGE_INFO_ &review = handed;
    _REVIEW_IMAGE_INFO_ decoded;
    ASSERT_EQ(decoded.Decode(review.Encode()), 1);
    EXPECT_EQ(decoded, review);

    KIMAGESTATEInfoEx &base = copy;
    base.Reset();
    // Compared through the base type, since the whole record still differs by its keys and texts.
    EXPECT_EQ(static_cast<const KIMAGESTATEInfoEx &>(copy), KIMAGESTATEInfoEx());
    EXPECT_EQ(copy.FileName, QStringLiteral("IMG0001")) << "the image state reset keeps the hand-over texts";
}

TEST(StudyRecords, ResetIndexesTouchesOnlyTheIndexes)
{
    KSTUDYInfoEx study;
    study.Keys = {12, 3};
    study.Texts1[3] = QStringLiteral("1.2.3");
    study.StudyDateTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
    study.Counts = {1, 2, 3, 4, 5, 6};
    study.Indexes = {8, 9};
    // Copied before the call with only the indexes altered, so the comparison also covers every
    // member that must stay.
    KSTUDYInfoEx expected = study;
    expected.Indexes = {-1, -1};
    study.ResetIndexes();
    EXPECT_EQ(study, expected);

    // Called through the base reference on purpose: without virtual dispatch the extended members
    // would keep their values.
    KSTUDYInfo &base = study;
    base.Reset();
    EXPECT_EQ(study, KSTUDYInfoEx()) << "the virtual reset reaches the extended members";
    EXPECT_TRUE(study.StudyDateTime.isNull());
}
