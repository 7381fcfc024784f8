#pragma once

// Qt
#include <QObject>
// std
#include <thread>

class QWidget;

namespace platform {

// A window's first paint writes the whole of its backing store, memory the system hands out a
// page at a time at the first touch; on some machines (virtual ones that keep page tables of
// their own) every page costs several microseconds more at its first touch, so that the first
// paint of a full-screen window spends 20 to 30 ms on its 2,000 pages. Started once a top-level
// window is shown at the size it opens at, this has the system map that memory, and touches every
// page once, on a thread of its own while the window manager maps the window; it reads and never
// writes. The window's first paint waits for it to end: what it has not reached by then the paint
// maps as before. It belongs to the window and ends with it. Nothing is started for a hidden
// window, a window whose backing store is not memory of this process, or where the system cannot
// map memory ahead.
class BackingStorePrefault : public QObject {
public:
    // The object started for the window, or nullptr when nothing was started.
    static BackingStorePrefault *Start(QWidget *window);

    ~BackingStorePrefault() override;

    // Waits until the thread has ended. True when the memory was mapped.
    bool Wait();

protected:
    bool eventFilter(QObject *, QEvent *event) override;

private:
    BackingStorePrefault(QWidget *window, const char *begin, size_t length);

    std::thread m_thread;
    bool m_mapped = false;
};

} // namespace platform
