// The review file kept in step with what is on the screens: after a pause in the user's input,
// when a study closes and at exit.
#include "frames/viewer/main_frame_viewer.h"

// Qt
#include <QApplication>
#include <QEvent>
// Local
#include "app/review_study_table.h"
#include "app/user_param.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/image_view_state_collector.h"
#include "frames/viewer/study_view_state_collector.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_viewer_manager.h"

namespace {

constexpr int kIdleTickMs = 1000;
constexpr qint64 kIdleAfterMs = 2000;

// Notes every key, button, mouse move and wheel turn of the program as user input.
class InputWatch : public QObject {
public:
    explicit InputWatch(CMainFrameViewer *main)
        : m_main(main)
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~InputWatch() override { QApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            m_main->NoteUserInput();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CMainFrameViewer *m_main;
};

// The images of a study, further frames included, in order.
std::vector<const CInstance *> studyImages(const CStudy *study)
{
    std::vector<const CInstance *> images;
    for (int j = 0; j < study->GetSeriesCount(); ++j) {
        const CSeries *series = study->GetSeriesAt(j);
        for (int k = 0; series && k < series->GetInstanceCount(); ++k) {
            const CInstance *instance = series->GetInstanceAt(k);
            if (!instance)
                continue;
            images.push_back(instance);
            for (const CInstance *frame : instance->GetFrameList()) {
                if (frame && frame != instance)
                    images.push_back(frame);
            }
        }
    }
    return images;
}

} // namespace

void CMainFrameViewer::SetClock(platform::Clock *clock)
{
    m_idleTimer.reset();
    m_clock = clock;
    if (!m_clock)
        return;
    m_lastInputMs = m_clock->nowMs();
    if (!m_inputWatch && QApplication::instance())
        m_inputWatch = std::make_unique<InputWatch>(this);
    m_idleTimer = m_clock->start(kIdleTickMs, true, [this] { OnIdleTick(); }, this);
}

void CMainFrameViewer::NoteUserInput()
{
    if (m_clock)
        m_lastInputMs = m_clock->nowMs();
}

bool CMainFrameViewer::OnIdleTick()
{
    // Nothing is collected while studies arrive: the run's images are not all there yet.
    if (!m_clock || m_openRuns > 0 || m_clock->nowMs() - m_lastInputMs <= kIdleAfterMs)
        return false;
    CollectReviewStates(true);
    return true;
}

void CMainFrameViewer::NoteOpenedState(const CInstance *instance)
{
    KIMAGESTATEInfoEx state;
    if (!instance || !CollectImageViewState(instance, &state) || !state.HasKeys())
        return;
    m_openedStates.insert({state.StudyKey, state.InstanceKey}, state.ImageState);
    // How the image first shows here (its cell's fit, the window it opened with) is no change of
    // this viewer's: it goes to the review file only once the user changes it.
    _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    if (record.reviewBaseKnown)
        record.reviewBase.ImageState = state.ImageState;
}

bool CMainFrameViewer::CollectStudyReview(const CStudy *study)
{
    _INSTANCE_ATTRIBUTE_INFO_ *record = study ? study->GetAttributeInfo() : nullptr;
    if (!record || !m_config)
        return false;
    if (record->studyKey == -1) {
        qCDebug(lcFramesViewer) << "study without keys not kept:" << record->studyInstanceUid;
        return false;
    }
    _REVIEW_STUDY_INFO_ collected;
    if (!CollectStudyViewState(study, &collected))
        collected.StudyKey = record->studyKey; // a study without its window still has its images
    const QString &uid = record->studyInstanceUid;
    struct Collected {
        _REVIEW_IMAGE_INFO_ image;
        QString uid;
        qint32 openedKey; // the key the image was opened with
        _INSTANCE_ATTRIBUTE_INFO_ *record;
    };
    std::vector<Collected> images;
    for (const CInstance *instance : studyImages(study)) {
        KIMAGESTATEInfoEx state;
        if (!CollectImageViewState(instance, &state) || !state.HasKeys() || state.StudyKey != collected.StudyKey)
            continue;
        Collected one;
        CopyImageStateToReview(&state, &one.image);
        one.uid = CViewerReviewRecords::ImageUidOf(*instance->GetAttributeInfo());
        one.image.UserID = CViewerReviewRecords::JoinImageOwner(one.image.UserID, one.uid);
        one.openedKey = one.image.InstanceKey;
        one.record = instance->GetAttributeInfo();
        images.push_back(std::move(one));
    }

    _REVIEW_STUDY_TABLE_ &table = m_config->Config.ReviewStudyTable;
    const auto lock = table.lock();
    _REVIEW_STUDY_INFO_ *kept = FindReviewStudyInfo(&table, collected.StudyKey);
    const QString held = kept ? CViewerReviewRecords::StudyUidOf(kept->StudyStatus) : QString();
    if (!held.isEmpty() && held != uid) {
        qCWarning(lcFramesViewer) << "review key" << collected.StudyKey << "belongs to another study; not collected";
        return false;
    }
    // Only what this viewer changed goes into the table: an image it merely shows may hold an
    // older copy of a record another viewer has saved since (which a save brought into the table),
    // and that copy must not go back over it.
    bool changed = false;
    for (Collected &one : images) {
        _REVIEW_IMAGE_INFO_ &image = one.image;
        // The image's UID decides its key among the study's records, as the study's UID does.
        image.InstanceKey = CViewerReviewRecords::ImageKeyInStudy(kept, one.uid);
        if (image.InstanceKey == -1)
            continue;
        if (!kept || !kept->Images.count(image.InstanceKey)) {
            // An image without a record gets one once there is something to bring back.
            const auto opened = m_openedStates.constFind({image.StudyKey, one.openedKey});
            const bool worth = !image.Annotation.isEmpty() || !image.Shutter.isEmpty()
                || (opened != m_openedStates.constEnd() && *opened != image.ImageState);
            if (!worth)
                continue;
        }
        if (!kept) {
            _REVIEW_STUDY_INFO_ created;
            created.StudyKey = collected.StudyKey;
            created.StudyStatus = collected.StudyStatus;
            AddReviewStudyInfo(&table, &created);
            kept = FindReviewStudyInfo(&table, collected.StudyKey);
            if (!kept)
                return changed;
            record->reviewStatusBase = collected.StudyStatus;
            record->reviewStatusBaseKnown = true;
        }
        changed = m_reviewRecords.StoreChange(kept, *one.record, image) || changed;
    }
    // The study's layout alone is not worth a write of its own: it goes with the next one.
    if (kept && !collected.StudyStatus.isEmpty())
        CViewerReviewRecords::StoreStatus(kept, *record, collected.StudyStatus);
    return changed;
}

bool CMainFrameViewer::CollectReviewStates(bool background, bool saveAlways)
{
    if (!m_viewerManager || !m_config)
        return false;
    bool changed = false;
    int active = -1;
    for (int screen = 0; screen < int(m_frames.size()); ++screen) {
        const CStudyManager *studies = m_viewerManager->GetStudyManager(screen);
        for (int i = 0; studies && i < studies->GetStudyCount(); ++i)
            changed = CollectStudyReview(studies->GetStudyAt(i)) || changed;
        if (screen != m_activeScreen)
            continue;
        auto *manager = dynamic_cast<CUIStudyViewerManager *>(m_viewerManager->GetStudyViewerManager(screen));
        for (int i = 0; manager && i < manager->GetStudyCount(); ++i) {
            if (manager->GetStudyAt(i) == manager->GetActiveStudy())
                active = i;
        }
    }
    {
        const auto lock = m_config->Config.ReviewStudyTable.lock();
        m_config->Config.ReviewStudyTable.ActiveStudy = active;
    }
    if (changed || saveAlways) {
        if (background)
            m_reviewRecords.SaveInBackground();
        else
            m_reviewRecords.SaveNow();
    }
    return changed;
}
