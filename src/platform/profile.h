#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

// Reads and writes one ini ("private profile") file.
//
// Format: "[section]" lines open sections, "key=value" lines follow. Section and key
// names match without regard to case; the first section and the first key of a name
// win. Lines starting with ';' are comments. White space around names and values is
// dropped, and a value wrapped in a matching pair of single or double quotes loses
// them on read. A header without ']' is no header. Lines before the first section
// belong to no section. A missing or unreadable file reads like an empty one.
//
// Encodings read: UTF-8 with or without BOM, UTF-16LE/BE with BOM; a file that is not
// valid UTF-8 is read as Latin-1. Writes produce UTF-8 (a UTF-8 BOM is kept).
//
// Parsed files are cached process-wide, keyed by path, and re-parsed when the file
// changes on disk (size, modification or change time, inode, mode) or is written
// through this class, so reading thousands of keys costs one parse and one stat per
// read. A file changed moments before it was read is compared byte for byte until its
// timestamp is old enough to tell later changes apart. All members are thread-safe;
// a Profile object itself is a cheap handle on a path.
class Profile
{
public:
    explicit Profile(const QString &path);

    const QString &path() const { return m_path; }

    // The value, or nullopt when the file, section or key is missing.
    std::optional<QString> find(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;

    // The value as it is stored in the file: the UTF-8 bytes of a UTF-8 file, the
    // Latin-1 bytes of a Latin-1 file; a UTF-16 file gives UTF-8.
    QByteArray valueBytes(const QString &section, const QString &key,
                          const QByteArray &defaultValue = QByteArray()) const;

    // Section names in file order, each once (the spelling of its first header).
    QStringList sectionNames() const;
    // The first matching section's non-blank, non-comment lines, trimmed, in file order.
    // Lines without '=' are listed too.
    QStringList sectionLines(const QString &section) const;
    // The first matching section's keys in file order; a repeated key is listed each time.
    QStringList keyNames(const QString &section) const;

    // Sets the key's value, creating the file, the section and the key as needed and
    // keeping every other line as it was. The file is replaced atomically. Fails, and
    // changes nothing, when the folder is missing or unwritable, the file is read-only
    // (no write permission bit), or a name or the value would break the line format
    // (line breaks; '=' in a key, ']' in a section, empty names). Values with outer
    // white space or outer quotes are quoted so that they read back unchanged.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Several values set as setValue sets each, in order, with one replace of the file (none
    // when the file holds them all already). Fails, changing nothing, where any one would.
    struct Value {
        QString section;
        QString key;
        QString value;
    };
    bool setValues(const std::vector<Value> &values);

    // Drops every cached file.
    static void clearCache();

    // While one lives on a thread, the reads of that thread look at each file on disk once and
    // take that copy for the rest of the burst; a write through this class on the same thread
    // is read back as usual. For bursts of reads of files nothing else writes meanwhile (the
    // configuration and language files at start-up): thousands of reads cost one look at the
    // disk per file instead of one each. Bursts nest.
    class ReadBurst
    {
    public:
        ReadBurst();
        ~ReadBurst();
        ReadBurst(const ReadBurst &) = delete;
        ReadBurst &operator=(const ReadBurst &) = delete;
    };

private:
    QString m_path;
};

} // namespace platform
