#pragma once

// Qt
#include <QObject>
#include <QPointer>
#include <QWidget>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

// What a drop target hands its window when something was dropped on it: an object (none
// here) and four integers that stay -1 until the derived drop target fills them.
struct _DROP_NOTIFY_INFO_ {
    void *object = nullptr;
    int value1 = -1;
    int value2 = -1;
    int value3 = -1;
    int value4 = -1;
};

// The base of the program's drop targets: it serves one study window and sees the drags over
// the window it is registered on. The base accepts nothing; the study viewer's own drop target
// derives from it and decides. User-interface thread only.
class CMyOleDropTarget : public QObject {
    Q_OBJECT
public:
    // studyWindow: the study window served (not owned; may be null).
    explicit CMyOleDropTarget(QWidget *studyWindow = nullptr);
    ~CMyOleDropTarget() override;

    QWidget *GetStudyWindow() const { return m_studyWindow; }
    // Starts watching the drags over window (which then accepts drops); false for null.
    bool Register(QWidget *window);
    void Revoke();
    QWidget *GetRegisteredWindow() const { return m_window; }

protected:
    // True when the drag may drop here (the event is then accepted).
    virtual bool OnDragEnter(QDragEnterEvent *event) { return false; }
    virtual bool OnDragOver(QDragMoveEvent *event) { return false; }
    virtual void OnDragLeave(QDragLeaveEvent *event) { }
    // True when the drop was taken.
    virtual bool OnDrop(QDropEvent *event) { return false; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_studyWindow;
    QPointer<QWidget> m_window;
};
