/*
 * Holds review records in memory: a table owns studies, a study owns its images, and copying a
 * study clones them. Studies read from files wait undecoded in m_pending until find() is asked for
 * their key. It then decodes them, merges the user's changes onto the records beneath, and moves
 * the study to m_studies, noting in m_fileBase and m_beneath what each source held. SetFileBase()
 * and PutBaseBeneath() redefine what counts as already in the file. One lock guards these maps,
 * and copying, comparing or destroying a table first waits for a background read.
 */
#include "review_study_table.h"

// std
#include <algorithm>
#include <utility>
// Qt
#include <QLoggingCategory>

// Local
#include "app/record_fields.h"
#include "app/review_document.h"
#include "app/review_record_merge.h"

Q_LOGGING_CATEGORY(lcReviewTable, "zavrix.app.review")

namespace {

// Must agree with the list Encode() joins and the indices 0 to 6 that Decode() reads.
constexpr int kImageFieldCount = 7;

} // namespace

void _REVIEW_IMAGE_INFO_::Reset()
{
    *this = _REVIEW_IMAGE_INFO_();
}

QString _REVIEW_IMAGE_INFO_::Encode() const
{
    // The order is the record format: Decode() takes the three keys from positions 0 to 2 and the
    // texts from 3 to 6.
    return recordfields::join({QString::number(InstanceKey), QString::number(SeriesKey), QString::number(StudyKey),
                               UserID, ImageState, Shutter, Annotation},
                              recordfields::kReviewSeparator);
}

// Returns 1 when the record was taken and 0 otherwise. Members are assigned only after every check
// has passed, so a refused record leaves the object as it was.
int _REVIEW_IMAGE_INFO_::Decode(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool unterminated = false;
    const QStringList fields = recordfields::split(text, recordfields::kReviewSeparator, &unterminated);
    if (unterminated || fields.size() != kImageFieldCount) {
        // The piece after the last separator is not counted as a field: eight pieces of which the
        // last is unterminated are logged as seven fields and trailing text.
        qCWarning(lcReviewTable) << "skipping an image record with" << fields.size() - (unterminated ? 1 : 0)
                                 << "fields instead of" << kImageFieldCount
                                 << (unterminated ? "and text after the last separator" : "");
        return 0;
    }
    // Parsed into locals first, so that a bad third key cannot leave the first two already stored.
    int keys[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!recordfields::parseInt(fields[i], &keys[i])) {
            qCWarning(lcReviewTable) << "skipping an image record whose key" << i + 1
                                     << "is not a number:" << fields[i];
            return 0;
        }
    }
    InstanceKey = keys[0];
    SeriesKey = keys[1];
    StudyKey = keys[2];
    UserID = fields[3];
    ImageState = fields[4];
    Shutter = fields[5];
    Annotation = fields[6];
    return 1;
}

_REVIEW_STUDY_INFO_::_REVIEW_STUDY_INFO_(const _REVIEW_STUDY_INFO_ &other)
{
    *this = other;
}

// Clones each image, so the two studies share none. Pointers to this study's former images are
// invalid afterwards.
_REVIEW_STUDY_INFO_ &_REVIEW_STUDY_INFO_::operator=(const _REVIEW_STUDY_INFO_ &other)
{
    if (this == &other)
        return *this;
    StudyKey = other.StudyKey;
    StudyStatus = other.StudyStatus;
    ImageMap images;
    for (const auto &[key, image] : other.Images)
        images.emplace(key, std::make_unique<_REVIEW_IMAGE_INFO_>(*image));
    Images = std::move(images);
    return *this;
}

void _REVIEW_STUDY_INFO_::Reset()
{
    // -1 stands for no study; AddReviewStudyInfo() refuses it as a key.
    StudyKey = -1;
    StudyStatus.clear();
    DeleteImages();
}

void _REVIEW_STUDY_INFO_::DeleteImages()
{
    Images.clear();
}

