#pragma once

// Qt
#include <QByteArray>

namespace platform {

// What the process's environment says about the desktop it runs on, as Qt reads it.
struct DesktopSession {
    QByteArray requestedPlugin; // QT_QPA_PLATFORM
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray x11Display;      // DISPLAY
    QByteArray sessionType;     // XDG_SESSION_TYPE
    bool platformArgument = false; // "-platform" on the command line
};

// The Qt platform plugin list the viewer asks for, or empty to leave Qt's own choice. On a Wayland
// desktop that also runs an X server for X11 programs, the viewer goes there: it places its windows
// over the monitors, puts the splash over the screens its windows will use and takes the pointer
// along to the other window's button, none of which a Wayland client may do. Wayland stays the
// fallback should that X server not answer. A plugin the user named is always kept.
QByteArray chosenPlatformPlugin(const DesktopSession &session);

// Reads the session from the environment and the arguments, and sets QT_QPA_PLATFORM to the
// chosen plugin; called before the application object is made.
void choosePlatformPlugin(int argc, char **argv);

// Whether the program runs as a Wayland client, which may neither move the pointer nor raise
// its windows: the compositor stacks them in the order they are mapped. Asked once Qt's
// application object exists.
bool runsOnWayland();

} // namespace platform
