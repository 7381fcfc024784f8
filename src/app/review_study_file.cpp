#include "review_study_file.h"

// std
#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
// POSIX
#include <unistd.h>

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
#include "app/path_utils.h"
#include "app/record_fields.h"
#include "app/review_study_table.h"
#include "platform/regular_file.h"

Q_LOGGING_CATEGORY(lcReviewFile, "zavrix.app.review")

namespace fs = std::filesystem;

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

std::function<void()> g_afterChangesTaken; // set by tests only, while no save runs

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

using StudyMap = _REVIEW_STUDY_TABLE_::StudyMap;

// This process's records that differ from the base (added or changed) and those the base has
// and the table not (deleted here), copied while the table is held: the file is read, changed
// and written without it, so that the interface never waits on a save.
struct StudyChange {
    bool added = false; // not in the base
    QString status;     // the status it has (written when changed, or when the file lost the study)
    bool statusChanged = false;
    std::map<qint32, _REVIEW_IMAGE_INFO_> images; // added or changed
    std::set<qint32> removedImages;
};
struct Changes {
    std::set<qint32> removedStudies;
    std::map<qint32, StudyChange> studies;
};

// Texts that share their storage are equal without a look at their characters: the table and
// its base share them until one is changed, and the walk over a file of years of records is
// then a walk over pointers.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameImage(const _REVIEW_IMAGE_INFO_ &a, const _REVIEW_IMAGE_INFO_ &b)
{
    return a.InstanceKey == b.InstanceKey && a.SeriesKey == b.SeriesKey && a.StudyKey == b.StudyKey
        && sameText(a.Annotation, b.Annotation) && sameText(a.ImageState, b.ImageState) && sameText(a.Shutter, b.Shutter)
        && sameText(a.UserID, b.UserID);
}

// Taken a few studies at a time, the table held for each batch only: a walk over years of
// records takes longer than a frame, and the interface changes the table meanwhile. Each record
// is taken as it stands when its batch is; what changes later goes with the next save. Only
// saves change the base, so it is walked without the table's lock.
Changes collectChanges(_REVIEW_STUDY_TABLE_ &table, const StudyMap &base)
{
    constexpr int kStudiesAtATime = 64;
    Changes out;
    for (auto b = base.begin(); b != base.end();) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        for (int n = 0; n < kStudiesAtATime && b != base.end(); ++n, ++b)
            if (!table.studies().count(b->first))
                out.removedStudies.insert(b->first);
    }
    std::optional<qint32> from = std::numeric_limits<qint32>::min();
    while (from) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const StudyMap &studies = table.studies();
        auto it = studies.lower_bound(*from);
        for (int n = 0; n < kStudiesAtATime && it != studies.end(); ++n, ++it) {
            const auto &[key, study] = *it;
            const auto was = base.find(key);
            const _REVIEW_STUDY_INFO_ *before = was == base.end() ? nullptr : was->second.get();
            StudyChange change;
            change.added = !before;
            change.status = study->StudyStatus;
            change.statusChanged = !before || !sameText(before->StudyStatus, study->StudyStatus);
            for (const auto &[imageKey, image] : study->Images) {
                const auto old = before ? before->Images.find(imageKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
                if (!before || old == before->Images.end() || !sameImage(*old->second, *image))
                    change.images.emplace(imageKey, *image);
            }
            if (before)
                for (const auto &[imageKey, image] : before->Images)
                    if (!study->Images.count(imageKey))
                        change.removedImages.insert(imageKey);
            if (change.statusChanged || !change.images.empty() || !change.removedImages.empty())
                out.studies.emplace(key, std::move(change));
        }
        from = it == studies.end() ? std::nullopt : std::optional<qint32>(it->first);
    }
    return out;
}

// The changes over what the file holds now: each changed record replaces its line or is added,
// a deleted one loses its line. Records this process did not change stay as the file has them,
// whatever another process wrote.
void applyChanges(Document &doc, const Changes &changes)
{
    if (!changes.removedStudies.empty())
        doc.lines.removeIf([&](const Line &line) { return changes.removedStudies.count(line.study) != 0; });
    for (const auto &[key, change] : changes.studies) {
        const bool present = std::any_of(doc.lines.cbegin(), doc.lines.cend(), [key = key](const Line &line) {
            return line.kind == Line::Kind::Section && line.study == key;
        });
        _REVIEW_STUDY_INFO_ study;
        study.StudyKey = key;
        study.StudyStatus = change.status;
        if (!present)
            doc.lines += sectionLines(study, false);
        else if (change.statusChanged)
            putLine(doc, statusLine(study), Line::Kind::Status, key, -1);
        for (const auto &[imageKey, image] : change.images)
            putLine(doc, imageLine(key, image), Line::Kind::Image, key, imageKey);
        if (!change.removedImages.empty())
            doc.lines.removeIf([key = key, &removed = change.removedImages](const Line &line) {
                return line.kind == Line::Kind::Image && line.study == key && removed.count(line.image);
            });
    }
}

