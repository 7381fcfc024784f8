// What the study windows of every screen report to the main viewer window: studies shown,
// made current, closed, dropped onto one another, and asked for on another screen.
#include "frames/viewer/main_frame_viewer.h"

// std
#include <algorithm>
// Local
#include "app/review_study_table.h"
#include "app/user_param.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/study_view_state_collector.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/viewer_frame_hooks.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/my_viewer_manager.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "view/cell/ui_instance_base.h"
#include "view/cell/ui_instance_display_status.h"
#include "view/layout/ui_study_base.h"
#include "view/layout/ui_study_display_status.h"
#include "view/layout/ui_study_viewer.h"
#include "view/layout/ui_study_viewer_manager.h"

// Offers the study's present look to the review table when it appears. The result is 0 only
// without a study or configuration; a view of another kind, or a study whose key is -1, is left
// out of the table but still gives 1.
int CMainFrameViewer::OnStudyImagesShown(CUIStudyBase *view, int)
{
    CStudy *study = view ? view->GetStudy() : nullptr;
    if (!study || !m_config)
        return 0;
    const _INSTANCE_ATTRIBUTE_INFO_ *record = study->GetAttributeInfo();
    if (!isCellKind(view->GetDisplayStatus().kindCode, kCellKindViewer) || record->studyKey == -1)
        return 1;
    _REVIEW_STUDY_INFO_ offered;
    if (!CollectStudyViewState(study, &offered))
        return 1;
    // How the study first shows here is no change of this viewer's: its status goes to the review
    // file once the user changes it (or with a record made here).
    study->GetAttributeInfo()->reviewStatusBase = offered.StudyStatus;
    // The flag tells a base that has been recorded from one not taken yet, whatever the status
    // value is.
    study->GetAttributeInfo()->reviewStatusBaseKnown = true;
    _REVIEW_STUDY_TABLE_ &table = m_config->Config.ReviewStudyTable;
    bool taken = false;
    {
        // The lock covers the insertion alone and is released at the closing brace, before the
        // save is started.
        const auto lock = table.lock();
        // Taken only when the key is free; a record already there stays as it is.
        taken = AddReviewStudyInfo(&table, &offered);
    }
    // A study new to the table is in the file from its first showing on.
    if (taken)
        m_reviewRecords.SaveInBackground();
    return 1;
}

// Switches the offered window/level presets to the modality of the study's representative image. A
// result of 0 means that kind, cell or frame did not fit and nothing was changed.
int CMainFrameViewer::OnStudyBecameCurrent(CUIStudyBase *view, unsigned kindCode)
{
    if (!view)
        return 0;
    if (!isCellKind(kindCode, kCellKindViewer))
        return 0;
    // The focused cell speaks for the study; the first cell stands in when none has the focus.
    CUIInstanceBase *cell = view->GetFocusedCell();
    if (!cell)
        cell = view->GetFirstCell();
    if (!cell)
        return 0;
    CSubFrameViewer *frame = GetSubFrame(view->GetDisplayStatus().baseWord);
    if (!frame)
        return 0;
    // The presets the ribbon, the number keys and the window/level corner offer are those of the
    // current study's modality; the list is shared by every screen.
    const CInstance *instance = cell->GetInstance();
    // The galleries are rebuilt only when SetModality returns true. All frames are then refreshed,
    // not just the one with the current study, and empty frame slots are skipped.
    if (instance && m_config && m_config->Config.WindowLevelPresets.SetModality(instance->GetAttributeInfo()->modality)) {
        for (const auto &each : m_frames)
            if (each)
                each->RefreshUserItemGallery(14760);
    }
    return 1;
}

// Painting stops until OnCloseStudiesEnd, so the two calls must come in pairs. Qt does not count
// them: with nested pairs, the first end would already turn painting on again.
void CMainFrameViewer::OnCloseStudiesBegin()
{
    setUpdatesEnabled(false);
}

void CMainFrameViewer::OnCloseStudiesEnd()
{
    setUpdatesEnabled(true);
    for (const auto &frame : m_frames) {
        if (CUIStudyViewerManager *manager = frame ? frame->GetStudyViewerManager() : nullptr)
            manager->update();
    }
}

