/*
 * Turns the raw bytes of one DICOM element into the text of its Value column. FormatElementValue
 * first rejects elements with nothing to show, then formatByVr picks a path by VR: text values are
 * split at backslashes and parsed one by one, binary values are copied out by size, and
 * character-set texts are decoded as a whole. The parsers return nullopt for a malformed value,
 * which ends as "Invalid Data", while an empty string means there is nothing to show. Line breaks
 * and tabs are taken out last, whatever the path.
 */
#include "dicom/element_value_format.h"

// Qt
#include <QStringList>

// Std
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Local
#include "dicom/dicom_header_rows.h"
#include "platform/dicom/dicom_dictionary.h"
#include "platform/dicom/text_decoder.h"

using platform::dicom::makeVr;
using platform::dicom::VrCode;

namespace {

const QString kInvalidData = QStringLiteral("Invalid Data");

// True for an empty text as well, so callers that need at least one digit check for that
// themselves.
bool isDigits(const QByteArray &text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

unsigned digitsAt(const QByteArray &text, qsizetype from, qsizetype count)
{
    // A range past the end gives an empty piece, which converts to 0. That is how missing months,
    // minutes or seconds become 0.
    return text.mid(from, count).toUInt();
}

// The fraction of a second as its six digits without trailing zeros; empty when zero.
QString fractionText(const QByteArray &digits)
{
    // Padding comes before trimming so that the digits keep their place value: "5" becomes
    // "500000" and then "5", "050" ends as "05", and "000" ends empty. Digits after the sixth are
    // cut, not rounded.
    QString six = QString::fromLatin1(digits.left(6)).leftJustified(6, u'0');
    while (six.endsWith(u'0'))
        six.chop(1);
    return six;
}

// "HHMMSS.FFFFFF" or the old "HH:MM:SS.FFFFFF"; minutes, seconds and fraction may be missing.
std::optional<QString> timeText(QByteArray value)
{
    if (value.contains(':'))
        value.replace(':', "");
    QByteArray fraction;
    if (const qsizetype dot = value.indexOf('.'); dot >= 0) {
        fraction = value.mid(dot + 1);
        value.truncate(dot);
        // A fraction is accepted only after full hours, minutes and seconds: "101530.5" passes,
        // "1015.5" does not.
        if (!isDigits(fraction) || value.size() != 6)
            return std::nullopt;
    }
    // Only whole pairs of digits are accepted: "1015" gives "10:15:00", while "101" is refused.
    if (value.isEmpty() || value.size() % 2 != 0 || value.size() > 6 || !isDigits(value))
        return std::nullopt;
    QString text
        = QString::asprintf("%02u:%02u:%02u", digitsAt(value, 0, 2), digitsAt(value, 2, 2), digitsAt(value, 4, 2));
    if (const QString f = fractionText(fraction); !f.isEmpty())
        text += u'.' + f;
    return text;
}

// "YYYYMMDD" or the old "YYYY.MM.DD"; year, month and day as far as given, 0 for the rest.
std::optional<std::array<unsigned, 3>> dateParts(QByteArray value)
{
    // Dots are dropped only in the exact ten-character form; in any other place they stay and fail
    // the digit check below.
    if (value.size() == 10 && value.at(4) == '.' && value.at(7) == '.')
        value.replace('.', "");
    if (value.isEmpty() || value.size() > 8 || !isDigits(value))
        return std::nullopt;
    return std::array<unsigned, 3> {digitsAt(value, 0, 4), digitsAt(value, 4, 2), digitsAt(value, 6, 2)};
}

std::optional<QString> dateText(const QByteArray &value)
{
    const auto parts = dateParts(value);
    if (!parts)
        return std::nullopt;
    const auto [year, month, day] = *parts;
    // A partial date such as "202403" is valid but has no full day to show, so the result is an
    // empty text and not nullopt, which would make the element "Invalid Data".
    if (year == 0 || month == 0 || day == 0)
        return QString();
    return QString::asprintf("%04u-%02u-%02u", year, month, day);
}

// "YYYYMMDDHHMMSS.FFFFFF&ZZXX"; the UTC offset is not shown.
std::optional<QString> dateTimeText(QByteArray value)
{
    // The later of the two signs starts the UTC offset: "20240315101530+0100" is cut to
    // "20240315101530". This must happen before the split into date and time, as neither parser
    // accepts a sign.
    if (const qsizetype sign = std::max(value.lastIndexOf('+'), value.lastIndexOf('-')); sign > 0)
        value.truncate(sign);
    const auto date = dateParts(value.left(8));
    // A year is the least that is needed. Unlike dateText, missing parts are printed as zeros:
    // "202403" gives "2024-03-00 00:00:00".
    if (!date || value.size() < 4)
        return std::nullopt;
    QString time = QStringLiteral("00:00:00");
    if (value.size() > 8) {
        const auto parsed = timeText(value.mid(8));
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    return QString::asprintf("%04u-%02u-%02u ", (*date)[0], (*date)[1], (*date)[2]) + time;
}

std::optional<QString> ageText(const QByteArray &value)
{
    qsizetype digits = 0;
    while (digits < value.size() && value.at(digits) >= '0' && value.at(digits) <= '9')
        ++digits;
    // At most one character may follow the digits, and nine digits always fit an unsigned long.
    // "045Y" has three digits and one unit letter and gives "45Years".
    if (digits == 0 || digits > 9 || digits + 1 < value.size())
        return std::nullopt;
    QString text = QString::number(value.left(digits).toULong());
    switch (digits < value.size() ? value.at(digits) : '\0') {
    case 'D':
        return text + QStringLiteral("Days");
    case 'W':
        return text + QStringLiteral("Weeks");
    case 'M':
        return text + QStringLiteral("Months");
    case 'Y':
        return text + QStringLiteral("Years");
    default:
        return text;
    }
}

std::optional<QString> decimalText(const QByteArray &value)
{
    bool ok = false;
    // The number is parsed and printed anew, so "1.50" shows as "1.5" and "2.0" as "2".
    const double v = value.toDouble(&ok);
    return ok ? std::optional<QString>(FormatDecimalValue(v)) : std::nullopt;
}

std::optional<QString> integerText(const QByteArray &value)
{
    bool ok = false;
    const qlonglong v = (value.startsWith('+') ? value.mid(1) : value).toLongLong(&ok);
    // Reprinting drops leading zeros and the plus sign: "+007" gives "7". A value beyond 64 bits
    // fails to parse.
    return ok ? std::optional<QString>(QString::number(v)) : std::nullopt;
}

// Each backslash-separated value of a text VR through `parse`; empty values stay empty. nullopt
// when one value does not parse.
template<class Parse> std::optional<QString> joinTextValues(const QByteArray &raw, Parse parse)
{
    QStringList texts;
    for (const QByteArray &part : raw.split('\\')) {
        const QByteArray value = part.trimmed();
        if (value.isEmpty()) {
            // An empty value keeps its place, so the later values do not move up to a wrong
            // position.
            texts << QString();
            continue;
        }
        const std::optional<QString> text = parse(value);
        if (!text)
            return std::nullopt;
        texts << *text;
    }
    return texts.join(u'\\');
}

// Every whole little-endian value of type T in the bytes, each through `format`.
template<class T, class Format> QString joinBinaryValues(const QByteArray &raw, Format format)
{
    QStringList texts;
    // Integer division leaves out an incomplete value at the end: 7 bytes of 16-bit values give 3.
    const qsizetype n = raw.size() / qsizetype(sizeof(T));
    texts.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        T v;
        // Copied because the byte array need not be aligned for T. The copy keeps the byte order,
        // so the result is right on a little-endian machine.
        std::memcpy(&v, raw.constData() + i * sizeof(T), sizeof(T));
        texts << format(v);
    }
    return texts.join(u'\\');
}

QString decodeText(const ElementValue &value, const platform::dicom::TextDecoder *decoder)
{
    QByteArray bytes = value.raw;
    // A NUL pads UI values to an even length; whatever follows the first one is dropped.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    // The backslashes are still inside when the text is decoded. In some multi-byte character sets
    // the backslash byte can be the second half of a character, so splitting first could break it.
    QString text = decoder ? decoder->decode(bytes, value.vr) : QString::fromLatin1(bytes);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    // Leading blanks carry meaning only in the free-text VRs.
    if (value.vr != makeVr('L', 'T') && value.vr != makeVr('S', 'T') && value.vr != makeVr('U', 'T')) {
        qsizetype start = 0;
        while (start < text.size() && text.at(start) == u' ')
            ++start;
        text.remove(0, start);
    }
    return text;
}

// Returns nullopt only when a text value does not parse; a VR without a display gives an empty
// string.
std::optional<QString> formatByVr(const ElementValue &value, const platform::dicom::TextDecoder *decoder)
{
    const QByteArray &raw = value.raw;
    switch (value.vr) {
    case makeVr('A', 'S'):
        return joinTextValues(raw, ageText);
    case makeVr('D', 'A'):
        return joinTextValues(raw, dateText);
    case makeVr('D', 'T'):
        return joinTextValues(raw, dateTimeText);
    case makeVr('T', 'M'):
        return joinTextValues(raw, timeText);
    case makeVr('D', 'S'):
        return joinTextValues(raw, decimalText);
    case makeVr('I', 'S'):
        return joinTextValues(raw, integerText);
    case makeVr('F', 'D'):
        return joinBinaryValues<double>(raw, FormatDecimalValue);
    case makeVr('F', 'L'):
        return joinBinaryValues<float>(raw, [](float v) { return QString::asprintf("%f", double(v)); });
    case makeVr('S', 'L'):
        return joinBinaryValues<std::int32_t>(raw, [](std::int32_t v) { return QString::number(v); });
    case makeVr('U', 'L'):
        return joinBinaryValues<std::uint32_t>(raw, [](std::uint32_t v) { return QString::number(v); });
    case makeVr('S', 'S'):
        return joinBinaryValues<std::int16_t>(raw, [](std::int16_t v) { return QString::number(v); });
    case makeVr('U', 'S'):
    case makeVr('O', 'W'):
        return joinBinaryValues<std::uint16_t>(raw, [](std::uint16_t v) { return QString::number(v); });
    case makeVr('O', 'B'):
    case makeVr('U', 'N'):
        return joinBinaryValues<std::uint8_t>(raw, [](std::uint8_t v) { return QString::asprintf("%02X", v); });
    case makeVr('A', 'T'):
        return joinBinaryValues<std::uint32_t>(raw, [](std::uint32_t v) {
            // Group and element are two 16-bit words, the group first.
            return QString::asprintf("%04X:%04X", unsigned(v & 0xFFFF), unsigned(v >> 16));
        });
    default:
        break;
    }
    // Reached only by VRs without a case above, so sequences and unknown codes end here with an
    // empty text.
    if (!IsDecodedTextVr(value.vr))
        return QString();
    QString text = decodeText(value, decoder);
    // Instance UIDs are left out of the lookup. The text is looked up as a whole, so a list of
    // several UIDs is not split into names.
    if (value.vr == makeVr('U', 'I') && !text.isEmpty() && !DicomHeaderRows::IsInstanceUidTag(value.tag)) {
        if (const std::optional<QString> name = platform::dicom::DicomDictionary::uidName(text))
            text = QStringLiteral("%1 (%2)").arg(text, *name);
    }
    return text;
}

} // namespace

// The gate for character-set decoding in formatByVr. Dates, times and numbers are stored as
// characters too, but have parsers of their own and are not listed.
bool IsDecodedTextVr(VrCode vr)
{
    switch (vr) {
    case makeVr('A', 'E'):
    case makeVr('C', 'S'):
    case makeVr('L', 'O'):
    case makeVr('L', 'T'):
    case makeVr('P', 'N'):
    case makeVr('S', 'H'):
    case makeVr('S', 'T'):
    case makeVr('U', 'T'):
    case makeVr('U', 'I'):
        return true;
    default:
        return false;
    }
}

QString FormatDecimalValue(double value)
{
    // The range is checked before the cast, since converting a double that does not fit an int32
    // is undefined. 2.0 gives "2"; 3000000000 is too large and goes on to to_chars, which gives
    // "3e+09".
    if (std::isfinite(value) && value == std::trunc(value) && value >= std::numeric_limits<std::int32_t>::min()
        && value <= std::numeric_limits<std::int32_t>::max())
        return QString::number(std::int32_t(value));
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString FormatElementValue(const ElementValue &value, const platform::dicom::TextDecoder *decoder)
{
    if (value.length == platform::dicom::kUndefinedLength || value.length > kMaxShownValueLength || value.count == 0
        || value.raw.isEmpty())
        return {};
    QString text = formatByVr(value, decoder).value_or(kInvalidData);
    // The pair goes first: removing line feeds before it would leave the carriage returns behind.
    // A carriage return without a line feed stays in the text.
    text.remove(QStringLiteral("\r\n"));
    text.remove(u'\n');
    text.remove(u'\t');
    text.remove(u'\v');
    text.remove(u'\f');
    return text;
}
