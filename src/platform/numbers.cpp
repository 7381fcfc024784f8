/*
 * Converts numbers to and from text without consulting the locale, so the decimal separator is a
 * point everywhere. The parsers share one pattern: skip blanks and one sign, read as far as the
 * text forms a number, ignore what follows ("12px" gives 12) and apply the sign last. Their ok may
 * be null and tells only whether a digit was read; a value out of range still sets it true.
 */
#include "platform/numbers.h"

// std
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

// Just the six ASCII blanks; a no-break space, for one, is not skipped and ends the parse.
bool isCBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z')
        return u - 'A' + 10;
    // Larger than every base in use, so a character that is no digit stops the caller's loop just
    // as a digit too big for the base does.
    return 99;
}

// Skips blanks and a sign; returns the position of the first digit candidate.
qsizetype skipBlanksAndSign(QStringView text, bool *negative)
{
    qsizetype i = 0;
    while (i < text.size() && isCBlank(text[i]))
        ++i;
    *negative = false;
    // One sign at most: in "--5" the second one is left standing and no digit is found.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        *negative = text[i] == u'-';
        ++i;
    }
    return i;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    // QString::number never consults the locale.
    return QString::number(value, 'f', decimals);
}

double parseDouble(QStringView text, bool *ok)
{
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    // Holds plain ASCII without the sign, since from_chars takes no leading plus.
    std::string digits;
    bool any = false;
    for (; i < text.size() && isDigit(text[i]); ++i, any = true)
        digits += char(text[i].unicode());
    if (i < text.size() && text[i] == u'.') {
        digits += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, any = true)
            digits += char(text[i].unicode());
    }
    // A digit on either side of the point is enough: "5." and ".5" are read, "." is not.
    if (!any) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    // The exponent is gathered apart and added only once a digit is found, so "2e+" reads as 2.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        if (j < text.size() && isDigit(text[j])) {
            for (; j < text.size() && isDigit(text[j]); ++j)
                exponent += char(text[j].unicode());
            digits += exponent;
        }
    }
    if (ok)
        *ok = true;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the size of the exponent.
        const auto e = digits.find('e');
        const bool negExp = e != std::string::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = negExp ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

qint64 parseInteger(QStringView text, bool *ok)
{
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    quint64 magnitude = 0;
    bool any = false, overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        any = true;
        const unsigned d = text[i].unicode() - '0';
        // Tested before multiplying, as the product could wrap. With magnitude
        // 1844674407370955161, a next digit 5 gives exactly the 64-bit maximum and passes, while 6
        // lowers the limit to 1844674407370955160 and sets overflow.
        if (magnitude > (std::numeric_limits<quint64>::max() - d) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + d;
    }
    if (ok)
        *ok = any;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    // The negative range reaches one further than the positive. Magnitude 9223372036854775808 does
    // not fit a qint64 before negation, so the minimum is returned directly.
    if (negative) {
        if (overflow || magnitude > maxPositive + 1)
            return std::numeric_limits<qint64>::min();
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (overflow || magnitude > maxPositive)
        return std::numeric_limits<qint64>::max();
    return qint64(magnitude);
}

quint32 parseUInt32(QStringView text, int base, bool *ok)
{
    if (base != 2 && base != 8 && base != 16)
        base = 10;
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    // "0x" counts as a prefix only when a hex digit follows; "0x" alone reads as 0.
    if (base == 16 && i + 2 < text.size() && text[i] == u'0'
        && (text[i + 1] == u'x' || text[i + 1] == u'X') && digitValue(text[i + 2]) < 16)
        i += 2;
    quint64 value = 0;
    bool any = false, overflow = false;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            break;
        any = true;
        // value is at most 0xFFFFFFFF here, so a step in base 16 stays far within 64 bits.
        value = value * quint64(base) + quint64(d);
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull; // keep it bounded while the digits run on
        }
    }
    if (ok)
        *ok = any;
    // Overflow wins over the sign: "-4294967296" gives 0xFFFFFFFF too.
    if (overflow)
        return 0xFFFFFFFFu;
    const quint32 v = quint32(value);
    // A minus wraps modulo 2^32: "-1" gives 4294967295.
    return negative ? quint32(0u - v) : v;
}

} // namespace platform
