// The annotation commands of the image context menu and the ribbon, carried out on the image of
// the context cell, and the annotation templates of the veterinary planning tools.
#include "frames/viewer/main_frame_viewer.h"

// std
#include <algorithm>
#include <iterator>
// Local
#include "anno/basic/anno_calibration.h"
#include "anno/core/anno.h"
#include "anno/core/anno_container.h"
#include "app/config_readers.h"
#include "app/option_records.h"
#include "app/process_objects.h"
#include "app/user_param.h"
#include "frames/viewer/frames_viewer_log.h"
#include "frames/viewer/sub_frame_viewer.h"
#include "frames/viewer/template_placement.h"
#include "frames/viewer/viewer_annotation_notices.h"
#include "model/instance.h"
#include "platform/cursor_service.h"
#include "platform/message_box_service.h"
#include "view/cell/ui_instance_base.h"
#include "view/layout/ui_study_base.h"

namespace {

CMainFrameViewer::AnnotationPropertyDialog &propertyDialog()
{
    static CMainFrameViewer::AnnotationPropertyDialog dialog;
    return dialog;
}

CAnnoContainer *containerOf(const CInstance *instance)
{
    return instance ? dynamic_cast<CAnnoContainer *>(instance->GetAnnoContainer()) : nullptr;
}

bool isCalibrationType(int type)
{
    return type == CAnno::AnnoCalibrationLine || type == CAnno::AnnoCalibrationCircle;
}

// How much of the visible part of the image a template moved into it may take.
constexpr double kTemplateFill = 0.8;

// The part of the image its cell shows (image space), from the cell's last layout; the whole
// image when it has not been laid out.
QRectF visibleImagePart(const CAnnoContainer &container, QSize image)
{
    const QRectF whole(0, 0, image.width(), image.height());
    const platform::Rect shown = container.GetImageRect();
    if (shown.width() <= 0 || shown.height() <= 0 || container.GetDisplayRect().isEmpty())
        return whole;
    const QRectF part = QRectF(shown.left, shown.top, shown.width(), shown.height()).intersected(whole);
    return part.isEmpty() ? whole : part;
}

// The template tools and the annotation types they paste.
constexpr int kTemplateTools[] = {17001, 17011, 17021, 17201, 17202, 17211, 17212};

bool isTemplateTool(int id)
{
    return std::find(std::begin(kTemplateTools), std::end(kTemplateTools), id) != std::end(kTemplateTools);
}

// The template a selected annotation is saved as; 0 for types that have none. 15646 saves the
// TPLO and TTA plans as their first variant, 15645 and 15647 as their second.
int templateKeyOf(int type, int saveCommand)
{
    switch (type) {
    case 200:
        return saveCommand == 15646 ? 17211 : 17212;
    case 201:
        return saveCommand == 15646 ? 17201 : 17202;
    case 210:
        return 17001;
    case 211:
        return 17011;
    case 212:
        return 17021;
    default:
        return 0;
    }
}

// A toggle of one selected annotation: the query and the two actions of its family.
struct Toggle {
    int id;
    int type;
    int (CAnnoContainer::*query)() const;
    int (CAnnoContainer::*query2)() const; // also asked when set; null: the first alone
    void (CAnnoContainer::*whenSet)();
    void (CAnnoContainer::*whenClear)();
};

const Toggle kToggles[] = {
    {15635, 200, &CAnnoContainer::IsTPLOSawBladeShown, nullptr, &CAnnoContainer::HideTPLOSawBlade,
     &CAnnoContainer::ShowTPLOSawBlade},
    {15636, 200, &CAnnoContainer::IsTPLOLockedToCenter, nullptr, &CAnnoContainer::UnlockTPLOFromCenter,
     &CAnnoContainer::LockTPLOToCenter},
    {15637, 200, &CAnnoContainer::IsTPLOSawSizeLocked, nullptr, &CAnnoContainer::UnlockTPLOSawSize,
     &CAnnoContainer::LockTPLOSawSize},
    {15638, 200, &CAnnoContainer::IsTPLORotating, nullptr, &CAnnoContainer::StopTPLORotation,
     &CAnnoContainer::StartTPLORotation},
    {15641, 250, &CAnnoContainer::IsLineFragmentMoving, &CAnnoContainer::IsLineFragmentMovingRight,
     &CAnnoContainer::StopLineFragmentMove, &CAnnoContainer::MoveLineFragmentRight},
    {15642, 250, &CAnnoContainer::IsLineFragmentMoving, &CAnnoContainer::IsLineFragmentMovingLeft,
     &CAnnoContainer::StopLineFragmentMove, &CAnnoContainer::MoveLineFragmentLeft},
    {15643, 201, &CAnnoContainer::IsTTAFragmentMoving, nullptr, &CAnnoContainer::StopTTAFragmentMove,
     &CAnnoContainer::StartTTAFragmentMove},
    {15660, 254, &CAnnoContainer::IsLassoFixingPoints, nullptr, &CAnnoContainer::EndLassoFixPoints,
     &CAnnoContainer::BeginLassoFixPoints},
    {15661, 254, &CAnnoContainer::IsLassoSofteningPoints, nullptr, &CAnnoContainer::EndLassoSoftenPoints,
     &CAnnoContainer::BeginLassoSoftenPoints},
    {15663, 604, &CAnnoContainer::IsSpineShapeShown, nullptr, &CAnnoContainer::HideSpineShape,
     &CAnnoContainer::ShowSpineShape},
    {15664, 604, &CAnnoContainer::IsSpineShapeShown, nullptr, &CAnnoContainer::ToggleKeepSpineShape, nullptr},
};

const Toggle *findToggle(int id)
{
    for (const Toggle &toggle : kToggles)
        if (toggle.id == id)
            return &toggle;
    return nullptr;
}

// The area fragments, the first of which a single selection is: reset and move of its outline.
struct AreaFragment {
    int type;
    void (CAnnoContainer::*reset)();
    void (CAnnoContainer::*move)();
};

const AreaFragment kAreaFragments[] = {
    {251, &CAnnoContainer::ResetEllipseFragmentPosition, &CAnnoContainer::MoveEllipseFragmentPosition},
    {252, &CAnnoContainer::ResetPolygonFragmentPosition, &CAnnoContainer::MovePolygonFragmentPosition},
    {253, &CAnnoContainer::ResetFreeDrawFragmentPosition, &CAnnoContainer::MoveFreeDrawFragmentPosition},
    {254, &CAnnoContainer::ResetLassoFragmentPosition, &CAnnoContainer::MoveLassoFragmentPosition},
};

} // namespace

