/*
 * Checks how regional date and time patterns become strftime patterns, and how DICOM date and time
 * strings are turned into display text. The format options, the default QLocale and the loaded
 * patterns outlive a single test, so the fixture resets them before and after. The locale tests
 * set the QLocale first, then the two options, then call LoadLocaleDateTimeFormats, and read
 * patterns or formatted values after that.
 */
#include "app/date_time_format.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Restores the ISO patterns after each test: the patterns are process-wide.
class DateTimeFormat : public ::testing::Test
{
protected:
    void SetUp() override { InitDateTimeFormats(); }
    void TearDown() override
    {
        // QLocale::setDefault outlives the test that called it; without this line a German or US
        // locale would still be in force for later tests.
        QLocale::setDefault(QLocale::c());
        InitDateTimeFormats();
    }
};

} // namespace

TEST_F(DateTimeFormat, RegionalPatternsBecomeStrftimePatterns)
{
    // The pattern and the mask part ways on a short year: d/M/yy keeps %y in the pattern, but its
    // mask still asks for YYYY. One or two day or month letters make no difference, so M/d/yyyy
    // gives %m/%d/%Y.
    const struct {
        const char *regional, *pattern, *mask;
    } dates[] = {
        {"M/d/yyyy", "%m/%d/%Y", "MM/DD/YYYY"}, {"dd.MM.yyyy", "%d.%m.%Y", "DD.MM.YYYY"},
        {"yyyy/M/d", "%Y/%m/%d", "YYYY/MM/DD"}, {"d/M/yy", "%d/%m/%y", "DD/MM/YYYY"},
        {"yyyy-MM-dd", "%Y-%m-%d", "YYYY-MM-DD"},
    };
    for (const auto &k : dates) {
        SCOPED_TRACE(k.regional);
        EXPECT_EQ(DatePatternFromRegional(QLatin1String(k.regional)), QLatin1String(k.pattern));
        EXPECT_EQ(DateMaskFromRegional(QLatin1String(k.regional)), QLatin1String(k.mask));
    }
    // The hour comes out as %H for h and H alike, and tt is dropped together with its space at
    // either end of the pattern. The separator survives, as H.mm.ss shows.
    const struct {
        const char *regional, *pattern;
    } times[] = {
        {"h:mm:ss tt", "%H:%M:%S"}, {"HH:mm:ss", "%H:%M:%S"}, {"H.mm.ss", "%H.%M.%S"}, {"tt h:m:s", "%H:%M:%S"},
    };
    for (const auto &k : times) {
        SCOPED_TRACE(k.regional);
        EXPECT_EQ(TimePatternFromRegional(QLatin1String(k.regional)), QLatin1String(k.pattern));
    }
    // Qt's own letters for the day half, the zone and milliseconds.
    EXPECT_EQ(TimePatternFromRegional(RegionalTimeFromQt(QStringLiteral("h:mm:ss AP t"))), QStringLiteral("%H:%M:%S"));
    // The dot has to go with the milliseconds, or the pattern would end in a stray separator.
    EXPECT_EQ(TimePatternFromRegional(RegionalTimeFromQt(QStringLiteral("HH:mm:ss.zzz"))), QStringLiteral("%H:%M:%S"));
    // A month or weekday spelt as a word has no numeric pattern: "d MMM yyyy" once showed "30 04M 1997".
    EXPECT_EQ(DatePatternFromRegional(RegionalDateFromQt(QStringLiteral("d MMM yyyy"))), QStringLiteral("%Y-%m-%d"));
    EXPECT_EQ(DatePatternFromRegional(RegionalDateFromQt(QStringLiteral("dddd, d. MMMM yyyy"))), QStringLiteral("%Y-%m-%d"));
    EXPECT_EQ(DatePatternFromRegional(RegionalDateFromQt(QStringLiteral("dd.MM.yy"))), QStringLiteral("%d.%m.%y"));
}

TEST_F(DateTimeFormat, IsoOptionsIgnoreTheLocale)
{
    // The US short date puts the month first, so a pattern that still followed the locale would
    // show up in the checks below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetDateFormatOption(1);
    SetTimeFormatOption(1);
    LoadLocaleDateTimeFormats();
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2007, 6, 1), QTime(9, 30, 5))), QStringLiteral("2007-06-01 (09:30:05)"));
    EXPECT_EQ(GetDateMaskText(), QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(GetIsoDateTimeFormatString(), QStringLiteral("%Y-%m-%d (%H:%M:%S)"));
}

TEST_F(DateTimeFormat, RegionalOptionsFollowTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetDateFormatOption(0);
    SetTimeFormatOption(0);
    LoadLocaleDateTimeFormats();
    // German short dates are day.month.year; the time is 24-hour with seconds.
    EXPECT_EQ(FormatDate(QDateTime(QDate(2007, 6, 1), QTime(0, 0))).left(6), QStringLiteral("01.06."));
    EXPECT_EQ(GetTimeFormatString(), QStringLiteral("%H:%M:%S"));
    EXPECT_EQ(GetDateTimeFormatString(), GetDateFormatString() + QStringLiteral(" (%H:%M:%S)"));
    EXPECT_EQ(GetIsoDateFormatString(), QStringLiteral("%Y-%m-%d"));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The options set above still hold, so a new load is enough to pick up the US locale. The last
    // ten characters are the eight of 21:30:05 plus two brackets, which shows the 24-hour clock
    // even for a locale that uses AM and PM.
    LoadLocaleDateTimeFormats();
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2007, 6, 1), QTime(21, 30, 5))).right(10), QStringLiteral("(21:30:05)"));
}

TEST_F(DateTimeFormat, DicomDatesAndTimes)
{
    // A day that does not exist gives empty text: 20230230 and 20231301 fail, while 20000229
    // passes as a leap day. The year 99 is refused too, although the calendar has that day. The
    // dot after the eight digits of "20230215." does no harm.
    const struct {
        const char *dicom, *shown;
    } dates[] = {
        {"20230215", "2023-02-15"}, {"20230230", ""}, {"00000000", ""}, {"2023", ""},
        {"2023-10-5", ""},          {"19000101", "1900-01-01"},         {"20231301", ""},
        {"00991231", ""},           {"20000229", "2000-02-29"},         {"20230215.", "2023-02-15"},
    };
    for (const auto &k : dates) {
        SCOPED_TRACE(k.dicom);
        EXPECT_EQ(FormatDicomDate(QLatin1String(k.dicom)), QLatin1String(k.shown));
    }
    // A part out of range turns into zero instead of voiding the time: 2460 has hour 24 and minute
    // 60, so it reads 00:00:00. Missing seconds count as zero and a fraction is cut off, but three
    // digits give empty text.
    const struct {
        const char *dicom, *shown;
    } times[] = {
        {"101530.123", "10:15:30"}, {"2460", "00:00:00"}, {"123", ""}, {"0930", "09:30:00"}, {"235959", "23:59:59"},
        {"256161", "00:00:00"},
    };
    for (const auto &k : times) {
        SCOPED_TRACE(k.dicom);
        EXPECT_EQ(FormatDicomTime(QLatin1String(k.dicom)), QLatin1String(k.shown));
    }
    EXPECT_EQ(FormatDate(QDateTime()), QString());
    EXPECT_EQ(FormatDateTime(QDateTime()), QString());
}
