/*
 * Reads, writes and edits date-time text laid out by a format, in which runs of Y, M, D, h, m and
 * s are numeric fields and other characters are literals. parse turns text into a DateTimeValue,
 * and render turns a valid value back into text. Typing, stepping, salvaging and completing all
 * pass through this pair, so clamping and the check for a real date sit in one place. The caller's
 * `now` supplies the components that the format has no field for. Caret positions are taken as
 * indices into the format as well as the text.
 */
#include "ui/ribbon/date_time_mask.h"

// Qt
#include <QDate>
#include <QTime>
// std
#include <algorithm>
#include <limits>

namespace {

struct Range {
    int min;
    int max;
};

// Both ends are inclusive, and seconds use the default branch. Days go to 31 whatever the month,
// so a range check alone does not prove a date real; isRealDate does that.
Range rangeOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'Y': return {1900, 9990};
    case 'M': return {1, 12};
    case 'D': return {1, 31};
    case 'h': return {0, 23};
    case 'm': return {0, 59};
    default: return {0, 59};
    }
}

int &component(DateTimeValue &v, QChar letter)
{
    switch (letter.unicode()) {
    case 'Y': return v.year;
    case 'M': return v.month;
    case 'D': return v.day;
    case 'h': return v.hour;
    case 'm': return v.minute;
    default: return v.second;
    }
}

int componentOf(const DateTimeValue &v, QChar letter)
{
    // The cast only lets the lookup be shared; the component is read and nothing is written.
    return component(const_cast<DateTimeValue &>(v), letter);
}

// A piece of a field: trimmed, not empty, digits with an optional leading sign. Saturates
// instead of overflowing, so 20 digits are just a large number that clamps.
std::optional<long long> parseNumber(const QString &piece)
{
    const QString t = piece.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    if (i >= t.size())
        return std::nullopt;
    long long value = 0;
    constexpr long long kCap = std::numeric_limits<int>::max();
    for (; i < t.size(); ++i) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would not give
        // their value, so only ASCII ones pass.
        if (!t[i].isDigit() || t[i].unicode() > '9')
            return std::nullopt;
        // Capping after each digit keeps the next value * 10 + 9 far inside long long.
        value = std::min(kCap, value * 10 + (t[i].unicode() - '0'));
    }
    return negative ? -value : value;
}

// value + delta wrapped into the range; carry -1 below, +1 above, else 0.
int wrap(int &value, int delta, Range r)
{
    // An overshoot lands on the opposite end and its size is lost, so this is exact only for steps
    // of one: minute 59 + 1 gives 0 with carry 1, and 0 - 1 gives 59 with carry -1.
    value += delta;
    if (value < r.min) {
        value = r.max;
        return -1;
    }
    if (value > r.max) {
        value = r.min;
        return 1;
    }
    return 0;
}

void dayStep(DateTimeValue &v, int delta)
{
    // Lets callers pass the carry of an hour step straight in; no carry leaves the date alone.
    if (delta == 0)
        return;
    // The day first wraps at 31 in every month; the loops below then repair days that the month
    // lacks.
    if (int carry = wrap(v.day, delta, rangeOf(u'D')))
        if (int yearCarry = wrap(v.month, carry, rangeOf(u'M')))
            wrap(v.year, yearCarry, rangeOf(u'Y'));
    if (delta > 0) {
        // 30 April + 1 becomes 31 April, which is not real, so the loop moves on to 1 May.
        while (!QDate::isValid(v.year, v.month, v.day)) {
            if (++v.day > 31) {
                v.day = 1;
                if (++v.month > 12) {
                    v.month = 1;
                    wrap(v.year, 1, rangeOf(u'Y'));
                }
            }
        }
    } else {
        // Day 28 exists in every month, so this ends within three steps.
        while (!QDate::isValid(v.year, v.month, v.day) && v.day > 1)
            --v.day;
    }
}

} // namespace

DateTimeValue DateTimeValue::zero()
{
    DateTimeValue v;
    // Set by hand, without the isRealDate check that of() makes; render clamps each component, so
    // it can still print this value.
    v.valid = true;
    return v;
}

DateTimeValue DateTimeValue::of(int year, int month, int day, int hour, int minute, int second)
{
    // The components are kept even when they form no real date; only the flag tells.
    DateTimeValue v {year, month, day, hour, minute, second, false};
    v.valid = isRealDate(year, month, day, hour, minute, second);
    return v;
}

