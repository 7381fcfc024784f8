#include "review_study_file.h"

// std
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>
// POSIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSysInfo>

// Local
#include "app/atomic_file.h"
#include "app/path_utils.h"
#include "app/record_fields.h"
#include "app/review_document.h"
#include "app/review_record_merge.h"
#include "app/review_study_table.h"
#include "platform/exit_deadline.h"
#include "platform/regular_file.h"

Q_LOGGING_CATEGORY(lcReviewFile, "zavrix.app.review")

namespace fs = std::filesystem;

namespace {

using Kind = ReviewDocument::Kind;
using Access = ReviewTableAccess;
using StudyMap = _REVIEW_STUDY_TABLE_::StudyMap;
using DocumentPtr = std::shared_ptr<const ReviewDocument>;

constexpr QStringView kStudyStatusKey = u"StudyStatus";

// Far beyond any review file (a few hundred bytes per image), short of what one buffer holds.
constexpr qint64 kMaxReviewFileBytes = qint64(1) << 30;
// How long a save waits for another process's save of the same file, and how often it looks.
std::atomic<int> g_fileLockWaitMs {10000};
constexpr auto kFileLockPoll = std::chrono::milliseconds(5);
// When the waits for the lock then under way were cut short, and by how much
// (limitReviewFileLockWaitsUnderWay), on the clock of steadyMs(); -1: never. A wait knows it was
// under way by the count of cuts it began with, not by the clock: a wait begun in the
// millisecond of the cut (the end's own save, right after it) is not one of them.
std::atomic<qint64> g_waitsCutAt {-1};
std::atomic<int> g_waitsCutToMs {0};
std::atomic<quint64> g_waitCuts {0};

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Studies taken at a time while the table is held: a walk over years of records takes longer
// than a frame, and the interface changes the table meanwhile.
constexpr int kStudiesAtATime = 64;
constexpr int kPendingAtATime = 256;

// QLockFile::tryLock with a time-out doubles its pause after each failed look (to seconds): with
// several processes saving one file in turn, a waiter kept sleeping through the short gaps
// between their saves and gave up. Short, even pauses take the lock at the next gap. A stale lock
// (its process gone) is taken over as tryLock does.
bool takeFileLock(QLockFile &lock, int waitMs)
{
    if (waitMs < 0)
        waitMs = g_fileLockWaitMs.load();
    QElapsedTimer waited;
    waited.start();
    const quint64 cutsBefore = g_waitCuts.load();
    // Another program's save: a wait, not a hang, for the end of the program.
    std::optional<platform::ExitWork::Waiting> waiting;
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() >= waitMs
            || (g_waitCuts.load() != cutsBefore && steadyMs() >= g_waitsCutAt.load() + g_waitsCutToMs.load()))
            return false;
        if (!waiting)
            waiting.emplace();
        std::this_thread::sleep_for(kFileLockPoll);
    }
}

std::function<void()> g_afterChangesTaken; // set by tests only, while no save runs
std::function<void(ReviewSaveStep)> g_saveSteps; // likewise

void saveStep(ReviewSaveStep step)
{
    if (g_saveSteps)
        g_saveSteps(step);
}
// The runs a file read against the text read before is read in: a few of them stay in the
// processor's cache, where the text is compared with the one before.
constexpr qsizetype kReadPieceBytes = qsizetype(64) << 10;
std::atomic<qsizetype> g_readPieceBytes {kReadPieceBytes}; // set by tests only, while no save runs

// The lock file of a review file, which every process that saves it takes.
QString lockFileOf(const QString &file)
{
    return file + QStringLiteral(".lock");
}

std::mutex &saveMutex()
{
    static std::mutex mutex;
    return mutex;
}

QByteArray statusLine(const QString &status)
{
    // The status is a record of its own; escaping it (with no separator of this level) only
    // guards the line against "%" and line breaks.
    return (kStudyStatusKey.toString() + u'=' + recordfields::escape(status, {})).toUtf8();
}

// `before`: the line the record replaces, whose records read as Latin-1 and written again as
// they were read keep their bytes.
QByteArray imageLine(const _REVIEW_IMAGE_INFO_ &image, QByteArrayView before = {})
{
    return ReviewDocument::lineBytes(QString::number(image.InstanceKey) + u'=' + image.Encode(), before);
}

// The file's text read now, with the version it was read from: a save reads under the file's
// lock, which every saving process takes, so the version tells whether the text read is the
// file's; when it changed during the read (a writer that takes no lock), none is kept. `known`:
// the document this table read or wrote before, whose sections the text read shares where they
// are unchanged (ReviewDocumentReader); else, or for a text that reading does not take, the text
// is read whole.
bool readDocument(const QString &path, DocumentPtr *document, QString *why, const DocumentPtr &known = {})
{
    const QByteArray native = QFile::encodeName(path);
    const platform::FileStamp before = platform::fileStampOf(native);
    if (known && ReviewDocumentReader::canReadAgainst(*known)) {
        ReviewDocumentReader reader(known, qsizetype(std::min<qint64>(before.size, kMaxReviewFileBytes)));
        bool refused = false;
        if (!platform::readRegularFileLines(path, kMaxReviewFileBytes, g_readPieceBytes.load(),
                                            [&](QByteArrayView lines) { return !(refused = !reader.add(lines)); },
                                            why))
            return false;
        if (!refused) {
            const platform::FileStamp after = platform::fileStampOf(native);
            platform::ExitWork::Progress();
            *document = reader.finish(before == after ? after : platform::FileStamp());
            platform::ExitWork::Progress();
            if (*document)
                return true;
        }
    }
    std::shared_ptr<const QByteArray> text;
    if (!platform::readRegularFileText(path, kMaxReviewFileBytes, &text, why))
        return false;
    const platform::FileStamp after = platform::fileStampOf(native);
    platform::ExitWork::Progress();
    *document = ReviewDocument::parse(std::move(text), before == after ? after : platform::FileStamp());
    platform::ExitWork::Progress();
    return true;
}

// The records one study's files give: each file's in turn, the first of a key winning, the
// status from the first file that holds the study.
std::unique_ptr<_REVIEW_STUDY_INFO_> decodeParts(qint32 key, const Access::Parts &parts, bool baseOnly)
{
    auto study = std::make_unique<_REVIEW_STUDY_INFO_>();
    study->StudyKey = key;
    bool first = true;
    for (const Access::Part &part : parts) {
        if (baseOnly && !part.base)
            continue;
        part.document->addRecords(key, *study, first);
        first = false;
    }
    return study;
}

// The records a file adds to a table: each study the table lacks waits, undecoded, until it is
// looked up; the table's studies take the images they lack. The first of a key wins. `beneath`:
// the file is read beneath the one saves go to (Part::beneath).
void addDocument(_REVIEW_STUDY_TABLE_ &table, const DocumentPtr &document, bool beneath = false)
{
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    StudyMap &decoded = Access::decoded(table);
    auto &pending = Access::pending(table);
    for (const qint32 key : document->studyKeys()) {
        if (const auto it = decoded.find(key); it != decoded.end()) {
            document->addRecords(key, *it->second, false);
            if (beneath) {
                std::unique_ptr<_REVIEW_STUDY_INFO_> &under = Access::beneath(table)[key];
                const bool first = !under;
                if (first) {
                    under = std::make_unique<_REVIEW_STUDY_INFO_>();
                    under->StudyKey = key;
                }
                document->addRecords(key, *under, first);
            }
        } else {
            pending[key].push_back({document, false, beneath});
        }
    }
}

// The parts of a study that belong to files read beneath the one saves go to.
Access::Parts partsBeneath(const Access::Parts &parts)
{
    Access::Parts beneath;
    std::copy_if(parts.begin(), parts.end(), std::back_inserter(beneath),
                 [](const Access::Part &part) { return part.beneath; });
    return beneath;
}

