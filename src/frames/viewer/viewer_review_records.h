#pragma once

// std
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>
// Qt
#include <QtGlobal>

class CInstance;
class CUIInstanceBase;
class QObject;
class QString;
class QThreadPool;
class QTimer;
struct KIMAGESTATEInfoEx;
class _REVIEW_STUDY_TABLE_;
struct _REVIEW_STUDY_INFO_;
struct _REVIEW_IMAGE_INFO_;
struct _INSTANCE_ATTRIBUTE_INFO_;
struct _USER_PARAM_;

// What the user measured that no save has written yet: each change of an image's annotations,
// shutters or calibration stored in the review table (CViewerReviewRecords::MeasurementsChanged),
// by study, until a save that took the table after it has written the file. How an image or a
// study is viewed (zoom, pan, window, layout) is none: a save that fails with only that unsaved
// loses nothing the user made. Outlives the viewer that fills it: the end of the program asks it
// once the windows are gone. Any thread.
class UnsavedMeasurements {
public:
    // A change of what the user measured in the study went into the table.
    void Stored(qint32 studyKey);
    // Grows with each measurement stored: whether one came since a moment noted. Read just before
    // a save takes the table, it is what the save will carry, for Saved.
    quint64 StoredCount() const;
    // The save that read `taken` (StoredCount) before it took the table has written it: the
    // measurements stored until then are saved. Whether it carried any.
    bool Saved(quint64 taken);
    // The studies with a measurement not saved yet, by key.
    std::set<qint32> Studies() const;
    bool Any() const;

private:
    mutable std::mutex m_mutex;
    quint64 m_stored = 0;
    // By study: StoredCount() when its last measurement was stored.
    std::map<qint32, quint64> m_unsaved;
};

// The images' records in the review file: an image opened gets its keys from its UIDs and its
// view state, annotations and saved calibration from the configuration's review table; an image
// changed goes back into the table (replacing its old record), which the saver then writes.
// Without a saver nothing is written and nothing is collected at the end. The configuration
// outlives this object. User-interface thread only.
class CViewerReviewRecords {
public:
    explicit CViewerReviewRecords(_USER_PARAM_ *configuration);

    ~CViewerReviewRecords();
    CViewerReviewRecords(const CViewerReviewRecords &) = delete;
    CViewerReviewRecords &operator=(const CViewerReviewRecords &) = delete;

    // Writes the review table where it is kept; main passes the configuration manager's save,
    // tests their own file. The idle saves call it on a worker: it must take its own snapshot
    // of the table under the table's lock and be safe to call from any thread.
    void SetSaver(std::function<void()> saver) { m_saver = std::move(saver); }
    bool HasSaver() const { return bool(m_saver); }
    // The saver on the worker (one save at a time, in order); nothing without a saver. A save
    // already waiting for the worker is not asked again: it takes the table as it is when it
    // starts. Never waits: the interface goes on while the file is written.
    void SaveInBackground();
    // The program ends: from now on a save asked for waits until FinishSaves, so that what
    // every window collects on its way out is written by one save after the one under way.
    void BeginEnd();
    // Starts the save the end has asked for, if any, and waits until every save has ended: the
    // end of the program (and tests) only, never the interface at work.
    void FinishSaves();
    // FinishSaves without the wait, for an end that turns the event loop meanwhile.
    void StartEndSave();
    // Whether every save asked for has ended (none runs or waits for the worker).
    bool SavesDone() const;
    // A save asked for and waited for (FinishSaves).
    void SaveNow();
    void WaitForSaves();
    // The start's first image is being made: a save asked for meanwhile waits (the records stay
    // in the table) and is made once the hold ends, by ReleaseSaves, by the end of the program
    // (BeginEnd, FinishSaves), or `backstopMs` after the hold began, should no image ever come.
    // Holding again moves the backstop.
    void HoldSaves(int backstopMs);
    void ReleaseSaves();
    bool IsHoldingSaves() const { return m_holding; }

