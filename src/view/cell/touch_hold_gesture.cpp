#include "view/cell/touch_hold_gesture.h"

// Qt
#include <QEvent>
#include <QGestureRecognizer>
#include <QGesture>
#include <QTapAndHoldGesture>
#include <QTimerEvent>
#include <QTouchEvent>
#include <QWidget>

namespace {

// A finger that wanders further than this before the time is up is a drag, not a hold.
constexpr qreal kHoldRadius = 40.0;
constexpr const char *kTimerProperty = "zavrixHoldTimer";
constexpr const char *kStartProperty = "zavrixHoldStart";

class TouchHoldRecognizer : public QGestureRecognizer {
public:
    QGesture *create(QObject *target) override
    {
        // Touch events reach the widget only when it asks for them; an unaccepted touch still
        // arrives as mouse events, so taps keep working.
        if (target && target->isWidgetType())
            static_cast<QWidget *>(target)->setAttribute(Qt::WA_AcceptTouchEvents);
        // A plain gesture: a QTapAndHoldGesture carries Qt's own type, and the gesture manager
        // would feed it to Qt's recogniser, mouse and all.
        return new QGesture;
    }

    Result recognize(QGesture *state, QObject *watched, QEvent *event) override
    {
        QGesture *hold = state;
        if (watched == state && event->type() == QEvent::Timer) {
            stopTimer(hold);
            return FinishGesture | ConsumeEventHint;
        }
        switch (event->type()) {
        case QEvent::TouchBegin: {
            const auto *touch = static_cast<const QTouchEvent *>(event);
            if (touch->points().size() != 1)
                return CancelGesture;
            const QPointF at = touch->points().first().globalPosition();
            hold->setHotSpot(at);
            hold->setProperty(kStartProperty, at);
            stopTimer(hold);
            hold->setProperty(kTimerProperty, hold->startTimer(QTapAndHoldGesture::timeout()));
            return MayBeGesture;
        }
        case QEvent::TouchUpdate: {
            const auto *touch = static_cast<const QTouchEvent *>(event);
            if (touch->points().size() != 1)
                return CancelGesture;
            const QPointF at = touch->points().first().globalPosition();
            const QPointF start = hold->property(kStartProperty).toPointF();
            if (QLineF(start, at).length() > kHoldRadius)
                return CancelGesture;
            hold->setHotSpot(at);
            return hold->state() == Qt::NoGesture ? MayBeGesture : TriggerGesture;
        }
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return hold->state() == Qt::NoGesture ? CancelGesture : FinishGesture;
        default:
            // Mouse presses, moves and releases are never a hold.
            return Ignore;
        }
    }

    void reset(QGesture *state) override
    {
        stopTimer(state);
        QGestureRecognizer::reset(state);
    }

private:
    static void stopTimer(QGesture *hold)
    {
        const int id = hold->property(kTimerProperty).toInt();
        if (id)
            hold->killTimer(id);
        hold->setProperty(kTimerProperty, 0);
    }
};

} // namespace

Qt::GestureType TouchHoldGestureType()
{
    static const Qt::GestureType type = QGestureRecognizer::registerRecognizer(new TouchHoldRecognizer);
    return type;
}
