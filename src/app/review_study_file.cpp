#include "review_study_file.h"

// std
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

// Qt
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStringDecoder>

// Local
#include "app/atomic_file.h"
#include "app/record_fields.h"
#include "app/review_study_table.h"
#include "platform/regular_file.h"

Q_LOGGING_CATEGORY(lcReviewFile, "zavrix.app.review")

namespace {

constexpr QStringView kStudyStatusKey = u"StudyStatus";

// Far beyond any review file (a few hundred bytes per image), short of what one buffer holds.
constexpr qint64 kMaxReviewFileBytes = qint64(1) << 30;
// How long a save waits for another process's save of the same file, and how often it looks.
std::atomic<int> g_fileLockWaitMs {10000};
constexpr auto kFileLockPoll = std::chrono::milliseconds(5);

// QLockFile::tryLock with a time-out doubles its pause after each failed look (to seconds): with
// several processes saving one file in turn, a waiter kept sleeping through the short gaps
// between their saves and gave up. Short, even pauses take the lock at the next gap. A stale lock
// (its process gone) is taken over as tryLock does.
bool takeFileLock(QLockFile &lock)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() >= g_fileLockWaitMs.load())
            return false;
        std::this_thread::sleep_for(kFileLockPoll);
    }
}

std::mutex &saveMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One line of the file as it stands on disk: its bytes, kept to be written back unchanged, and
// what it means. A line that is not understood (damaged, of a kind no version reads, not
// UTF-8) stays as it is wherever this process does not change the record it belongs to.
struct Line {
    enum class Kind { Other, Section, Status, Image };
    QByteArray raw; // without its '\n' (a '\r' before it stays)
    Kind kind = Kind::Other;
    qint32 study = -1; // the section it lies in (a section: its own key); -1 outside a valid one
    qint32 image = -1; // an image record: its key
    QString name;      // a section: its name; an entry: its key text
    QString value;     // an entry: its value text
};

struct Document {
    QList<Line> lines;
    bool finalNewline = true;
};

// A line's text: UTF-8, else Latin-1 (files of older versions); its bytes stay as they are.
QString decodeLine(const QByteArray &raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

// Private-profile layout: "[name]" opens a section, "key=value" lines belong to the last one,
// names and values trimmed, ";" starts a comment line. A section whose name is not a study key
// (or is -1), a record that does not decode and a second record of a key are not read, and
// are kept.
Document parseDocument(QByteArray bytes)
{
    if (bytes.startsWith("\xFF\xFE")) {
        // Written again in UTF-8 from here on.
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        bytes = QString(utf16(bytes.mid(2))).toUtf8();
    }
    Document doc;
    if (bytes.isEmpty())
        return doc;
    doc.finalNewline = bytes.endsWith('\n');
    QList<QByteArray> raws = bytes.split('\n');
    if (doc.finalNewline)
        raws.removeLast();
    std::set<qint32> studies;
    std::set<std::pair<qint32, qint32>> images;
    std::set<qint32> statuses;
    qint32 section = -1;
    for (qsizetype i = 0; i < raws.size(); ++i) {
        Line line;
        line.raw = raws[i];
        const QByteArray content = i == 0 && line.raw.startsWith("\xEF\xBB\xBF") ? line.raw.mid(3) : line.raw;
        const QString text = decodeLine(content).trimmed();
        if (text.isEmpty() || text.startsWith(u';')) {
            line.study = section;
            doc.lines.append(line);
            continue;
        }
        if (text.startsWith(u'[')) {
            const qsizetype close = text.indexOf(u']');
            if (close > 0) {
                line.kind = Line::Kind::Section;
                line.name = text.mid(1, close - 1).trimmed();
                int key = -1;
                if (!recordfields::parseInt(line.name, &key) || key == -1) {
                    qCWarning(lcReviewFile) << "review section" << line.name << "is no study key; kept as it is";
                    line.kind = Line::Kind::Other;
                    key = -1;
                }
                section = key;
                line.study = key;
                if (key != -1)
                    studies.insert(key);
                doc.lines.append(line);
                continue;
            }
        }
        line.study = section;
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0 && section != -1) {
            line.name = text.left(eq).trimmed();
            line.value = text.mid(eq + 1).trimmed();
            if (line.name == kStudyStatusKey) {
                if (statuses.insert(section).second)
                    line.kind = Line::Kind::Status;
            } else {
                _REVIEW_IMAGE_INFO_ image;
                if (!image.Decode(line.value) || image.InstanceKey == -1)
                    qCWarning(lcReviewFile)
                        << "image entry" << line.name << "of study" << section << "does not decode; kept as it is";
                else if (images.insert({section, image.InstanceKey}).second) {
                    line.kind = Line::Kind::Image;
                    line.image = image.InstanceKey;
                }
            }
        }
        doc.lines.append(line);
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        bytes += doc.lines[i].raw;
        if (i + 1 < doc.lines.size() || doc.finalNewline)
            bytes += '\n';
    }
    return bytes;
}

