/*
 * Gives the toolkit's windows their fonts, cached client rectangle, owned windows, timers and
 * system commands. The constructor fills the fonts and the rectangle, and resizeEvent keeps the
 * latter current. Owned windows are held through QPointer, so one that was destroyed earlier reads
 * as null and is not deleted twice.
 */
#include "ui/my_wnd.h"

// Qt
#include <QResizeEvent>
// Local
#include "platform/graphics.h"
#include "platform/window_timers.h"
#include "ui/my_global_data.h"
#include "ui/window_codes.h"

CMyWnd::CMyWnd(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // A virtual call in a constructor runs this class's version; a derived override has to be
    // called by the derived class itself.
    CreateDefaultFonts();
    m_rectClient = rect();
}

CMyWnd::~CMyWnd()
{
    // Qt children would go anyway; owned pop-ups are no children and must be deleted here.
    for (const QPointer<QWidget> &window : m_arrChildWnds)
        delete window.data();
}

bool CMyWnd::Create(QWidget *parent, int id)
{
    if (!parent)
        return false;
    // Reparenting hides the widget and resets its window flags, so show() must come after it.
    setParent(parent);
    m_id = id;
    show();
    return true;
}

void CMyWnd::AddOwnedWindow(QWidget *window)
{
    if (window)
        m_arrChildWnds.emplace_back(window);
}

bool CMyWnd::ExcludeChildrenClip(platform::Graphics *g) const
{
    if (!g)
        return false;
    // Drops any clip set on g before; child geometries are in this window's coordinates.
    g->resetClip();
    for (QObject *object : children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && child->isVisible() && child->isEnabled())
            g->setClip(QRectF(child->geometry()), platform::ClipMode::Exclude);
    }
    return true;
}

void CMyWnd::CreateDefaultFonts()
{
    m_fontRegular = WindowRegularFont();
    m_fontBold = WindowBoldFont();
    setFont(m_fontRegular);
}

bool CMyWnd::SetTimer(int id, int ms)
{
    // Created on first use; until then KillTimer and IsTimerActive answer false.
    if (!m_timers)
        m_timers = std::make_unique<platform::WindowTimers>([this](int timer) { OnTimer(timer); });
    return m_timers->start(id, ms);
}

bool CMyWnd::KillTimer(int id)
{
    return m_timers && m_timers->stop(id);
}

bool CMyWnd::IsTimerActive(int id) const
{
    return m_timers && m_timers->isActive(id);
}

qintptr CMyWnd::onMessage(const platform::Message &message)
{
    if (message.id == WM_SYSCOMMAND)
        return ApplySystemCommand(this, int(message.wParam)) ? 1 : 0;
    return 0;
}

void CMyWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rectClient = rect();
}