void CMainFrameViewer::SetAnnotationPropertyDialog(AnnotationPropertyDialog dialog)
{
    propertyDialog() = std::move(dialog);
}

bool CMainFrameViewer::HasAnnotationPropertyDialog()
{
    return bool(propertyDialog());
}

bool CMainFrameViewer::IsAnnotationCommand(int id)
{
    return (id >= 15612 && id <= 15615) || (id >= 15618 && id <= 15624) || id == 15630 || id == 15631
        || (id >= 15635 && id <= 15638) || (id >= 15641 && id <= 15649) || (id >= 15660 && id <= 15665)
        || isTemplateTool(id);
}

bool CMainFrameViewer::RunAnnotationCommand(int id)
{
    if (!IsAnnotationCommand(id))
        return false;
    if (isTemplateTool(id)) {
        ApplyAnnotationTemplate(m_config ? GetAnnotationTemplateText(m_config->Config.AnnotationTemplates, id) : QString());
        return true;
    }
    if (id >= 15645 && id <= 15647) {
        SaveAnnotationTemplates(id);
        return true;
    }
    switch (id) {
    case 15612:
        SelectAllAnnotations();
        return true;
    case 15613:
        DeselectAllAnnotations();
        return true;
    case 15614:
        MoveAllAnnotations();
        return true;
    case 15615:
        ShowAnnotationProperties();
        return true;
    case 15618:
        CutAnnotations();
        return true;
    case 15619:
        CopyAnnotations();
        return true;
    case 15620:
        PasteAnnotations();
        return true;
    case 15621:
    case 15622:
    case 15623:
    case 15624:
        ChangeAnnotationOrder(id);
        return true;
    default:
        break;
    }

    CUIInstanceBase *cell = GetContextCell();
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    CAnnoContainer *container = containerOf(instance);
    if (!container)
        return true;
    if (id == 15630 || id == 15631) {
        if (id == 15630)
            container->AddCurvePoint();
        else
            container->DeleteCurvePoint();
    } else if (const Toggle *toggle = findToggle(id)) {
        if (!container->IsSingleSelectionOfType(toggle->type))
            return true;
        const bool set = (container->*toggle->query)() != 0
            && (!toggle->query2 || (container->*toggle->query2)() != 0);
        if (set)
            (container->*toggle->whenSet)();
        else if (toggle->whenClear)
            (container->*toggle->whenClear)();
    } else if (id == 15648 || id == 15649) {
        for (const AreaFragment &fragment : kAreaFragments) {
            if (!container->IsSingleSelectionOfType(fragment.type))
                continue;
            if (id == 15648)
                (container->*fragment.reset)();
            else if (fragment.move)
                (container->*fragment.move)();
            break;
        }
    } else if (id == 15662 || id == 15665) {
        // The spine analysis and George's line with labels share the first-vertebra dialog.
        if (!container->IsSingleSelectionOfType(id == 15662 ? 607 : 609))
            return true;
        container->ShowSpineDialog();
    }
    // What a command changes shows at once, not at the next event that repaints the cell.
    if (cell)
        cell->update();
    m_reviewRecords.Save({instance});
    return true;
}

