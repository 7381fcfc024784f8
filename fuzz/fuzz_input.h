#pragma once

// The fuzzer's bytes as a file: the code under test opens files by name, so every input is
// written to one anonymous in-memory file and opened as /proc/self/fd/N, a regular file.

// std
#include <cstddef>
#include <cstdint>
#include <cstdlib>
// POSIX
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
// Qt
#include <QFile>
#include <QString>

namespace fuzz {

inline QString inputFile(const uint8_t *data, size_t size)
{
    static const int fd = ::memfd_create("zavrix-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// The ini engine compares a file against its bytes on every read until the clock that stamps
// file times has moved past the file's stamp; waiting for that keeps an ini target at hundreds
// of inputs a second instead of tens (the comparing path is the tests' business).
inline void waitForTheNextFileTimeTick(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    for (;;) {
        timespec now;
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return;
        const timespec pause{0, 500'000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace fuzz
