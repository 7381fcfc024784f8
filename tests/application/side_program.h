#pragma once

// Qt
#include <QImage>
#include <QPoint>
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

// Whether the middle of a screen shot shows the CT: most of a 200-pixel square grey and not black
// (a study list's empty rows are black, the splash is drawn in colour).
inline bool ctInTheMiddle(const QImage &screen)
{
    if (screen.isNull())
        return false;
    const QPoint middle(screen.width() / 2, screen.height() / 2 + 30);
    int grey = 0, all = 0;
    for (int y = middle.y() - 100; y < middle.y() + 100; y += 4)
        for (int x = middle.x() - 100; x < middle.x() + 100; x += 4) {
            const QRgb c = screen.pixel(x, y);
            ++all;
            grey += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 30;
        }
    return grey * 2 > all;
}
