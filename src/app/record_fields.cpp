/*
 * Turns lists of texts into separator-joined records and back, and parses whole-text numbers. join
 * escapes each field before it adds the separator, so split can cut at every separator it finds
 * and unescape the pieces afterwards; unescaping first would make it cut inside fields.
 */
#include "record_fields.h"

// std
#include <cmath>

namespace recordfields {

namespace {

// The characters an escape may stand for; nothing else is ever decoded, which keeps
// old unescaped texts with a literal "%" intact.
constexpr QStringView kEscapable = u"%\r\n|;@#$,";

bool mustEscape(QChar c, QStringView separator)
{
    // Each character of the separator counts on its own: with "@%#$" a lone "#" becomes "%23", so
    // no part of a field can be taken for part of a separator.
    return c == u'%' || c == u'\r' || c == u'\n' || separator.contains(c);
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

} // namespace

QString escape(QStringView field, QStringView separator)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        if (mustEscape(c, separator)) {
            out += u'%';
            // High digit first: "|" is 0x7C and gives "%7C". Two digits hold codes up to 0xFF,
            // which the permitted separators keep to.
            out += QLatin1Char(kHex[(c.unicode() >> 4) & 0xF]);
            out += QLatin1Char(kHex[c.unicode() & 0xF]);
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(QStringView field)
{
    if (!field.contains(u'%'))
        return field.toString();
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c == u'%' && i + 2 < field.size()) {
            const int hi = hexValue(field[i + 1]);
            const int lo = hexValue(field[i + 2]);
            if (hi >= 0 && lo >= 0) {
                const QChar decoded(char16_t(hi * 16 + lo));
                if (kEscapable.contains(decoded)) {
                    out += decoded;
                    // Steps over the two digits. Decoded text is not read again, so "%257C"
                    // becomes "%7C" and loses only one level.
                    i += 2;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

QString join(const QStringList &fields, QStringView separator)
{
    QString out;
    for (const QString &field : fields) {
        out += escape(field, separator);
        out += separator;
    }
    return out;
}

QStringList split(QStringView record, QStringView separator, bool *unterminated)
{
    QStringList fields;
    qsizetype start = 0;
    while (true) {
        const qsizetype at = record.indexOf(separator, start);
        if (at < 0)
            break;
        fields.append(unescape(record.mid(start, at - start)));
        // The separator must not be empty, since start moves on by its length.
        start = at + separator.size();
    }
    // For "a|b|" start reaches the end after two fields; for "a|b" the "b" is left over. An empty
    // record gives no fields.
    const bool rest = start < record.size();
    if (rest)
        fields.append(unescape(record.mid(start)));
    if (unterminated)
        *unterminated = rest;
    return fields;
}

bool parseInt(QStringView text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

bool parseDouble(QStringView text, double *value)
{
    // QStringView::toDouble reads the C locale whatever the default QLocale is.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace recordfields
