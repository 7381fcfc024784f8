#include "platform/profile.h"

// std
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// POSIX
#include <sys/stat.h>
#include <unistd.h>

// Qt
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

// Local
#include "platform/regular_file.h"

namespace platform {
namespace {

enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Latin1 };

// Section and key names match without regard to case. The index hashes and compares
// folded units on the fly, so a lookup allocates nothing.
char16_t foldUnit(char16_t u)
{
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
    return QChar::toCaseFolded(u);
}

struct FoldedHash
{
    size_t operator()(const QString &s) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (QChar c : s)
            h = (h ^ foldUnit(c.unicode())) * 1099511628211ull;
        return h;
    }
};

struct FoldedEqual
{
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (foldUnit(a[i].unicode()) != foldUnit(b[i].unicode()))
                return false;
        return true;
    }
};

using NameIndex = std::unordered_map<QString, int, FoldedHash, FoldedEqual>;

struct Line
{
    QString text;
    QString eol; // "\n", "\r\n", "\r", or empty on a last line without a break
};

struct Entry
{
    QString key;
    QString value;
    int line = 0;
};

struct Section
{
    QString name;
    int header = 0;
    std::vector<int> lines; // content lines (not blank, not comments), in order
    std::vector<Entry> entries;
    NameIndex index; // key -> first entry
};

struct Document
{
    bool exists = false;
    bool readable = true;
    Encoding encoding = Encoding::Utf8;
    // The decoded file. Lines read from it point into it (QString::fromRawData) instead of
    // copying it a second time; every document that holds such lines holds this text too.
    QString text;
    std::vector<Line> lines;
    std::vector<Section> sections;
    NameIndex index; // section name -> first section
};

// Linux stamps file times from a coarse clock (a few milliseconds), so a file rewritten
// in place with the same size within one tick keeps its stamp. An entry read while its
// stamp could still be shared with a later change is checked against the file's bytes on
// every read, until it is settled: read in a later tick of that clock than the stamp (any
// change after the read then gets a newer stamp), or this window after the stamp, for
// file systems whose times come from elsewhere. A file copied and read at once (start-up
// copies the settings folder) is so compared for one tick, not for the whole window.
constexpr qint64 kUnsettledNs = 50'000'000;

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 nowNs()
{
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// The clock file times are taken from.
qint64 coarseNowNs()
{
    timespec t;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return nanoseconds(t);
}

// now and coarse: the two clocks, read before the file's bytes were.
bool settledAt(const FileStamp &stamp, qint64 now, qint64 coarse)
{
    if (!stamp.exists)
        return true;
    const qint64 changed = std::max(nanoseconds(stamp.modified), nanoseconds(stamp.changed));
    return coarse > changed || std::abs(now - changed) > kUnsettledNs;
}

struct CacheEntry
{
    FileStamp stamp;
    std::shared_ptr<const Document> doc;
    bool settled = true;
    QByteArray bytes; // the file's bytes while not settled
};

// A few dozen configuration files at most; the bound only guards against a caller
// that walks thousands of different files.
constexpr int kMaxCachedFiles = 256;

std::mutex &cacheMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, CacheEntry> &cache()
{
    static QHash<QString, CacheEntry> c;
    return c;
}

// Serialises writers so that two threads writing keys of one file do not lose each other's key.
std::mutex &writeMutex()
{
    static std::mutex m;
    return m;
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f' || u == 0x1a;
}

QStringView trimmedView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString trimmed(QStringView s)
{
    return trimmedView(s).toString();
}

// A lookup key over the caller's text, without copying it.
QString lookupKey(const QString &name)
{
    const QStringView v = trimmedView(name);
    return QString::fromRawData(v.data(), v.size());
}

int lookup(const NameIndex &index, const QString &name)
{
    auto it = index.find(lookupKey(name));
    return it == index.end() ? -1 : it->second;
}

QStringView unquotedView(QStringView v)
{
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\''))
        return v.mid(1, v.size() - 2);
    return v;
}