bool _REVIEW_STUDY_INFO_::operator==(const _REVIEW_STUDY_INFO_ &other) const
{
    if (StudyKey != other.StudyKey || StudyStatus != other.StudyStatus || Images.size() != other.Images.size())
        return false;
    // The sizes are equal here, so walking both maps in step cannot run past the end of the other.
    // The first differing key already proves a difference.
    auto it = other.Images.begin();
    for (const auto &[key, image] : Images) {
        if (key != it->first || !(*image == *it->second))
            return false;
        ++it;
    }
    return true;
}

// Stores a copy, so the caller keeps its own image. False for a null argument, the key -1, or a
// key already present, whose first record stays.
bool AddReviewImageInfo(_REVIEW_STUDY_INFO_ *study, const _REVIEW_IMAGE_INFO_ *image)
{
    if (!study || !image || image->InstanceKey == -1)
        return false;
    return study->Images.try_emplace(image->InstanceKey, std::make_unique<_REVIEW_IMAGE_INFO_>(*image)).second;
}

// The owner is recorded at the outermost lock only. Locking twice takes m_depth from 0 to 2, and
// the owner is cleared only when the second unlock brings it back to 0. m_depth needs no atomic,
// as it changes only while m_mutex is held.
void ReviewTableMutex::lock()
{
    m_mutex.lock();
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id());
}

bool ReviewTableMutex::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id());
    return true;
}

void ReviewTableMutex::unlock()
{
    // The owner is cleared before the mutex is released; afterwards, the store could wipe out the
    // id of the thread that locks next.
    if (--m_depth == 0)
        m_owner.store(std::thread::id());
    m_mutex.unlock();
}

// May be asked without the lock: only the calling thread ever stores its own id, so a change by
// another thread cannot make the answer wrong.
bool ReviewTableMutex::heldByThisThread() const
{
    return m_owner.load() == std::this_thread::get_id();
}

_REVIEW_STUDY_TABLE_::~_REVIEW_STUDY_TABLE_()
{
    // The reading thread works on this table, so it has to end before the members go. Destroying a
    // std::thread that is still joinable would also terminate the program.
    WaitForRead();
}

void _REVIEW_STUDY_TABLE_::ReadInBackground(std::function<void(_REVIEW_STUDY_TABLE_ &)> read)
{
    // A read started from within the reading thread runs inline, since waiting there would mean
    // joining itself.
    if (m_reader.load() == std::this_thread::get_id()) {
        read(*this);
        return;
    }
    // The previous thread has to be joined first: assigning to a joinable std::thread terminates
    // the program.
    WaitForRead();
    const std::lock_guard<std::mutex> guard(m_readMutex);
    m_reading.store(true, std::memory_order_release);
    m_readThread = std::thread([this, read = std::move(read)] {
        m_reader.store(std::this_thread::get_id());
        read(*this);
        // Before the thread ends, so that no later thread given the same id passes the wait.
        m_reader.store(std::thread::id());
    });
}

// Two threads pass without waiting: the reader, which cannot join itself, and one that holds the
// table's lock, which the reader may be waiting for, so that a join would deadlock.
void _REVIEW_STUDY_TABLE_::waitForReadingThread() const
{
    // A thread that took the table before the read began goes on: the read waits for it.
    if (m_reader.load() == std::this_thread::get_id() || m_mutex.heldByThisThread())
        return;
    // Callers arriving together queue here. The first one joins, and the others then find the
    // thread no longer joinable.
    const std::lock_guard<std::mutex> guard(m_readMutex);
    if (m_readThread.joinable())
        m_readThread.join();
    m_reading.store(false, std::memory_order_release);
}

_REVIEW_STUDY_TABLE_::_REVIEW_STUDY_TABLE_(const _REVIEW_STUDY_TABLE_ &other)
{
    *this = other;
}