// This process's changes, copied while the table is held: the file is read, changed and written
// without it, so that the interface never waits on a save. The table holds the base (what the
// file held when last read or saved) with only this process's changes over it, so what differs
// from the base is what this process changed; each change goes with the base's record it
// started from, so that the save carries it onto the file's record of now.
struct StudyChange {
    bool added = false;    // not in the base
    bool madeHere = false; // not in the base of the file saved to: made here since it was read
    QString status;        // the status it has (written when changed, or when the file lost the study)
    QString statusBefore;  // the base's, from which the change of its fields is told
    bool statusChanged = false;
    std::map<qint32, _REVIEW_IMAGE_INFO_> images; // added or changed
    std::map<qint32, _REVIEW_IMAGE_INFO_> before; // the base's records of the changed images it had
    // Changed images whose record before came from a file read beneath (the file saved to
    // lacked them): where that file lacks them still, the record goes in whole.
    std::set<qint32> fromBeneath;
    std::set<qint32> removedImages; // in the base, and deleted here since
};
// The same for a study nobody here looked at: its lines as the files read hold them, copied
// as they stand.
struct LineChange {
    QByteArray status; // written when changed, or when the file lost the study
    bool statusChanged = false;
    std::vector<std::pair<qint32, QByteArrayView>> images; // in the documents of the taken table
};
struct Changes {
    std::set<qint32> removedStudies;    // deleted here (RemoveReviewStudyInfo), never inferred
    std::map<qint32, quint64> removals; // the deletions taken, by key, with their numbers
    std::map<qint32, StudyChange> studies;
    std::map<qint32, LineChange> lines;
};

// What a save into the file that keeps its records' bases (_REVIEW_STUDY_TABLE_::ChangesFile)
// writes beside them: null maps where the file keeps none.
struct KeptBases {
    // The records beneath of the studies decoded when taken, from which each record the save
    // writes was changed: its base. A record of a study with none beneath goes without one.
    const StudyMap *beneath = nullptr;
    // An earlier version's bases, for the studies the file holds without any.
    const StudyMap *earlier = nullptr;
    // The file holds ReviewDocument::basesInsideHeader() already.
    bool marked = false;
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
        && sameText(a.Annotation, b.Annotation) && sameText(a.ImageState, b.ImageState)
        && sameText(a.Shutter, b.Shutter) && sameText(a.UserID, b.UserID);
}

// `beneath`: the study as the files read beneath gave it, which is no change where the base
// lacks a record.
StudyChange changeOf(const _REVIEW_STUDY_INFO_ &study, const _REVIEW_STUDY_INFO_ *before,
                     const _REVIEW_STUDY_INFO_ *beneath)
{
    StudyChange change;
    change.added = !before;
    change.status = study.StudyStatus;
    const _REVIEW_STUDY_INFO_ *read = before ? before : beneath;
    change.statusChanged = !read || !sameText(read->StudyStatus, study.StudyStatus);
    if (read)
        change.statusBefore = read->StudyStatus;
    const auto recordIn = [](const _REVIEW_STUDY_INFO_ *of, qint32 imageKey) -> const _REVIEW_IMAGE_INFO_ * {
        if (!of)
            return nullptr;
        const auto found = of->Images.find(imageKey);
        return found == of->Images.end() ? nullptr : found->second.get();
    };
    for (const auto &[imageKey, image] : study.Images) {
        const _REVIEW_IMAGE_INFO_ *old = recordIn(before, imageKey);
        const bool underneath = !old && (old = recordIn(beneath, imageKey));
        if (!old || !sameImage(*old, *image)) {
            change.images.emplace(imageKey, *image);
            if (old)
                change.before.emplace(imageKey, *old);
            if (underneath)
                change.fromBeneath.insert(imageKey);
        }
    }
    if (before)
        for (const auto &[imageKey, image] : before->Images)
            if (!study.Images.count(imageKey))
                change.removedImages.insert(imageKey);
    return change;
}

bool isChange(const StudyChange &change)
{
    return change.statusChanged || !change.images.empty() || !change.removedImages.empty();
}

// The lines of an undecoded study that differ from what the file saved to held (all of them
// when it is another file): the status line of the first file holding the study, and the first
// line of each image key, in the order the table reads them.
LineChange lineChangeOf(qint32 key, const Access::Parts &parts, bool sameFile)
{
    struct Held {
        QByteArrayView status;
        bool hasStatus = false;
        std::vector<std::pair<qint32, QByteArrayView>> images; // the first line of each key, in order
    };
    const auto linesOf = [&](bool baseOnly) {
        Held held;
        const auto holds
            = [&](const Access::Part &part) { return (!baseOnly || part.base) && part.document->study(key); };
        // A document holds each image key once: only several need their keys gathered.
        const bool several = std::count_if(parts.begin(), parts.end(), holds) > 1;
        std::unordered_set<qint32> seen;
        bool first = true;
        for (const Access::Part &part : parts) {
            if (!holds(part))
                continue;
            const ReviewDocument &doc = *part.document;
            const ReviewDocument::Study *study = doc.study(key);
            if (first && study->status >= 0) {
                held.status = doc.raw(study->status);
                held.hasStatus = true;
            }
            first = false;
            held.images.reserve(held.images.size() + study->records.size());
            for (const qint32 index : study->records) {
                const ReviewDocument::Line &line = doc.lines()[size_t(index)];
                if (line.kind == Kind::Image && (!several || seen.insert(line.image).second))
                    held.images.emplace_back(line.image, doc.raw(index));
            }
        }
        return held;
    };
    Held view = linesOf(false);
    const bool anyBase
        = sameFile && std::any_of(parts.begin(), parts.end(), [](const Access::Part &part) { return part.base; });
    LineChange change;
    change.status = view.hasStatus ? view.status.toByteArray() : statusLine(QString());
    if (!anyBase) {
        change.statusChanged = true;
        change.images = std::move(view.images);
        return change;
    }
    const Held base = linesOf(true);
    // A section without a status line has none to change: the line a save would write for it
    // carries nothing of this process, and would go over another's status or bring back a study
    // another deleted.
    change.statusChanged = base.hasStatus != view.hasStatus || (view.hasStatus && base.status != view.status);
    const std::unordered_map<qint32, QByteArrayView> was(base.images.begin(), base.images.end());
    for (const auto &[image, line] : view.images) {
        const auto it = was.find(image);
        if (it == was.end() || it->second != line)
            change.images.emplace_back(image, line);
    }
    return change;
}

// What a save takes of the table: its changes, the base of its decoded studies, and which
// studies it had, decoded or not.
struct TakenState {
    Changes changes;
    StudyMap base;                           // the base of the studies decoded when taken
    StudyMap beneath;                        // what files read beneath gave those studies
    std::set<qint32> decoded;                // decoded when taken
    std::map<qint32, Access::Parts> pending; // not decoded when taken
    // The save goes to the file that keeps its records' bases (ChangesFile).
    bool keepsBases = false;
    StudyMap earlierBases;   // when it keeps them: an earlier version's, to be written into it
    QString earlierBaseFile; // the file those came from, which goes once they are written
    // The save goes elsewhere while the table holds data-folder records (ChangesFile): they are
    // carried there, each told against the record beneath (`base` holds those), and the table
    // holds none afterwards. `dataFile`: that file, and the version of it the table knows.
    bool carrying = false;
    QString dataFile;
    platform::FileStamp dataStamp;
};