QString decode(const QByteArray &bytes, Encoding *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *encoding = Encoding::Utf8Bom;
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE")) {
        *encoding = Encoding::Utf16LE;
        QStringDecoder d(QStringConverter::Utf16LE);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        *encoding = Encoding::Utf16BE;
        QStringDecoder d(QStringConverter::Utf16BE);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return text;
    }
    *encoding = Encoding::Latin1;
    return QString::fromLatin1(bytes);
}

std::vector<Line> splitLines(const QString &text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            Line l;
            l.text = QString::fromRawData(text.constData() + start, i - start);
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                l.eol = QStringLiteral("\r\n");
                ++i;
            } else {
                l.eol = c == u'\n' ? QStringLiteral("\n") : QStringLiteral("\r");
            }
            lines.push_back(std::move(l));
            start = i + 1;
        }
    }
    if (start < n)
        lines.push_back(Line {QString::fromRawData(text.constData() + start, n - start), QString()});
    return lines;
}

// Builds the section index over doc->lines. Lines are looked at through views: only names
// and values are copied, so a file of long lines costs little more than its own size.
void buildIndex(Document *doc)
{
    doc->sections.clear();
    doc->index.clear();
    Section *current = nullptr;
    for (int i = 0; i < int(doc->lines.size()); ++i) {
        const QStringView t = trimmedView(doc->lines[size_t(i)].text);
        if (t.isEmpty() || t.front() == u';')
            continue;
        if (t.front() == u'[') {
            const qsizetype close = t.lastIndexOf(u']');
            if (close > 0) {
                Section s;
                s.name = trimmed(t.mid(1, close - 1));
                s.header = i;
                doc->sections.push_back(std::move(s));
                current = &doc->sections.back();
                doc->index.emplace(current->name, int(doc->sections.size()) - 1);
                continue;
            }
        }
        if (!current)
            continue;
        current->lines.push_back(i);
        const qsizetype eq = t.indexOf(u'=');
        if (eq < 0)
            continue;
        Entry e;
        e.key = trimmed(t.left(eq));
        e.value = unquotedView(trimmedView(t.mid(eq + 1))).toString();
        e.line = i;
        current->entries.push_back(std::move(e));
        current->index.emplace(current->entries.back().key, int(current->entries.size()) - 1);
    }
}

struct FileBytes
{
    bool exists = false;
    bool readable = true;
    QByteArray bytes;
};

// A settings file is a few kilobytes; anything far larger is not one, and reading it whole
// (a link to /dev/zero) would only exhaust memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

FileBytes readBytes(const QString &path)
{
    FileBytes r;
    // Looked at after links are resolved and before any open: a FIFO would block the open
    // (and with it start-up) for good, a device would never end.
    switch (fileKind(path)) {
    case FileKind::Missing:
        return r;
    case FileKind::Regular:
        break;
    default:
        r.exists = true;
        r.readable = false;
        return r;
    }
    r.exists = true;
    if (!readRegularFile(path, kMaxFileBytes, &r.bytes)) {
        r.readable = false;
        r.bytes.clear();
    }
    return r;
}

std::shared_ptr<Document> parse(const FileBytes &file)
{
    auto doc = std::make_shared<Document>();
    doc->exists = file.exists;
    doc->readable = file.readable;
    if (file.exists && file.readable) {
        doc->text = decode(file.bytes, &doc->encoding);
        doc->lines = splitLines(doc->text);
        buildIndex(doc.get());
    }
    return doc;
}

void store(const QString &path, CacheEntry entry)
{
    std::lock_guard lock(cacheMutex());
    if (cache().size() >= kMaxCachedFiles)
        cache().clear();
    cache().insert(path, std::move(entry));
}

// Converting the path for every read of a long run of keys costs more than the lookup.
QByteArray nativePath(const QString &path)
{
    thread_local QString lastPath;
    thread_local QByteArray lastNative;
    if (path != lastPath) {
        lastNative = QFile::encodeName(path);
        lastPath = path;
    }
    return lastNative;
}

// The files this thread's read burst has looked at, and how many bursts are open on it.
struct Burst
{
    int depth = 0;
    QHash<QString, std::shared_ptr<const Document>> seen;
};

Burst &burst()
{
    thread_local Burst b;
    return b;
}

std::shared_ptr<const Document> snapshotOnDisk(const QString &path);

