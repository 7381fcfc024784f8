/*
 * Reads and writes profile values by section and key, converting between text and integers,
 * booleans, doubles and hex bytes. Each access builds a platform::Profile from the stored path, so
 * a changed path applies from the next call. Number and boolean reads go through
 * ReadStringToBuffer, which itself uses ReadStringAlloc. Lines and names can also be returned as
 * double-null lists, where a NUL ends each item and one more ends the list. ForEachListItem walks
 * such lists, and ReadKeyNameList uses it with CollectKeyName to cut the keys out of a section's
 * lines.
 */
#include "app/ini.h"

// std
#include <algorithm>
#include <vector>

// Project
#include "platform/numbers.h"
#include "platform/profile.h"

namespace {

// Numeric reads look at this many characters of a value, as they always have.
constexpr int kNumberCapacity = 64;

// Counts up to the first NUL with no upper bound, so the text must be terminated.
qsizetype lengthOf(const QChar *text)
{
    qsizetype n = 0;
    while (!text[n].isNull())
        ++n;
    return n;
}

bool isTrimmedBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Copies a double-null list into a caller's buffer of `capacity` characters.
// Returns the list's length without the final NUL, or capacity - 2 when it was cut.
int copyList(const QString &list, QChar *buffer, int capacity)
{
    if (capacity <= 0)
        return 0;
    if (capacity == 1) {
        buffer[0] = QChar();
        return 0;
    }
    // The size includes both closing NULs. Items "a" and "b" make 5 characters, fit a buffer of 5
    // and return 4; a buffer of 4 receives "a", NUL, NUL, NUL and returns 2.
    if (list.size() <= capacity) {
        std::copy(list.begin(), list.end(), buffer);
        return int(list.size()) - 1;
    }
    std::copy(list.begin(), list.begin() + (capacity - 2), buffer);
    buffer[capacity - 2] = QChar();
    buffer[capacity - 1] = QChar();
    return capacity - 2;
}

QString doubleNullList(const QStringList &items)
{
    QString list;
    for (const QString &item : items) {
        list += item;
        list += QChar();
    }
    list += QChar();
    // With no items the line above adds just one NUL; the second keeps the double ending.
    if (items.isEmpty())
        list += QChar();
    return list;
}

// The measuring reads report what the buffer must hold as "length + 2", which is one
// more than the list needs; callers only use it to size a buffer.
int measuredCapacity(const QString &list)
{
    return int(list.size()) - 1 + 2;
}

} // namespace

CIni::CIni() = default;

CIni::CIni(const QString &path)
    : m_path(path)
{
}

CIni::~CIni() = default;

void CIni::SetPath(const QString &path)
{
    // A null path turns a path already set into an empty one, but leaves a path that was never set
    // null.
    if (path.isNull()) {
        if (!m_path.isNull())
            m_path = QStringLiteral("");
        return;
    }
    m_path = path;
}

QString CIni::ReadString(const QString &section, const QString &key,
                         const QString &defaultValue) const
{
    return ReadStringAlloc(section, key, defaultValue);
}

QByteArray CIni::ReadStringBytes(const QString &section, const QString &key,
                                 const QString &defaultValue) const
{
    return ReadBytesAlloc(section, key, defaultValue);
}

QString CIni::ReadStringAlloc(const QString &section, const QString &key,
                              const QString &defaultValue) const
{
    // Turns a null default into an empty string, so the fallback is never null.
    const QString fallback = defaultValue.isNull() ? QStringLiteral("") : defaultValue;
    if (section.isNull() || key.isNull())
        return fallback;
    return platform::Profile(m_path).value(section, key, fallback);
}

QByteArray CIni::ReadBytesAlloc(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    const QByteArray fallback = defaultValue.toUtf8();
    if (section.isNull() || key.isNull())
        return fallback;
    return platform::Profile(m_path).valueBytes(section, key, fallback);
}

int CIni::ReadStringToBuffer(const QString &section, const QString &key, QChar *buffer,
                             int capacity, const QString &defaultValue) const
{
    if (!buffer || capacity < 0)
        return 0;
    // Clears capacity + 1 characters, so the buffer needs one more slot than the capacity passed
    // in. That extra slot keeps a value of full length terminated.
    std::fill(buffer, buffer + capacity + 1, QChar());
    const QString value = ReadStringAlloc(section, key, defaultValue);
    const int n = std::min(int(value.size()), capacity);
    std::copy(value.begin(), value.begin() + n, buffer);
    return n;
}