void CMainFrameViewer::SelectAllAnnotations()
{
    CUIInstanceBase *cell = GetContextCell();
    if (CAnnoContainer *container = containerOf(cell ? cell->GetInstance() : nullptr)) {
        container->SelectAll();
        cell->update();
    }
}

void CMainFrameViewer::DeselectAllAnnotations()
{
    CUIInstanceBase *cell = GetContextCell();
    if (CAnnoContainer *container = containerOf(cell ? cell->GetInstance() : nullptr)) {
        container->DeselectAll();
        cell->update();
    }
}

void CMainFrameViewer::MoveAllAnnotations()
{
    CUIInstanceBase *cell = GetContextCell();
    CAnnoContainer *container = containerOf(cell ? cell->GetInstance() : nullptr);
    if (!container)
        return;
    if (container->IsEditMode()) {
        container->SetEditMode(0, QPoint(0, 0));
        return;
    }
    const platform::Rect bounds = container->GetSelectionBounds();
    if (bounds.isEmpty())
        return;
    const QPoint centre = bounds.center();
    CursorService::instance().moveTo(cell->mapToGlobal(centre));
    container->SetEditMode(1, centre);
}

void CMainFrameViewer::ShowAnnotationProperties()
{
    CUIInstanceBase *cell = GetContextCell();
    CAnnoContainer *container = containerOf(cell ? cell->GetInstance() : nullptr);
    if (!container || container->CountSelected() != 1)
        return;
    CAnno *annotation = container->GetFirstSelected();
    if (!annotation)
        return;
    if (isCalibrationType(annotation->GetType())) {
        EditCalibration(cell, annotation);
        return;
    }
    if (propertyDialog() && propertyDialog()(this, cell, annotation)) {
        cell->repaint();
        m_reviewRecords.Save({cell->GetInstance()});
    }
}

bool CMainFrameViewer::EditCalibration(CUIInstanceBase *cell, CAnno *annotation)
{
    if (!cell || !annotation || !isCalibrationType(annotation->GetType()))
        return false;
    auto *calibration = dynamic_cast<CAnnoCalibration *>(annotation);
    if (!calibration)
        return false;
    // The frames run the same dialog when a calibration is drawn or resized.
    CViewerAnnotationNotices notices(this, {});
    const bool calibrated = notices.ApplyCalibration(cell, calibration);
    if (calibrated)
        m_reviewRecords.Save({cell->GetInstance()});
    return calibrated;
}

void CMainFrameViewer::CopyAnnotations()
{
    CUIInstanceBase *cell = GetContextCell();
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    CAnnoContainer *source = containerOf(instance);
    if (!source)
        return;
    ClearAnnotationClipboard();
    m_clipboard->CloneSelectedAnnotationsFrom(*source);
    m_clipboard->CloneSelectedShuttersFrom(*source);
    m_clipboard->SetDisplayRect(source->GetDisplayRect());
    m_clipboard->SetImageRect(source->GetImageRect());
    const QSize size = ImageSizeOf(*instance);
    m_clipboard->SetImageSizeInt(size.width(), size.height());
}

void CMainFrameViewer::CutAnnotations()
{
    CUIInstanceBase *cell = GetContextCell();
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    CAnnoContainer *source = containerOf(instance);
    if (!source)
        return;
    CopyAnnotations();
    source->DeleteSelected();
    instance->NotifyViews(1);
    m_reviewRecords.Save({instance});
}

void CMainFrameViewer::PasteAnnotations()
{
    CUIInstanceBase *cell = GetContextCell();
    CInstance *instance = cell ? cell->GetInstance() : nullptr;
    // Either clipboard: the keyboard copy fills the per-image one, the menu's copy the other.
    if (!containerOf(instance) || !CanPasteAnnotations())
        return;
    PasteAnnotationsInto({instance});
}

void CMainFrameViewer::ChangeAnnotationOrder(int id)
{
    CUIInstanceBase *cell = GetContextCell();
    CAnnoContainer *container = containerOf(cell ? cell->GetInstance() : nullptr);
    if (!container)
        return;
    switch (id) {
    case 15621:
        container->BringForward();
        break;
    case 15622:
        container->BringToFront();
        break;
    case 15623:
        container->SendBackward();
        break;
    case 15624:
        container->SendToBack();
        break;
    default:
        return;
    }
    cell->update();
    m_reviewRecords.Save({cell->GetInstance()});
}