_REVIEW_STUDY_TABLE_ &_REVIEW_STUDY_TABLE_::operator=(const _REVIEW_STUDY_TABLE_ &other)
{
    if (this == &other)
        return *this;
    // Both waits come before the locks, because a read under way needs the table's lock to finish.
    WaitForRead();
    other.WaitForRead();
    // Takes both mutexes with deadlock avoidance, so a = b and b = a on two threads cannot block
    // each other.
    std::scoped_lock both(m_mutex, other.m_mutex);
    m_studies = CopyReviewStudies(other.m_studies);
    m_fileBase = CopyReviewStudies(other.m_fileBase);
    m_beneath = CopyReviewStudies(other.m_beneath);
    m_changeBases = CopyReviewStudies(other.m_changeBases);
    ChangesFile = other.ChangesFile;
    BeneathPath = other.BeneathPath;
    EarlierBasePath = other.EarlierBasePath;
    // Undecoded studies are copied as pending parts, without decoding them.
    m_pending = other.m_pending;
    m_baseKeys = other.m_baseKeys;
    m_removed = other.m_removed;
    m_removals = other.m_removals;
    m_fileDocument = other.m_fileDocument;
    FileBasePath = other.FileBasePath;
    ActiveStudy = other.ActiveStudy;
    return *this;
}

// Returns null for an unknown key. Although const, the first request for a pending study decodes
// it and fills m_studies, m_fileBase and m_beneath. The table keeps ownership of the result.
_REVIEW_STUDY_INFO_ *_REVIEW_STUDY_TABLE_::find(qint32 key) const
{
    Lock held = lock();
    if (const auto it = m_studies.find(key); it != m_studies.end())
        return it->second.get();
    const auto pending = m_pending.find(key);
    if (pending == m_pending.end())
        return nullptr;
    // The first file that holds the study gives its status, as it gives each image's record.
    const Parts &parts = pending->second;
    auto study = std::make_unique<_REVIEW_STUDY_INFO_>();
    study->StudyKey = key;
    for (size_t i = 0; i < parts.size(); ++i)
        parts[i].document->addRecords(key, *study, i == 0);
    // The records of the parts `of` picks, the first of a key winning; null when none holds any.
    const auto recordsOf = [&](const auto &of) -> std::unique_ptr<_REVIEW_STUDY_INFO_> {
        // When all parts qualify, the study just built is already the answer, so a copy saves
        // decoding the parts again.
        if (std::all_of(parts.begin(), parts.end(), of))
            return std::make_unique<_REVIEW_STUDY_INFO_>(*study);
        if (std::none_of(parts.begin(), parts.end(), of))
            return nullptr;
        auto records = std::make_unique<_REVIEW_STUDY_INFO_>();
        records->StudyKey = key;
        bool first = true;
        for (const Part &part : parts)
            if (of(part)) {
                part.document->addRecords(key, *records, first);
                first = false;
            }
        return records;
    };
    // Both are taken before the merge below changes the study, so that they keep what the files
    // held rather than the merged result.
    auto base = recordsOf([](const Part &part) { return part.base; });
    auto beneath = recordsOf([](const Part &part) { return part.beneath; });
    // This user's changes of the file saved to go onto the program folder's records as they
    // stand now: what the user did not change follows them. Only where the program folder's
    // file holds the study: one that could not be read must not take records from the user. The
    // bases are those the file saved to keeps beside its records, written by the same save; an
    // earlier version's, kept in a file of their own, serve a file that keeps none.
    if (base && beneath) {
        // Three-way merge: `from` is the record the user's change started from, `base` the user's
        // saved version, and `beneath` the lower file's record now. If base holds images 1 and 2
        // but `from` only image 1, image 1 is merged and image 2 stays as built above.
        _REVIEW_STUDY_INFO_ kept;
        kept.StudyKey = key;
        const _REVIEW_STUDY_INFO_ *from = nullptr;
        for (const Part &part : parts)
            if (part.base && part.document->addBases(key, kept)) {
                from = &kept;
                break;
            }
        if (const auto earlier = m_changeBases.find(key); !from && earlier != m_changeBases.end())
            from = earlier->second.get();
        if (from) {
            // A status without a base line stands as saved, as an image does.
            if (!from->StudyStatus.isNull())
                study->StudyStatus = mergeStateFields(from->StudyStatus, base->StudyStatus, beneath->StudyStatus);
            for (const auto &[imageKey, mine] : base->Images) {
                const auto before = from->Images.find(imageKey);
                if (before == from->Images.end())
                    continue; // saved whole, without a base: it stands as saved
                const auto theirs = beneath->Images.find(imageKey);
                _REVIEW_IMAGE_INFO_ merged;
                // An image the lower file lacks is passed as null, so the merge still runs for it.
                mergeReviewImage(before->second.get(), *mine,
                                 theirs == beneath->Images.end() ? nullptr : theirs->second.get(), &merged);
                study->Images[imageKey] = std::make_unique<_REVIEW_IMAGE_INFO_>(std::move(merged));
            }
        }
    }
    if (base)
        m_fileBase[key] = std::move(base);
    if (beneath)
        m_beneath[key] = std::move(beneath);
    // Erased only now because `parts` refers into this entry. A key is thus in m_pending or in
    // m_studies but not in both, which count() relies on.
    m_pending.erase(pending);
    return m_studies.emplace(key, std::move(study)).first->second.get();
}

