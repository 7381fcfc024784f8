#pragma once

// Qt
#include <QObject>

class QCoreApplication;

namespace platform {

// On X11, Qt gives every window a colormap of its own even where the window uses the screen's
// own visual. A client that reads the screen through colormaps (xwd, and the screen readers
// and remote-help tools built the same way) then finds the program's windows black whenever a
// window manager installs another program's colormap, and under window managers that install
// ours in place of the screen's. Windows on the screen's visual are given the screen's
// colormap, so every reader sees what is painted. Does nothing off X11.
class DefaultColormapOnX11 : public QObject {
public:
    explicit DefaultColormapOnX11(QCoreApplication &app);
    ~DefaultColormapOnX11() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_installed = false;
};

} // namespace platform
