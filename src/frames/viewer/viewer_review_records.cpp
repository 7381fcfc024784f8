/*
 * Moves the view state, annotations and calibration of images between their attribute records and
 * the configuration's review table, and has the table written by a single worker thread. On
 * reading, Prepare finds the keys and the saved state, and RestoreFrames does the same for further
 * frames. On storing, Store collects what an image shows and StoreChange merges only the
 * difference from the record's review base into the table, noting measurements as unsaved. The
 * table is used under its lock, because reading threads and the saver share it. Save requests pass
 * a hold and an end flag, which may defer them, before they reach the worker.
 */
#include "frames/viewer/viewer_review_records.h"

// std
#include <atomic>
#include <utility>
// Qt
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
// Local
#include "app/review_record_merge.h"
#include "app/review_study_table.h"
#include "app/user_param.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/image_view_state_collector.h"
#include "frames/viewer/ui_expansive_window_manager.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/view_state_info.h"
#include "view/cell/ui_instance_base.h"

CViewerReviewRecords::CViewerReviewRecords(_USER_PARAM_ *configuration)
    : m_configuration(configuration)
    , m_savePool(std::make_unique<QThreadPool>())
    , m_holdBackstop(std::make_unique<QTimer>())
{
    // One writer: saves reach the disk in the order they were asked for.
    m_savePool->setMaxThreadCount(1);
    // The backstop ends one hold and must not fire again by itself.
    m_holdBackstop->setSingleShot(true);
    QObject::connect(m_holdBackstop.get(), &QTimer::timeout, [this] {
        qCInfo(lcFramesViewer) << "no first image in time: the review saves go on";
        ReleaseSaves();
    });
}

// The queued save uses this object's members, so it has to end before they are destroyed.
CViewerReviewRecords::~CViewerReviewRecords()
{
    FinishSaves();
}

// Works during a hold or the end too: the request is then only noted, and FinishSaves starts the
// noted save before it waits.
void CViewerReviewRecords::SaveNow()
{
    SaveInBackground();
    FinishSaves();
}

void CViewerReviewRecords::SaveInBackground()
{
    if (!m_saver)
        return;
    if (m_ending) {
        m_endSaveDue = true;
        return;
    }
    if (m_holding) {
        m_heldSaveDue = true;
        return;
    }
    // The flag is true from the request until the worker starts the save, so at most one save runs
    // and one waits. Three requests during a running save lead to one more save, not three.
    if (m_saveWaiting.exchange(true))
        return;
    // The saver is copied into the task, so a later SetSaver does not touch a save already queued.
    m_savePool->start([this, saver = m_saver] {
        // Cleared before the saver takes the table. A change stored while the file is being
        // written then queues another save; cleared afterwards, that request would be dropped and
        // the change left out.
        m_saveWaiting = false;
        saver();
    });
}

void CViewerReviewRecords::HoldSaves(int backstopMs)
{
    // The end holds its saves already, and makes them itself.
    if (m_ending)
        return;
    m_holding = true;
    m_holdBackstop->start(backstopMs);
}

// Harmless without a hold. The flag has to be down before SaveInBackground is called, or the
// request would only be noted as held again.
void CViewerReviewRecords::ReleaseSaves()
{
    m_holdBackstop->stop();
    if (!std::exchange(m_holding, false))
        return;
    if (std::exchange(m_heldSaveDue, false))
        SaveInBackground();
}

void CViewerReviewRecords::BeginEnd()
{
    // A held save goes into the one the end makes.
    m_holdBackstop->stop();
    m_holding = false;
    if (std::exchange(m_heldSaveDue, false))
        m_endSaveDue = true;
    m_ending = true;
}

void CViewerReviewRecords::FinishSaves()
{
    StartEndSave();
    WaitForSaves();
}

