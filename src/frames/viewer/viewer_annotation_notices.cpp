// Self
#include "frames/viewer/viewer_annotation_notices.h"

// std
#include <algorithm>
#include <cmath>
// Local
#include "anno/basic/anno_calibration.h"
#include "anno/basic/my_calibration_setting_dlg.h"
#include "anno/core/anno_container.h"
#include "app/process_objects.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "platform/message_box_service.h"
#include "view/cell/ui_instance_base.h"

namespace {

// A missing cell, image or container, or a container of another class, ends as null here, so
// callers need one test only.
CAnnoContainer *containerOf(CUIInstanceBase *cell)
{
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

CAnno *findAnnotation(CUIInstanceBase *cell, int id)
{
    CAnnoContainer *container = containerOf(cell);
    return container ? container->FindById(id) : nullptr;
}

// Callers cast to CAnnoCalibration only after this test, so a type added here must be a class
// derived from it.
bool isCalibration(const CAnno &annotation)
{
    return annotation.GetType() == CAnno::AnnoCalibrationLine || annotation.GetType() == CAnno::AnnoCalibrationCircle;
}

} // namespace

CViewerAnnotationNotices::CViewerAnnotationNotices(QWidget *frame, std::function<void(CUIInstanceBase *)> endTool)
    : m_frame(frame)
    , m_endTool(std::move(endTool))
{ }

bool CViewerAnnotationNotices::ApplyCalibration(CUIInstanceBase *cell, CAnnoCalibration *calibration)
{
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    // Checked before the dialog opens, so the user is never asked for a length that could not be
    // applied.
    if (!instance || !calibration || !instance->GetPixelData())
        return false;
    CMyCalibrationSettingDlg dialog(m_frame);
    dialog.SetAnnotation(calibration);
    dialog.SetLength(calibration->GetRealLength());
    if (dialog.DoModal() != platform::IDOK)
        return false;
    const float length = dialog.GetLength();
    // Both spacings scale by the one factor that makes the line as long as given, so the
    // pixels keep their shape.
    const QLineF measured = calibration->GetMeasuredSegment();
    const float perPixel = float(instance->CalibrationFor(length, measured.p1(), measured.p2()));
    // A calibration without length would make every measurement of the image infinite.
    if (!std::isfinite(perPixel) || !(perPixel > 0)) {
        platform::messageBox(Translate(QStringLiteral("The calibration has no measurable length.")),
                             platform::MB_OK | platform::MB_ICONERROR, m_frame);
        return false;
    }
    // The length and the factor are written together, only after OK and the check above; a
    // cancelled or refused dialog leaves the old pair in place.
    calibration->SetRealLength(length);
    instance->SetCalibration(perPixel);
    cell->update();
    return true;
}

// The calibration dialog comes first, then the end of the tool, then the selection. The result of
// the dialog is not looked at: the tool ends and the annotation is selected after a cancel too.
void CViewerAnnotationNotices::OnAnnotationCompleted(CUIInstanceBase *cell, int annotationId)
{
    CAnno *annotation = findAnnotation(cell, annotationId);
    if (!annotation)
        return;
    // Copied before the dialog runs, because the test for the keeping tools comes after it, when
    // the annotation may no longer exist.
    const int type = annotation->GetType();
    if (isCalibration(*annotation))
        ApplyCalibration(cell, static_cast<CAnnoCalibration *>(annotation));
    if (std::find(m_keepingTools.begin(), m_keepingTools.end(), unsigned(type)) == m_keepingTools.end() && m_endTool)
        m_endTool(cell);
    // The dialog ran its own event loop: the annotation may have gone meanwhile.
    if (CAnno *still = findAnnotation(cell, annotationId)) {
        still->SetSelected(true);
        cell->update();
    }
}

// The new size measures another pixel length, so the real length is asked for again. After a
// cancel the image keeps its earlier factor.
void CViewerAnnotationNotices::OnAnnotationResized(CUIInstanceBase *cell, int annotationId)
{
    CAnno *annotation = findAnnotation(cell, annotationId);
    if (annotation && isCalibration(*annotation))
        ApplyCalibration(cell, static_cast<CAnnoCalibration *>(annotation));
}

// The annotation must still be listed when the notice arrives, since its type decides whether the
// calibration goes with it.
int CViewerAnnotationNotices::OnAnnotationDeleted(CUIInstanceBase *cell, int annotationId)
{
    CAnno *annotation = findAnnotation(cell, annotationId);
    if (!annotation)
        return 0;
    if (isCalibration(*annotation)) {
        // No null test is needed: the annotation was found through this cell and its image.
        cell->GetInstance()->SetCalibration(0);
        cell->update();
    }
    return 1;
}