void _REVIEW_STUDY_TABLE_::decodeAll() const
{
    Lock held = lock();
    // Starts from begin() each time because find() erases the entry it decodes, which invalidates
    // an iterator to it and also ends the loop.
    while (!m_pending.empty())
        find(m_pending.begin()->first);
}

// The lock taken by decodeAll() is released before the reference is returned, so a caller that
// walks the map has to hold the table's lock itself, as operator== does.
const _REVIEW_STUDY_TABLE_::StudyMap &_REVIEW_STUDY_TABLE_::studies() const
{
    decodeAll();
    return m_studies;
}

_REVIEW_STUDY_TABLE_::StudyMap &_REVIEW_STUDY_TABLE_::studies()
{
    decodeAll();
    return m_studies;
}

// Declares the table's present contents to be what the file at `path` holds. An empty path leaves
// the table without a base.
void _REVIEW_STUDY_TABLE_::SetFileBase(const QString &path)
{
    Lock held = lock();
    if (path != FileBasePath)
        m_fileDocument.reset();
    FileBasePath = path;
    m_baseKeys.clear();
    // What is deleted here was deleted from what the old base held; the new one holds it no more.
    m_removed.clear();
    if (path.isEmpty()) {
        m_fileBase.clear();
        for (auto &[key, parts] : m_pending)
            for (Part &part : parts)
                part.base = false;
        m_fileDocument.reset();
        return;
    }
    // Covers decoded studies only. Pending ones get their base in find(), from the parts flagged
    // below.
    m_fileBase = CopyReviewStudies(m_studies);
    for (auto &[key, parts] : m_pending) {
        // A pending study read only from beneath is not in the file, so its key stays out of
        // m_baseKeys; one with at least one other part goes in.
        bool inFile = false;
        for (Part &part : parts) {
            part.base = !part.beneath;
            inFile = inFile || part.base;
        }
        if (inFile)
            m_baseKeys.insert(key);
    }
    for (const auto &[key, study] : m_studies)
        m_baseKeys.insert(key);
}

void _REVIEW_STUDY_TABLE_::SetChangeBases(StudyMap bases)
{
    Lock held = lock();
    m_changeBases = std::move(bases);
}

// Turns the records of the base file into records beneath and leaves the table with no base, so
// they no longer count as held by the file saved to.
void _REVIEW_STUDY_TABLE_::PutBaseBeneath()
{
    Lock held = lock();
    for (auto &[key, parts] : m_pending)
        for (Part &part : parts)
            if (std::exchange(part.base, false))
                part.beneath = true;
    // What the base gave a study goes over what lay beneath it already, as a start reads them.
    for (auto &[key, base] : m_fileBase) {
        // Where both hold the study, the base wins: its status replaces the one beneath, and so do
        // its images, key by key. With images 1 and 2 beneath and 2 and 3 in the base, the result
        // has 1 from beneath and 2 and 3 from the base.
        std::unique_ptr<_REVIEW_STUDY_INFO_> &beneath = m_beneath[key];
        if (!beneath) {
            beneath = std::move(base);
            continue;
        }
        beneath->StudyStatus = base->StudyStatus;
        for (auto &[imageKey, image] : base->Images)
            beneath->Images[imageKey] = std::move(image);
    }
    m_fileBase.clear();
    m_baseKeys.clear();
    m_removed.clear();
    m_fileDocument.reset();
    // The path has to be handed over before it is cleared.
    BeneathPath = FileBasePath;
    FileBasePath.clear();
}

