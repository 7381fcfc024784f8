#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The review records: for each study whose review state the viewer keeps, its view
// state and, for each of its images, the image's view state, shutters and annotations.
// They are what "review_study.ini" stores (see review_study_file.h).

// One image of a study. The same seven fields open the image view-state record of the
// study model, which derives from this record.
struct _REVIEW_IMAGE_INFO_ {
    qint32 InstanceKey = -1; // key in the study's image map; -1 = none
    qint32 SeriesKey = -1;
    qint32 StudyKey = -1;
    QString UserID;     // program id of the program that collected the record
    QString ImageState; // "|"-joined image view state
    QString Shutter;    // shutter records, each followed by ";"
    QString Annotation; // annotation records, each followed by ";"

    // Keys -1, texts empty.
    void Reset();

    // The seven fields, each followed by "@%#$"; the texts escaped so that any
    // character they hold survives (record_fields.h).
    QString Encode() const;

    // 1 when `text` holds exactly seven terminated fields whose keys are whole
    // numbers; else 0 with the record unchanged (the reason goes to the log).
    int Decode(const QString &text);

    bool operator==(const _REVIEW_IMAGE_INFO_ &) const = default;
};

// One study of the review table; owns its image records.
struct _REVIEW_STUDY_INFO_ {
    using ImageMap = std::map<qint32, std::unique_ptr<_REVIEW_IMAGE_INFO_>>;

    qint32 StudyKey = -1; // -1 = none, never a key of the table
    QString StudyStatus;  // "|"-joined study view state
    ImageMap Images;      // by InstanceKey

    _REVIEW_STUDY_INFO_() = default;
    // Copies re-create every image record; no two studies share one.
    _REVIEW_STUDY_INFO_(const _REVIEW_STUDY_INFO_ &other);
    _REVIEW_STUDY_INFO_ &operator=(const _REVIEW_STUDY_INFO_ &other);
    _REVIEW_STUDY_INFO_(_REVIEW_STUDY_INFO_ &&) = default;
    _REVIEW_STUDY_INFO_ &operator=(_REVIEW_STUDY_INFO_ &&) = default;

    void Reset();
    void DeleteImages();

    // Same key, status and image records (compared by value).
    bool operator==(const _REVIEW_STUDY_INFO_ &other) const;
};

// Adds a copy of `image` to the study. False, nothing added, for a null argument, the
// key -1 or a key already present: adding never replaces.
bool AddReviewImageInfo(_REVIEW_STUDY_INFO_ *study, const _REVIEW_IMAGE_INFO_ *image);

class ReviewDocument;

// The table's mutex: recursive, and it knows whether the calling thread holds it, so that a call
// that must not be made under it can say so.
class ReviewTableMutex {
public:
    void lock();
    bool try_lock();
    void unlock();
    bool heldByThisThread() const;

private:
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    std::atomic<std::thread::id> m_owner {};
};

// The review table of a user: owned study records by StudyKey.
//
// Threads: the viewer changes the table on the user-interface thread while its
// idle-time collector refreshes records and saves on a worker. Every operation here
// locks the table; a caller that reads or changes records over several steps (find,
// then change the record found) holds lock() for the whole sequence. The lock is
// recursive, so the operations may be called while holding it. saveReviewStudyFile()
// must not be: a save takes this process's save lock before the table's, so a save called
// under the table's lock waits for a save on another thread that waits for the table
// (checked in debug builds).
//
// A file of years of records is read without decoding them: a study's records are decoded
// from the file's text the first time the study is looked up (FindReviewStudyInfo), and the
// studies nobody looks at stay as the file has them, also through saves.
class _REVIEW_STUDY_TABLE_ {
public:
    using StudyMap = std::map<qint32, std::unique_ptr<_REVIEW_STUDY_INFO_>>;
    using Lock = std::unique_lock<ReviewTableMutex>;

    _REVIEW_STUDY_TABLE_() = default;
    ~_REVIEW_STUDY_TABLE_();
    _REVIEW_STUDY_TABLE_(const _REVIEW_STUDY_TABLE_ &other);
    _REVIEW_STUDY_TABLE_ &operator=(const _REVIEW_STUDY_TABLE_ &other);

    // Waits first for a read ReadInBackground started.
    [[nodiscard]] Lock lock() const
    {
        WaitForRead();
        return Lock(m_mutex);
    }
    bool HeldByThisThread() const { return m_mutex.heldByThisThread(); }

    // Runs `read` on a thread of its own (after a read still running), which uses the table as
    // any caller does. Until it has returned, every other thread that uses the table waits for
    // it (lock(), and so every operation, a copy, a comparison): a lookup never misses a record
    // still being read, and no edit or save comes before the records it would change or write
    // over. A start so reads years of records while it does the rest of its work.
    void ReadInBackground(std::function<void(_REVIEW_STUDY_TABLE_ &)> read);
    // Returns once no read of ReadInBackground runs; at once on the reading thread.
    void WaitForRead() const
    {
        if (m_reading.load(std::memory_order_acquire))
            waitForReadingThread();
    }

    bool IsEmpty() const;
    int count() const;
    // Deletes every study record with its image records; the next save deletes those the file
    // held (as RemoveReviewStudyInfo does each).
    void RemoveAll();

    // Every record, each study decoded first where it was not yet (which takes long for a
    // file of years of records: a lookup of one study is FindReviewStudyInfo). Hold lock()
    // while using them or pointers into them.
    const StudyMap &studies() const;
    StudyMap &studies();

    // Index of the active study view on the active screen, set by the idle-time
    // collector; -1 = none. Not stored in the file.
    int ActiveStudy = -1;