DateTimeValue DateTimeValue::fromQDateTime(const QDateTime &local)
{
    if (!local.isValid())
        return DateTimeValue();
    const QDate d = local.date();
    const QTime t = local.time();
    return of(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime DateTimeValue::toQDateTime() const
{
    if (!valid)
        return QDateTime();
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

bool DateTimeValue::isRealDate(int year, int month, int day, int hour, int minute, int second)
{
    return QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second);
}

DateTimeMask::DateTimeMask(const QString &format)
    : m_format(format)
{
    // "YYYY-MM-DD" gives fields at 0, 5 and 8 with widths 4, 2 and 2. A change of letter also
    // starts a field, so "hhmm" holds two.
    for (int i = 0; i < m_format.size();) {
        if (!isFieldLetter(m_format[i])) {
            ++i;
            continue;
        }
        Field f {m_format[i], i, 0};
        while (i < m_format.size() && m_format[i] == f.letter)
            ++i;
        f.width = i - f.start;
        m_fields.push_back(f);
    }
}

bool DateTimeMask::isFieldLetter(QChar c)
{
    switch (c.unicode()) {
    case 'Y': case 'M': case 'D': case 'h': case 'm': case 's': return true;
    default: return false;
    }
}

bool DateTimeMask::hasFields() const
{
    return !m_fields.empty();
}

bool DateTimeMask::isFieldAt(int pos) const
{
    return pos >= 0 && pos < m_format.size() && isFieldLetter(m_format[pos]);
}

DateTimeValue DateTimeMask::parse(const QString &text, const DateTimeValue &now) const
{
    // On an early return the result stays invalid but keeps the fields read so far.
    DateTimeValue result = now;
    result.valid = false;
    int at = 0; // consumed from the text's front
    for (int i = 0; i < m_format.size();) {
        const QChar c = m_format[i];
        if (isFieldLetter(c)) {
            int width = 0;
            while (i + width < m_format.size() && m_format[i + width] == c)
                ++width;
            const QString piece = text.mid(at, width);
            const std::optional<long long> number = parseNumber(piece);
            if (!number)
                return result;
            const Range r = rangeOf(c);
            // Out-of-range numbers are clamped, not refused: month 13 becomes 12. 31 February
            // passes this step and is only caught by isRealDate at the end.
            component(result, c) = int(std::clamp<long long>(*number, r.min, r.max));
            // Advances by what was really taken, which is less than the width when the text ends
            // early.
            at += int(piece.size());
            i += width;
        } else {
            if (at >= text.size() || text[at] != c)
                return result;
            ++at;
            ++i;
        }
    }
    result.valid = DateTimeValue::isRealDate(result.year, result.month, result.day, result.hour, result.minute,
                                             result.second);
    return result;
}

std::optional<QString> DateTimeMask::render(const DateTimeValue &value) const
{
    if (!value.valid)
        return std::nullopt;
    QString out;
    for (int i = 0; i < m_format.size();) {
        const QChar c = m_format[i];
        if (!isFieldLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        int width = 0;
        while (i + width < m_format.size() && m_format[i + width] == c)
            ++width;
        const Range r = rangeOf(c);
        // Pads with zeros to the field's width, so month 3 in "MM" gives "03".
        out += QString::number(std::clamp(componentOf(value, c), r.min, r.max)).rightJustified(width, u'0');
        i += width;
    }
    return out;
}

// Gives the format's length when no field follows.
int DateTimeMask::nextFieldPosition(int pos) const
{
    while (pos >= 0 && pos < m_format.size() && !isFieldLetter(m_format[pos]))
        ++pos;
    return pos;
}

DateTimeMask::Edit DateTimeMask::typeMasked(const QString &text, int caret, QChar ch, const DateTimeValue &now) const
{
    Edit edit {text, std::clamp(caret, 0, int(text.size()))};
    // These two characters only move the caret left; the text stays as it is.
    if (ch == u'\b' || ch == u'&') {
        edit.caret = std::max(0, edit.caret - 1);
        return edit;
    }
    if (ch.isDigit() && ch.unicode() <= '9' && edit.caret < text.size() && edit.caret < m_format.size()
        && text[edit.caret] != ch && isFieldAt(edit.caret)) {
        // The digit overwrites one position and the whole text is normalised: typing 1 at position
        // 5 of "2023-05-17" makes month 15, which clamps to "2023-12-17". If the result is no real
        // date, the old text stays.
        QString copy = text;
        copy[edit.caret] = ch;
        if (std::optional<QString> rendered = render(parse(copy, now)))
            edit.text = *rendered;
    }
    // The caret moves on even when the key changed nothing, and it skips literals: from 6 in
    // "YYYY-MM-DD" it goes to 8.
    edit.caret = std::min(int(edit.text.size()), nextFieldPosition(edit.caret + 1));
    return edit;
}

// Expects a delta of 1 or -1, because wrap carries a single unit. Month and year steps leave the
// day alone, so 31 January plus a month is marked invalid and renders to nothing.
DateTimeValue DateTimeMask::stepComponents(DateTimeValue v, QChar letter, int delta)
{
    switch (letter.unicode()) {
    case 'Y':
        wrap(v.year, delta, rangeOf(u'Y'));
        break;
    case 'M':
        if (int carry = wrap(v.month, delta, rangeOf(u'M')))
            wrap(v.year, carry, rangeOf(u'Y'));
        break;
    case 'D':
        dayStep(v, delta);
        break;
    case 'h':
        dayStep(v, wrap(v.hour, delta, rangeOf(u'h')));
        break;
    case 'm':
        if (int carry = wrap(v.minute, delta, rangeOf(u'm')))
            dayStep(v, wrap(v.hour, carry, rangeOf(u'h')));
        break;
    case 's':
        // The carry climbs only as far as needed: 23:59:59 + 1 resets all three and moves the day
        // on.
        if (int carry = wrap(v.second, delta, rangeOf(u's')))
            if (int hourCarry = wrap(v.minute, carry, rangeOf(u'm')))
                dayStep(v, wrap(v.hour, hourCarry, rangeOf(u'h')));
        break;
    default:
        break;
    }
    v.valid = DateTimeValue::isRealDate(v.year, v.month, v.day, v.hour, v.minute, v.second);
    return v;
}

std::optional<QString> DateTimeMask::step(const QString &text, int caret, int delta, const DateTimeValue &now) const
{
    if (caret < 0 || caret > m_format.size())
        return std::nullopt;
    QChar letter;
    // The field under the caret wins, otherwise the one just left of it: caret 4 in "YYYY-MM-DD"
    // is on the dash and steps the year.
    if (isFieldAt(caret))
        letter = m_format[caret];
    else if (isFieldAt(caret - 1))
        letter = m_format[caret - 1];
    else
        return std::nullopt;
    // A text that does not parse has no components to step from.
    const DateTimeValue value = parse(text, now);
    if (!value.valid)
        return std::nullopt;
    // Only the sign of delta counts; a delta of 5 is still one step up.
    return render(stepComponents(value, letter, delta > 0 ? 1 : -1));
}

int DateTimeMask::tabTarget(const QString &text, int selectionEnd) const
{
    if (text.size() < m_format.size())
        return -1;
    int end = selectionEnd;
    if (isFieldAt(selectionEnd)) {
        while (end + 1 < m_format.size() && m_format[end + 1] == m_format[selectionEnd])
            ++end;
    }
    if (end >= m_format.size() - 1)
        return -1;
    // Steps over the field's last character and one separator: from 0 in "YYYY-MM-DD" the field
    // ends at 3 and the target is 5. From the last field the answer is -1.
    return end + 2;
}

std::optional<QString> DateTimeMask::salvage(const QString &text, const DateTimeValue &now) const
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() <= '9')
            digits += c;
    // The digits are poured in order into the field positions, with literals taken from the
    // format: "2023.05.17" becomes "2023-05-17". Surplus digits are dropped; with too few, a field
    // stays empty and parse fails.
    QString laid;
    qsizetype next = 0;
    for (QChar c : m_format) {
        if (!isFieldLetter(c))
            laid += c;
        else if (next < digits.size())
            laid += digits[next++];
    }
    return render(parse(laid, now));
}

std::optional<QString> DateTimeMask::completeFreeEntry(const QString &text, QChar typed, const DateTimeValue &now) const
{
    // Normalising waits until the text is as long as the format, and it is held back after a
    // backspace or a dot.
    if (typed == u'\b' || typed == u'.' || text.size() != m_format.size())
        return std::nullopt;
    return render(parse(text, now));
}