_REVIEW_STUDY_TABLE_::StudyMap CopyReviewStudies(const _REVIEW_STUDY_TABLE_::StudyMap &studies)
{
    _REVIEW_STUDY_TABLE_::StudyMap copy;
    for (const auto &[key, study] : studies)
        copy.emplace(key, std::make_unique<_REVIEW_STUDY_INFO_>(*study));
    return copy;
}

bool _REVIEW_STUDY_TABLE_::IsEmpty() const
{
    Lock held = lock();
    return m_studies.empty() && m_pending.empty();
}

int _REVIEW_STUDY_TABLE_::count() const
{
    Lock held = lock();
    // Counts without decoding: three decoded and four pending studies give seven.
    return int(m_studies.size() + m_pending.size());
}

// Removes the studies key by key, as RemoveReviewStudyInfo() does, because a save deletes only
// studies recorded as deleted, not ones the table merely lacks. Studies in neither set were made
// here and are simply dropped.
void _REVIEW_STUDY_TABLE_::RemoveAll()
{
    Lock held = lock();
    // A copy, so that the removals below cannot disturb the set being walked.
    std::set<qint32> keys = m_baseKeys;
    for (const auto &[key, parts] : m_pending)
        keys.insert(key);
    for (const qint32 key : keys)
        ReviewTableAccess::remove(*this, key);
    m_studies.clear();
    m_pending.clear();
}

// Compares the studies alone, not bases, paths or recorded removals. It decodes every pending
// study of both tables.
bool _REVIEW_STUDY_TABLE_::operator==(const _REVIEW_STUDY_TABLE_ &other) const
{
    if (this == &other)
        return true;
    WaitForRead();
    other.WaitForRead();
    std::scoped_lock both(m_mutex, other.m_mutex);
    const StudyMap &mine = studies();
    const StudyMap &theirs = other.studies();
    if (mine.size() != theirs.size())
        return false;
    auto it = theirs.begin();
    for (const auto &[key, study] : mine) {
        if (key != it->first || !(*study == *it->second))
            return false;
        ++it;
    }
    return true;
}

bool AddReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, const _REVIEW_STUDY_INFO_ *study)
{
    if (!table || !study || study->StudyKey == -1)
        return false;
    // Held across the search and the insertion, so that no other thread can add the same key in
    // between. The search also decodes a pending study, which therefore counts as present.
    _REVIEW_STUDY_TABLE_::Lock held = table->lock();
    if (FindReviewStudyInfo(table, study->StudyKey))
        return false;
    return ReviewTableAccess::decoded(*table)
        .try_emplace(study->StudyKey, std::make_unique<_REVIEW_STUDY_INFO_>(*study))
        .second;
}

_REVIEW_STUDY_INFO_ *FindReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey)
{
    return table ? ReviewTableAccess::find(*table, studyKey) : nullptr;
}

const _REVIEW_STUDY_INFO_ *FindReviewStudyInfo(const _REVIEW_STUDY_TABLE_ *table, qint32 studyKey)
{
    return table ? ReviewTableAccess::find(*table, studyKey) : nullptr;
}

bool RemoveReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey)
{
    if (!table)
        return false;
    _REVIEW_STUDY_TABLE_::Lock held = table->lock();
    return ReviewTableAccess::remove(*table, studyKey);
}

// Different uids can share a key, as only 31 bits remain. Changing a constant here would give
// known uids other keys.
qint32 ReviewKeyFromUid(const QString &uid)
{
    // FNV-1a over the UTF-8 bytes: fixed, unlike qHash, whose seed may change per process.
    quint32 hash = 2166136261u;
    for (const char byte : uid.toUtf8()) {
        // The cast keeps a byte from 0x80 up from being sign-extended where char is signed: 0xC3
        // would otherwise enter as 0xFFFFFFC3.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // Clearing the top bit keeps the key from being negative, and so from being the refused -1. An
    // empty uid leaves the start value 0x811C9DC5, which gives 0x011C9DC5, or 18652613.
    return qint32(hash & 0x7FFFFFFFu);
}