// The order matters: the review is collected while the study is still there, then pending work is
// cancelled, its dialogs are closed and the copies on other screens are removed. Only after that
// can isShownElsewhere tell whether the study has really left the screens.
int CMainFrameViewer::OnStudyClosing(CUIStudyBase *view)
{
    CStudy *study = view ? view->GetStudy() : nullptr;
    if (!study)
        return 0;
    // The record stays: the study looks the same when it is opened again.
    if (CollectStudyReview(study))
        m_reviewRecords.SaveInBackground();
    const QString uid = study->GetAttributeInfo()->studyInstanceUid;
    // Without a UID neither dialogs nor copies can be matched, so the work ends after the review
    // has been collected.
    if (uid.isEmpty())
        return 1;
    if (m_viewerManager)
        m_viewerManager->CancelPending(uid);
    // A header or report left open would go on showing a study that is gone from the screens.
    CMyDicomHeaderInfoDlg::CloseOfStudy(&m_tagDialogs, uid);
    CMyDicomStructuredReportDlg::CloseStructuredReportsOfStudy(&m_reportDialogs, uid);
    closeStudiesAlong(study, view->GetDisplayStatus().baseWord);
    if (m_studyUnread && !isShownElsewhere(study))
        m_studyUnread(uid);
    return 1;
}

// Closes what has to go together with the closing study: its copies on other screens and, when the
// origin code is 6, also the studies each screen's manager reports. Say A closes on screen 0, and
// the managers report A and B there, A and C on screen 1: screen 0 closes B, screen 1 closes C and
// A, and the companions are B and C.
void CMainFrameViewer::closeStudiesAlong(const CStudy *closing, int ownScreen)
{
    const QString uid = closing->GetAttributeInfo()->studyInstanceUid;
    const bool grouped = closing->GetAttributeInfo()->originCode == 6;
    QStringList companions; // closed along, each told to the study list once
    // The flag gathers over all screens so that one save at the end is enough. In the loop the
    // collecting call stands left of the ||, so it runs for each study even when the flag is
    // already true.
    bool reviewChanged = false;
    for (int screen = 0; screen < int(m_frames.size()); ++screen) {
        CUIStudyViewerManager *manager = m_frames[screen] ? m_frames[screen]->GetStudyViewerManager() : nullptr;
        const CStudyManager *studies = m_viewerManager ? m_viewerManager->GetStudyManager(screen) : nullptr;
        if (!manager || !studies)
            continue;
        QStringList along;
        if (grouped) {
            // The closing study's UID is taken out here and put back below for other screens only,
            // so it occurs once there and not at all on its own screen.
            manager->CollectStudyUidsByState(along);
            along.removeIf([&](const QString &other) { return other.compare(uid, Qt::CaseInsensitive) == 0; });
        }
        if (screen != ownScreen)
            along.append(uid);
        bool closed = false;
        for (const QString &other : along) {
            // The list is searched afresh for each UID, because closing a study can change it and
            // an iterator kept from the previous round might no longer be valid.
            const auto found = std::find_if(studies->GetStudyList().begin(), studies->GetStudyList().end(),
                                            [&](const CStudy *s) { return s->GetAttributeInfo()->studyInstanceUid == other; });
            // The closing study itself is passed over even if its UID turns up, since its own
            // close is already under way.
            if (found == studies->GetStudyList().end() || *found == closing)
                continue;
            // Its annotations and layout stay in the review table, as the closing study's do.
            reviewChanged = CollectStudyReview(*found) || reviewChanged;
            if (m_viewerManager)
                m_viewerManager->CancelPending(other);
            // A study that could not be closed is neither counted for the screen's update nor
            // reported as a companion.
            if (!manager->CloseStudyByUid(other))
                continue;
            closed = true;
            // The closing study's own UID is kept out because OnStudyClosing reports it. A
            // companion open on two screens is added once.
            if (other != uid && !companions.contains(other))
                companions.append(other);
        }
        if (closed)
            manager->UpdateAvailableExams();
    }
    if (reviewChanged)
        m_reviewRecords.SaveInBackground();
    // The callback runs after all screens are done, so whoever it informs does not meet a
    // half-finished close.
    if (m_studyUnread)
        for (const QString &other : companions)
            m_studyUnread(other);
}