int CIni::ReadInt(const QString &section, const QString &key, int defaultValue, int base) const
{
    // The default passes through unsigned and back, so a negative default such as -1 returns
    // unchanged.
    return int(ReadUInt(section, key, quint32(defaultValue), base));
}

quint32 CIni::ReadUInt(const QString &section, const QString &key, quint32 defaultValue,
                       int base) const
{
    QChar text[kNumberCapacity + 1];
    const int n = ReadStringToBuffer(section, key, text, kNumberCapacity);
    // Only a missing or empty value gives the default; other text goes to the parser, whatever it
    // contains.
    if (n == 0)
        return defaultValue;
    return platform::parseUInt32(QStringView(text, n), NormalizeBase(base));
}

bool CIni::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    QChar text[kNumberCapacity + 1];
    const int n = ReadStringToBuffer(section, key, text, kNumberCapacity);
    return TextToBool(QStringView(text, n), defaultValue);
}

double CIni::ReadDouble(const QString &section, const QString &key, double defaultValue) const
{
    QChar text[kNumberCapacity + 1];
    const int n = ReadStringToBuffer(section, key, text, kNumberCapacity);
    if (n == 0)
        return defaultValue;
    return platform::parseDouble(QStringView(text, n));
}

int CIni::ReadHexBlock(const QString &section, const QString &key, quint8 *bytes, int size,
                       int offset) const
{
    const QString value = ReadStringAlloc(section, key, QStringLiteral(""));
    // Two digits make one byte and an odd last digit is not counted: "0A1BF" holds 2 bytes, and
    // offset 1 leaves one, 0x1B.
    const int available = int(value.size() / 2);
    if (offset < 0 || available <= offset)
        return 0;
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    // One character that is not a hex digit rejects the whole value, even when it lies outside the
    // requested range.
    if (std::any_of(value.begin(), value.end(), [&](QChar c) { return hex(c) < 0; }))
        return 0;
    // A null buffer asks for the number of bytes from offset to the end; size is ignored in that
    // case.
    if (!bytes)
        return available - offset;
    const int count = std::max(0, std::min(available - offset, size));
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 2 * qsizetype(offset + i);
        bytes[i] = quint8(hex(value[at]) * 16 + hex(value[at + 1]));
    }
    return count;
}

void CIni::ReadSectionNames(QStringList *names) const
{
    if (!names)
        return;
    *names = platform::Profile(m_path).sectionNames();
}

void CIni::ReadKeyNames(const QString &section, QStringList *keys) const
{
    if (!keys)
        return;
    // Clearing first means a null section yields an empty list rather than the caller's old
    // contents.
    keys->clear();
    // Straight from the parsed file: going through the double-null buffers built every
    // line of the section four times over.
    if (!section.isNull())
        *keys = platform::Profile(m_path).keyNames(section);
}

int CIni::ReadSectionLines(const QString &section, QChar *buffer, int capacity) const
{
    if (buffer && capacity > 0)
        buffer[0] = QChar();
    if (section.isNull())
        return 0;
    const QString list = doubleNullList(platform::Profile(m_path).sectionLines(section));
    return buffer ? copyList(list, buffer, capacity) : measuredCapacity(list);
}

int CIni::ReadSectionNameList(QChar *buffer, int capacity) const
{
    const QString list = doubleNullList(platform::Profile(m_path).sectionNames());
    return buffer ? copyList(list, buffer, capacity) : measuredCapacity(list);
}

int CIni::ReadKeyNameList(const QString &section, QChar *buffer, int capacity) const
{
    if (buffer && capacity > 0)
        buffer[0] = QChar();
    if (section.isNull())
        return 0;
    // The first call only measures. Its result is one more than the list needs, so the second
    // call, given the same capacity, copies the lines uncut.
    const int size = ReadSectionLines(section, nullptr, 0);
    std::vector<QChar> lines(size_t(size) + 1);
    ReadSectionLines(section, lines.data(), size);

    KeyNameCollector collector;
    collector.out = buffer;
    // Without a buffer nothing is copied and the collector only counts. Keys "abc" and "de" then
    // total 4 + 3 = 7, which excludes the final NUL, so the buffer must hold 8.
    collector.remaining = buffer ? std::max(0, capacity) : 0;
    ForEachListItem(lines.data(), CollectKeyName, &collector);
    if (buffer && capacity > 0) {
        // A list cut short still ends with its two NULs inside the buffer.
        if (collector.total < capacity) {
            // Adds the closing NUL right after the last key. With keys "abc" and "de" and capacity
            // 8, the total is 7 and this fills index 7.
            buffer[collector.total] = QChar();
        } else {
            // With capacity 7 the same keys fill the buffer exactly, so the last two slots are
            // overwritten and the list ends as "abc", "d".
            buffer[capacity - 1] = QChar();
            if (capacity >= 2)
                buffer[capacity - 2] = QChar();
        }
    }
    return collector.total;
}

