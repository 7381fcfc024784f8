#pragma once

// Qt
#include <QObject>

class QWidget;

namespace platform {

// A window's backing store is fresh memory, shared with the display server, that its first
// paint touches page by page: a fault for every 4 KB, 2,000 for a full-HD window, each one a
// costly trip into the kernel, most of all in a virtual machine. Given a window once it is shown
// and before it is exposed, this makes the store at its first exposure and has the kernel map all
// of its pages in one call, before the first paint runs over them. The pixels and the paint stay
// as they were. Only on X11 (and offscreen), where the store's image can be reached outside a
// paint; nothing where it is not a raster image in memory, nor for a window whose paints are
// held at that exposure; once done, the window is no longer watched.
void PrefaultBackingStoreAtFirstExposure(QWidget *window);

// The pages of [begin, begin + bytes) mapped writable by the kernel up front, a few megabytes
// a call (Linux); false where the kernel cannot, which leaves them to be faulted in on first use
// as before.
bool PrefaultPages(const void *begin, qsizetype bytes);

} // namespace platform
