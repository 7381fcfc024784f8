#include "platform/backing_store_prefault.h"

// System
#include <sys/mman.h>
// std
#include <cstdint>
#include <system_error>
// Qt
#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPaintDevice>
#include <QWidget>
#include <QWindow>
// Local
#include "platform/large_allocation.h"

namespace platform {

BackingStorePrefault *BackingStorePrefault::Start(QWidget *window)
{
#ifdef MADV_POPULATE_WRITE
    if (!window || !window->isWindow() || !window->isVisible() || window->size().isEmpty() || !window->windowHandle())
        return nullptr;
    QBackingStore *store = window->backingStore();
    if (!store)
        return nullptr;
    // The store is sized as the first paint would size it; a later size makes a new store, which
    // that paint maps itself.
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    const QImage *image = static_cast<const QImage *>(device);
    if (image->isNull())
        return nullptr;
    // The pages the image lies on, whole.
    const uintptr_t page = memoryPageSize();
    const uintptr_t first = uintptr_t(image->constBits()) & ~(page - 1);
    const uintptr_t end = (uintptr_t(image->constBits()) + uintptr_t(image->sizeInBytes()) + page - 1) & ~(page - 1);
    try {
        return new BackingStorePrefault(window, reinterpret_cast<const char *>(first), size_t(end - first));
    } catch (const std::system_error &) {
        // No thread to be had: the paint maps the memory, as it always can.
        return nullptr;
    }
#else
    (void)window;
    return nullptr;
#endif
}

BackingStorePrefault::BackingStorePrefault(QWidget *window, const char *begin, size_t length) : QObject(window)
{
#ifdef MADV_POPULATE_WRITE
    m_thread = std::thread([this, begin, length] {
        // Mapped for writing without a write; then each page read once, which a virtual machine
        // needs besides before a write goes at full speed.
        m_mapped = madvise(const_cast<char *>(begin), length, MADV_POPULATE_WRITE) == 0;
        if (!m_mapped)
            return;
        const size_t page = memoryPageSize();
        for (size_t at = 0; at < length; at += page)
            (void)*static_cast<const volatile char *>(begin + at);
    });
    // Every paint of the store, and every new size of it, comes with an expose of the window or
    // an update request to the window or its widget; the thread has ended by then. A hidden or
    // deleted window ends it too (a widget deletes its children before its backing store).
    window->installEventFilter(this);
    window->windowHandle()->installEventFilter(this);
#else
    (void)window;
    (void)begin;
    (void)length;
#endif
}

BackingStorePrefault::~BackingStorePrefault()
{
    Wait();
}

bool BackingStorePrefault::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_mapped;
}

bool BackingStorePrefault::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    case QEvent::Paint:
    case QEvent::Hide:
        Wait();
        if (QWidget *window = qobject_cast<QWidget *>(parent())) {
            window->removeEventFilter(this);
            if (QWindow *handle = window->windowHandle())
                handle->removeEventFilter(this);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace platform