bool CIni::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (section.isNull() || key.isNull())
        return false;
    return platform::Profile(m_path).setValue(section, key,
                                              value.isNull() ? QStringLiteral("") : value);
}

bool CIni::WriteInt(const QString &section, const QString &key, int value, int base)
{
    return WriteString(section, key, IntToText(value, base));
}

bool CIni::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteInt(section, key, value ? 1 : 0, 10);
}

bool ForEachListItem(const QChar *list, ListItemCallback callback, void *context)
{
    if (!list || !callback)
        return false;
    // Steps over each item and its NUL. An empty item looks like the end of the list, so the walk
    // stops there.
    for (const QChar *item = list; !item->isNull(); item += lengthOf(item) + 1) {
        if (!callback(item, context))
            return false;
    }
    return true;
}

bool CollectKeyName(const QChar *line, void *context)
{
    auto *c = static_cast<KeyNameCollector *>(context);
    if (!line || !c)
        return false;
    const QString text(line, lengthOf(line));
    const qsizetype eq = text.indexOf(u'=');
    // Skips lines with no equals sign or nothing before it; returning true lets the walk go on to
    // the next line.
    if (eq <= 0)
        return true;
    QString key = text.left(eq);
    TrimWhiteSpace(key);
    int k = int(key.size());
    if (c->out) {
        // Never past the caller's buffer: with one slot left only the terminator fits.
        k = c->remaining < 2 ? 0 : std::min(k, c->remaining - 1);
        if (c->remaining >= 1) {
            std::copy(key.begin(), key.begin() + k, c->out);
            c->out[k] = QChar();
            c->out += k + 1;
            c->remaining -= k + 1;
        }
    }
    // Counts the stored length plus its NUL when copying, or the full key length when only
    // measuring.
    c->total += k + 1;
    return true;
}

bool AddToStringArray(const QChar *text, void *array)
{
    if (!text || !array)
        return false;
    static_cast<QStringList *>(array)->append(QString(text, lengthOf(text)));
    return true;
}

QString IntToBinaryText(int value, int count)
{
    QString text;
    quint32 v = quint32(value);
    // Collects bits from the lowest up and stops once none are left, so 5 gives "101" and 0 still
    // gives "0". A smaller count keeps only the low bits: 5 with count 2 gives "01".
    while (text.size() < count) {
        text += (v & 1u) ? u'1' : u'0';
        v >>= 1;
        if (v == 0)
            break;
    }
    std::reverse(text.begin(), text.end());
    return text;
}

int NormalizeBase(int base)
{
    // Bases other than 2, 8 and 16 are treated as decimal.
    return (base == 2 || base == 8 || base == 16) ? base : 10;
}

QString IntToTextInBase(int value, int base)
{
    switch (NormalizeBase(base)) {
    case 2:
        return IntToBinaryText(value, 64);
    case 8:
        return QString::number(quint32(value), 8);
    case 16:
        // Negative values appear as their 32-bit pattern in the non-decimal bases: -1 becomes
        // FFFFFFFF here, but "-1" in base 10.
        return QString::number(quint32(value), 16).toUpper();
    default:
        return QString::number(value);
    }
}

QString IntToText(int value, int base)
{
    return NormalizeBase(base) == 10 ? QString::number(value) : IntToTextInBase(value, base);
}

bool TextToBool(QStringView text, bool defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text.compare(u"yes", Qt::CaseInsensitive) == 0)
        return true;
    // Text other than the two accepted words counts as true when it parses to a nonzero integer.
    return platform::parseInteger(text) != 0;
}

bool TrimWhiteSpace(QString &text)
{
    qsizetype b = 0, e = text.size();
    // Trimming the end first takes an all-blank text down to e = 0, so the second loop stops at
    // once and the result is empty.
    while (e > 0 && isTrimmedBlank(text[e - 1]))
        --e;
    while (b < e && isTrimmedBlank(text[b]))
        ++b;
    // Returns false when there was nothing to trim and leaves the string untouched; true means it
    // was shortened.
    if (b == 0 && e == text.size())
        return false;
    text = text.mid(b, e - b);
    return true;
}