// What the table held when its changes were taken: the base with the changes over it.
struct Taken {
    const StudyMap &base;
    const Changes &changes;

    bool hasStudy(qint32 key) const
    {
        return changes.studies.count(key) || (base.count(key) && !changes.removedStudies.count(key));
    }
    const QString *status(qint32 key) const
    {
        if (const auto c = changes.studies.find(key); c != changes.studies.end())
            return &c->second.status;
        if (changes.removedStudies.count(key))
            return nullptr;
        const auto b = base.find(key);
        return b == base.end() ? nullptr : &b->second->StudyStatus;
    }
    const _REVIEW_IMAGE_INFO_ *image(qint32 key, qint32 imageKey) const
    {
        const auto c = changes.studies.find(key);
        if (c != changes.studies.end()) {
            if (const auto i = c->second.images.find(imageKey); i != c->second.images.end())
                return &i->second;
            if (c->second.removedImages.count(imageKey) || c->second.added)
                return nullptr;
        } else if (changes.removedStudies.count(key)) {
            return nullptr;
        }
        const auto b = base.find(key);
        if (b == base.end())
            return nullptr;
        const auto i = b->second->Images.find(imageKey);
        return i == b->second->Images.end() ? nullptr : i->second.get();
    }
};

// One record where the file written differs from what the table held when its changes were
// taken (another process's record, or one the write normalised): the table takes the file's
// unless the interface changed that record meanwhile.
struct FileDifference {
    qint32 study = -1;
    qint32 image = -1; // -1: the study's status and presence
};

// The new base: the file's records, each made of the taken record's texts where they are equal,
// so that the next save compares texts that share their storage with the table's.
StudyMap baseFromFile(StudyMap &file, const Taken &taken, std::vector<FileDifference> *differences)
{
    std::set<qint32> keys;
    for (const auto &[key, study] : file)
        keys.insert(key);
    for (const auto &[key, study] : taken.base)
        keys.insert(key);
    for (const auto &[key, change] : taken.changes.studies)
        keys.insert(key);
    for (const qint32 key : keys) {
        const auto f = file.find(key);
        _REVIEW_STUDY_INFO_ *inFile = f == file.end() ? nullptr : f->second.get();
        const QString *status = taken.status(key);
        if (!inFile || !taken.hasStudy(key) || *status != inFile->StudyStatus)
            differences->push_back({key, -1});
        else
            inFile->StudyStatus = *status;
        std::set<qint32> images;
        if (inFile)
            for (const auto &[imageKey, image] : inFile->Images)
                images.insert(imageKey);
        if (const auto b = taken.base.find(key); b != taken.base.end())
            for (const auto &[imageKey, image] : b->second->Images)
                images.insert(imageKey);
        if (const auto c = taken.changes.studies.find(key); c != taken.changes.studies.end())
            for (const auto &[imageKey, image] : c->second.images)
                images.insert(imageKey);
        for (const qint32 imageKey : images) {
            const _REVIEW_IMAGE_INFO_ *was = taken.image(key, imageKey);
            _REVIEW_IMAGE_INFO_ *now = nullptr;
            if (inFile)
                if (const auto i = inFile->Images.find(imageKey); i != inFile->Images.end())
                    now = i->second.get();
            if (!was || !now || !(*was == *now))
                differences->push_back({key, imageKey});
            else
                *now = *was;
        }
    }
    return std::move(file);
}

