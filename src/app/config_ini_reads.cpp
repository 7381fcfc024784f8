/*
 * Reads typed values from an ini file with the caller's current value as the fallback, and turns
 * number and list texts into integers. The in-place forms pass the member in as the fallback and
 * store the result back, so a key the file lacks changes nothing. List items go through the same
 * lenient number parser, which never reports an error.
 */
#include "app/config_ini_reads.h"

#include "app/ini.h"

#include <QStringTokenizer>

namespace configread {

QStringList sectionNames(const CIni &ini)
{
    QStringList names;
    ini.ReadSectionNames(&names);
    return names;
}

QStringList keyNames(const CIni &ini, const QString &section)
{
    QStringList names;
    ini.ReadKeyNames(section, &names);
    return names;
}

QString readText(const CIni &ini, const QString &section, const QString &key, const QString &current)
{
    return ini.ReadString(section, key, current);
}

int readInt(const CIni &ini, const QString &section, const QString &key, int current)
{
    return ini.ReadInt(section, key, current, 10);
}

std::uint32_t readUInt(const CIni &ini, const QString &section, const QString &key, std::uint32_t current)
{
    return ini.ReadUInt(section, key, current, 10);
}

int readBool(const CIni &ini, const QString &section, const QString &key, int current)
{
    // The result is 0 or 1 even when the fallback is used: a member holding 2 becomes 1 if the key
    // is missing.
    return ini.ReadBool(section, key, current != 0) ? 1 : 0;
}

double readDouble(const CIni &ini, const QString &section, const QString &key, double current)
{
    return ini.ReadDouble(section, key, current);
}

void readInto(const CIni &ini, const QString &section, const QString &key, QString &member)
{
    member = readText(ini, section, key, member);
}

void readInto(const CIni &ini, const QString &section, const QString &key, int &member)
{
    member = readInt(ini, section, key, member);
}

void readBoolInto(const CIni &ini, const QString &section, const QString &key, int &member)
{
    member = readBool(ini, section, key, member);
}

void readColorInto(const CIni &ini, const QString &section, const QString &key, COLORREF &member)
{
    // The fallback is an empty text, so a missing key is not mistaken for "-1"; it goes on to
    // readUInt, which returns the member itself.
    if (readText(ini, section, key, QString()) == QLatin1String("-1"))
        return;
    member = readUInt(ini, section, key, member);
}

QStringList splitSkipEmpty(const QString &text, const QString &separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

int leadingInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'
                     || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Summed unsigned because overflow then wraps by definition, where a signed sum would be
    // undefined. "4294967295" ends as -1, and parseIdList's cast turns that back into 4294967295.
    std::uint32_t value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i].unicode() - u'0');
    // Negating as unsigned also covers the lowest int: "-2147483648" gives 2147483648, whose
    // negation is the same bit pattern. "-12ab" stops at the letter and gives -12.
    return static_cast<int>(negative ? 0u - value : value);
}

std::vector<std::uint32_t> parseIdList(const QString &text, const QString &separator)
{
    // Walked in place: a user's file may hold millions of ids, and a list of texts would
    // allocate one string for each.
    std::vector<std::uint32_t> ids;
    // An item without leading digits is kept as id 0, not dropped: "12||x" split at "|" gives 12
    // and 0.
    for (const QStringView item : QStringTokenizer(text, separator, Qt::SkipEmptyParts))
        ids.push_back(static_cast<std::uint32_t>(leadingInt(item)));
    return ids;
}

} // namespace configread