// SaveInBackground merely notes requests while m_ending is set, so the flag is lifted for this one
// call and then put back. A due end save exists only after BeginEnd, so putting back true is
// right. Later requests are noted again and need another call.
void CViewerReviewRecords::StartEndSave()
{
    ReleaseSaves();
    if (m_endSaveDue) {
        m_endSaveDue = false;
        m_ending = false;
        SaveInBackground();
        m_ending = true;
    }
}

// A timeout of zero makes this a query that returns at once. A save only noted by a hold or by the
// end is not in the pool and does not count, so StartEndSave comes first.
bool CViewerReviewRecords::SavesDone() const
{
    return m_savePool->waitForDone(0);
}

void CViewerReviewRecords::WaitForSaves()
{
    m_savePool->waitForDone();
}

// A missing SOP Instance UID also leaves all three keys at -1. Frame 2 of image 1.2.3 takes its
// key from "1.2.3#2", while index 0 uses the plain "1.2.3".
void CViewerReviewRecords::AssignKeys(_INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (record->studyInstanceUid.isEmpty() || record->sopInstanceUid.isEmpty()) {
        record->studyKey = record->seriesKey = record->instanceKey = -1;
        return;
    }
    record->studyKey = ReviewKeyFromUid(record->studyInstanceUid);
    record->seriesKey = ReviewKeyFromUid(record->seriesInstanceUid);
    record->instanceKey = record->frameIndex > 0
        ? ReviewKeyFromUid(record->sopInstanceUid + QLatin1Char('#') + QString::number(record->frameIndex))
        : ReviewKeyFromUid(record->sopInstanceUid);
}

namespace {

// Count of the fields in a study's state text, each closed by "|". With the UID as ninth field the
// text splits into ten parts, the last one empty.
constexpr int kStudyStateFields = 8;

// Kept per thread, so that a state brought along for one thread's reading does not reach records
// read on another.
thread_local const KIMAGESTATEInfoEx *t_broughtState = nullptr;

} // namespace

// Only the pointer is kept: the state must outlive this object. Nested objects give back the outer
// state when they end, so they must end on the same thread, in reverse order.
CViewerReviewRecords::BroughtState::BroughtState(const KIMAGESTATEInfoEx *state)
    : m_previous(t_broughtState)
{
    t_broughtState = state;
}

CViewerReviewRecords::BroughtState::~BroughtState()
{
    t_broughtState = m_previous;
}

// A UID already joined is stripped first, so joining a status read from the table does not add a
// second one.
QString CViewerReviewRecords::JoinStudyStatus(const QString &stateText, const QString &studyInstanceUid)
{
    const QString state = StudyStateOf(stateText);
    if (studyInstanceUid.isEmpty() || studyInstanceUid.contains(QLatin1Char('|')) || state.isEmpty())
        return state;
    return state + studyInstanceUid + QLatin1Char('|');
}

// A status without UID has eight fields and splits into nine parts, which gives an empty UID; with
// one it splits into ten and the part at index 8 is the UID.
QString CViewerReviewRecords::StudyUidOf(const QString &status)
{
    const QStringList fields = status.split(QLatin1Char('|'));
    // Each field ends with "|": the text ends with an empty part.
    return fields.size() == kStudyStateFields + 2 ? fields.at(kStudyStateFields) : QString();
}

// Joining puts no "|" after the last field, so it is added to restore the closed form. A text with
// another number of parts is returned unchanged.
QString CViewerReviewRecords::StudyStateOf(const QString &status)
{
    const QStringList fields = status.split(QLatin1Char('|'));
    if (fields.size() != kStudyStateFields + 2)
        return status;
    return QStringList(fields.mid(0, kStudyStateFields)).join(QLatin1Char('|')) + QLatin1Char('|');
}