// Every study the data-folder file gave the table and nobody looked up yet is looked up, a few at
// a time: a save that carries them elsewhere tells each of its records against the one beneath,
// as the start showed it to the user, not as the data folder's file holds it.
void decodeDataFolderStudies(_REVIEW_STUDY_TABLE_ &table)
{
    for (;;) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        std::vector<qint32> keys;
        for (const auto &[key, parts] : Access::pending(table)) {
            if (std::any_of(parts.begin(), parts.end(), [](const Access::Part &part) { return !part.beneath; }))
                keys.push_back(key);
            if (keys.size() >= size_t(kStudiesAtATime))
                break;
        }
        if (keys.empty())
            return;
        for (const qint32 key : keys)
            Access::find(table, key);
    }
}

// Taken a few studies at a time, the table held for each batch only; each record is taken as it
// stands when its batch is, and what changes later goes with the next save. The studies not
// decoded cost nothing unless they hold records of a file other than the one saved (the first
// save after a start that read two), and those are decoded with the table free.
TakenState takeChanges(_REVIEW_STUDY_TABLE_ &table, const QString &path)
{
    TakenState out;
    bool sameFile = false;
    // Carried to the file beneath: the records beneath are the base each change is told from.
    bool beneathIsTarget = false;
    {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        out.keepsBases = !table.ChangesFile.isEmpty() && table.ChangesFile == path;
        out.carrying = !table.ChangesFile.isEmpty() && table.ChangesFile != path;
    }
    if (out.carrying)
        decodeDataFolderStudies(table);
    {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        sameFile = table.FileBasePath == path;
        beneathIsTarget = out.carrying && table.BeneathPath == path;
        if (out.carrying) {
            out.dataFile = table.ChangesFile;
            if (const DocumentPtr &known = Access::fileDocument(table); known && table.FileBasePath == out.dataFile)
                out.dataStamp = known->stamp();
        }
        if (out.keepsBases) {
            out.earlierBases = CopyReviewStudies(Access::earlierBases(table));
            out.earlierBaseFile = table.EarlierBasePath;
        }
        // Only what the user deleted goes: a study the table lacks, or holds without a base, may
        // be one another process saved since (a study first opened while a save ran looks so).
        out.changes.removals = Access::removed(table);
        for (const auto &[key, number] : out.changes.removals)
            out.changes.removedStudies.insert(key);
    }
    // The studies nobody looked at, as many at a time (a copy of thousands of them held the table
    // for milliseconds), before the decoded ones: a study looked up meanwhile is then taken as
    // decoded, and none falls between the two walks.
    std::optional<qint32> from = std::numeric_limits<qint32>::min();
    while (from) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const auto &pending = Access::pending(table);
        auto it = pending.lower_bound(*from);
        for (int n = 0; n < kPendingAtATime && it != pending.end(); ++n, ++it)
            out.pending.emplace_hint(out.pending.end(), it->first, it->second);
        from = it == pending.end() ? std::nullopt : std::optional<qint32>(it->first);
    }
    from = std::numeric_limits<qint32>::min();
    while (from) {
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const StudyMap &studies = Access::decoded(table);
        const StudyMap &base = Access::fileBase(table);
        auto it = studies.lower_bound(*from);
        for (int n = 0; n < kStudiesAtATime && it != studies.end(); ++n, ++it) {
            const auto &[key, study] = *it;
            out.decoded.insert(key);
            const auto under = Access::beneath(table).find(key);
            const _REVIEW_STUDY_INFO_ *beneath
                = under == Access::beneath(table).end() ? nullptr : under->second.get();
            // A study deleted here and made again is new: nothing of its old records is kept.
            const bool removed = out.changes.removedStudies.count(key) > 0;
            const _REVIEW_STUDY_INFO_ *before = nullptr;
            if (out.carrying) {
                // What the user sees is the record beneath with the user's change applied: that
                // change, told against the record beneath, is what goes onto the file's record.
                before = beneathIsTarget && !removed ? beneath : nullptr;
                beneath = nullptr;
            } else if (const auto was = sameFile && !removed ? base.find(key) : base.end(); was != base.end()) {
                before = was->second.get();
            }
            if (before)
                out.base.emplace(key, std::make_unique<_REVIEW_STUDY_INFO_>(*before));
            if (beneath)
                out.beneath.emplace(key, std::make_unique<_REVIEW_STUDY_INFO_>(*beneath));
            StudyChange change = changeOf(*study, before, beneath);
            change.madeHere = (sameFile || beneathIsTarget) && !before && !removed;
            if (isChange(change))
                out.changes.studies.emplace(key, std::move(change));
        }
        from = it == studies.end() ? std::nullopt : std::optional<qint32>(it->first);
    }
    for (const qint32 key : out.decoded)
        out.pending.erase(key);
    for (const auto &[key, read] : out.pending) {
        // Nobody here looked at it: what files read beneath hold of it is theirs, read again at
        // each start, and nothing of this process's; carried into the file they came from, they
        // are what it holds, and into another file, what it lacks.
        Access::Parts parts;
        if (out.carrying && !beneathIsTarget) {
            parts = read;
            for (Access::Part &part : parts)
                part.base = false;
        } else if (!out.carrying) {
            std::copy_if(read.begin(), read.end(), std::back_inserter(parts),
                         [](const Access::Part &part) { return !part.beneath; });
        }
        const bool allBase
            = sameFile && std::all_of(parts.begin(), parts.end(), [](const Access::Part &part) { return part.base; });
        if (parts.empty() || allBase)
            continue;
        LineChange change = lineChangeOf(key, parts, sameFile);
        if (change.statusChanged || !change.images.empty())
            out.changes.lines.emplace(key, std::move(change));
    }
    return out;
}

// The texts of the other files the studies not decoded were read from, whose lines a save that
// changes most records shares instead of copying.
std::vector<std::shared_ptr<const QByteArray>> textsLent(const DocumentPtr &onDisk,
                                                         const std::map<qint32, Access::Parts> &pending)
{
    std::vector<const ReviewDocument *> seen {onDisk.get()};
    std::vector<std::shared_ptr<const QByteArray>> texts;
    for (const auto &[key, parts] : pending)
        for (const Access::Part &part : parts)
            if (std::find(seen.begin(), seen.end(), part.document.get()) == seen.end()) {
                seen.push_back(part.document.get());
                for (const auto &text : part.document->texts())
                    if (std::find(onDisk->texts().begin(), onDisk->texts().end(), text) == onDisk->texts().end())
                        texts.push_back(text);
            }
    return texts;
}

struct Put {
    QByteArray raw;
    Kind kind;
    qint32 study;
    qint32 image;
};
// What the changes do to the lines of a text.
struct Edits {
    // Line, its new text (the line keeps its kind and keys); each line once. Handed on as it is
    // made: a save that changes every record of years of them faulted in fresh memory for
    // each list the lines went through.
    std::vector<std::pair<qint32, QByteArray>> replaced;
    std::unordered_map<qint32, std::vector<Put>> after; // by line
    std::vector<char> dropped;
    std::vector<Put> appended;
    bool changed = false;
};

// A base line a save writes beside a record it writes (its text), by the record's image key (-1:
// the status); none where the record goes without one.
using BasePut = std::pair<qint32, std::optional<QByteArray>>;