// The table after its save: what the file holds, but for the records the interface changed
// after the changes were taken (they differ from the new base and go with the next save).
// Only the records where the file and the taken state differ are looked at.
void takeFile(StudyMap &studies, const StudyMap &newBase, const Taken &taken,
              const std::vector<FileDifference> &differences)
{
    for (const FileDifference &d : differences) {
        const auto b = newBase.find(d.study);
        const _REVIEW_STUDY_INFO_ *inFile = b == newBase.end() ? nullptr : b->second.get();
        auto mine = studies.find(d.study);
        if (d.image == -1) {
            const QString *status = taken.status(d.study);
            const bool had = taken.hasStudy(d.study);
            const bool has = mine != studies.end();
            if (had != has || (has && status && mine->second->StudyStatus != *status))
                continue; // the interface added, deleted or changed it meanwhile
            if (!inFile) {
                // Gone from the file (another process deleted it): its records go too, unless
                // the interface changed one of them meanwhile.
                if (!has)
                    continue;
                bool changedSince = false;
                for (const auto &[imageKey, image] : mine->second->Images) {
                    const _REVIEW_IMAGE_INFO_ *was = taken.image(d.study, imageKey);
                    changedSince = changedSince || !was || !(*was == *image);
                }
                if (!changedSince)
                    studies.erase(mine);
                continue;
            }
            if (!has) {
                auto fresh = std::make_unique<_REVIEW_STUDY_INFO_>();
                fresh->StudyKey = d.study;
                fresh->StudyStatus = inFile->StudyStatus;
                studies.emplace(d.study, std::move(fresh));
            } else {
                mine->second->StudyStatus = inFile->StudyStatus;
            }
            continue;
        }
        if (mine == studies.end()) {
            if (!inFile || taken.hasStudy(d.study))
                continue; // deleted here meanwhile, or gone with its study
            auto fresh = std::make_unique<_REVIEW_STUDY_INFO_>();
            fresh->StudyKey = d.study;
            fresh->StudyStatus = inFile->StudyStatus;
            mine = studies.emplace(d.study, std::move(fresh)).first;
        }
        _REVIEW_STUDY_INFO_::ImageMap &images = mine->second->Images;
        const _REVIEW_IMAGE_INFO_ *was = taken.image(d.study, d.image);
        const auto current = images.find(d.image);
        const _REVIEW_IMAGE_INFO_ *now = current == images.end() ? nullptr : current->second.get();
        if ((was == nullptr) != (now == nullptr) || (was && !(*was == *now)))
            continue; // changed here meanwhile
        const _REVIEW_IMAGE_INFO_ *file = nullptr;
        if (inFile)
            if (const auto i = inFile->Images.find(d.image); i != inFile->Images.end())
                file = i->second.get();
        if (!file)
            images.erase(d.image);
        else if (now)
            *current->second = *file;
        else
            images.emplace(d.image, std::make_unique<_REVIEW_IMAGE_INFO_>(*file));
    }
}

} // namespace

void readReviewStudyText(const QByteArray &bytes, _REVIEW_STUDY_TABLE_ &table)
{
    addDocumentRecords(parseDocument(bytes), table);
}

namespace {

// Only a regular file is opened: a review file linked to a FIFO would block start-up.
bool readFileRecords(const QString &path, _REVIEW_STUDY_TABLE_ &table, bool asBase)
{
    if (platform::fileKind(path) == platform::FileKind::Missing)
        return true;
    QByteArray bytes;
    QString why;
    if (!platform::readRegularFile(path, kMaxReviewFileBytes, &bytes, &why)) {
        qCWarning(lcReviewFile) << "cannot read the review file:" << why;
        return false;
    }
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    readReviewStudyText(bytes, table);
    if (asBase)
        table.SetFileBase(path);
    return true;
}

bool isReadOnlyFile(const QString &path)
{
    std::error_code ec;
    const fs::path native(path.toStdString());
    const fs::file_status status = fs::status(native, ec);
    if (ec || !fs::exists(status))
        return false;
    constexpr fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & anyWrite) == fs::perms::none || ::access(native.c_str(), W_OK) != 0;
}

} // namespace

bool readReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table)
{
    return readFileRecords(path, table, true);
}

bool addReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table)
{
    return readFileRecords(path, table, false);
}

bool isReviewFileWritable(const QString &path)
{
    return !path.isEmpty() && IsFolderWritable(QFileInfo(path).absolutePath()) && !isReadOnlyFile(path);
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
    // Lock order: this process's saves, then the file's lock, which other processes saving the
    // same file take too, then the table, held only to take its changes and to take the file
    // back: reading, merging and writing a file of years of records takes seconds, and the
    // interface changes the table meanwhile. Only saves change the table's base, so it stays
    // as it is while this save runs.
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
    const StudyMap noBase;
    Changes changes;
    const StudyMap *base = &noBase;
    {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        if (table.FileBasePath == path)
            base = &table.fileBase();
    }
    changes = collectChanges(table, *base);
    if (g_afterChangesTaken)
        g_afterChangesTaken();
    // Nothing there, or a link to a FIFO or a device, which holds no records: the rename
    // puts a file in its place (never into what it leads to).
    Document doc = parseDocument(onDisk);
    applyChanges(doc, changes);
    const QByteArray bytes = serialize(doc);
    QString why;
    if (bytes != onDisk || kind != platform::FileKind::Regular) {
        // The rename would replace a file its user made read-only.
        if (kind == platform::FileKind::Regular && isReadOnlyFile(path))
            return refuse(QStringLiteral("%1 is read-only").arg(path));
        if (!atomicfile::write(path, bytes, &why))
            return refuse(why);
    }
    // The table now holds what the file holds: this process's records and the others'.
    _REVIEW_STUDY_TABLE_ merged;
    addDocumentRecords(parseDocument(bytes), merged);
    const Taken taken {*base, changes};
    std::vector<FileDifference> differences;
    StudyMap newBase = baseFromFile(merged.studies(), taken, &differences);
    {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        takeFile(table.studies(), newBase, taken, differences);
        std::swap(table.fileBase(), newBase);
        table.FileBasePath = path;
    }
    return true; // the old base goes here, with the table free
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

void setReviewSaveStepForTesting(std::function<void()> afterChangesTaken)
{
    g_afterChangesTaken = std::move(afterChangesTaken);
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
