// Touch gestures on a CUIInstanceBase: pinch zoom, pan, quarter turns, reset, and the
// press-and-tap that stands for the right button.
#include "view/cell/ui_instance_base.h"

// std
#include <algorithm>
// Qt
#include <QGestureEvent>
#include <QPanGesture>
#include <QPinchGesture>
// Local
#include "model/instance.h"
#include "model/instance_attribute_info.h"
#include "view/cell/cell_geometry.h"
#include "view/cell/touch_hold_gesture.h"

// Turns touch gestures into the cell's existing zoom, pan, image operations and mouse handling.
// gestureEvent reads the Qt gestures, converts their positions from global to cell coordinates and
// calls the OnGesture handlers, which keep their progress in m_status and in members such as
// m_pinchTotal. Zoom needs a call with begin set first, because later calls add to the distance
// stored then. An instance with a fixed zoom scale swallows the zoom gesture without any change.
int CUIInstanceBase::OnGestureZoom(QPoint, double delta, bool begin)
{
    if (const CInstance *shown = GetDisplayedInstance()) {
        if (shown->GetAttributeInfo() && shown->GetAttributeInfo()->fixedZoomScale != 0)
            return 1;
    }
    if (begin) {
        m_status.gestureStartDistance = m_status.gestureCurrentDistance = delta;
        return 1;
    }
    if (delta == 0 || m_status.gestureStartDistance == 0)
        return 1;
    m_status.gestureCurrentDistance += delta;
    const double ratio = m_status.gestureCurrentDistance / m_status.gestureStartDistance;
    // The change is added, not multiplied. From a start of 100, a delta of 20 gives a ratio of 1.2
    // and raises a zoom of 1.0 to 1.2; as the start is then moved to 120, a further 12 gives 1.1
    // and raises it to 1.3.
    m_status.zoomFactor -= 1 - ratio;
    m_status.gestureStartDistance = m_status.gestureCurrentDistance;
    m_status.zoomFactor = std::clamp(m_status.zoomFactor, cellgeometry::kMinZoom, cellgeometry::kMaxZoom);
    LayoutCell(m_geometry);
    Redraw(1);
    return 1;
}

int CUIInstanceBase::OnGesturePan(QPoint from, QPoint to, bool begin, bool end)
{
    if (begin)
        OnLButtonDown(MkLButton, to);
    const int mode = m_status.interactionMode;
    const int saved = m_status.savedInteractionMode;
    // In these modes the drag is fed to the mouse handler as a left-button move; in the others it
    // shifts the image by the step since the last event.
    if (mode == 1 || mode == 8 || mode == 10 || (saved >= 13 && saved <= 104)) {
        OnMouseMove(MkLButton, to);
    } else {
        PanBy(to - from);
        Redraw(1);
    }
    if (end)
        OnLButtonUp(MkLButton, to);
    return 1;
}

int CUIInstanceBase::OnGestureRotate(double angle, bool end)
{
    // Nothing turns while the fingers move. gestureEvent negates Qt's angle, so a Qt rotation of
    // +90 arrives as -90 and selects operation 20.
    if (end)
        ApplyImageOperation(angle < 0 ? 20 : 19);
    return 1;
}

int CUIInstanceBase::OnGestureTwoFingerTap()
{
    ApplyImageOperation(2);
    return 1;
}

int CUIInstanceBase::OnGesturePressAndTap(QPoint point, bool begin, bool end)
{
    if (begin) {
        OnRButtonDown(MkRButton, point);
        // Set after the button-down handler and cleared before the button-up handler, so of the
        // three mouse handlers only OnMouseMove runs with the flag set.
        m_pressAndTap = true;
    }
    OnMouseMove(MkRButton, point);
    if (end) {
        m_pressAndTap = false;
        OnRButtonUp(MkRButton, point);
    }
    return 1;
}

void CUIInstanceBase::gestureEvent(QGestureEvent *gestures)
{
    if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
        const QPoint centre = mapFromGlobal(pinch->centerPoint().toPoint());
        // The distance between the fingers, in units of its start.
        const double total = pinch->totalScaleFactor() * 100.0;
        if (pinch->state() == Qt::GestureStarted) {
            m_pinchTotal = total;
            OnGestureZoom(centre, total, true);
        } else {
            // The total is turned into a step, since OnGestureZoom accumulates: scale factors 1.0
            // and then 1.2 send 100 and then 20.
            OnGestureZoom(centre, total - m_pinchTotal, false);
            m_pinchTotal = total;
        }
        // Rotation is judged once, when the pinch finishes, and below 45 degrees either way it is
        // taken as part of a plain zoom.
        if (pinch->state() == Qt::GestureFinished && std::abs(pinch->totalRotationAngle()) >= 45)
            OnGestureRotate(-pinch->totalRotationAngle(), true);
    }
    if (auto *pan = static_cast<QPanGesture *>(gestures->gesture(Qt::PanGesture))) {
        const QPoint to = mapFromGlobal(pan->hotSpot().toPoint() + pan->offset().toPoint());
        // The pan's delta is the movement since its last event, so from is the previous position
        // and not the start of the gesture.
        const QPoint from = to - pan->delta().toPoint();
        OnGesturePan(from, to, pan->state() == Qt::GestureStarted, pan->state() == Qt::GestureFinished);
    }
    if (QGesture *hold = gestures->gesture(TouchHoldGestureType())) {
        const QPoint at = mapFromGlobal(hold->hotSpot().toPoint());
        // A cancelled hold also counts as the end; otherwise the right button would stay pressed
        // for the handlers.
        OnGesturePressAndTap(at, hold->state() == Qt::GestureStarted,
                             hold->state() == Qt::GestureFinished || hold->state() == Qt::GestureCanceled);
    }
    gestures->accept();
}
