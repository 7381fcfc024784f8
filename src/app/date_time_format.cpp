/*
 * Keeps the program's date and time patterns in one shared state and formats dates, times and
 * DICOM text with them. InitDateTimeFormats sets ISO-style patterns and must run first; the
 * options are set after it, and LoadLocaleDateTimeFormats then replaces the patterns whose option
 * is 0. Locale formats take two steps: the RegionalFromQt functions reduce Qt's format to plain
 * numeric fields, and the FromRegional functions turn that into percent codes or an input mask.
 * FormatWithPattern finally expands the codes.
 */
#include "app/date_time_format.h"

#include <QLocale>

namespace {

struct Formats {
    int dateOption = 0;
    int timeOption = 0;
    QString date;
    QString time;
    QString dateTime;
    QString mask;
    QString isoDate;
    QString isoDateTime;
};

// The single instance, created on first use. Its strings are empty until InitDateTimeFormats has
// run.
Formats &formats()
{
    static Formats state;
    return state;
}

QString joinDateTime(const QString &date, const QString &time)
{
    return QStringLiteral("%1 (%2)").arg(date, time);
}

// Decimal value with an optional sign, up to the first non-digit; 0 without digits.
int leadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return negative ? -value : value;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Also puts both options back to 0, so an option set before this call is lost.
void InitDateTimeFormats()
{
    Formats &f = formats();
    f.dateOption = 0;
    f.timeOption = 0;
    f.date = QStringLiteral("%Y-%m-%d");
    f.time = QStringLiteral("%H:%M:%S");
    f.dateTime = joinDateTime(f.date, f.time);
    f.mask = QStringLiteral("YYYY-MM-DD");
    f.isoDate = QStringLiteral("%Y-%m-%d");
    f.isoDateTime = QStringLiteral("%Y-%m-%d (%H:%M:%S)");
}

// Only stores the choice; the patterns change at the next LoadLocaleDateTimeFormats.
void SetDateFormatOption(int option)
{
    formats().dateOption = option;
}

void SetTimeFormatOption(int option)
{
    formats().timeOption = option;
}

void LoadLocaleDateTimeFormats()
{
    Formats &f = formats();
    const QLocale locale; // the system locale unless a default was set
    // Pattern and mask come from the same locale text, so their fields stand in the same order.
    // With another option both keep their present values, which are the ISO ones unless an earlier
    // call replaced them.
    if (f.dateOption == 0) {
        const QString shortDate = RegionalDateFromQt(locale.dateFormat(QLocale::ShortFormat));
        f.date = DatePatternFromRegional(shortDate);
        f.mask = DateMaskFromRegional(shortDate);
    }
    if (f.timeOption == 0)
        f.time = TimePatternFromRegional(RegionalTimeFromQt(locale.timeFormat(QLocale::LongFormat)));
    // Joined again on every call, since either half may have changed.
    f.dateTime = joinDateTime(f.date, f.time);
}

QString GetDateFormatString() { return formats().date; }
QString GetTimeFormatString() { return formats().time; }
QString GetDateTimeFormatString() { return formats().dateTime; }
QString GetDateMaskText() { return formats().mask; }
QString GetIsoDateFormatString() { return formats().isoDate; }
QString GetIsoDateTimeFormatString() { return formats().isoDateTime; }

QString FormatWithPattern(const QDateTime &value, const QString &pattern)
{
    if (!value.isValid())
        return QString();
    return FormatWithPattern(value.date(), value.time(), pattern);
}

// Copies the pattern and replaces each percent code. Unlike the QDateTime overload it does not
// check its date and time for validity.
QString FormatWithPattern(const QDate &date, const QTime &time, const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has no code after it and is kept as text.
        if (pattern[i] != u'%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        // The code character is consumed together with its sign, so "%%Y" gives "%Y" as text and
        // not a year.
        const QChar code = pattern[++i];
        switch (code.unicode()) {
        case 'Y': out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')); break;
        case 'y': out += twoDigits(date.year() % 100); break;
        case 'm': out += twoDigits(date.month()); break;
        case 'd': out += twoDigits(date.day()); break;
        case 'H': out += twoDigits(time.hour()); break;
        case 'M': out += twoDigits(time.minute()); break;
        case 'S': out += twoDigits(time.second()); break;
        case '%': out += u'%'; break;
        default:
            // Unknown codes stay readable in the output: "%j" comes out as "%j".
            out += u'%';
            out += code;
        }
    }
    return out;
}

QString FormatDate(const QDateTime &value)
{
    return FormatWithPattern(value, formats().date);
}

QString FormatDateTime(const QDateTime &value)
{
    return FormatWithPattern(value, formats().dateTime);
}

// Reads the first eight characters as YYYYMMDD and ignores the rest. Dotted text such as
// "2024.03.15" yields month 0 from ".0" and therefore an empty result.
QString FormatDicomDate(const QString &dicomDate)
{
    if (dicomDate.size() < 8)
        return QString();
    const QStringView text(dicomDate);
    const int year = leadingInt(text.mid(0, 4));
    const int month = leadingInt(text.mid(4, 2));
    const int day = leadingInt(text.mid(6, 2));
    // A stand-in date would show a day the file does not hold: show nothing instead.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return QString();
    const QDate date(year, month, day);
    // The range test above lets 20230230 pass; the calendar check rejects it.
    if (!date.isValid())
        return QString();
    return FormatWithPattern(date, QTime(0, 0), formats().date);
}

// Needs at least HHMM. Seconds count only from six characters on, and a fraction is ignored:
// "101530.25" is read as 10:15:30. Unlike a bad date, a field out of range becomes 0 and the rest
// is still shown, so "1075" gives 10:00:00.
QString FormatDicomTime(const QString &dicomTime)
{
    if (dicomTime.size() < 4)
        return QString();
    const QStringView text(dicomTime);
    int hour = leadingInt(text.mid(0, 2));
    int minute = leadingInt(text.mid(2, 2));
    int second = dicomTime.size() >= 6 ? leadingInt(text.mid(4, 2)) : 0;
    if (hour < 0 || hour > 23)
        hour = 0;
    if (minute < 0 || minute > 59)
        minute = 0;
    if (second < 0 || second > 59)
        second = 0;
    // The date only fills the parameter; the time pattern has no date codes.
    return FormatWithPattern(QDate::currentDate(), QTime(hour, minute, second), formats().time);
}

// Replaces long fields before short ones, as "yy" would otherwise match twice inside "yyyy".
// "d.M.yy" becomes "%d.%m.%y".
QString DatePatternFromRegional(const QString &shortDate)
{
    QString p = shortDate;
    if (p.contains(QLatin1String("yyyy")))
        p.replace(QLatin1String("yyyy"), QLatin1String("%Y"));
    if (p.contains(QLatin1String("yy")))
        p.replace(QLatin1String("yy"), QLatin1String("%y"));
    p.replace(QLatin1String("MM"), QLatin1String("%m"));
    if (!p.contains(QLatin1String("%m")))
        p.replace(QLatin1String("M"), QLatin1String("%m"));
    p.replace(QLatin1String("dd"), QLatin1String("%d"));
    // Without this test the "d" of a finished "%d" would be replaced again, giving "%%d".
    if (!p.contains(QLatin1String("%d")))
        p.replace(QLatin1String("d"), QLatin1String("%d"));
    return p;
}

QString DateMaskFromRegional(const QString &shortDate)
{
    QString p = shortDate;
    if (p.contains(QLatin1String("yyyy")))
        p.replace(QLatin1String("yyyy"), QLatin1String("YYYY"));
    // A two-digit year also asks for four digits in the mask: "M/d/yy" becomes "MM/DD/YYYY".
    if (p.contains(QLatin1String("yy")))
        p.replace(QLatin1String("yy"), QLatin1String("YYYY"));
    // Tested first, because replacing single letters in "MM" would give "MMMM".
    if (!p.contains(QLatin1String("MM")))
        p.replace(QLatin1String("M"), QLatin1String("MM"));
    p.replace(QLatin1String("dd"), QLatin1String("DD"));
    if (!p.contains(QLatin1String("DD")))
        p.replace(QLatin1String("d"), QLatin1String("DD"));
    return p.toUpper();
}

// Gives a 24-hour pattern even for a 12-hour format, which is why the AM/PM mark can go: "h:mm:ss
// tt" becomes "%H:%M:%S".
QString TimePatternFromRegional(const QString &timeFormat)
{
    QString p = timeFormat;
    p.remove(QLatin1String("tt"));
    p.remove(u' ');
    p.replace(QLatin1String("hh"), QLatin1String("%H"));
    if (!p.contains(QLatin1String("%H")))
        p.replace(QLatin1String("h"), QLatin1String("%H"));
    if (!p.contains(QLatin1String("%H")))
        p.replace(QLatin1String("HH"), QLatin1String("%H"));
    // A finished "%H" contains the letter searched for here; without the test it would become
    // "%%H".
    if (!p.contains(QLatin1String("%H")))
        p.replace(QLatin1String("H"), QLatin1String("%H"));
    p.replace(QLatin1String("mm"), QLatin1String("%M"));
    if (!p.contains(QLatin1String("%M")))
        p.replace(QLatin1String("m"), QLatin1String("%M"));
    p.replace(QLatin1String("ss"), QLatin1String("%S"));
    if (!p.contains(QLatin1String("%S")))
        p.replace(QLatin1String("s"), QLatin1String("%S"));
    return p;
}

// Month names, day names and quoted text have no numeric pattern, so a format like "d MMM yyyy" is
// replaced whole by the ISO order. Others pass unchanged.
QString RegionalDateFromQt(const QString &qtShortDateFormat)
{
    if (qtShortDateFormat.contains(QLatin1String("MMM")) || qtShortDateFormat.contains(QLatin1String("ddd"))
        || qtShortDateFormat.contains(u'\''))
        return QStringLiteral("yyyy-MM-dd");
    return qtShortDateFormat;
}

// Drops quoted text, AM/PM marks, milliseconds and the time zone: "h:mm:ss AP t" is left with two
// trailing spaces, which the last loop cuts to give "h:mm:ss".
QString RegionalTimeFromQt(const QString &qtTimeFormat)
{
    QString out;
    bool quoted = false;
    for (const QChar c : qtTimeFormat) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue; // literal text such as "o'clock" has no place in a numeric time
        if (c == u'A' || c == u'a' || c == u'P' || c == u'p' || c == u't' || c == u'z')
            continue;
        out += c;
    }
    // Separators left dangling by a removed millisecond or zone field.
    while (!out.isEmpty() && !out.back().isLetter())
        out.chop(1);
    return out;
}
