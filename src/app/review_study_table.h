#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>

// The review records: for each study whose review state the viewer keeps, its view
// state and, for each of its images, the image's view state, shutters and annotations.
// They are what "review_study.ini" stores (see review_study_file.h).

// One image of a study. The same seven fields open the image view-state record of the
// study model, which derives from this record.
struct _REVIEW_IMAGE_INFO_
{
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
struct _REVIEW_STUDY_INFO_
{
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

// The review table of a user: owned study records by StudyKey.
//
// Threads: the viewer changes the table on the user-interface thread while its
// idle-time collector refreshes records and saves on a worker. Every operation here
// locks the table; a caller that reads or changes records over several steps (find,
// then change the record found) holds lock() for the whole sequence. The lock is
// recursive, so the operations and saveReviewStudyFile() may be called while holding it.
class _REVIEW_STUDY_TABLE_
{
public:
    using StudyMap = std::map<qint32, std::unique_ptr<_REVIEW_STUDY_INFO_>>;
    using Lock = std::unique_lock<std::recursive_mutex>;

    _REVIEW_STUDY_TABLE_() = default;
    _REVIEW_STUDY_TABLE_(const _REVIEW_STUDY_TABLE_ &other);
    _REVIEW_STUDY_TABLE_ &operator=(const _REVIEW_STUDY_TABLE_ &other);

    [[nodiscard]] Lock lock() const { return Lock(m_mutex); }

    bool IsEmpty() const;
    int count() const;
    // Deletes every study record with its image records.
    void RemoveAll();

    // The records; hold lock() while using them or pointers into them.
    const StudyMap &studies() const { return m_studies; }
    StudyMap &studies() { return m_studies; }

    // Index of the active study view on the active screen, set by the idle-time
    // collector; -1 = none. Not stored in the file.
    int ActiveStudy = -1;

    // The records as the review file at FileBasePath held them when this table last read or
    // wrote it. A save there writes back only the records that differ from these (this
    // process's changes and deletions) over what the file holds by then; with another path
    // every record counts as changed. Hold lock().
    StudyMap &fileBase() { return m_fileBase; }
    const StudyMap &fileBase() const { return m_fileBase; }
    QString FileBasePath;
    // The base becomes a copy of the records (after a read or a save of `path`).
    void SetFileBase(const QString &path);

    bool operator==(const _REVIEW_STUDY_TABLE_ &other) const;

private:
    mutable std::recursive_mutex m_mutex;
    StudyMap m_studies;
    StudyMap m_fileBase;
};

// Adds a copy of `study` (with copies of its images). False, nothing added, for a null
// argument, the key -1 or a key already present.
bool AddReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, const _REVIEW_STUDY_INFO_ *study);

// The record of the study, or null. The pointer stays valid while the record is in the
// table; hold the table's lock() while using it from more than one thread.
_REVIEW_STUDY_INFO_ *FindReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey);

// Removes and deletes the study's record; false when there is none. Only an explicit
// user action should remove a study: closing a study keeps its record.
bool RemoveReviewStudyInfo(_REVIEW_STUDY_TABLE_ *table, qint32 studyKey);

// Deep copy of a record map.
_REVIEW_STUDY_TABLE_::StudyMap CopyReviewStudies(const _REVIEW_STUDY_TABLE_::StudyMap &studies);

// The review-file key of a study, series or image UID: a hash of its characters that stays the
// same from one run (and build) to the next, between 0 and 0x7FFFFFFF, so never the -1 that
// means "no key". Every place that keys review records by UID calls this one function.
qint32 ReviewKeyFromUid(const QString &uid);
