#pragma once

// std
#include <cstddef>
// Qt
#include <QImage>

namespace platform {

// Blocks of memory from this size up (the pixels of a radiograph, the file they were read from:
// tens of megabytes) are mapped on their own on a huge-page boundary and marked for huge pages,
// where the system has them on request. A fresh block of 4 KB pages is handed out a page fault at
// a time as it is first written, about 4,500 faults for 18 MB, which on some machines took longer
// than reading and decoding the image itself; on huge pages that is about ten. The block is
// exactly as long as asked (to the page): its last part, short of a huge page, has small ones.
inline constexpr std::size_t kLargeAllocationBytes = std::size_t(4) << 20;

// A block of `size` bytes on its own mapping, or nullptr: when it is smaller than the size above,
// when the system gives no huge pages on request, or when it cannot be mapped.
void *allocateLarge(std::size_t size) noexcept;

// Unmaps a block allocateLarge gave and returns true; false, and nothing done, for any other
// pointer (nullptr too).
bool freeLarge(void *block) noexcept;

// An image of the size and format asked, its pixels on a block of allocateLarge when they are
// that many; otherwise as QImage makes one. Null when it cannot be made. Copies share the block
// as they share any image's pixels; the last one frees it.
QImage largeImage(int width, int height, QImage::Format format);

// The size of the system's memory pages (read once).
std::size_t memoryPageSize() noexcept;

// Whether the system gives huge pages to memory marked for them (read once).
bool hugePagesOnRequest() noexcept;

} // namespace platform
