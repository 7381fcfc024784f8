#pragma once

// Qt
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>
// std
#include <memory>
#include <vector>
// Local
#include "platform/message.h"

namespace platform {
class Graphics;
class WindowTimers;
} // namespace platform

// The base of the toolkit's plain windows (pop-ups, lists, the main window): an owner window it
// reports to, windows it owns, its own 11-pixel regular and bold fonts copied from the global
// look, numbered timers and messages. User-interface thread only.
//
// Messages (platform::postMessage / sendMessage) arrive at onMessage; the base carries out
// WM_SYSCOMMAND (close, minimise, maximise, restore) and answers 0 to others.
class CMyWnd : public QWidget, public platform::MessageReceiver {
    Q_OBJECT
public:
    explicit CMyWnd(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    // Deletes the owned windows that still exist.
    ~CMyWnd() override;

    // Makes this window a visible child of parent with the control id. Pop-ups replace it.
    virtual bool Create(QWidget *parent, int id);
    int GetDlgCtrlID() const { return m_id; }
    // The window this one is placed over or reports to; not owned.
    virtual void SetOwnerWnd(QWidget *owner) { m_pOwnerWnd = owner; }
    QWidget *GetOwnerWnd() const { return m_pOwnerWnd; }
    // Takes ownership of a window (a child or a pop-up): it is deleted with this one.
    void AddOwnedWindow(QWidget *window);
    // Keeps the drawing of g off the enabled, visible direct children. False for a null g.
    virtual bool ExcludeChildrenClip(platform::Graphics *g) const;
    // Copies the global regular and bold fonts at 11 pixels and makes the regular one this
    // window's font.
    virtual void CreateDefaultFonts();
    const QFont &RegularFont() const { return m_fontRegular; }
    const QFont &BoldFont() const { return m_fontBold; }
    QRect ClientRect() const { return m_rectClient; }

    // Timer `id` calls OnTimer(id) every ms milliseconds until KillTimer(id).
    bool SetTimer(int id, int ms);
    bool KillTimer(int id);
    bool IsTimerActive(int id) const;

    qintptr onMessage(const platform::Message &message) override;

protected:
    virtual void OnTimer(int id) { }
    void resizeEvent(QResizeEvent *event) override;

    QRect m_rectClient;

private:
    int m_id = 0;
    QPointer<QWidget> m_pOwnerWnd;
    std::vector<QPointer<QWidget>> m_arrChildWnds;
    QFont m_fontRegular;
    QFont m_fontBold;
    std::unique_ptr<platform::WindowTimers> m_timers;
};