// The changes over what the file holds now: each changed record replaces its line or goes after
// its study's last line, a deleted one loses its line, a new study goes at the end. Records this
// process did not change stay as the file has them, byte for byte, whatever another process
// wrote. `doc`: the whole text, or the sections of the studies changed (every line it numbers
// is theirs). In a file that keeps its records' bases (`kept`), each record written goes with
// the base it was changed from, replacing the one it had.
Edits editsOf(const ReviewDocument &doc, const Changes &changes, const KeptBases &kept)
{
    Edits edits;
    auto &replaced = edits.replaced;
    auto &after = edits.after;
    auto &dropped = edits.dropped;
    auto &appended = edits.appended;
    bool &changed = edits.changed;
    const auto drop = [&](qint32 line) {
        if (dropped.empty())
            dropped.assign(doc.lines().size(), 0);
        dropped[size_t(line)] = 1;
        changed = true;
    };
    // Reserved once: grown a line at a time, a save that changes every record of a large file
    // copied the list several times over and faulted in fresh memory for each copy.
    size_t records = 0;
    for (const auto &[key, change] : changes.studies)
        records += change.images.size() + 1;
    for (const auto &[key, change] : changes.lines)
        records += change.images.size() + 1;
    replaced.reserve(kept.beneath ? 2 * records : records);
    if (!changes.removedStudies.empty())
        for (qint32 i = 0; i < qint32(doc.lines().size()); ++i)
            if (changes.removedStudies.count(doc.lines()[size_t(i)].study))
                drop(i);
    // A file that keeps its bases says so, for a start that finds an earlier version's file of
    // bases beside it; first among the lines put at its end, outside every study's section.
    if (kept.beneath && !kept.marked) {
        appended.push_back({ReviewDocument::basesInsideHeader().toByteArray(), Kind::Other, -1, -1});
        changed = true;
    }
    // The base lines each study was given by this save, by image key (-1: the status's).
    std::map<qint32, std::set<qint32>> based;
    // A study the file lacks goes at its end: its section, its status, its images (with their
    // bases), a blank line.
    const auto study = [&](qint32 key, QByteArray status,
                           const std::function<void(const std::function<void(qint32, QByteArray)> &)> &images,
                           std::vector<BasePut> bases) {
        for (const BasePut &base : bases)
            based[key].insert(base.first);
        // A study deleted and made again is new: its old lines go.
        const ReviewDocument::Study *lines = changes.removedStudies.count(key) ? nullptr : doc.study(key);
        if (!lines) {
            appended.push_back({'[' + QByteArray::number(key) + ']', Kind::Section, key, -1});
            appended.push_back({status.isNull() ? statusLine(QString()) : std::move(status), Kind::Status, key, -1});
            images([&](qint32 imageKey, QByteArray raw) {
                appended.push_back({std::move(raw), Kind::Image, key, imageKey});
            });
            for (BasePut &base : bases)
                if (base.second)
                    appended.push_back({std::move(*base.second), Kind::Other, key, -1});
            appended.push_back({QByteArray(), Kind::Other, key, -1});
            changed = true;
            return;
        }
        const auto put = [&](qint32 line, Put record) {
            if (line < 0) {
                after[lines->last].push_back(std::move(record));
                changed = true;
            } else if (doc.raw(line) != record.raw) {
                replaced.emplace_back(line, std::move(record.raw));
                changed = true;
            }
        };
        if (!status.isNull())
            put(lines->status, {std::move(status), Kind::Status, key, -1});
        images([&](qint32 imageKey, QByteArray raw) {
            put(doc.imageLine(key, imageKey), {std::move(raw), Kind::Image, key, imageKey});
        });
        // The first base line of a key is the record's: it takes the new text, or goes with its
        // record's base; a later line of the key would serve once the first went, and goes too.
        for (BasePut &base : bases) {
            bool first = true;
            for (const auto &[image, line] : lines->bases) {
                if (image != base.first)
                    continue;
                if (first && base.second)
                    put(line, {std::move(*base.second), Kind::Other, key, -1});
                else
                    drop(line);
                first = false;
            }
            if (first && base.second)
                put(-1, {std::move(*base.second), Kind::Other, key, -1});
        }
    };
    // The base of a record the save writes into a file that keeps them: the record beneath (an
    // empty one where there is none beneath but its study is), or none where its study has none.
    const auto beneathOf = [&](qint32 key) -> const _REVIEW_STUDY_INFO_ * {
        if (!kept.beneath)
            return nullptr;
        const auto found = kept.beneath->find(key);
        return found == kept.beneath->end() ? nullptr : found->second.get();
    };
    const auto imageBase = [](const _REVIEW_STUDY_INFO_ *under, qint32 key, qint32 imageKey,
                              qint32 seriesKey) -> std::optional<QByteArray> {
        if (!under)
            return std::nullopt;
        if (const auto i = under->Images.find(imageKey); i != under->Images.end())
            return ReviewDocument::baseImageLine(*i->second);
        _REVIEW_IMAGE_INFO_ none;
        none.InstanceKey = imageKey;
        none.SeriesKey = seriesKey;
        none.StudyKey = key;
        return ReviewDocument::baseImageLine(none);
    };
    for (const auto &[key, change] : changes.studies) {
        // This process's change of each record goes onto the record as the file holds it now:
        // what another process changed meanwhile stays, field by field and annotation by
        // annotation.
        const ReviewDocument::Study *inFile = changes.removedStudies.count(key) ? nullptr : doc.study(key);
        QByteArray status;
        if (!inFile || inFile->status < 0)
            status = statusLine(change.status);
        else if (change.statusChanged && !change.madeHere)
            status = statusLine(
                change.added ? change.status
                             : mergeStateFields(change.statusBefore, change.status, doc.statusOf(inFile->status)));
        std::vector<BasePut> bases;
        if (kept.beneath) {
            const _REVIEW_STUDY_INFO_ *under = beneathOf(key);
            if (!status.isNull())
                bases.emplace_back(-1, under ? std::optional<QByteArray>(ReviewDocument::baseStatusLine(under->StudyStatus))
                                             : std::nullopt);
            for (const auto &[imageKey, image] : change.images)
                bases.emplace_back(imageKey, imageBase(under, key, imageKey, image.SeriesKey));
            for (const qint32 imageKey : change.removedImages)
                bases.emplace_back(imageKey, std::nullopt);
        }
        // A study made here since the file was read, which another process saved meanwhile,
        // keeps the status it has there: this one is only how it first showed here.
        study(
            key, status,
            [&change = change, &doc, inFile, key = key](const auto &add) {
                for (const auto &[imageKey, image] : change.images) {
                    const qint32 line = inFile ? doc.imageLine(key, imageKey) : -1;
                    _REVIEW_IMAGE_INFO_ theirs;
                    const bool has = line >= 0 && doc.imageOf(line, &theirs);
                    const auto before = change.before.find(imageKey);
                    // An image the file lacks whose record came from beneath goes in whole: the file
                    // saved to holds the images the user changed, each as the user has it.
                    const bool whole = !has && change.fromBeneath.count(imageKey);
                    _REVIEW_IMAGE_INFO_ merged;
                    mergeReviewImage(before == change.before.end() || whole ? nullptr : &before->second, image,
                                     has ? &theirs : nullptr, &merged);
                    add(imageKey, imageLine(merged, line >= 0 ? doc.raw(line) : QByteArrayView()));
                }
            },
            std::move(bases));
        // Every line of the key: an older line of it would come back as the record.
        for (const qint32 imageKey : change.removedImages)
            for (const qint32 line : doc.imageLines(key, imageKey))
                drop(line);
    }
    for (const auto &[key, change] : changes.lines) {
        const bool withStatus = change.statusChanged || !doc.study(key);
        // Copied as another file holds them, the records have no base of this file's.
        std::vector<BasePut> bases;
        if (kept.beneath) {
            if (withStatus)
                bases.emplace_back(-1, std::nullopt);
            for (const auto &[imageKey, raw] : change.images)
                bases.emplace_back(imageKey, std::nullopt);
        }
        study(
            key, withStatus ? change.status : QByteArray(),
            [&change = change](const auto &add) {
                for (const auto &[imageKey, raw] : change.images)
                    add(imageKey, QByteArray::fromRawData(raw.data(), raw.size()));
            },
            std::move(bases));
    }
    // An earlier version's bases of the records a study holds without any, and that this save
    // gave none: from now on the file keeps them itself.
    if (kept.earlier)
        for (const auto &[key, earlier] : *kept.earlier) {
            const ReviewDocument::Study *lines = changes.removedStudies.count(key) ? nullptr : doc.study(key);
            if (!lines || !lines->bases.empty())
                continue;
            const std::set<qint32> &given = based[key];
            std::set<qint32> gone;
            if (const auto c = changes.studies.find(key); c != changes.studies.end())
                gone = c->second.removedImages;
            if (lines->status >= 0 && !given.count(-1) && !earlier->StudyStatus.isNull()) {
                after[lines->last].push_back(
                    {ReviewDocument::baseStatusLine(earlier->StudyStatus), Kind::Other, key, -1});
                changed = true;
            }
            for (const auto &[imageKey, line] : lines->images) {
                const auto base = earlier->Images.find(imageKey);
                if (base == earlier->Images.end() || given.count(imageKey) || gone.count(imageKey))
                    continue;
                after[lines->last].push_back({ReviewDocument::baseImageLine(*base->second), Kind::Other, key, -1});
                changed = true;
            }
        }
    return edits;
}

