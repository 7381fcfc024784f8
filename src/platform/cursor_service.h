#pragma once

// Qt
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Moves, hides and confines the mouse cursor for every window, in global (screen)
// coordinates. The program uses the real one; tests install a recording one. Where the
// platform refuses a move (Wayland, offscreen) the calls do nothing harmful.
// User-interface thread only.
class CursorService {
public:
    virtual ~CursorService() = default;
    // Where the pointer is now, for code that runs without a mouse event (a command, a timer, a
    // paint); a mouse handler uses its event's position.
    virtual QPoint position() const = 0;
    virtual void moveTo(QPoint global) = 0;
    // Shows or hides the cursor over the program's windows; repeating a state does nothing.
    virtual void setVisible(bool visible) = 0;
    // Keeps the cursor inside rect (global); an empty rect lifts the confinement.
    virtual void confine(const QRect &global) = 0;
    virtual QRect confinement() const = 0;
    // The geometry of the monitor that holds the point, or of the nearest one.
    virtual QRect monitorAt(QPoint global) const = 0;

    // The service in use: the real one unless a test installed another (null: the real one
    // again). The caller keeps ownership of an installed service.
    static CursorService &instance();
    static void install(CursorService *service);
};

// The real service on the Qt platform: moves with QCursor::setPos (on X11; Wayland leaves the
// pointer where the user put it), hides with a blank override cursor and keeps a confined cursor
// inside its rectangle by moving it back whenever the cells see it outside (clampToConfinement).
//
// position() asks the window system each time (on X11 a round trip to the server). A mouse
// handler takes the position of its own event instead: only the event says where the pointer
// was when it happened, and a program's own events (a click forwarded to another window) or a
// move the server did otherwise than asked leave the pointer where the system has it.
class QtCursorService : public CursorService {
public:
    QPoint position() const override;
    void moveTo(QPoint global) override;
    void setVisible(bool visible) override;
    void confine(const QRect &global) override { m_confinement = global; }
    QRect confinement() const override { return m_confinement; }
    QRect monitorAt(QPoint global) const override;

private:
    QRect m_confinement;
    bool m_hidden = false;
};

// The widget under the point (global), as QApplication::widgetAt finds it, for a mouse event
// `receiver` took there: while the pointer is over the receiver's window and that window is on
// top at the point (no other window of the program holds it, or only plain windows below the
// active one), the window's own child at the point, without asking the window system (it gave
// the event to that window because it is on top); else QApplication::widgetAt, which asks.
QWidget *widgetUnderPointer(QPoint global, const QWidget *receiver);

// The point kept inside the service's confinement: where a confined pointer stands for a move
// to `global` (global itself when nothing confines it).
QPoint confinedPosition(const CursorService &service, QPoint global);
// Moves the cursor back inside the confinement when it left it; true when it moved it.
bool clampToConfinement(CursorService &service, QPoint global);

// Keeping the cursor over the same relative place of a window whose size changes (a cell that
// is maximised and restored): one remembered state for the whole program, user-interface thread
// only. The window's rectangle is its on-screen rectangle; the point is in its own coordinates.
//
// Remembers the window, its screen rectangle and the cursor's position over it. Does nothing
// for a null window. A later save replaces the state.
void SaveCursorPosition(QWidget *window);
// Moves the cursor to the remembered point scaled to the window's new size, then forgets the
// state. Does nothing without a saved window that still exists, a point or a rectangle; forgets
// the state without moving when the window's rectangle became empty.
void RestoreCursorPosition();
void ResetCursorPosition();
// The remembered point scaled from the old to the new size: each ratio in single precision,
// each product truncated toward zero.
QPoint ScaleCursorPoint(QPoint point, QSize oldSize, QSize newSize);

// Shows or hides the cursor and answers the show counter of a balanced counter: 0 shown, -1
// hidden. Asking for the state last asked for returns that state's counter and does nothing.
int SetCursorVisible(bool show);
