/*
 * Swaps the colormap of new native windows that are on the screen's visual. The constructor puts
 * the object on the application as an event filter, so it sees the events of objects in the
 * application's thread, but only under the "xcb" platform plugin. The filter picks out surface
 * creation and hands the QWindow to useScreenColormap(), which talks to the X server over Qt's own
 * connection.
 */
#include "platform/x11_colormap.h"

// std
#include <cstdlib>
// Qt
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#ifdef ZAVRIX_HAVE_XCB
// xcb
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

#ifdef ZAVRIX_HAVE_XCB
void useScreenColormap(const QWindow &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto id = xcb_window_t(window.winId());
    if (!screen || !id)
        return;
    // Waits for the server's answer; a failed request gives null, which the test below skips.
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    // A window on another visual (a translucent one has 32 bits) needs a colormap of that visual.
    if (attributes && attributes->visual == screen->root_visual && attributes->colormap != screen->default_colormap) {
        const uint32_t colormap = screen->default_colormap;
        xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
        // xcb queues requests in a buffer; the flush sends this one now instead of with some later
        // request.
        xcb_flush(connection);
    }
    // xcb allocates the reply with malloc and leaves it to the caller; free() accepts the null of
    // a failed request.
    std::free(attributes);
}
#endif

} // namespace

DefaultColormapOnX11::DefaultColormapOnX11(QCoreApplication &app)
{
#ifdef ZAVRIX_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        app.installEventFilter(this);
        m_installed = true;
    }
#else
    Q_UNUSED(app);
#endif
}

DefaultColormapOnX11::~DefaultColormapOnX11()
{
    // Once the application object is gone there is no filter list left to leave.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool DefaultColormapOnX11::eventFilter(QObject *watched, QEvent *event)
{
#ifdef ZAVRIX_HAVE_XCB
    // Before the window is first mapped: a window manager reads its colormap when it manages it.
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        if (const auto *window = qobject_cast<QWindow *>(watched))
            useScreenColormap(*window);
    }
#else
    Q_UNUSED(watched);
    Q_UNUSED(event);
#endif
    // False lets the event go on to its receiver.
    return false;
}

} // namespace platform