    // The review keys of an image: derived from its Study, Series and SOP Instance UIDs (a
    // further frame of an image adds its index). Without a Study Instance UID the image has no
    // keys (-1) and is never kept.
    static void AssignKeys(_INSTANCE_ATTRIBUTE_INFO_ *record);
    // A study's status in the review file: its view state text with the study's Study Instance
    // UID as one more field, so that a key is never taken for another study's record. Texts of
    // older versions have no UID (then nothing is checked); a UID with "|" is not stored.
    static QString JoinStudyStatus(const QString &stateText, const QString &studyInstanceUid);
    static QString StudyUidOf(const QString &status);
    static QString StudyStateOf(const QString &status);
    // The key of a study in the table: the one derived from its UID, or, when a study of
    // another UID holds that key, the next key free or holding this UID. Hold the table's lock.
    static qint32 StudyKeyInTable(const _REVIEW_STUDY_TABLE_ &table, const QString &studyInstanceUid);
    // What an image record stands for: the SOP Instance UID, with "#<index>" for a further
    // frame of a multi-frame image; empty without a SOP Instance UID.
    static QString ImageUidOf(const _INSTANCE_ATTRIBUTE_INFO_ &record);
    // An image record's user field with the image's UID as one more field ("<user>|<uid>|"), so
    // that its key is never taken for another image's record; records of older versions have
    // none (then nothing is checked). A UID with "|" is not stored.
    static QString JoinImageOwner(const QString &userId, const QString &imageUid);
    static QString ImageUidOfOwner(const QString &userField);
    // The key of an image among a study's records, as StudyKeyInTable for studies: derived from
    // its UID, or the next key free or holding this UID. A null study: the derived key. Hold the
    // table's lock.
    static qint32 ImageKeyInStudy(const _REVIEW_STUDY_INFO_ *study, const QString &imageUid);
    // A record just read, before its image is made: its keys, and its saved state from the
    // table when the table has it for the same study and it decodes; a state brought along
    // (from a DICOMDIR, see BroughtState) is taken instead. Any thread.
    void Prepare(_INSTANCE_ATTRIBUTE_INFO_ &record) const;
    // While it lives, the records this thread reads take `state` (when it has a state text,
    // shutters or annotations) instead of the table's.
    class BroughtState {
    public:
        explicit BroughtState(const KIMAGESTATEInfoEx *state);
        ~BroughtState();
        BroughtState(const BroughtState &) = delete;
        BroughtState &operator=(const BroughtState &) = delete;

    private:
        const KIMAGESTATEInfoEx *m_previous;
    };
    // An image just added: its saved calibration, and each further frame's own record (a frame
    // without one shows no annotations of the first frame).
    void RestoreFrames(CInstance *first);
    // What the viewer changed in the image since it last had its record (read or stored: the
    // record's review base) into the table's record of it, change by change (review_record_merge.h),
    // so that what another viewer saved there meanwhile stays; false when it could not be
    // collected or has no keys. A record without a base known goes into the table whole. The copy
    // a real-size window shows is stored as the image it stands for, written back first
    // (CUIExpansiveWindowManager::SourceWrittenBack).
    bool Store(const CInstance *instance);
    // The same for a record already collected (`image`, its keys those of the table) into the
    // table's record of its study `study` (not null). Hold the table's lock. True when the table
    // changed; the image's review base is then `image`. A change of what the user measured is
    // noted in Unsaved().
    bool StoreChange(_REVIEW_STUDY_INFO_ *study, _INSTANCE_ATTRIBUTE_INFO_ &record, const _REVIEW_IMAGE_INFO_ &image);
    // The study's status as collected (`status`) into its record of the table the same way, field
    // by field from the study record's review base; true when the table changed. Hold the table's
    // lock.
    static bool StoreStatus(_REVIEW_STUDY_INFO_ *study, _INSTANCE_ATTRIBUTE_INFO_ &studyRecord, const QString &status);
    // Whether the change from `before` (null: no record) to `after` changes what the user
    // measured: an annotation or shutter record placed, edited or deleted, or the image's
    // calibration, which every measurement of it reads. The merge's rule of a change
    // (reviewImageChanged) over what of a record is measured.
    static bool MeasurementsChanged(const _REVIEW_IMAGE_INFO_ *before, const _REVIEW_IMAGE_INFO_ &after);
    // What StoreChange stored of the user's measurements and no save has written yet; shared
    // with whoever makes the saves (the saver), which tells it what was saved.
    const std::shared_ptr<UnsavedMeasurements> &Unsaved() const { return m_unsaved; }
    // Each image into the table, then the saver once on the worker (a save re-reads the whole
    // file: the interface does not wait for it); nothing without a saver.
    void Save(const std::vector<CInstance *> &instances);
    // The cell's image is saved once the event under way is over: annotation notices arrive
    // while the annotation is still listed (deleted) or being selected. Dropped when the cell
    // or the context goes first.
    void SaveLater(QObject *context, CUIInstanceBase *cell);

private:
    _USER_PARAM_ *m_configuration;
    std::function<void()> m_saver;
    std::unique_ptr<QThreadPool> m_savePool;
    std::atomic<bool> m_saveWaiting {false};
    bool m_ending = false;
    bool m_endSaveDue = false;
    bool m_holding = false;
    bool m_heldSaveDue = false;
    std::unique_ptr<QTimer> m_holdBackstop;
    std::shared_ptr<UnsavedMeasurements> m_unsaved = std::make_shared<UnsavedMeasurements>();
};