// Probes upwards from the derived key. If 500 belongs to another study and 501 is free, the answer
// is 501, and the same UID finds 501 again later. A record without a UID is accepted as this
// study's. After 1000 occupied keys the result is -1, meaning not kept.
qint32 CViewerReviewRecords::StudyKeyInTable(const _REVIEW_STUDY_TABLE_ &table, const QString &studyInstanceUid)
{
    qint32 key = ReviewKeyFromUid(studyInstanceUid);
    for (int tries = 0; tries < 1000; ++tries) {
        const _REVIEW_STUDY_INFO_ *found = FindReviewStudyInfo(&table, key);
        const QString held = found ? StudyUidOf(found->StudyStatus) : QString();
        if (held.isEmpty() || held == studyInstanceUid)
            return key;
        // Going back to 0 avoids signed overflow and keeps the probe clear of negative keys, where
        // -1 means no key.
        key = key == 0x7FFFFFFF ? 0 : key + 1;
    }
    return -1;
}

// Must build the same text AssignKeys derives the key from, or the probe in ImageKeyInStudy would
// start at another key.
QString CViewerReviewRecords::ImageUidOf(const _INSTANCE_ATTRIBUTE_INFO_ &record)
{
    if (record.sopInstanceUid.isEmpty())
        return QString();
    return record.frameIndex > 0 ? record.sopInstanceUid + QLatin1Char('#') + QString::number(record.frameIndex)
                                 : record.sopInstanceUid;
}

QString CViewerReviewRecords::JoinImageOwner(const QString &userId, const QString &imageUid)
{
    // Written again with its UID, a record read back keeps only the user part.
    const QString user = userId.section(QLatin1Char('|'), 0, 0);
    if (imageUid.isEmpty() || imageUid.contains(QLatin1Char('|')))
        return user;
    return user + QLatin1Char('|') + imageUid + QLatin1Char('|');
}

// "u|1.2.3|" splits into three parts with an empty last one, and the middle is the UID. A plain
// "u" has one part and gives an empty UID.
QString CViewerReviewRecords::ImageUidOfOwner(const QString &userField)
{
    const QStringList fields = userField.split(QLatin1Char('|'));
    return fields.size() == 3 && fields.at(2).isEmpty() ? fields.at(1) : QString();
}

qint32 CViewerReviewRecords::ImageKeyInStudy(const _REVIEW_STUDY_INFO_ *study, const QString &imageUid)
{
    qint32 key = ReviewKeyFromUid(imageUid);
    if (!study)
        return key;
    for (int tries = 0; tries < 1000; ++tries) {
        const auto found = study->Images.find(key);
        const QString held = found == study->Images.end() ? QString() : ImageUidOfOwner(found->second->UserID);
        if (held.isEmpty() || held == imageUid)
            return key;
        key = key == 0x7FFFFFFF ? 0 : key + 1;
    }
    return -1;
}