std::shared_ptr<const Document> snapshot(const QString &path)
{
    Burst &b = burst();
    if (b.depth == 0)
        return snapshotOnDisk(path);
    if (const auto it = b.seen.constFind(path); it != b.seen.constEnd())
        return *it;
    std::shared_ptr<const Document> doc = snapshotOnDisk(path);
    b.seen.insert(path, doc);
    return doc;
}

std::shared_ptr<const Document> snapshotOnDisk(const QString &path)
{
    const QByteArray native = nativePath(path);
    const FileStamp stamp = fileStampOf(native);
    const qint64 now = nowNs();
    const qint64 coarse = coarseNowNs();
    std::shared_ptr<const Document> known;
    QByteArray knownBytes;
    {
        std::lock_guard lock(cacheMutex());
        auto it = cache().find(path);
        if (it != cache().end() && it->stamp == stamp) {
            if (it->settled)
                return it->doc;
            known = it->doc;
            knownBytes = it->bytes;
        }
    }
    const FileBytes file = readBytes(path);
    const bool settled = settledAt(stamp, now, coarse) || !file.readable;
    if (known && file.exists && file.readable && file.bytes == knownBytes) {
        if (settled) {
            std::lock_guard lock(cacheMutex());
            auto it = cache().find(path);
            if (it != cache().end() && it->doc == known) {
                it->settled = true;
                it->bytes.clear();
            }
        }
        return known;
    }
    std::shared_ptr<const Document> doc = parse(file);
    store(path, CacheEntry{stamp, doc, settled, settled ? QByteArray() : file.bytes});
    return doc;
}

const Section *findSection(const Document &doc, const QString &section)
{
    const int i = lookup(doc.index, section);
    return i < 0 ? nullptr : &doc.sections[size_t(i)];
}

const Entry *findEntry(const Document &doc, const QString &section, const QString &key)
{
    const Section *s = findSection(doc, section);
    if (!s)
        return nullptr;
    const int i = lookup(s->index, key);
    return i < 0 ? nullptr : &s->entries[size_t(i)];
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// Quotes a value that would otherwise not read back as written.
QString storedValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    const bool outerBlank = isBlank(value.front()) || isBlank(value.back());
    const bool looksQuoted = unquotedView(value).size() != value.size();
    return (outerBlank || looksQuoted) ? u'"' + value + u'"' : value;
}

QString defaultEol(const Document &doc)
{
    for (const Line &l : doc.lines)
        if (!l.eol.isEmpty())
            return l.eol;
    return QStringLiteral("\n");
}

QByteArray encode(const Document &doc)
{
    QString text;
    for (const Line &l : doc.lines) {
        text += l.text;
        text += l.eol;
    }
    QByteArray bytes = text.toUtf8();
    if (doc.encoding == Encoding::Utf8Bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

bool isWritableFile(const QByteArray &native)
{
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return true; // does not exist yet: the folder decides
    if (!S_ISREG(st.st_mode))
        return false;
    // A file without any write bit is "read-only", for root too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(native.constData(), W_OK) == 0;
}

} // namespace

Profile::Profile(const QString &path)
    : m_path(path)
{
}

std::optional<QString> Profile::find(const QString &section, const QString &key) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const auto doc = snapshot(m_path);
    if (const Entry *e = findEntry(*doc, section, key))
        return e->value;
    return std::nullopt;
}

QString Profile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    return find(section, key).value_or(defaultValue);
}

QByteArray Profile::valueBytes(const QString &section, const QString &key,
                               const QByteArray &defaultValue) const
{
    if (m_path.isEmpty())
        return defaultValue;
    const auto doc = snapshot(m_path);
    const Entry *e = findEntry(*doc, section, key);
    if (!e)
        return defaultValue;
    return doc->encoding == Encoding::Latin1 ? e->value.toLatin1() : e->value.toUtf8();
}

QStringList Profile::sectionNames() const
{
    QStringList names;
    if (m_path.isEmpty())
        return names;
    const auto doc = snapshot(m_path);
    for (auto it = doc->sections.begin(); it != doc->sections.end(); ++it) {
        const int first = lookup(doc->index, it->name);
        if (first == int(it - doc->sections.begin()))
            names.append(it->name);
    }
    return names;
}