// Looks for a different study object with the same UID on any screen. The object passed in is
// skipped, as it may still be in its manager's list while it closes.
bool CMainFrameViewer::isShownElsewhere(const CStudy *study) const
{
    const QString &uid = study->GetAttributeInfo()->studyInstanceUid;
    for (int screen = 0; m_viewerManager && screen < CStudyManager::kScreenCount; ++screen) {
        const CStudyManager *studies = m_viewerManager->GetStudyManager(screen);
        for (int i = 0; studies && i < studies->GetStudyCount(); ++i) {
            const CStudy *other = studies->GetStudyAt(i);
            if (other && other != study && other->GetAttributeInfo()->studyInstanceUid == uid)
                return true;
        }
    }
    return false;
}

// Brings the remaining screens up to date after a close. The record's target screen is left out of
// the exam update, and a screen without studies is repainted to clear its area.
int CMainFrameViewer::OnStudyClosed(const _INSTANCE_ATTRIBUTE_INFO_ *record)
{
    if (!record)
        return 0;
    for (int screen = 0; screen < int(m_frames.size()); ++screen) {
        CUIStudyViewerManager *manager = m_frames[screen] ? m_frames[screen]->GetStudyViewerManager() : nullptr;
        if (!manager)
            continue;
        if (screen != record->targetScreen)
            manager->UpdateAvailableExams();
        const CStudyManager *studies = m_viewerManager ? m_viewerManager->GetStudyManager(screen) : nullptr;
        if (!studies || studies->GetStudyCount() == 0)
            manager->update();
    }
    return 1;
}

// Adds to the caller's list instead of replacing it, so entries already there count as listed and
// also make the result 1. A study open on several screens appears once, as the copy on the lowest
// screen.
int CMainFrameViewer::CollectOpenStudies(std::vector<CStudy *> &studies) const
{
    for (int screen = 0; m_viewerManager && screen < CStudyManager::kScreenCount; ++screen) {
        const CStudyManager *manager = m_viewerManager->GetStudyManager(screen);
        for (int i = 0; manager && i < manager->GetStudyCount(); ++i) {
            CStudy *study = manager->GetStudyAt(i);
            if (!study)
                continue;
            const QString &uid = study->GetAttributeInfo()->studyInstanceUid;
            const bool listed = std::any_of(studies.begin(), studies.end(), [&](const CStudy *s) {
                return s == study || (s && s->GetAttributeInfo()->studyInstanceUid == uid);
            });
            if (!listed)
                studies.push_back(study);
        }
    }
    return studies.empty() ? 0 : 1;
}

int CMainFrameViewer::CanStartStudyDrag(unsigned layoutKind)
{
    return isCellKind(layoutKind, kCellKindViewer) ? 1 : 0;
}

// The result says that the request was accepted, not that the copy succeeded.
int CMainFrameViewer::OnShowStudyOnScreen(const QString &studyInstanceUid, int screen)
{
    if (studyInstanceUid.isEmpty())
        return 0;
    CopyStudyToScreen(studyInstanceUid, screen);
    return 1;
}

// Only a drop on another place of the same screen swaps studies. Drops across screens, onto the
// same place or from another kind of window give 1 and change nothing; 0 means there was no source
// or no manager.
int CMainFrameViewer::OnStudyDropped(const StudyDrop *drop)
{
    if (!drop || !drop->source)
        return 0;
    if (drop->sourceScreen != drop->targetScreen || drop->sourceIndex == drop->targetIndex)
        return 1;
    if (!dynamic_cast<CUIStudyViewer *>(drop->source))
        return 1;
    CSubFrameViewer *frame = GetSubFrame(drop->sourceScreen);
    CUIStudyViewerManager *manager = frame ? frame->GetStudyViewerManager() : nullptr;
    if (!manager)
        return 0;
    manager->SwapStudies(drop->sourceIndex, drop->targetIndex);
    manager->UpdateAvailableExams();
    return 1;
}

int CMainFrameViewer::IsStudyWindow(const QObject *window)
{
    return dynamic_cast<const CUIStudyBase *>(window) ? 1 : 0;
}

