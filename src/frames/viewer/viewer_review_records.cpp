#include "frames/viewer/viewer_review_records.h"

// Qt
#include <QPointer>
#include <QTimer>
// Local
#include "app/review_study_table.h"
#include "app/user_param.h"
#include "frames/viewer/image_view_state_collector.h"
#include "model/image_cell_window.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/series.h"
#include "model/study.h"
#include "model/study_manager.h"
#include "model/view_state_info.h"
#include "view/cell/ui_instance_base.h"

void CViewerReviewRecords::AssignKeys(_INSTANCE_ATTRIBUTE_INFO_ *record)
{
    record->studyKey = ReviewKeyFromUid(record->studyInstanceUid);
    record->seriesKey = ReviewKeyFromUid(record->seriesInstanceUid);
    record->instanceKey = ReviewKeyFromUid(record->sopInstanceUid);
}

void CViewerReviewRecords::Restore(CInstance *instance)
{
    if (!instance)
        return;
    _INSTANCE_ATTRIBUTE_INFO_ &own = *instance->GetAttributeInfo();
    AssignKeys(&own);
    if (!m_configuration)
        return;
    _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
    const auto lock = table.lock();
    const _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, own.studyKey);
    const auto found = study ? study->Images.find(own.instanceKey) : _REVIEW_STUDY_INFO_::ImageMap::const_iterator();
    if (!study || found == study->Images.end())
        return;
    static_cast<_REVIEW_IMAGE_INFO_ &>(own.imageViewState) = *found->second;
    instance->RestoreImageState();
    instance->RestoreColorMapAndFilters();
    instance->RestoreAnnotations();
    // The model takes a user calibration back only for generated images; here every image
    // keeps the one its calibration line gave it.
    KIMAGESTATEInfoEx state = own.imageViewState;
    if (state.ParseStateString() && state.UserCalibration > 0)
        instance->SetCalibration(state.UserCalibration);
    if (ImageCellWindow *cell = instance->GetImageView())
        cell->Redraw(1);
}

bool CViewerReviewRecords::Store(const CInstance *instance)
{
    KIMAGESTATEInfoEx state;
    if (!m_configuration || !CollectImageViewState(instance, &state) || !state.HasKeys())
        return false;
    _REVIEW_IMAGE_INFO_ image;
    CopyImageStateToReview(&state, &image);
    _REVIEW_STUDY_TABLE_ &table = m_configuration->Config.ReviewStudyTable;
    const auto lock = table.lock();
    _REVIEW_STUDY_INFO_ *study = FindReviewStudyInfo(&table, state.StudyKey);
    if (!study) {
        _REVIEW_STUDY_INFO_ created;
        created.StudyKey = state.StudyKey;
        AddReviewStudyInfo(&table, &created);
        study = FindReviewStudyInfo(&table, state.StudyKey);
    }
    if (!study)
        return false;
    study->Images.erase(image.InstanceKey);
    return AddReviewImageInfo(study, &image);
}

void CViewerReviewRecords::Save(const std::vector<CInstance *> &instances)
{
    if (!m_saver)
        return;
    for (const CInstance *instance : instances)
        Store(instance);
    m_saver();
}

void CViewerReviewRecords::SaveLater(QObject *context, CUIInstanceBase *cell)
{
    QTimer::singleShot(0, context, [this, guard = QPointer<CUIInstanceBase>(cell)] {
        if (guard && Store(guard->GetInstance()) && m_saver)
            m_saver();
    });
}

std::vector<CInstance *> CViewerReviewRecords::OpenInstances(const CStudyManager *studies)
{
    std::vector<CInstance *> instances;
    for (int i = 0; studies && i < studies->GetStudyCount(); ++i) {
        const CStudy *study = studies->GetStudyAt(i);
        for (int j = 0; study && j < study->GetSeriesCount(); ++j) {
            const CSeries *series = study->GetSeriesAt(j);
            for (int k = 0; series && k < series->GetInstanceCount(); ++k) {
                if (CInstance *instance = series->GetInstanceAt(k))
                    instances.push_back(instance);
            }
        }
    }
    return instances;
}
