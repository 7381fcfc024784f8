#pragma once

// Qt
#include <QTimer>
// std
#include <cstdio>
#include <cstdlib>

// Called at the end of every paint of the window measured: the first call ends the process on the
// next turn of the event loop, once that paint has been flushed to the screen, as the viewer ends
// after its first image (ZAVRIX_EXIT_AFTER_FIRST_IMAGE).
inline void endAfterFirstPaint()
{
    static bool asked = false;
    if (asked)
        return;
    asked = true;
    QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
}
