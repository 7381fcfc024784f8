#pragma once

// Qt
#include <QObject>
#include <QPoint>
#include <QPointer>

class CUIInstanceBase;
class CUIStudyBase;
class QMimeData;

// The drop side of drags inside the viewer, one per viewer study window: it watches the
// window's drag events (an event filter; the window accepts drops) and answers them from the
// dragged item (DragItem). Points are the study window's client pixels.
//
// - A study item over a window of its own screen is a move when the source is placed; its drop
//   on another position asks the manager's swap receiver to swap the two (StudySwapReceiver).
// - An image item is a move only over another image of the dragged image's own series in the
//   same study window: the target shows the insertion mark (before or after, by the cursor's
//   side of the cell's centre) and the drop moves the image there, in the viewer and in the
//   thumbnails, then lays the study out again. Anything else is refused without a mark.
// - Data from elsewhere (no run token), and ids whose window is gone, are refused.
//
// The target screen and position are set whenever the manager places the window
// (CUIStudyBase::SetPagePosition); -1 until then, which refuses study drops. User-interface
// thread only.
class CUIStudyBaseDropTarget : public QObject {
    Q_OBJECT
public:
    explicit CUIStudyBaseDropTarget(CUIStudyBase *window);

    void SetTarget(int screen, int position);
    int GetTargetScreen() const { return m_targetScreen; }
    int GetTargetPosition() const { return m_targetPosition; }

    Qt::DropAction OnDragEnter(const QMimeData *data, QPoint point);
    Qt::DropAction OnDragOver(const QMimeData *data, QPoint point);
    // True when the drop was carried out.
    bool OnDrop(const QMimeData *data, QPoint point);
    void OnDragLeave();

    // The image cell of the window under a point, or null.
    CUIInstanceBase *CellAt(QPoint point) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMark(CUIStudyBase *window, int index);

    QPointer<CUIStudyBase> m_window;
    int m_targetScreen = -1;
    int m_targetPosition = -1;
};
