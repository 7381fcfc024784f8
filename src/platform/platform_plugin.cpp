/*
 * Gathers the desktop session from the environment and the arguments into a struct, lets a
 * function without side effects choose the plugins from it, and hands a non-empty choice to Qt
 * through the environment.
 */
#include "platform/platform_plugin.h"

// std
#include <cstring>
// Qt
#include <QGuiApplication>
#include <QtGlobal>

namespace platform {

QByteArray chosenPlatformPlugin(const DesktopSession &session)
{
    if (!session.requestedPlugin.isEmpty() || session.platformArgument)
        return {};
    const bool wayland = !session.waylandDisplay.isEmpty() || session.sessionType == "wayland";
    // Both displays are needed: "wayland-0" with ":0" reaches the list below, while an empty
    // DISPLAY leaves the choice to Qt.
    if (!wayland || session.x11Display.isEmpty())
        return {};
    // Qt tries the plugins in turn and takes the first that connects.
    return QByteArrayLiteral("xcb;wayland");
}

void choosePlatformPlugin(int argc, char **argv)
{
    DesktopSession session;
    session.requestedPlugin = qgetenv("QT_QPA_PLATFORM");
    session.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    session.x11Display = qgetenv("DISPLAY");
    session.sessionType = qgetenv("XDG_SESSION_TYPE");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.platformArgument = true;
    const QByteArray plugin = chosenPlatformPlugin(session);
    if (!plugin.isEmpty())
        qputenv("QT_QPA_PLATFORM", plugin);
}

bool runsOnWayland()
{
    // A prefix test, so that "wayland-egl" counts as well.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
