// The requests and notifications a CUIInstanceBase sends to its owner windows and frame.
#include "view/cell/ui_instance_base.h"

// Qt
#include <QMetaObject>
#include <QPointer>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "model/instance_pixel_data.h"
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
