#pragma once

// Qt
#include <QProcess>

// A program run beside a test (an X server, a window manager, a compositor): ended, and waited
// for, when the object goes.
struct SideProgram {
    QProcess process;
    SideProgram() = default;
    SideProgram(const SideProgram &) = delete;
    SideProgram &operator=(const SideProgram &) = delete;
    ~SideProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10'000))
                process.kill();
            process.waitForFinished(10'000);
        }
    }
};
