// Self
#include "frames/viewer/study_view_state_collector.h"

// Local
#include "app/review_study_table.h"
#include "frames/viewer/viewer_review_records.h"
#include "model/instance_attribute_info.h"
#include "model/study.h"
#include "model/view_state_info.h"
#include "view/layout/ui_study_base.h"

// Captures how a study is shown on screen and turns it into a review record. The first function
// reads the study window and the study's attribute record into a state and builds the state text
// last, because that text is made from the fields set before it. The second runs the first on a
// local state and joins the text with the Study Instance UID.
bool BuildStudyViewState(const CStudy *study, KSTUDYSTATEInfoEx *state)
{
    if (!study || !state)
        return false;
    auto *view = dynamic_cast<CUIStudyBase *>(study->GetStudyViewer());
    const _INSTANCE_ATTRIBUTE_INFO_ *record = study->GetAttributeInfo();
    if (!view || !record)
        return false;
    state->Reset();
    state->StudyKey = record->studyKey;
    state->ViewMode = quint8(view->GetViewMode());
    if (const _STUDY_VIEW_MODE_COMMON_LAYOUT_ *layout = view->GetLayoutStatus()) {
        state->LayoutStatus1 = quint8(layout->m_nRows);
        state->LayoutStatus2 = quint8(layout->m_nColumns);
    }
    const CUIStudyDisplayStatus &status = view->GetDisplayStatus();
    state->DisplayFlag1 = status.m_nApplyScope;
    state->DisplayStatus = status.m_bActive ? 1 : 0;
    state->CollectorFlag = 0;
    state->LayoutValue = 0;
    state->BuildStateString();
    return true;
}

bool CollectStudyViewState(const CStudy *study, _REVIEW_STUDY_INFO_ *review)
{
    if (!study || !review)
        return false;
    KSTUDYSTATEInfoEx state;
    // Nothing in review is touched before this succeeds. Success also proves the attribute record
    // exists, so it is used unchecked below.
    if (!BuildStudyViewState(study, &state))
        return false;
    review->StudyKey = study->GetAttributeInfo()->studyKey;
    review->StudyStatus
        = CViewerReviewRecords::JoinStudyStatus(state.StateText, study->GetAttributeInfo()->studyInstanceUid);
    return true;
}
