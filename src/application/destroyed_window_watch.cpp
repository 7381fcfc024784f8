#include "application/destroyed_window_watch.h"

// std
#include <cstdint>
#include <cstring>
// Qt
#include <QCoreApplication>
#include <QGuiApplication>
// Local
#include "application/application_log.h"

namespace {

// The X11 protocol's DestroyNotify event as the connection hands it over: its code in the first
// byte (the top bit marks a sent event), the destroyed window's id at byte 8.
constexpr std::uint8_t kDestroyNotify = 17;
constexpr int kWindowOffset = 8;

} // namespace

DestroyedWindowWatch::DestroyedWindowWatch(std::function<void(QWidget *)> onDestroyed, QObject *parent)
    : QObject(parent)
    , m_onDestroyed(std::move(onDestroyed))
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_installed = true;
    }
}

DestroyedWindowWatch::~DestroyedWindowWatch()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void DestroyedWindowWatch::Watch(QWidget *window)
{
    if (window)
        m_windows.emplace_back(window);
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *bytes = static_cast<const std::uint8_t *>(message);
    if ((bytes[0] & 0x7F) != kDestroyNotify)
        return false;
    std::uint32_t destroyed = 0;
    std::memcpy(&destroyed, bytes + kWindowOffset, sizeof destroyed);
    for (const QPointer<QWidget> &window : m_windows) {
        // A window Qt destroys itself has left the widget by the time its notice comes: only the
        // window the widget still holds was taken from it.
        if (!window || window->internalWinId() != WId(destroyed))
            continue;
        qCWarning(lcApplication) << "The window" << window->windowTitle() << "was destroyed by another program";
        QMetaObject::invokeMethod(
            this,
            [this, window] {
                if (window && m_onDestroyed)
                    m_onDestroyed(window);
            },
            Qt::QueuedConnection);
    }
    return false;
}
