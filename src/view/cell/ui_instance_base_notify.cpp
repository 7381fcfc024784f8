// The requests and notifications a CUIInstanceBase sends to its owner windows and frame.
#include "view/cell/ui_instance_base.h"

// Qt
#include <QMetaObject>
#include <QPointer>
// Local
#include "app/process_objects.h"
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
#include "platform/message_box_service.h"
#include "view/cell/cell_owners.h"

int CUIInstanceBase::RequestContextMenu()
{
    const CInstance *shown = GetDisplayedInstance();
    const _INSTANCE_PIXEL_DATA_ *pixels = shown ? shown->GetPixelData() : nullptr;
    if (pixels && pixels->Deferred && !pixels->Loaded)
        return 0;
    CellNotifySink *sink = GetNotifyWnd();
    if (!sink)
        return 0;
    StopPlayback();
    return sink->OnContextMenuRequest(this, m_status.kindCode);
}

int CUIInstanceBase::RequestNavigation(int direction)
{
    CellNotifySink *sink = GetNotifyWnd();
    return sink ? sink->OnNavigate(this, direction) : 0;
}

void CUIInstanceBase::CloseInstance()
{
    CInstance *instance = m_instance;
    if (!instance)
        return;
    if (CellStudyOwner *study = GetStudyOwner())
        study->ForgetHoveredCell(this);
    const _INSTANCE_ATTRIBUTE_INFO_ *record = instance->GetAttributeInfo();
    const _INSTANCE_ATTRIBUTE_INFO_ copy = record ? *record : _INSTANCE_ATTRIBUTE_INFO_();
    QPointer<QWidget> root = window();
    CellNotifySink *sink = GetNotifyWnd();
    if (sink)
        sink->OnInstanceClosing(instance);

    // The series deletes the instance and may delete this cell with it: forget the instance
    // first and touch the cell afterwards only while it lives.
    QPointer<CUIInstanceBase> self(this);
    m_instance = nullptr;
    m_alternate = nullptr;
    FreeDisplayBuffer();
    instance->RemoveFromSeries();
    if (self)
        update();
    if (sink && root)
        sink->OnInstanceClosed(&copy);
}

void CUIInstanceBase::DestroySelf()
{
    DestroyCell();
}

int CUIInstanceBase::OnAnnotationCompleted(int annotationId)
{
    if (!GetNotifyWnd())
        return 0;
    QPointer<CUIInstanceBase> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, annotationId] {
            if (CellNotifySink *sink = self ? self->GetNotifyWnd() : nullptr)
                sink->OnAnnotationCompleted(self, annotationId);
        },
        Qt::QueuedConnection);
    return 1;
}

int CUIInstanceBase::OnAnnotationResized(int annotationId)
{
    if (!GetNotifyWnd())
        return 0;
    QPointer<CUIInstanceBase> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, annotationId] {
            if (CellNotifySink *sink = self ? self->GetNotifyWnd() : nullptr)
                sink->OnAnnotationResized(self, annotationId);
        },
        Qt::QueuedConnection);
    return 1;
}

int CUIInstanceBase::OnAnnotationDeleted(int annotationId)
{
    CellNotifySink *sink = GetNotifyWnd();
    return sink ? sink->OnAnnotationDeleted(this, annotationId) : 0;
}

void CUIInstanceBase::tellUnshownRecords(CellAnnotationHost &host)
{
    // The image a viewer cell shows; a print or a lens has its own pass over the same records.
    if (!isViewerKind())
        return;
    const int unshown = host.TakeUnshownRecordCount();
    if (unshown <= 0)
        return;
    const QString text = unshown == 1
        ? Translate(QStringLiteral("An annotation of this image could not be shown."))
        : Translate(QStringLiteral("%1 annotations of this image could not be shown.")).arg(unshown);
    // After the paint: a notice raised inside it would paint over the cell being painted.
    QMetaObject::invokeMethod(
        this,
        [this, text] { platform::messageBox(text, platform::MB_OK | platform::MB_ICONINFORMATION, DialogParent()); },
        Qt::QueuedConnection);
}
