#pragma once

// Qt
#include <QObject>
#include <QPointer>
#include <QRect>

class CMyDockablePane;
class QMainWindow;

namespace platform {
class Graphics;
}

// The frame of a floating pane: it exists while the pane floats (the pane makes and drops it),
// draws the pane's border (an RGB(33,33,33) rim, black inside) and its own caption band, and
// docks the pane back where it last was. User-interface thread only.
class CMyPaneFrameWnd : public QObject {
    Q_OBJECT
public:
    explicit CMyPaneFrameWnd(CMyDockablePane *pane);

    // The frame the pane docks into; null when it has gone.
    QMainWindow *GetDockSite() const;
    CMyDockablePane *GetPane() const { return m_pane; }
    // Height of the caption band the frame draws over the floating pane.
    static int CaptionHeight();
    // The border around rect (the floating pane's own rectangle); nothing without a dock site.
    void OnDrawBorder(platform::Graphics &g, const QRect &rect) const;
    // Docks the pane back to the area it was last docked in.
    void DockPane();

private:
    QPointer<CMyDockablePane> m_pane;
};