QStringList Profile::sectionLines(const QString &section) const
{
    QStringList lines;
    if (m_path.isEmpty())
        return lines;
    const auto doc = snapshot(m_path);
    if (const Section *s = findSection(*doc, section))
        for (int i : s->lines)
            lines.append(trimmed(doc->lines[size_t(i)].text));
    return lines;
}

QStringList Profile::keyNames(const QString &section) const
{
    QStringList keys;
    if (m_path.isEmpty())
        return keys;
    const auto doc = snapshot(m_path);
    if (const Section *s = findSection(*doc, section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty())
                keys.append(e.key);
    return keys;
}

bool Profile::setValue(const QString &section, const QString &key, const QString &value)
{
    return setValues({{section, key, value}});
}

bool Profile::setValues(const std::vector<Value> &values)
{
    if (values.empty())
        return true;
    for (const Value &v : values) {
        const QString keyName = trimmed(v.key);
        if (m_path.isEmpty() || keyName.isEmpty() || hasLineBreak(trimmed(v.section)) || hasLineBreak(keyName)
            || hasLineBreak(v.value) || keyName.contains(u'=') || keyName.front() == u'['
            || keyName.front() == u';')
            return false;
    }

    std::lock_guard writer(writeMutex());
    const QByteArray native = QFile::encodeName(m_path);
    // A write starts from the file as it is on disk, and whatever comes of it, this thread's
    // reads in a burst look at the disk again.
    burst().seen.remove(m_path);
    const auto current = snapshotOnDisk(m_path);
    if (!current->readable || !isWritableFile(native))
        return false;

    Document doc;
    doc.exists = true;
    doc.encoding = current->encoding == Encoding::Utf8Bom ? Encoding::Utf8Bom : Encoding::Utf8;
    doc.text = current->text; // keeps the lines' characters alive
    doc.lines = current->lines;
    doc.sections = current->sections;
    doc.index = current->index;
    const QString eol = defaultEol(*current);
    bool changed = false;
    for (const Value &v : values) {
        const QString sectionName = trimmed(v.section);
        const QString keyName = trimmed(v.key);
        const QString line = keyName + u'=' + storedValue(v.value);
        if (const Section *s = findSection(doc, sectionName)) {
            const int found = lookup(s->index, keyName);
            if (found >= 0) {
                const Entry &e = s->entries[size_t(found)];
                QString &text = doc.lines[size_t(e.line)].text;
                const QString replaced = e.key + u'=' + storedValue(v.value);
                if (text == replaced)
                    continue;
                text = replaced;
                changed = true;
                continue; // the lines stay where they were: the index holds
            }
            const int after = s->lines.empty() ? s->header : s->lines.back();
            Line &prev = doc.lines[size_t(after)];
            if (prev.eol.isEmpty())
                prev.eol = eol;
            doc.lines.insert(doc.lines.begin() + after + 1, Line{line, eol});
        } else {
            if (!doc.lines.empty()) {
                if (doc.lines.back().eol.isEmpty())
                    doc.lines.back().eol = eol;
                if (!trimmed(doc.lines.back().text).isEmpty())
                    doc.lines.push_back(Line{QString(), eol});
            }
            doc.lines.push_back(Line{u'[' + sectionName + u']', eol});
            doc.lines.push_back(Line{line, eol});
        }
        changed = true;
        buildIndex(&doc); // lines moved
    }
    // Values the file holds already: nothing to replace, no flush to wait for.
    if (!changed && current->exists)
        return true;

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encode(doc);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;

    buildIndex(&doc);
    const FileStamp stamp = fileStampOf(native);
    const bool settled = settledAt(stamp, nowNs(), coarseNowNs());
    store(m_path, CacheEntry{stamp, std::make_shared<const Document>(std::move(doc)), settled,
                             settled ? QByteArray() : bytes});
    return true;
}

void Profile::clearCache()
{
    std::lock_guard lock(cacheMutex());
    cache().clear();
    burst().seen.clear();
}

Profile::ReadBurst::ReadBurst()
{
    ++burst().depth;
}

Profile::ReadBurst::~ReadBurst()
{
    Burst &b = burst();
    if (--b.depth == 0)
        b.seen.clear();
}

} // namespace platform
