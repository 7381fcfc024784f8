#pragma once

// The fuzzer's bytes as a file: the code under test opens files by name, so every input is
// written to one anonymous in-memory file and opened as /proc/self/fd/N, a regular file.

// std
#include <cstddef>
#include <cstdint>
#include <cstdlib>
// POSIX
#include <sys/mman.h>
#include <unistd.h>
// Qt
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

} // namespace fuzz