// Settles the keys first, then the review base, and last the state to show, all under one lock, so
// that the table cannot change between these steps.
void CViewerReviewRecords::Prepare(_INSTANCE_ATTRIBUTE_INFO_ &record) const
{
    AssignKeys(&record);
    if (record.studyKey == -1) {
        qCWarning(lcFramesViewer) << "no review record for" << record.filePath << "(no UID)";
        return;
    }
    if (!m_configuration)
        return;
    _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
    const auto lock = table.lock();
    // The keys from AssignKeys are only where the search starts; another UID may hold them, and
    // then the records are found under a later key.
    record.studyKey = StudyKeyInTable(table, record.studyInstanceUid);
    if (record.studyKey != -1)
        record.instanceKey = ImageKeyInStudy(FindReviewStudyInfo(&table, record.studyKey), ImageUidOf(record));
    // What the table holds of the image now is where this viewer's changes of it start from, also
    // when the image shows a state brought along: that state is then a change of this viewer's.
    record.reviewBase.Reset();
    record.reviewBaseKnown = true;
    if (const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, record.studyKey)) {
        if (const auto found = study->Images.find(record.instanceKey); found != study->Images.end())
            record.reviewBase = *found->second;
    }
    KIMAGESTATEInfoEx &own = record.imageViewState;
    if (const KIMAGESTATEInfoEx *state = t_broughtState;
        state && (state->HasStateString() || state->HasAnnotationText() || state->HasShutterText()))
        own.CopyFrom(*state);
    // Tests the record's own state, so one it already carried before this call also takes
    // precedence over the table's.
    const bool brought = own.HasStateString() || own.HasAnnotationText() || own.HasShutterText();
    if (!brought && record.studyKey != -1) {
        const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, record.studyKey);
        const auto found
            = study ? study->Images.find(record.instanceKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
        if (study && !study->StudyStatus.isEmpty()) {
            KSTUDYSTATEInfoEx saved;
            saved.StateText = StudyStateOf(study->StudyStatus);
            if (saved.ParseStateString()) {
                saved.StudyKey = record.studyKey;
                record.studyViewState = saved;
            }
        }
        if (study && found != study->Images.end()) {
            // Decoding is tried on a copy: a text that does not parse leaves the record as it was,
            // its annotations and shutters included. A record without state text passes, since it
            // may still hold annotations. Only the part of the state that the table stores is
            // assigned.
            KIMAGESTATEInfoEx probe;
            static_cast<_REVIEW_IMAGE_INFO_ &>(probe) = *found->second;
            if (probe.HasStateString() && !probe.ParseStateString())
                qCWarning(lcFramesViewer) << "review record of" << record.filePath << "does not decode; not applied";
            else
                static_cast<_REVIEW_IMAGE_INFO_ &>(own) = *found->second;
        }
    }
    // Set last, because a state copied above can bring the keys it was saved under.
    own.InstanceKey = record.instanceKey;
    own.SeriesKey = record.seriesKey;
    own.StudyKey = record.studyKey;
}

void CViewerReviewRecords::RestoreFrames(CInstance *first)
{
    if (!first)
        return;
    // Parsed as a copy, so the first image's record stays as Prepare left it.
    KIMAGESTATEInfoEx state = first->GetAttributeInfo()->imageViewState;
    // The model takes a user calibration back only for generated images; here every image
    // keeps the one its calibration line gave it.
    if (state.HasStateString() && state.ParseStateString() && state.UserCalibration > 0)
        first->SetCalibration(state.UserCalibration);
    for (CInstance *frame : first->GetFrameList()) {
        if (!frame || frame == first)
            continue;
        _INSTANCE_ATTRIBUTE_INFO_ &record = *frame->GetAttributeInfo();
        // AssignKeys derives the study key from the UID again and would lose one that Prepare
        // moved to a later key, so the earlier value is put back.
        const qint32 studyKey = record.studyKey;
        AssignKeys(&record);
        if (studyKey != -1)
            record.studyKey = studyKey;
        KIMAGESTATEInfoEx &own = record.imageViewState;
        own.Annotation.clear();
        own.Shutter.clear();
        record.reviewBase.Reset();
        // Known even when the table has no record of the frame: an empty base makes whatever is
        // added later count as a change.
        record.reviewBaseKnown = m_configuration != nullptr;
        if (m_configuration && record.studyKey != -1) {
            _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
            const auto lock = table.lock();
            const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, record.studyKey);
            record.instanceKey = ImageKeyInStudy(study, ImageUidOf(record));
            const auto found
                = study ? study->Images.find(record.instanceKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
            if (study && found != study->Images.end()) {
                own.Annotation = found->second->Annotation;
                own.Shutter = found->second->Shutter;
                record.reviewBase = *found->second;
            }
        }
        own.InstanceKey = record.instanceKey;
        frame->RestoreAnnotations();
        // How the frame first shows here is no change of this viewer's.
        KIMAGESTATEInfoEx shown;
        // Only the view state of the base is replaced. Its annotations and shutters stay those of
        // the table, so a difference in them still counts as a change.
        if (record.reviewBaseKnown && CollectImageViewState(frame, &shown))
            record.reviewBase.ImageState = shown.ImageState;
    }
}

