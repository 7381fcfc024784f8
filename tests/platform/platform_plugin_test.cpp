// GoogleTest
#include <gtest/gtest.h>
// Local
#include "platform/platform_plugin.h"

// The plugin asked of Qt for each desktop the viewer may start on.
TEST(PlatformPlugin, X11IsChosenOnAWaylandDesktopWithAnXServerAndTheUsersChoiceIsKept)
{
    // An empty result names no plugin and leaves the choice to Qt. "xcb;wayland" is a list Qt
    // tries in order, so Wayland remains if X fails. It takes an X display together with either a
    // Wayland display or a Wayland session type, and no plugin already named by the user.
    const struct {
        const char *name;
        platform::DesktopSession session;
        const char *expected;
    } cases[] = {
        {"Wayland session with an X server", {"", "wayland-0", ":0", "wayland", false}, "xcb;wayland"},
        {"Wayland display and an X server, no session type", {"", "wayland-0", ":1", "", false}, "xcb;wayland"},
        {"Wayland session type and an X server, no Wayland display", {"", "", ":0", "wayland", false}, "xcb;wayland"},
        {"Wayland without an X server", {"", "wayland-0", "", "wayland", false}, ""},
        {"X11 session", {"", "", ":0", "x11", false}, ""},
        {"no display at all", {"", "", "", "", false}, ""},
        {"plugin named in the environment", {"wayland", "wayland-0", ":0", "wayland", false}, ""},
        {"plugin named on the command line", {"", "wayland-0", ":0", "wayland", true}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The byte arrays are compared whole, so the order of the plugins counts too.
        EXPECT_EQ(platform::chosenPlatformPlugin(c.session), QByteArray(c.expected));
    }
}