int CMainFrameViewer::SaveAnnotationTemplates(int id)
{
    if (!m_config)
        return 0;
    // A ribbon command (the image menu has none): the image the user works on is the focused
    // cell of the active screen's study; the context cell only when no study has one.
    CUIInstanceBase *cell = nullptr;
    if (CSubFrameViewer *frame = GetActiveSubFrame())
        if (CUIStudyBase *study = frame->GetActiveStudyView())
            cell = study->GetFocusedCell();
    if (!cell)
        cell = GetContextCell();
    CAnnoContainer *container = containerOf(cell ? cell->GetInstance() : nullptr);
    std::vector<CAnno *> selected;
    if (container)
        container->GetSelectedAnnotations(selected);
    int stored = 0;
    for (const CAnno *annotation : selected) {
        const int key = templateKeyOf(annotation->GetType(), id);
        if (key == 0)
            continue;
        SetAnnotationTemplate(m_config->Config.AnnotationTemplates, key, annotation->ToString());
        ++stored;
    }
    if (stored == 0) {
        // Said, or the command would seem to do nothing. With a measurement selected that has
        // no template (a distance, say) the user is told which ones have: "No selected item."
        // would deny the selection on the screen.
        const QString text = selected.empty()
            ? QStringLiteral("No selected item.")
            : QStringLiteral("Only a Norberg Angle, Percent Coverage, Vertebral Heart Score, TPL Osteotomy or "
                             "TT Advancement can be saved as a template.");
        platform::messageBox(Translate(text), platform::MB_OK | platform::MB_ICONWARNING, this);
        return 0;
    }
    // Kept in the user's settings so that the next start offers the same plans. A write that
    // failed is said as such: "Save Complete" there would promise plans the next start lacks.
    const QString path = m_config->ConfigFolder + QStringLiteral("annotation_template.ini");
    if (!m_config->ConfigFolder.isEmpty() && !WriteAnnotationTemplates(path, m_config->Config.AnnotationTemplates)) {
        qCWarning(lcFramesViewer) << "annotation templates not written to" << path;
        platform::messageBox(Translate(QStringLiteral("The templates could not be saved.")) + u'\n' + path,
                             platform::MB_OK | platform::MB_ICONERROR, this);
        return stored;
    }
    platform::messageBox(Translate(QStringLiteral("Save Complete")), platform::MB_OK | platform::MB_ICONINFORMATION,
                         this);
    return stored;
}

bool CMainFrameViewer::ApplyAnnotationTemplate(const QString &text)
{
    std::vector<CInstance *> selected;
    if (CSubFrameViewer *frame = GetActiveSubFrame())
        frame->GetSelectedInstances(selected);
    if (selected.empty()) {
        platform::messageBox(Translate(QStringLiteral("Please select image(s) first.")),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    {
        CAnnoContainer probe;
        probe.LoadAnnotations(text);
        if (probe.GetAnnotationCount() == 0) {
            platform::messageBox(Translate(QStringLiteral("No defined template.")),
                                 platform::MB_OK | platform::MB_ICONWARNING, this);
            return false;
        }
    }
    for (CInstance *instance : selected) {
        CAnnoContainer *target = containerOf(instance);
        if (!target)
            continue;
        // Each image gets the template afresh, sized and spaced as the image.
        CAnnoContainer plan;
        plan.LoadAnnotations(text);
        const QSize size = ImageSizeOf(*instance);
        plan.SetImageSizeInt(size.width(), size.height());
        plan.RescalePoints(size.width(), size.height());
        PlaceTemplateWithin(plan, visibleImagePart(*target, size), kTemplateFill);
        double x = 0;
        double y = 0;
        // The spacing of the frame the image is turned to now, as its own annotations have.
        if (instance->GetPixelSpacingInCurrentFrame(&x, &y))
            plan.SetPixelSpacing(float(x), float(y));
        target->DeselectAll();
        for (const auto &annotation : plan.GetAnnotations()) {
            target->OffsetUntilUnique(*annotation, 25);
            CAnno *pasted = target->PasteAnnotation(*annotation);
            if (!pasted)
                continue;
            pasted->StampCreationTime();
            pasted->SetCreator(CInstance::CreatorName());
            target->DeselectAll();
            pasted->SetSelected(true);
        }
        instance->NotifyViews(1);
    }
    m_reviewRecords.Save(selected);
    return true;
}