// The records the document's lines hold; the first of a key wins.
void addDocumentRecords(const Document &doc, _REVIEW_STUDY_TABLE_ &table)
{
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    for (const Line &line : doc.lines) {
        if (line.study == -1)
            continue;
        _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, line.study);
        if (!study && line.kind == Line::Kind::Section) {
            _REVIEW_STUDY_INFO_ fresh;
            fresh.StudyKey = line.study;
            AddReviewStudyInfo(&table, &fresh);
            continue;
        }
        if (!study)
            continue;
        if (line.kind == Line::Kind::Status) {
            study->StudyStatus = recordfields::unescape(line.value);
        } else if (line.kind == Line::Kind::Image) {
            _REVIEW_IMAGE_INFO_ image;
            image.Decode(line.value);
            AddReviewImageInfo(study, &image);
        }
    }
}

Line statusLine(const _REVIEW_STUDY_INFO_ &study)
{
    Line line;
    line.kind = Line::Kind::Status;
    line.study = study.StudyKey;
    // The status is a record of its own; escaping it (with no separator of this level) only
    // guards the line against "%" and line breaks.
    line.raw = (kStudyStatusKey.toString() + u'=' + recordfields::escape(study.StudyStatus, {})).toUtf8();
    return line;
}

Line imageLine(qint32 study, const _REVIEW_IMAGE_INFO_ &image)
{
    Line line;
    line.kind = Line::Kind::Image;
    line.study = study;
    line.image = image.InstanceKey;
    line.raw = (QString::number(image.InstanceKey) + u'=' + image.Encode()).toUtf8();
    return line;
}

QList<Line> sectionLines(const _REVIEW_STUDY_INFO_ &study, bool withImages)
{
    Line header;
    header.kind = Line::Kind::Section;
    header.study = study.StudyKey;
    header.raw = '[' + QByteArray::number(study.StudyKey) + ']';
    QList<Line> lines {header, statusLine(study)};
    if (withImages)
        for (const auto &[key, image] : study.Images)
            lines.append(imageLine(study.StudyKey, *image));
    Line blank;
    blank.study = study.StudyKey;
    lines.append(blank);
    return lines;
}

// The index after which a new record of the study goes: its last line that is not blank.
qsizetype lastLineOf(const Document &doc, qint32 study)
{
    qsizetype last = -1;
    for (qsizetype i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].study == study && !doc.lines[i].raw.trimmed().isEmpty())
            last = i;
    return last;
}

void putLine(Document &doc, const Line &line, Line::Kind kind, qint32 study, qint32 image)
{
    for (Line &existing : doc.lines)
        if (existing.kind == kind && existing.study == study
            && (kind != Line::Kind::Image || existing.image == image)) {
            existing = line;
            return;
        }
    doc.lines.insert(lastLineOf(doc, study) + 1, line);
}

// This process's changes over what the file holds now: each study or image record that
// differs from the base (added or changed) replaces its line or is added; one the base has
// and the table not (deleted here) loses its line. Records this process did not change stay
// as the file has them, whatever another process wrote.
void applyChanges(Document &doc, const _REVIEW_STUDY_TABLE_::StudyMap &studies,
                  const _REVIEW_STUDY_TABLE_::StudyMap &base)
{
    for (const auto &[key, old] : base) {
        if (studies.count(key))
            continue;
        doc.lines.removeIf([key = key](const Line &line) { return line.study == key; });
    }
    for (const auto &[key, study] : studies) {
        const auto was = base.find(key);
        const _REVIEW_STUDY_INFO_ *before = was == base.end() ? nullptr : was->second.get();
        const bool statusChanged = !before || before->StudyStatus != study->StudyStatus;
        std::vector<const _REVIEW_IMAGE_INFO_ *> changed;
        for (const auto &[imageKey, image] : study->Images) {
            const auto old = before ? before->Images.find(imageKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
            if (!before || old == before->Images.end() || !(*old->second == *image))
                changed.push_back(image.get());
        }
        std::vector<qint32> removed;
        if (before)
            for (const auto &[imageKey, image] : before->Images)
                if (!study->Images.count(imageKey))
                    removed.push_back(imageKey);
        if (!statusChanged && changed.empty() && removed.empty())
            continue;
        const bool present = std::any_of(doc.lines.cbegin(), doc.lines.cend(), [key = key](const Line &line) {
            return line.kind == Line::Kind::Section && line.study == key;
        });
        if (!present) {
            doc.lines += sectionLines(*study, false);
        } else if (statusChanged) {
            putLine(doc, statusLine(*study), Line::Kind::Status, key, -1);
        }
        for (const _REVIEW_IMAGE_INFO_ *image : changed)
            putLine(doc, imageLine(key, *image), Line::Kind::Image, key, image->InstanceKey);
        for (const qint32 imageKey : removed)
            doc.lines.removeIf([key = key, imageKey](const Line &line) {
                return line.kind == Line::Kind::Image && line.study == key && line.image == imageKey;
            });
    }
}

} // namespace