// Three versions meet here: the base this viewer started from, the image as it is now, and the
// table's record, which another viewer may have changed since. An image equal to its base returns
// early and leaves the table alone.
bool CViewerReviewRecords::StoreChange(_REVIEW_STUDY_INFO_ *study, _INSTANCE_ATTRIBUTE_INFO_ &record,
                                       const _REVIEW_IMAGE_INFO_ &image)
{
    const auto found = study->Images.find(image.InstanceKey);
    _REVIEW_IMAGE_INFO_ *held = found == study->Images.end() ? nullptr : found->second.get();
    // Without a base (an image this object never read) the table's record stands for it, and the
    // image's record goes in whole.
    _REVIEW_IMAGE_INFO_ before;
    if (record.reviewBaseKnown)
        before = record.reviewBase;
    else if (held)
        before = *held;
    const bool hadBefore = record.reviewBaseKnown || held;
    if (hadBefore && !reviewImageChanged(before, image))
        return false;
    // Built apart, because the held record is itself an input of the merge.
    _REVIEW_IMAGE_INFO_ merged;
    mergeReviewImage(hadBefore ? &before : nullptr, image, held, &merged);
    if (held)
        *held = std::move(merged);
    else
        AddReviewImageInfo(study, &merged);
    // Compares with the image, not with the merged record, so measurements that came from another
    // viewer are not counted as this one's unsaved work.
    if (MeasurementsChanged(hadBefore ? &before : nullptr, image))
        m_unsaved->Stored(study->StudyKey);
    // The base is what this viewer shows, not the merged record. With the merged record as base,
    // another viewer's annotation not shown here would look deleted at the next store.
    record.reviewBase = image;
    record.reviewBaseKnown = true;
    return true;
}

namespace {

// What of an image's record the user measured: its annotation and shutter records and its
// calibration (the flag and the user's factor of its view state; none where the state does not
// read). The rest of the view state (zoom, pan, window) is how the image is viewed.
_REVIEW_IMAGE_INFO_ measuredPart(const _REVIEW_IMAGE_INFO_ &image)
{
    // Other fields stay at their defaults on both sides of the comparison, so they cannot count as
    // a change.
    _REVIEW_IMAGE_INFO_ measured;
    measured.Annotation = image.Annotation;
    measured.Shutter = image.Shutter;
    KIMAGESTATEInfoEx state;
    state.ImageState = image.ImageState;
    // Nine significant digits are enough to tell any two float factors apart.
    if (state.ParseStateString())
        measured.ImageState = QStringLiteral("%1|%2|").arg(state.Calibrated).arg(double(state.UserCalibration), 0, 'g', 9);
    return measured;
}

} // namespace

bool CViewerReviewRecords::MeasurementsChanged(const _REVIEW_IMAGE_INFO_ *before, const _REVIEW_IMAGE_INFO_ &after)
{
    return reviewImageChanged(measuredPart(before ? *before : _REVIEW_IMAGE_INFO_()), measuredPart(after));
}

// A later measurement replaces the study's number. If study 7 was stored at 3 and again at 5, its
// entry is 5: a save that read 4 leaves it unsaved, one that read 5 removes it.
void UnsavedMeasurements::Stored(qint32 studyKey)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_unsaved[studyKey] = ++m_stored;
}

bool UnsavedMeasurements::Saved(quint64 taken)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Stored after the save took the table: still to be saved.
    return std::erase_if(m_unsaved, [taken](const auto &study) { return study.second <= taken; }) > 0;
}

// Returns a copy, so the caller can go through it without the lock while other threads store.
std::set<qint32> UnsavedMeasurements::Studies() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::set<qint32> studies;
    for (const auto &[key, stored] : m_unsaved)
        studies.insert(key);
    return studies;
}

bool UnsavedMeasurements::Any() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return !m_unsaved.empty();
}

