#pragma once

// The resident memory of this process as /proc/self/status tells it, for the memory rows of the
// benchmarks, the reset of its peak before a step is measured, and its page faults.

// std
#include <cstring>
// POSIX
#include <sys/resource.h>
// Qt
#include <QByteArray>
#include <QFile>

namespace benchmemory {

// Kilobytes of a line of /proc/self/status ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
inline double statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

inline double statusMiB(const char *key)
{
    return statusKiB(key) / 1024.0;
}

// VmHWM starts again from the present resident size.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Minor page faults of the process so far (pages it touched first, all threads): a step's count
// does not depend on what a fault costs on the machine at hand.
inline double minorFaults()
{
    rusage usage {};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? double(usage.ru_minflt) : 0;
}

} // namespace benchmemory
