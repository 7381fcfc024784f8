/*
 * Stands for a floating pane's frame: it finds the main window through the pane's parent, and
 * neither border drawing nor docking back does anything without that window.
 */
#include "ui/my_pane_frame_wnd.h"

// Qt
#include <QMainWindow>
// Local
#include "ui/my_dockable_pane.h"
#include "ui/my_global_data.h"
#include "ui/my_visual_manager.h"

CMyPaneFrameWnd::CMyPaneFrameWnd(CMyDockablePane *pane)
    : QObject(pane)
    , m_pane(pane)
{ }

QMainWindow *CMyPaneFrameWnd::GetDockSite() const
{
    // The QPointer reads null once the pane is deleted, and the cast gives null for another kind
    // of parent.
    return m_pane ? qobject_cast<QMainWindow *>(m_pane->parentWidget()) : nullptr;
}

int CMyPaneFrameWnd::CaptionHeight()
{
    return GetGlobalData().metrics.nonClient.iSmCaptionHeight;
}

void CMyPaneFrameWnd::OnDrawBorder(platform::Graphics &g, const QRect &rect) const
{
    if (!GetDockSite())
        return;
    CMyVisualManagerWindows7Ex::OnDrawMiniFrameBorder(g, rect);
}

void CMyPaneFrameWnd::DockPane()
{
    // Qt keeps the area and place a floating dock widget came from.
    if (m_pane && GetDockSite())
        m_pane->setFloating(false);
}