quint64 UnsavedMeasurements::StoredCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stored;
}

bool CViewerReviewRecords::StoreStatus(_REVIEW_STUDY_INFO_ *study, _INSTANCE_ATTRIBUTE_INFO_ &studyRecord,
                                       const QString &status)
{
    // Without a base the table's present status stands for it, so each field that differs from it
    // is a change. The base moves to the new status even when the table stays as it is.
    const QString before = studyRecord.reviewStatusBaseKnown ? studyRecord.reviewStatusBase : study->StudyStatus;
    studyRecord.reviewStatusBase = status;
    studyRecord.reviewStatusBaseKnown = true;
    if (before == status)
        return false;
    const QString merged = mergeStateFields(before, status, study->StudyStatus);
    // Another viewer may already have stored the same values; the table then counts as unchanged.
    if (merged == study->StudyStatus)
        return false;
    study->StudyStatus = merged;
    return true;
}

bool CViewerReviewRecords::Store(const CInstance *shown)
{
    // Everything below works on the source image, so a copy shown elsewhere does not get a record
    // of its own.
    const CInstance *instance = CUIExpansiveWindowManager::SourceWrittenBack(shown);
    KIMAGESTATEInfoEx state;
    if (!m_configuration || !CollectImageViewState(instance, &state) || !state.HasKeys())
        return false;
    _REVIEW_IMAGE_INFO_ image;
    CopyImageStateToReview(&state, &image);
    _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
    const auto lock = table.lock();
    const QString &uid = instance->GetAttributeInfo()->studyInstanceUid;
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, state.StudyKey);
    if (!study) {
        // A new study starts with a default state text and its UID, so the ownership check below
        // holds for it from the first store. It is looked up again because the merge must work on
        // the table's own record, not on this local one.
        _REVIEW_STUDY_INFO_ created;
        created.StudyKey = state.StudyKey;
        KSTUDYSTATEInfoEx initial;
        initial.BuildStateString();
        created.StudyStatus = JoinStudyStatus(initial.StateText, uid);
        AddReviewStudyInfo(&table, &created);
        study = FindReviewStudyInfo(&table, state.StudyKey);
    }
    if (!study)
        return false;
    // A record of another study under this key is never overwritten.
    const QString held = StudyUidOf(study->StudyStatus);
    // An empty UID means a record without one, which is accepted as this study's.
    if (!held.isEmpty() && held != uid) {
        qCWarning(lcFramesViewer) << "review key" << state.StudyKey << "belongs to another study; not stored";
        return false;
    }
    // Nor is another image's record under this key: its UID decides, as the study's does.
    const QString imageUid = ImageUidOf(*instance->GetAttributeInfo());
    image.UserID = JoinImageOwner(image.UserID, imageUid);
    // Searched again under the present lock, since the study may have gained records after the
    // image was read. StoreChange finds the record by this key.
    image.InstanceKey = ImageKeyInStudy(study, imageUid);
    if (image.InstanceKey == -1)
        return false;
    // The result is not passed on: true from Store means the image could be stored, not that the
    // table changed.
    StoreChange(study, *instance->GetAttributeInfo(), image);
    return true;
}

// Stores every image before asking for the save, so one write carries them all. An image that
// cannot be stored does not stop the others.
void CViewerReviewRecords::Save(const std::vector<CInstance *> &instances)
{
    if (!m_saver)
        return;
    for (const CInstance *instance : instances)
        Store(instance);
    SaveInBackground();
}

// The image is taken from the cell when the timer fires, so it is the one shown then. The pending
// call uses this object directly, so the context must not outlive it.
void CViewerReviewRecords::SaveLater(QObject *context, CUIInstanceBase *cell)
{
    QTimer::singleShot(0, context, [this, guard = QPointer<CUIInstanceBase>(cell)] {
        if (guard && Store(guard->GetInstance()))
            SaveInBackground();
    });
}
