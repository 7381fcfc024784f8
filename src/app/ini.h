#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// Access to one ini file. Every call goes to the file (through platform::Profile,
// which keeps a parsed copy that follows changes on disk), so a value written is seen
// by the next read at once. A missing file reads like a file without sections.
//
// A null section or key (QString()) makes a read return its default without touching
// the file and makes a write fail. Numeric reads look at the first 64 characters of a
// value; an empty value gives the caller's default, an unreadable one gives 0.
//
// Double-null lists are QChar buffers: the names one after another, each followed by
// a NUL, the whole followed by one more NUL.
//
// Not thread-bound, but an object belongs to the thread that made it.
class CIni
{
public:
    CIni();
    explicit CIni(const QString &path);
    virtual ~CIni();

    // A null path empties a path that was set and leaves an unset path unset.
    void SetPath(const QString &path);

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // The stored bytes, not converted (UTF-8 texts of a UTF-8 file stay UTF-8).
    QByteArray ReadStringBytes(const QString &section, const QString &key,
                               const QString &defaultValue = QString()) const;
    int ReadInt(const QString &section, const QString &key, int defaultValue, int base = 10) const;
    quint32 ReadUInt(const QString &section, const QString &key, quint32 defaultValue,
                     int base = 10) const;
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    double ReadDouble(const QString &section, const QString &key, double defaultValue) const;
    // Decodes the value's hex pairs from byte `offset` on into `bytes` (at most `size`);
    // without a buffer, the number of bytes available from `offset`. 0 when any
    // character of the value is not a hex digit (the buffer is then untouched).
    int ReadHexBlock(const QString &section, const QString &key, quint8 *bytes, int size,
                     int offset = 0) const;
    // Both empty the list first; a null list is left alone.
    void ReadSectionNames(QStringList *names) const;
    void ReadKeyNames(const QString &section, QStringList *keys) const;

    // Copies at most `capacity` characters of the value into `buffer`, which must hold
    // capacity + 1; the rest of the buffer is zeroed. Returns the length copied.
    int ReadStringToBuffer(const QString &section, const QString &key, QChar *buffer,
                           int capacity, const QString &defaultValue = QString()) const;
    // The whole value, however long.
    QString ReadStringAlloc(const QString &section, const QString &key,
                            const QString &defaultValue = QString()) const;
    QByteArray ReadBytesAlloc(const QString &section, const QString &key,
                              const QString &defaultValue = QString()) const;

    // With a buffer: the list copied into it, cut to fit, and its length without the
    // final NUL (capacity - 2 when cut). Without: the capacity that holds the whole list.
    int ReadSectionLines(const QString &section, QChar *buffer, int capacity) const;
    int ReadSectionNameList(QChar *buffer, int capacity) const;
    // The key names of the section's lines; returns the characters of all keys with one
    // terminator each (the final NUL not counted).
    int ReadKeyNameList(const QString &section, QChar *buffer, int capacity) const;

    // Non-zero on success; a null value writes an empty value.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInt(const QString &section, const QString &key, int value, int base = 10);
    bool WriteBool(const QString &section, const QString &key, bool value);

private:
    QString m_path;
};

// Walks a double-null list; stops with false when the callback returns false.
using ListItemCallback = bool (*)(const QChar *item, void *context);
bool ForEachListItem(const QChar *list, ListItemCallback callback, void *context);

// Context of CollectKeyName: output position (may be null to only count), the
// capacity left, and the total of key characters plus one terminator per key.
struct KeyNameCollector
{
    QChar *out = nullptr;
    int remaining = 0;
    int total = 0;
};
bool CollectKeyName(const QChar *line, void *collector);
// `array` is a QStringList*.
bool AddToStringArray(const QChar *text, void *array);

// At most `count` binary digits of the value taken as unsigned 32-bit.
QString IntToBinaryText(int value, int count);
// 2, 8 and 16 stay; every other base becomes 10.
int NormalizeBase(int base);
// "%d" in base 10, "%o" / "%X" of the 32-bit pattern in 8 / 16, binary in 2.
QString IntToText(int value, int base);
QString IntToTextInBase(int value, int base);
// Empty gives the default; "true"/"yes" (any case) and non-zero integers are true.
bool TextToBool(QStringView text, bool defaultValue);
// Removes blanks, tabs, CR and LF at both ends; tells whether anything was removed.
bool TrimWhiteSpace(QString &text);