void CMainFrameViewer::RefreshAllStudies()
{
    // Each screen that has a manager is refreshed first, the active studies after them.
    for (int screen = 0; m_viewerManager && screen < int(m_frames.size()); ++screen) {
        if (m_frames[screen] && m_frames[screen]->GetStudyViewerManager())
            m_viewerManager->RefreshScreenStudies(screen);
    }
    RefreshActiveStudies();
}

// Two messages open the study switch menu, 0x910 with mode 0 and 0x911 with mode 1; the rest go to
// the study list callback. Study number 0 is refused for all of them.
int CMainFrameViewer::OnStudyListRequest(int message, int studyNumber)
{
    if (studyNumber == 0)
        return 0;
    if (message == 0x910 || message == 0x911) {
        const ViewerFrameHooks &hooks = viewerFrameHooks();
        // The hook may be unset, and it may return null; in both cases no menu is shown and the
        // result is 0.
        const std::vector<KSTUDYInfo> *studies = hooks.openStudyList ? hooks.openStudyList() : nullptr;
        if (!studies)
            return 0;
        ShowStudySwitchMenu(studyNumber, message == 0x910 ? 0 : 1, studies);
        return 1;
    }
    if (!m_studyListRequest)
        return 0;
    return m_studyListRequest(message, studyNumber) ? 1 : 0;
}

// Keeps the screens alike when one image closes: its copies on the other screens leave their
// series, then the layout position is passed on to them.
int CMainFrameViewer::OnInstanceClosing(CInstance *instance)
{
    if (!instance || !m_viewerManager)
        return 0;
    const int screen = instance->GetScreenIndex();
    const CStudyManager *own = m_viewerManager->GetStudyManager(screen);
    if (!own)
        return 0;
    const _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    // The study is looked up before any copy is removed, and is needed again for the layout step
    // at the end.
    const CStudy *study = own->FindStudy(record);
    for (int other = 0; other < CStudyManager::kScreenCount; ++other) {
        const CStudyManager *manager = other == screen ? nullptr : m_viewerManager->GetStudyManager(other);
        CInstance *copy = manager ? manager->FindInstance(record) : nullptr;
        if (copy && copy != instance)
            copy->RemoveFromSeries();
    }
    // With a single frame there is no other screen to align. The cast gives null for a viewer of
    // another class, which SyncStudyLayoutStatus accepts.
    if (GetSubFrameCount() > 1 && study)
        SyncStudyLayoutStatus(dynamic_cast<CUIStudyBase *>(study->GetStudyViewer()));
    return 1;
}

// Carries the page and first index of one viewer over to the same study on the other screens.
// Nothing else of the layout is copied, so each screen keeps the rest of its own arrangement.
void CMainFrameViewer::SyncStudyLayoutStatus(CUIStudyBase *viewer)
{
    const CStudy *study = viewer ? viewer->GetStudy() : nullptr;
    if (!study || !m_viewerManager)
        return;
    const CUIStudyDisplayStatus &source = viewer->GetDisplayStatus();
    const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *from = source.CurrentLayout();
    if (!from)
        return;
    const int screen = source.baseWord;
    for (int other = 0; other < CStudyManager::kScreenCount; ++other) {
        const CStudyManager *manager = other == screen ? nullptr : m_viewerManager->GetStudyManager(other);
        const CStudy *same = manager ? manager->FindStudy(*study->GetAttributeInfo()) : nullptr;
        auto *target = same ? dynamic_cast<CUIStudyBase *>(same->GetStudyViewer()) : nullptr;
        // The position is copied only between equal view modes, since a page number from one mode
        // need not mean the same place in another.
        if (!target || target == viewer || target->GetDisplayStatus().m_nViewMode != source.m_nViewMode)
            continue;
        _STUDY_VIEW_MODE_COMMON_LAYOUT_ *to = target->GetDisplayStatus().CurrentLayout();
        // Both values go together: a source on page 2 with first index 8 sets exactly these in the
        // target. They must be written before RecalcLayout, which then works from the new
        // position.
        to->m_nPage = from->m_nPage;
        to->m_nFirstIndex = from->m_nFirstIndex;
        // The page is kept within the target's own pages when it lays out again.
        target->RecalcLayout();
    }
}
