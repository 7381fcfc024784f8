#pragma once

// Qt
#include <QPoint>
#include <QRect>

// Moves, hides and confines the mouse cursor for the image cells, in global (screen)
// coordinates. The program uses the real one; tests install a recording one. Where the
// platform refuses a move (Wayland, offscreen) the calls do nothing harmful.
// User-interface thread only.
class CursorService
{
public:
    virtual ~CursorService() = default;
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

// The real service on the Qt platform: moves with QCursor::setPos (honoured on X11), hides
// with a blank override cursor and keeps a confined cursor inside its rectangle by moving it
// back whenever the cells see it outside (clampToConfinement).
class QtCursorService : public CursorService
{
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

// Moves the cursor back inside the confinement when it left it; true when it moved it.
bool clampToConfinement(CursorService &service, QPoint global);
