#pragma once

// std
#include <thread>

namespace platform {

// Reads the system's font configuration (fontconfig's files, about ten milliseconds) on a worker
// while the caller goes on: started before QApplication, the reading overlaps its construction,
// and Qt's font database finds the configuration read when the first text is laid out. A first
// use that comes while the worker still reads builds its own copy and the slower one is dropped:
// only time is lost. The reading ends before the returned thread goes.
std::jthread preloadFontConfig();

} // namespace platform
