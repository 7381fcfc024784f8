#include "platform/backing_store_prefault.h"

// std
#include <algorithm>
#include <cstdint>
// Qt
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#ifdef Q_OS_LINUX
// POSIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Watches the window's first exposure, the moment before Qt makes the store and paints it.
class FirstExposureWatch : public QObject {
public:
    FirstExposureWatch(QWidget *widget, QWindow *window)
        : QObject(window)
        , m_widget(widget)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose)
            return false;
        auto *window = static_cast<QWindow *>(watched);
        if (!window->isExposed())
            return false;
        window->removeEventFilter(this);
        prefault();
        deleteLater();
        return false;
    }

private:
    void prefault() const
    {
        QWidget *widget = m_widget.data();
        // A window that does not paint now (its updates held) leaves its store to its first
        // paint: made here, its pages would be mapped before what is on the screen needs them.
        if (!widget || !widget->isVisible() || !widget->updatesEnabled())
            return;
        QBackingStore *store = widget->backingStore();
        if (!store)
            return;
        // The size Qt gives the store at the paint that follows, which then keeps it as made.
        if (store->size() != widget->size())
            store->resize(widget->size());
        const QPaintDevice *device = store->paintDevice();
        if (!device || device->devType() != QInternal::Image)
            return;
        const auto *image = static_cast<const QImage *>(device);
        if (!image->isNull())
            PrefaultPages(image->constBits(), image->sizeInBytes());
    }

    QPointer<QWidget> m_widget;
};

} // namespace

void PrefaultBackingStoreAtFirstExposure(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    // Where the store's pixels can be reached outside a paint: X11's store holds its image from
    // its resize on (Wayland's has a buffer only within a paint), as the offscreen one does.
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("xcb") && platformName != QLatin1String("offscreen"))
        return;
    // Shown, the window has its native window; its exposure comes later, from the display.
    if (QWindow *handle = window->windowHandle(); handle && !handle->isExposed())
        new FirstExposureWatch(window, handle);
}

bool PrefaultPages(const void *begin, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    if (!begin || bytes <= 0)
        return false;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0)
        return false;
    const auto first = std::uintptr_t(begin) & ~(page - 1);
    const auto end = (std::uintptr_t(begin) + std::uintptr_t(bytes) + page - 1) & ~(page - 1);
    // The pages the range lies on, their contents kept; a kernel without the call says EINVAL.
    // A few large pages at a time: the kernel holds the process's memory map meanwhile, and
    // another thread that grows its heap (the interface's, at a repaint) waited for a whole
    // 50 MB buffer, 90-170 ms.
    constexpr std::uintptr_t kStep = std::uintptr_t(4) << 20;
    for (std::uintptr_t at = first; at < end; at += kStep)
        if (madvise(reinterpret_cast<void *>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE) != 0)
            return false;
    return true;
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
    return false;
#endif
}

} // namespace platform
