// Self
#include "frames/viewer/image_view_state_collector.h"

// std
#include <cmath>
// Local
#include "app/process_objects.h"
#include "model/anno_container_interface.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "model/view_state_info.h"
#include "view/cell/ui_instance_base.h"

bool CollectImageViewState(const CInstance *instance, KIMAGESTATEInfoEx *state)
{
    if (!instance || !state)
        return false;
    const _INSTANCE_ATTRIBUTE_INFO_ &record = *instance->GetAttributeInfo();
    state->Reset();
    state->InstanceKey = record.instanceKey;
    state->SeriesKey = record.seriesKey;
    state->StudyKey = record.studyKey;
    state->UserID = ProcessObjectsExist() ? GetUserNameText() : QString();
    if (const _INSTANCE_PIXEL_DATA_ *data = instance->GetPixelData()) {
        // Whole numbers rounded to the nearest, halves up, so a whole window is kept as it is
        // and a half one keeps its width: cut towards zero, -30.5..328.5 came back one
        // narrower (-30..328) after a restart.
        state->WindowLow = qint32(std::floor(double(data->Info.WindowLow) + 0.5));
        state->WindowHigh = qint32(std::floor(double(data->Info.WindowHigh) + 0.5));
        state->Orientation = quint8(data->Info.OrientationState);
        state->Invert = data->Info.Invert;
    }
    if (const AnnoContainerInterface *annotations = instance->GetAnnoContainer()) {
        state->Shutter = annotations->SaveShutters();
        // Any length is kept: an image left out would lose its measurements at the next start.
        state->Annotation = annotations->SaveAnnotations();
    }
    if (const auto *cell = dynamic_cast<const CUIInstanceBase *>(instance->GetImageView())) {
        state->Scale = cell->GetDisplayStatus().zoomFactor;
        // Kept in whole pixels at zoom 1: the review file stores integers.
        state->OffsetX = qRound(cell->GetDisplayStatus().pan.x());
        state->OffsetY = qRound(cell->GetDisplayStatus().pan.y());
    }
    state->SpecifiedHeight = record.specifiedImageHeight;
    state->Calibrated = record.calibrationFlag;
    state->Magnification = float(record.magnificationOverride);
    state->UserCalibration = float(record.userCalibration);
    if (instance->HasColorMap())
        state->ColorTable = instance->ColorMapToText();
    if (instance->HasFilters())
        state->FilterList = instance->FiltersToText();
    state->BuildStateString();
    return true;
}

bool CopyImageStateToReview(const KIMAGESTATEInfoEx *state, _REVIEW_IMAGE_INFO_ *review)
{
    if (!state || !review)
        return false;
    review->InstanceKey = state->InstanceKey;
    review->SeriesKey = state->SeriesKey;
    review->StudyKey = state->StudyKey;
    review->UserID = state->UserID;
    review->ImageState = state->ImageState;
    review->Shutter = state->Shutter;
    review->Annotation = state->Annotation;
    return true;
}
