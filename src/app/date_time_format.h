#pragma once

#include <QDateTime>
#include <QString>

// The process-wide date and time patterns every shown date goes through. Patterns are
// strftime-style: %Y %y %m %d %H %M %S and literal characters.
//
// Start-up order, once the configuration is loaded: InitDateTimeFormats, SetDateFormatOption,
// SetTimeFormatOption, LoadLocaleDateTimeFormats. Read-only afterwards.

// Option 0 takes the user's regional pattern; any other value keeps ISO 8601.
void InitDateTimeFormats();
void SetDateFormatOption(int option);
void SetTimeFormatOption(int option);
void LoadLocaleDateTimeFormats();

QString GetDateFormatString();
QString GetTimeFormatString();
QString GetDateTimeFormatString();
QString GetDateMaskText();
QString GetIsoDateFormatString();
QString GetIsoDateTimeFormatString();

// Empty for an invalid or null value.
QString FormatDate(const QDateTime &value);
QString FormatDateTime(const QDateTime &value);
// A DICOM date "YYYYMMDD"; empty when it is short, zero or names no real day.
QString FormatDicomDate(const QString &dicomDate);
// A DICOM time "HHMM[SS[.ffffff]]", shown in the time pattern; empty when shorter than "HHMM".
QString FormatDicomTime(const QString &dicomTime);

// Rendering of a pattern; also used for the ISO patterns.
QString FormatWithPattern(const QDateTime &value, const QString &pattern);
// The same for a day and a time of day as they stand, with no time zone to consult (a
// wall-clock value read from a file is shown as written, also in a daylight-saving gap).
QString FormatWithPattern(const QDate &date, const QTime &time, const QString &pattern);

// Rewriting of regional patterns (letters y, M, d, h, H, m, s and the day-half designator).
QString DatePatternFromRegional(const QString &shortDate);
QString DateMaskFromRegional(const QString &shortDate);
QString TimePatternFromRegional(const QString &timeFormat);
// Qt writes the day half as "AP"/"ap"/"A"/"a", the zone as "t" and milliseconds as "z": the shown
// time is always 24-hour with seconds and without zone, so those go.
QString RegionalTimeFromQt(const QString &qtTimeFormat);
// The shown date is numeric: a Qt short format that spells the month or the weekday as a word
// ("d MMM yyyy" of the C locale) gives the ISO order "yyyy-MM-dd" instead.
QString RegionalDateFromQt(const QString &qtShortDateFormat);