    // The path of the review file whose records the table last read or wrote: the table holds
    // what that file held then (its base) with this process's changes over it, and a save there
    // carries only the records that differ from the base, each onto the file's record as it
    // stands by then, and the deletions recorded here (saveReviewStudyFile); with another path
    // every record counts as changed. Whoever changes the table's records changes them so: only
    // with what this process's user did. Hold lock().
    QString FileBasePath;
    // Every record as the table holds it now becomes what the file at `path` held; an empty
    // path: no record is (the next save writes every one). The records read beneath stay so.
    void SetFileBase(const QString &path);
    // The records the table holds of the file it last read or wrote lie beneath the file saves
    // go to from now on (the user's data folder, when the program folder's file cannot be
    // written), which each start reads over them: they are no change of this process's, and a
    // save writes only what the user changed, image by image. That file becomes BeneathPath.
    void PutBaseBeneath();
    // The file the records read beneath came from (addReviewStudyFile(), PutBaseBeneath()): the
    // program folder's, or the shipped one where it had none. Hold lock().
    QString BeneathPath;

    // The file in the user's own data folder that holds this user's changes of the records read
    // beneath, where saves go while the program folder's file cannot be written. Each record a
    // save writes there goes, in the same write, with its base: the record beneath it was changed
    // from (ReviewDocument::baseLineOf()). A study that the file and the files beneath both hold
    // shows, image by image, the record beneath as it stands at the start with this user's change
    // from that base applied (mergeReviewImage()): the records this user added, moved or deleted
    // stand, every other follows the program folder's file. A save of the table anywhere else
    // (the program folder's file, writable again) carries those changes there record by record:
    // every study of the data file is looked up first, and each record is told against the one
    // beneath, onto which the user's change was applied. Once such a save succeeded the table
    // holds no data-folder records any more (this is empty, and nothing lies beneath). Empty:
    // the table holds none. Hold lock().
    QString ChangesFile;
    // The bases an earlier version kept beside ChangesFile, in a file of their own
    // (EarlierBasePath), for a file that keeps none inside: they serve the studies the file holds
    // without a base line until a save writes them into it, and that file then goes.
    void SetChangeBases(StudyMap bases);
    QString EarlierBasePath;

    bool operator==(const _REVIEW_STUDY_TABLE_ &other) const;

private:
    friend struct ReviewTableAccess; // the review file's reads and saves
    // A study read from a file and not decoded yet: the files that hold it, the first first.
    struct Part {
        std::shared_ptr<const ReviewDocument> document;
        bool base = false; // part of what the file at FileBasePath held
        // Read beneath the file saves go to, and read again at each start (the program folder's
        // file under the user's own): never a change of this process's, and never written
        // where saves go but for an image the user changed.
        bool beneath = false;
    };
    using Parts = std::vector<Part>;

    // The study's record, decoded first when it was not yet; null when there is none.
    _REVIEW_STUDY_INFO_ *find(qint32 key) const;
    void decodeAll() const;
    void waitForReadingThread() const;

    mutable ReviewTableMutex m_mutex;
    mutable StudyMap m_studies;
    // The decoded records as the file at FileBasePath held them (the others' base lies in
    // their documents).
    mutable StudyMap m_fileBase;
    // The decoded studies as the files read beneath gave them (only those that hold any): a
    // record the file at FileBasePath lacks is no change while it is as they gave it.
    mutable StudyMap m_beneath;
    // The bases of an earlier version's file beside ChangesFile (EarlierBasePath), by study.
    StudyMap m_changeBases;
    mutable std::map<qint32, Parts> m_pending;
    // The studies the file at FileBasePath held.
    std::set<qint32> m_baseKeys;
    // The studies the user deleted since the last save that took their deletion, each with the
    // number of its deletion (a study deleted again while a save runs is deleted once more by
    // the next one).
    std::map<qint32, quint64> m_removed;
    quint64 m_removals = 0;
    // That file's text as last read or written, while it is not replaced on disk.
    std::shared_ptr<const ReviewDocument> m_fileDocument;
    // The read of ReadInBackground: its thread (joined by the first thread that waits for it,
    // under m_readMutex), whether it still counts as running, and its id while it reads.
    mutable std::mutex m_readMutex;
    mutable std::thread m_readThread;
    mutable std::atomic<bool> m_reading {false};
    std::atomic<std::thread::id> m_reader {};
};

// Adds a copy of `study` (with copies of its images). False, nothing added, for a null
// argument, the key -1 or a key already present.
bool AddReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, const _REVIEW_STUDY_INFO_ *study);

// The record of the study, or null. The pointer stays valid while the record is in the
// table; hold the table's lock() while using it from more than one thread.
_REVIEW_STUDY_INFO_ *FindReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey);
const _REVIEW_STUDY_INFO_ *FindReviewStudyInfo(const _REVIEW_STUDY_TABLE_ *table, qint32 studyKey);

// Removes and deletes the study's record; false when there is none. The deletion is recorded:
// the next save deletes the study's lines from the file (where the file held the study when this
// table last read or saved it), also when a record of the key is added again before it (the new
// record then replaces the file's study whole). Only an explicit user action should remove a
// study: closing a study keeps its record.
bool RemoveReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey);

// Deep copy of a record map.
_REVIEW_STUDY_TABLE_::StudyMap CopyReviewStudies(const _REVIEW_STUDY_TABLE_::StudyMap &studies);

// The review-file key of a study, series or image UID: a hash of its characters that stays the
// same from one run (and build) to the next, between 0 and 0x7FFFFFFF, so never the -1 that
// means "no key". Every place that keys review records by UID calls this one function.
qint32 ReviewKeyFromUid(const QString &uid);