void readReviewStudyText(const QByteArray &bytes, _REVIEW_STUDY_TABLE_ &table)
{
    addDocumentRecords(parseDocument(bytes), table);
}

bool readReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table)
{
    if (platform::fileKind(path) == platform::FileKind::Missing)
        return true;
    // Only a regular file is opened: a review file linked to a FIFO would block start-up.
    QByteArray bytes;
    QString why;
    if (!platform::readRegularFile(path, kMaxReviewFileBytes, &bytes, &why)) {
        qCWarning(lcReviewFile) << "cannot read the review file:" << why;
        return false;
    }
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    readReviewStudyText(bytes, table);
    table.SetFileBase(path);
    return true;
}

QByteArray writeReviewStudyText(const _REVIEW_STUDY_TABLE_ &table)
{
    Document doc;
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    for (const auto &[key, study] : table.studies())
        doc.lines += sectionLines(*study, true);
    return serialize(doc);
}

bool saveReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table, QString *error, bool *busy)
{
    if (busy)
        *busy = false;
    const auto refuse = [&](const QString &why) {
        qCWarning(lcReviewFile) << "review file not saved:" << why;
        if (error)
            *error = why;
        return false;
    };
    // Lock order: table, then this process's saves, then the file's lock, which other
    // processes saving the same file take too. The table is held to the end: what the file
    // holds afterwards becomes its base.
    _REVIEW_STUDY_TABLE_::Lock tableHeld = table.lock();
    std::lock_guard saving(saveMutex());
    QLockFile fileLock(path + QStringLiteral(".lock"));
    fileLock.setStaleLockTime(30000);
    if (!takeFileLock(fileLock) && fileLock.error() == QLockFile::LockFailedError) {
        // Not a failure: the table keeps its changes, and the next save writes them.
        if (busy)
            *busy = true;
        return refuse(QStringLiteral("%1 is being saved by another program").arg(path));
    }
    // Read again now: another process may have saved since, and a file that cannot be read
    // is never written over.
    QByteArray onDisk;
    const platform::FileKind kind = platform::fileKind(path);
    if (kind == platform::FileKind::Regular || kind == platform::FileKind::Directory) {
        QString why;
        if (!platform::readRegularFile(path, kMaxReviewFileBytes, &onDisk, &why))
            return refuse(why);
    }
    // Nothing there, or a link to a FIFO or a device, which holds no records: the rename
    // puts a file in its place (never into what it leads to).
    Document doc = parseDocument(onDisk);
    const _REVIEW_STUDY_TABLE_::StudyMap noBase;
    applyChanges(doc, table.studies(), table.FileBasePath == path ? table.fileBase() : noBase);
    const QByteArray bytes = serialize(doc);
    QString why;
    if (bytes != onDisk || kind != platform::FileKind::Regular) {
        if (!atomicfile::write(path, bytes, &why))
            return refuse(why);
    }
    // The table now holds what the file holds: this process's records and the others'.
    _REVIEW_STUDY_TABLE_ merged;
    addDocumentRecords(parseDocument(bytes), merged);
    _REVIEW_STUDY_TABLE_::StudyMap &studies = table.studies();
    for (auto it = studies.begin(); it != studies.end();)
        it = merged.studies().count(it->first) ? std::next(it) : studies.erase(it);
    for (auto &[key, study] : merged.studies()) {
        auto &mine = studies[key];
        if (!mine)
            mine = std::move(study);
        else if (!(*mine == *study))
            *mine = *study;
    }
    table.SetFileBase(path);
    return true;
}

bool saveReviewStudyFile(const QString &path, const _REVIEW_STUDY_TABLE_ &table, QString *error, bool *busy)
{
    _REVIEW_STUDY_TABLE_ copy(table);
    copy.FileBasePath.clear();
    return saveReviewStudyFile(path, copy, error, busy);
}

void setReviewFileLockWaitForTesting(int milliseconds)
{
    g_fileLockWaitMs = milliseconds;
}

QString reviewStudyFileToLoad(const QString &saveFolder, const QString &shippedFolder)
{
    const QString saved = QDir(saveFolder).filePath(QLatin1String(kReviewStudyFileName));
    if (QFileInfo::exists(saved))
        return saved;
    return QDir(shippedFolder).filePath(QLatin1String(kReviewStudyFileName));
}

bool loadReviewStudyFile(const QString &saveFolder, const QString &shippedFolder, _REVIEW_STUDY_TABLE_ &table)
{
    return readReviewStudyFile(reviewStudyFileToLoad(saveFolder, shippedFolder), table);
}