// The study keys whose sections the changes touch.
std::vector<qint32> keysChanged(const Changes &changes, const KeptBases &kept)
{
    std::vector<qint32> keys(changes.removedStudies.begin(), changes.removedStudies.end());
    for (const auto &[key, change] : changes.studies)
        keys.push_back(key);
    for (const auto &[key, change] : changes.lines)
        keys.push_back(key);
    if (kept.earlier)
        for (const auto &[key, bases] : *kept.earlier)
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

ReviewDocument::NewLine newLineOf(Put &record)
{
    return {std::move(record.raw), record.kind, record.study, record.image};
}

// The changes written over what the file holds now (editsOf()); null when the text stays as it
// is. A text not indexed yet (read since another process saved it) has only the sections of the
// studies changed looked at and written anew, and the rest shared: the save costs what changed,
// not an index of years of records. Else lines only replaced share the text held; else one pass
// over the lines writes the text anew.
std::shared_ptr<ReviewDocument> applyChanges(const DocumentPtr &document, const Changes &changes,
                                             const std::vector<std::shared_ptr<const QByteArray>> &lent,
                                             const KeptBases &kept = {})
{
    if (const std::optional<ReviewDocument::SectionLines> sections
        = ReviewDocument::sectionsOf(document, keysChanged(changes, kept))) {
        Edits edits = editsOf(*sections->lines, changes, kept);
        if (!edits.changed)
            return nullptr;
        std::vector<std::pair<qint32, ReviewDocument::NewLine>> inserted;
        for (auto &[line, records] : edits.after)
            for (Put &record : records)
                inserted.emplace_back(line, newLineOf(record));
        std::vector<ReviewDocument::NewLine> added;
        added.reserve(edits.appended.size());
        for (Put &record : edits.appended)
            added.push_back(newLineOf(record));
        if (std::shared_ptr<ReviewDocument> rewritten
            = ReviewDocument::withSectionsRewritten(document, *sections, std::move(edits.replaced),
                                                    std::move(inserted), edits.dropped, std::move(added)))
            return rewritten;
    }
    const ReviewDocument &doc = *document;
    Edits edits = editsOf(doc, changes, kept);
    if (!edits.changed)
        return nullptr;
    auto &replaced = edits.replaced;
    auto &after = edits.after;
    auto &dropped = edits.dropped;
    auto &appended = edits.appended;
    // A study the file lacks (the one a start opens first, among them) goes at the end, and a
    // new record after its study's last line, without the file's text copied, where it ends with
    // a line break.
    if (dropped.empty() && ((appended.empty() && after.empty()) || doc.finalNewline())) {
        std::vector<ReviewDocument::NewLine> added;
        added.reserve(appended.size());
        for (Put &record : appended)
            added.push_back({std::move(record.raw), record.kind, record.study, record.image});
        std::vector<std::pair<qint32, ReviewDocument::NewLine>> inserted;
        for (auto &[line, records] : after)
            for (Put &record : records)
                inserted.emplace_back(line, ReviewDocument::NewLine {std::move(record.raw), record.kind, record.study,
                                                                     record.image});
        return ReviewDocument::withLinesReplaced(document, std::move(replaced), std::move(added), lent,
                                                 std::move(inserted));
    }
    std::sort(replaced.begin(), replaced.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    auto r = replaced.cbegin();
    // Sized for every line it takes: grown at the end, the text of years of records was copied
    // once more into twice its size.
    qsizetype size = doc.size() + 1;
    for (const auto &[line, text] : replaced)
        size += text.size() - doc.lines()[size_t(line)].length;
    for (const auto &[line, records] : after)
        for (const Put &record : records)
            size += record.raw.size() + 1;
    for (const Put &record : appended)
        size += record.raw.size() + 1;
    ReviewDocumentBuilder out(size);
    for (qint32 i = 0; i < qint32(doc.lines().size()); ++i) {
        const ReviewDocument::Line &line = doc.lines()[size_t(i)];
        const QByteArray *put = r != replaced.cend() && r->first == i ? &(r++)->second : nullptr;
        if (dropped.empty() || !dropped[size_t(i)]) {
            if (put)
                out.add(*put, line.kind, line.study, line.image);
            else
                out.add(doc.raw(line), line.kind, line.study, line.image);
        }
        if (const auto a = after.find(i); a != after.end())
            for (const Put &record : a->second)
                out.add(record.raw, record.kind, record.study, record.image);
    }
    for (const Put &record : appended)
        out.add(record.raw, record.kind, record.study, record.image);
    return out.finish(doc.finalNewline() || doc.lines().empty());
}

// What the table held when its changes were taken: the base with the changes over it.
struct Taken {
    const StudyMap &base;
    const Changes &changes;
    const StudyMap &beneath;

    // The record files read beneath gave the image, or null.
    const _REVIEW_IMAGE_INFO_ *imageBeneath(qint32 key, qint32 imageKey) const
    {
        const auto b = beneath.find(key);
        if (b == beneath.end())
            return nullptr;
        const auto i = b->second->Images.find(imageKey);
        return i == b->second->Images.end() ? nullptr : i->second.get();
    }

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
            // A record the file lacks, as a file beneath gave it, stays in the table as it is.
            const _REVIEW_IMAGE_INFO_ *under = now ? nullptr : taken.imageBeneath(key, imageKey);
            if (was && under && *was == *under)
                continue;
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
            if (had != has)
                continue; // the interface added or deleted it meanwhile
            if (has && status && mine->second->StudyStatus != *status) {
                // Changed meanwhile: that change goes onto the file's status, and with the next
                // save.
                if (inFile)
                    mine->second->StudyStatus
                        = mergeStateFields(*status, mine->second->StudyStatus, inFile->StudyStatus);
                continue;
            }
            if (!inFile) {
                // Gone from the file (another process deleted it): its records go too, unless
                // the interface changed one of them meanwhile, or files beneath hold it.
                if (!has || taken.beneath.count(d.study))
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
        const _REVIEW_IMAGE_INFO_ *file = nullptr;
        if (inFile)
            if (const auto i = inFile->Images.find(d.image); i != inFile->Images.end())
                file = i->second.get();
        if ((was == nullptr) != (now == nullptr) || (was && !(*was == *now))) {
            // Changed here meanwhile: the table holds that change over what the file holds, so
            // that the next save, told from the new base, writes that change alone (a record
            // deleted meanwhile stays deleted).
            if (now) {
                _REVIEW_IMAGE_INFO_ merged;
                mergeReviewImage(was, *now, file, &merged);
                *current->second = std::move(merged);
            }
            continue;
        }
        if (!file)
            images.erase(d.image);
        else if (now)
            *current->second = *file;
        else
            images.emplace(d.image, std::make_unique<_REVIEW_IMAGE_INFO_>(*file));
    }
}

// A study decoded while a save ran (it had not been when the save took the table): each record
// the interface left as the lookup decoded it becomes what the file now holds.
void rebaseDecodedMeanwhile(_REVIEW_STUDY_TABLE_ &table, qint32 key, const Access::Parts &parts,
                            const DocumentPtr &written, bool carried)
{
    StudyMap &decoded = Access::decoded(table);
    StudyMap &base = Access::fileBase(table);
    const auto mine = decoded.find(key);
    const std::unique_ptr<_REVIEW_STUDY_INFO_> looked = decodeParts(key, parts, false);
    // What the files beneath hold of it stays under what the file written holds, unless the save
    // carried the table's records into the file they came from.
    Access::Parts now = carried ? Access::Parts() : partsBeneath(parts);
    if (!written->hasStudy(key) && now.empty()) {
        base.erase(key);
        if (*mine->second == *looked)
            decoded.erase(mine);
        return;
    }
    if (written->hasStudy(key))
        now.insert(now.begin(), {written, true});
    std::unique_ptr<_REVIEW_STUDY_INFO_> file = decodeParts(key, now, false);
    _REVIEW_STUDY_INFO_ &study = *mine->second;
    // What the interface changed meanwhile goes onto what the file holds now, as a save would
    // write it, and goes with the next save.
    study.StudyStatus = mergeStateFields(looked->StudyStatus, study.StudyStatus, file->StudyStatus);
    std::set<qint32> images;
    for (const _REVIEW_STUDY_INFO_ *each : {&study, looked.get(), file.get()})
        for (const auto &[imageKey, image] : each->Images)
            images.insert(imageKey);
    for (const qint32 imageKey : images) {
        const auto now = study.Images.find(imageKey);
        const auto was = looked->Images.find(imageKey);
        const bool hasNow = now != study.Images.end(), had = was != looked->Images.end();
        const auto inFile = file->Images.find(imageKey);
        if (hasNow != had || (hasNow && !(*now->second == *was->second))) {
            if (hasNow) {
                _REVIEW_IMAGE_INFO_ merged;
                mergeReviewImage(had ? was->second.get() : nullptr, *now->second,
                                 inFile == file->Images.end() ? nullptr : inFile->second.get(), &merged);
                *now->second = std::move(merged);
            }
            continue;
        }
        if (inFile == file->Images.end())
            study.Images.erase(imageKey);
        else
            study.Images[imageKey] = std::make_unique<_REVIEW_IMAGE_INFO_>(*inFile->second);
    }
    if (written->hasStudy(key))
        base[key] = decodeParts(key, {{written, true}}, false);
    else
        base.erase(key);
}

// The table after its save: what the file holds, but for the records the interface changed
// after the changes were taken (they differ from the new base and go with the next save). The
// studies not decoded stay so, now as the written file holds them.
void takeSavedFile(_REVIEW_STUDY_TABLE_ &table, const QString &path, const DocumentPtr &written, TakenState &taken)
{
    // Only the sections of the studies looked at are read: a text read and not indexed (the file
    // another process saved, written over by a few records) stays so.
    Changes decodedChanges;
    decodedChanges.removedStudies = taken.changes.removedStudies;
    std::set<qint32> keys = taken.changes.removedStudies;
    for (auto &[key, change] : taken.changes.studies)
        if (taken.decoded.count(key)) {
            keys.insert(key);
            decodedChanges.studies.emplace(key, std::move(change));
        }
    for (const auto &[key, study] : taken.base)
        keys.insert(key);
    StudyMap file;
    for (const qint32 key : keys)
        if (written->hasStudy(key))
            file.emplace(key, decodeParts(key, {{written, true}}, false));
    const Taken state {taken.base, decodedChanges, taken.beneath};
    std::vector<FileDifference> differences;
    StudyMap newBase = baseFromFile(file, state, &differences);
    const std::vector<qint32> writtenKeys = written->studyKeys();

    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    StudyMap &decoded = Access::decoded(table);
    StudyMap &base = Access::fileBase(table);
    auto &pending = Access::pending(table);
    takeFile(decoded, newBase, state, differences);
    for (const qint32 key : keys) {
        const auto b = newBase.find(key);
        if (b != newBase.end() && decoded.count(key))
            base[key] = std::move(b->second);
        else
            base.erase(key);
    }
    const Access::Parts writtenParts {{written, true}};
    for (const auto &[key, parts] : taken.pending) {
        if (const auto p = pending.find(key); p != pending.end()) {
            // The files beneath stay as they were read; the file written replaces the rest (all
            // of them, when the save carried the table's data-folder records).
            Access::Parts now = taken.carrying ? Access::Parts() : partsBeneath(p->second);
            if (written->hasStudy(key))
                now.insert(now.begin(), {written, true});
            if (now.empty())
                pending.erase(p); // another process deleted it, and nobody here looked at it
            else
                p->second = std::move(now);
        } else if (decoded.count(key)) {
            rebaseDecodedMeanwhile(table, key, parts, written, taken.carrying);
        }
        // Else deleted here meanwhile: the deletion is recorded, and the next save makes it.
    }
    // The deletions this save made; one made again meanwhile waits for the next.
    std::map<qint32, quint64> &removed = Access::removed(table);
    for (const auto &[key, number] : taken.changes.removals)
        if (const auto r = removed.find(key); r != removed.end() && r->second == number)
            removed.erase(r);
    for (const qint32 key : writtenKeys)
        if (!taken.decoded.count(key) && !taken.pending.count(key) && !decoded.count(key) && !pending.count(key)
            && !removed.count(key))
            pending.emplace(key, writtenParts); // another process's
    std::set<qint32> &baseKeys = Access::baseKeys(table);
    baseKeys.clear();
    baseKeys.insert(writtenKeys.begin(), writtenKeys.end());
    table.FileBasePath = path;
    Access::fileDocument(table) = written;
    if (taken.carrying) {
        // Everything the data folder's file held is in the file written now, which lies beneath
        // nothing: the table holds what that file holds, with the changes made meanwhile (every
        // study decoded when taken has its base anew above, each decoded since in its rebase).
        Access::beneath(table).clear();
        Access::earlierBases(table).clear();
        table.ChangesFile.clear();
        table.BeneathPath.clear();
        table.EarlierBasePath.clear();
    } else if (taken.keepsBases) {
        // The file written keeps an earlier version's bases itself now.
        Access::earlierBases(table).clear();
    }
}

// The file of bases an earlier version kept beside a review file in the user's data folder.
QString earlierBaseFileOf(const QString &reviewFile)
{
    return QFileInfo(reviewFile).absolutePath() + QStringLiteral("/review_study_base.ini");
}

void removeEarlierBases(const QString &file)
{
    if (QFileInfo::exists(file) && !QFile::remove(file))
        qCWarning(lcReviewFile) << "the bases an earlier version kept could not be removed:" << file;
}

// After a save carried the records of the user's data folder into another file: the data
// folder's file goes, with what an earlier version kept beside it, unless it is not the version
// the table knew (another viewer of this user saved there meanwhile, or the table never read it):
// the next start then carries that one too, as carrying a record twice changes nothing.
void emptyDataFolder(const QString &dataFile, const platform::FileStamp &known)
{
    QLockFile lock(lockFileOf(dataFile));
    lock.setStaleLockTime(30000);
    if (!takeFileLock(lock, -1)) {
        qCInfo(lcReviewFile) << "the data folder's review file is being saved; the next start carries it:" << dataFile;
        return;
    }
    const platform::FileStamp now = platform::fileStampOf(dataFile);
    if (now.exists && !(known.isRegular() && now == known)) {
        qCInfo(lcReviewFile) << "the data folder's review file changed since it was read; the next start carries it:"
                             << dataFile;
        return;
    }
    if (now.exists && !QFile::remove(dataFile)) {
        qCWarning(lcReviewFile) << "the data folder's review file could not be removed:" << dataFile;
        return;
    }
    removeEarlierBases(earlierBaseFileOf(dataFile));
}

} // namespace

void readReviewStudyText(const QByteArray &bytes, _REVIEW_STUDY_TABLE_ &table)
{
    addDocument(table, ReviewDocument::parse(bytes));
}

namespace {

// Only a regular file is opened: a review file linked to a FIFO would block start-up.
bool readFileRecords(const QString &path, _REVIEW_STUDY_TABLE_ &table, bool asBase)
{
    if (platform::fileKind(path) == platform::FileKind::Missing)
        return true;
    DocumentPtr document;
    QString why;
    if (!readDocument(path, &document, &why)) {
        qCWarning(lcReviewFile) << "cannot read the review file:" << why;
        return false;
    }
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    addDocument(table, document, !asBase);
    if (asBase) {
        table.SetFileBase(path);
        Access::fileDocument(table) = document;
    } else {
        table.BeneathPath = path;
    }
    return true;
}

// Why a save cannot replace `file` (a path without links) now, as the system answers for whoever
// runs the program; empty when it can. A save writes its new copy and its lock beside the file and
// renames the copy over it, so what it needs is the file's folder: one this user may not write
// keeps the file as it is, even where the file's own mode would let it be written in place (an
// in-place write killed halfway leaves the records half written, and takes no lock). A file whose
// every write permission is off was made read-only on purpose, which a rename would ignore; a file
// with several names keeps them all, which a rename would not (the other names would keep the
// old records).
bool isMemberOfGroup(gid_t group)
{
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// The group's name where the system knows one, else its number.
QString groupName(gid_t group)
{
    struct group entry;
    struct group *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(group);
}

QString replaceRefusal(const QString &file)
{
    const auto reason = [](int err) { return QString::fromLocal8Bit(std::strerror(err)); };
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::faccessat(AT_FDCWD, nativeFolder.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        return QStringLiteral("the folder %1 cannot be written (%2), and a save replaces the file there")
            .arg(folder, reason(err));
    }
    const QByteArray native = QFile::encodeName(file);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        // Nothing there yet: the folder takes the new file.
        return err == ENOENT ? QString() : QStringLiteral("%1 cannot be reached: %2").arg(file, reason(err));
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("%1 is read-only").arg(file);
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0) {
        const int err = errno;
        return QStringLiteral("%1 is read-only for this user (%2)").arg(file, reason(err));
    }
    if (st.st_nlink > 1)
        return QStringLiteral("%1 has %2 names (hard links): a save, which replaces the file, would leave the "
                              "other names with the old records")
            .arg(file)
            .arg(st.st_nlink);
    // A folder that keeps each file to its owner (the sticky bit) lets only the file's owner, the
    // folder's, or root replace it.
    struct stat in;
    const uid_t self = ::geteuid();
    const bool folderKnown = ::stat(nativeFolder.constData(), &in) == 0;
    if (folderKnown && (in.st_mode & S_ISVTX) && self != 0 && st.st_uid != self && in.st_uid != self)
        return QStringLiteral("the folder %1 lets only the owner of %2 replace it").arg(folder, file);
    // The copy that replaces the file is given the file's group, which only root or a member of
    // that group may give (the copy is made in the saver's group, or in the folder's where the
    // folder hands its own down): the writer refuses to take the file out of its group.
    if (self != 0) {
        const gid_t made = folderKnown && (in.st_mode & S_ISGID) ? in.st_gid : ::getegid();
        if (st.st_gid != made && !isMemberOfGroup(st.st_gid))
            return QStringLiteral("%1 belongs to group %2, which this user is not in: a save, which replaces "
                                  "the file, would take it out of that group")
                .arg(file, groupName(st.st_gid));
    }
    return QString();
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

QString reviewFileTarget(const QString &path, QString *problem)
{
    QString why;
    const QString at = ResolveFileLinks(path, &why);
    if (at.isEmpty()) {
        if (problem)
            *problem = why;
        return path;
    }
    // What holds no records (a FIFO, a device, a folder) is neither written into nor replaced:
    // whoever linked it there meant it.
    QString unreachable;
    const platform::FileKind kind = platform::fileKind(at, &unreachable);
    if (problem && kind == platform::FileKind::Unreachable) {
        *problem = QStringLiteral("cannot reach %1").arg(unreachable);
    } else if (problem && kind != platform::FileKind::Regular && kind != platform::FileKind::Missing) {
        const QString what = kind == platform::FileKind::Directory ? QStringLiteral("a folder")
                                                                    : QStringLiteral("a FIFO, a socket or a device");
        *problem = at == QFileInfo(path).absoluteFilePath()
            ? QStringLiteral("%1 is not a regular file but %2").arg(at, what)
            : QStringLiteral("%1 leads to %2, which is not a regular file but %3").arg(path, at, what);
    }
    return at;
}

QString reviewFileLockHolder(const QString &path)
{
    QLockFile lock(lockFileOf(reviewFileTarget(path)));
    qint64 pid = 0;
    QString host, name;
    if (!lock.getLockInfo(&pid, &host, &name) || pid <= 0)
        return QString();
    // A lock left by a process that is gone holds nothing; one of another machine (a shared
    // folder) is taken as held, as the lock takes it.
    if (host == QSysInfo::machineHostName() && ::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return QString();
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("%1, process %2").arg(name).arg(pid);
}

bool isReviewFileWritable(const QString &path)
{
    return !path.isEmpty() && reviewFileRefusal(path).isEmpty();
}

QString reviewFileRefusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no review file");
    QString problem;
    const QString file = reviewFileTarget(path, &problem);
    if (!problem.isEmpty())
        return problem;
    return replaceRefusal(file);
}

void removeStaleReviewTemporaries(const QString &path)
{
    const QString file = reviewFileTarget(path);
    QLockFile lock(lockFileOf(file));
    lock.setStaleLockTime(30000);
    if (lock.tryLock(0))
        atomicfile::removeStaleTemporaries(file);
}

QByteArray writeReviewStudyText(const _REVIEW_STUDY_TABLE_ &table)
{
    ReviewDocumentBuilder out;
    _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    for (const auto &[key, study] : table.studies()) {
        out.add('[' + QByteArray::number(key) + ']', Kind::Section, key, -1);
        out.add(statusLine(study->StudyStatus), Kind::Status, key, -1);
        for (const auto &[imageKey, image] : study->Images)
            out.add(imageLine(*image), Kind::Image, key, imageKey);
        out.add(QByteArray(), Kind::Other, key, -1);
    }
    return out.finish(true)->bytes();
}

bool saveReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table, QString *error, bool *busy)
{
    return saveReviewStudyFile(path, table, -1, error, busy);
}

bool saveReviewStudyFile(const QString &path, _REVIEW_STUDY_TABLE_ &table, int lockWaitMs, QString *error,
                         bool *busy)
{
    // The lock order below: a save under the table's lock waits for a save on another thread
    // that waits for the table.
    Q_ASSERT_X(!table.HeldByThisThread(), "saveReviewStudyFile", "called while holding the review table's lock");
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
    // back: reading and writing a file of years of records takes long, and the interface
    // changes the table meanwhile. Only saves change what the table knows of the file.
    std::lock_guard saving(saveMutex());
    // A review file shared through a link stays shared: the save writes what the link leads to,
    // beside it, under its lock.
    QString problem;
    const QString file = reviewFileTarget(path, &problem);
    if (!problem.isEmpty())
        return refuse(problem);
    QLockFile fileLock(lockFileOf(file));
    fileLock.setStaleLockTime(30000);
    if (!takeFileLock(fileLock, lockWaitMs) && fileLock.error() == QLockFile::LockFailedError) {
        // Not a failure: the table keeps its changes, and the next save writes them.
        if (busy)
            *busy = true;
        return refuse(QStringLiteral("%1 is being saved by another program").arg(file));
    }
    // What the file holds now: the text this table last read or wrote while the file is that
    // version still, else read again (another process saved since). A file that cannot be read
    // is never written over.
    const QByteArray native = QFile::encodeName(file);
    const platform::FileKind kind = platform::fileKind(file);
    DocumentPtr onDisk, before;
    if (kind == platform::FileKind::Regular) {
        const platform::FileStamp stamp = platform::fileStampOf(native);
        _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        const DocumentPtr &known = Access::fileDocument(table);
        if (known && table.FileBasePath == path) {
            if (known->stamp().isRegular() && known->stamp() == stamp)
                onDisk = known;
            else
                before = known; // what another process changed is read, the rest shared
        }
    }
    // Whatever stands there but nothing (a folder, a path the system will not say about) is read,
    // and so refused: only a missing file is made anew.
    if (!onDisk && kind != platform::FileKind::Missing) {
        QString why;
        if (!readDocument(file, &onDisk, &why, before))
            return refuse(why);
    }
    before.reset();
    // Nothing there yet: the rename makes it.
    if (!onDisk)
        onDisk = ReviewDocument::parse(QByteArray());
    TakenState taken = takeChanges(table, path);
    if (g_afterChangesTaken)
        g_afterChangesTaken();
    saveStep(ReviewSaveStep::ChangesTaken);
    // In the user's data folder each record written goes with its base, in this one write: a
    // start never pairs a record with the base of another save.
    KeptBases kept;
    if (taken.keepsBases) {
        kept.beneath = &taken.beneath;
        kept.earlier = taken.earlierBases.empty() ? nullptr : &taken.earlierBases;
        kept.marked = onDisk->keepsBasesInside();
    }
    std::shared_ptr<ReviewDocument> merged
        = applyChanges(onDisk, taken.changes, textsLent(onDisk, taken.pending), kept);
    DocumentPtr written = onDisk;
    if (merged || onDisk->converted() || kind != platform::FileKind::Regular) {
        // Asked of the system at each save that writes: a file made read-only, given more names or
        // moved out of this user's reach since the save was decided on is left as it is.
        if (const QString why = replaceRefusal(file); !why.isEmpty())
            return refuse(why);
        if (!merged)
            merged = ReviewDocument::withLinesReplaced(onDisk, {});
        // The unchanged stretches go straight from the text held.
        atomicfile::StreamWriter writer(file);
        const bool wrote = writer.open() && merged->writeStretches([&](QByteArrayView stretch) {
            return writer.write(stretch.data(), stretch.size());
        }) && writer.commit();
        if (!wrote)
            return refuse(writer.errorText());
        merged->setStamp(platform::fileStampOf(native));
        written = std::move(merged);
        saveStep(ReviewSaveStep::FileWritten);
    }
    takeSavedFile(table, path, written, taken);
    // What an earlier version kept beside the file is in it now, or in the file the data folder's
    // records were carried to.
    if (taken.keepsBases && !taken.earlierBaseFile.isEmpty())
        removeEarlierBases(taken.earlierBaseFile);
    if (taken.carrying) {
        emptyDataFolder(taken.dataFile, taken.dataStamp);
        saveStep(ReviewSaveStep::DataFolderEmptied);
    }
    return true; // what the table knew of the file before goes here, with the table free
}

bool saveReviewStudyFile(const QString &path, const _REVIEW_STUDY_TABLE_ &table, QString *error, bool *busy)
{
    _REVIEW_STUDY_TABLE_ copy(table);
    copy.SetFileBase(QString());
    // A copy written elsewhere keeps no bases of the user's changes, and carries none away.
    copy.ChangesFile.clear();
    copy.EarlierBasePath.clear();
    return saveReviewStudyFile(path, copy, error, busy);
}

void limitReviewFileLockWaitsUnderWay(int milliseconds)
{
    g_waitsCutToMs = milliseconds;
    g_waitsCutAt = steadyMs();
    // Counted last: a wait that sees the count changed finds the time of its cut already set.
    g_waitCuts.fetch_add(1);
}

void setReviewFileLockWaitForTesting(int milliseconds)
{
    g_fileLockWaitMs = milliseconds;
}

void setReviewFileReadPieceForTesting(qsizetype bytes)
{
    g_readPieceBytes = bytes > 0 ? bytes : kReadPieceBytes;
}

void setReviewSaveStepForTesting(std::function<void()> afterChangesTaken)
{
    g_afterChangesTaken = std::move(afterChangesTaken);
}

void setReviewSaveStepsForTesting(std::function<void(ReviewSaveStep)> step)
{
    g_saveSteps = std::move(step);
}

bool readEarlierChangeBases(const QString &reviewFile, _REVIEW_STUDY_TABLE_ &table)
{
    const QString path = earlierBaseFileOf(reviewFile);
    if (platform::fileKind(path) == platform::FileKind::Missing)
        return true;
    DocumentPtr own;
    {
        const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
        if (table.FileBasePath == reviewFile)
            own = Access::fileDocument(table);
        // Dropped by the next save there, whatever it holds.
        table.EarlierBasePath = path;
    }
    // A file that keeps its bases itself was written after them: they are of an older save.
    if (own && own->keepsBasesInside())
        return true;
    _REVIEW_STUDY_TABLE_ bases;
    const bool read = addReviewStudyFile(path, bases);
    const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    const _REVIEW_STUDY_TABLE_::Lock heldBases = bases.lock();
    table.SetChangeBases(CopyReviewStudies(bases.studies()));
    return read;
}

void readChangesOverRecords(const QString &dataFile, const QString &beneath, _REVIEW_STUDY_TABLE_ &table)
{
    const _REVIEW_STUDY_TABLE_::Lock held = table.lock();
    table.RemoveAll();
    table.SetFileBase(QString());
    table.SetChangeBases({});
    table.EarlierBasePath.clear();
    table.BeneathPath.clear();
    readReviewStudyFile(dataFile, table);
    // What this user changed there goes onto the program folder's records as they stand now,
    // record by record.
    addReviewStudyFile(beneath, table);
    table.ChangesFile = dataFile;
    readEarlierChangeBases(dataFile, table);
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

std::vector<ReviewStudyToSave> reviewStudiesToSave(_REVIEW_STUDY_TABLE_ &table, const QString &path)
{
    const TakenState taken = takeChanges(table, path);
    std::map<qint32, QString> statuses;
    for (const qint32 key : taken.changes.removedStudies)
        statuses[key];
    for (const auto &[key, change] : taken.changes.studies)
        statuses[key] = change.status;
    for (const auto &[key, change] : taken.changes.lines) {
        const qsizetype value = change.status.indexOf('=') + 1;
        statuses[key] = recordfields::unescape(QString::fromUtf8(change.status.mid(value)));
    }
    std::vector<ReviewStudyToSave> studies;
    for (auto &[key, status] : statuses)
        studies.push_back({key, std::move(status)});
    return studies;
}
