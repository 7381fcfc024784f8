#include "platform/large_allocation.h"

// System
#include <sys/mman.h>
#include <unistd.h>
// std
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>

namespace platform {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// Memory of the table below straight from malloc: through the program's new and delete, freeing
// a node under the lock could come back to the lock.
template<typename T> struct HeapAllocator {
    using value_type = T;
    HeapAllocator() = default;
    template<typename U> HeapAllocator(const HeapAllocator<U> &) noexcept { }
    T *allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        if (void *memory = std::malloc(count * sizeof(T)))
            return static_cast<T *>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T *memory, std::size_t) noexcept { std::free(memory); }
    template<typename U> bool operator==(const HeapAllocator<U> &) const noexcept { return true; }
};

// The blocks handed out and their lengths. Made once and never destroyed: a block may be freed
// while the program's statics go.
struct Blocks {
    std::mutex lock;
    std::unordered_map<void *, std::size_t, std::hash<void *>, std::equal_to<void *>,
                       HeapAllocator<std::pair<void *const, std::size_t>>>
        lengths;
};

Blocks &blocks()
{
    static Blocks *const instance = [] {
        void *memory = std::malloc(sizeof(Blocks));
        if (!memory)
            std::abort();
        return new (memory) Blocks;
    }();
    return *instance;
}

} // namespace

std::size_t memoryPageSize() noexcept
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

bool hugePagesOnRequest() noexcept
{
    static const bool available = [] {
#ifdef MADV_HUGEPAGE
        // "always [madvise] never": either of the first two gives huge pages to marked memory.
        std::FILE *file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
        if (!file)
            return false;
        char text[128] = {};
        const size_t read = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[read] = '\0';
        return std::strstr(text, "[always]") || std::strstr(text, "[madvise]");
#else
        return false;
#endif
    }();
    return available;
}

void *allocateLarge(std::size_t size) noexcept
{
#ifdef MADV_HUGEPAGE
    if (size < kLargeAllocationBytes || size > SIZE_MAX / 2 || !hugePagesOnRequest())
        return nullptr;
    const std::uintptr_t page = memoryPageSize();
    const std::size_t length = (size + page - 1) & ~(page - 1);
    // One huge page more than needed, to cut the block from it on a huge-page boundary.
    void *mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t begin = (std::uintptr_t(mapped) + kHugePage - 1) & ~(kHugePage - 1);
    const std::size_t head = begin - std::uintptr_t(mapped);
    if (head)
        munmap(mapped, head);
    munmap(reinterpret_cast<void *>(begin + length), kHugePage - head);
    void *block = reinterpret_cast<void *>(begin);
    // Refused, the block keeps small pages: slower to fill, no worse than elsewhere.
    madvise(block, length, MADV_HUGEPAGE);
    try {
        Blocks &all = blocks();
        const std::lock_guard guard(all.lock);
        all.lengths.emplace(block, length);
    } catch (...) {
        munmap(block, length);
        return nullptr;
    }
    return block;
#else
    (void)size;
    return nullptr;
#endif
}

bool freeLarge(void *block) noexcept
{
    // Every block begins on a huge-page boundary; the heap's blocks hardly ever do.
    if (!block || (std::uintptr_t(block) & (kHugePage - 1)) != 0)
        return false;
    std::size_t length = 0;
    {
        Blocks &all = blocks();
        const std::lock_guard guard(all.lock);
        const auto it = all.lengths.find(block);
        if (it == all.lengths.end())
            return false;
        length = it->second;
        all.lengths.erase(it);
    }
    munmap(block, length);
    return true;
}

QImage largeImage(int width, int height, QImage::Format format)
{
    if (width > 0 && height > 0 && format != QImage::Format_Invalid) {
        // Rows as QImage lays them out itself: whole 32-bit words.
        const qsizetype bits = QImage::toPixelFormat(format).bitsPerPixel();
        const qsizetype rowBytes = (qsizetype(width) * bits + 31) / 32 * 4;
        if (rowBytes > 0 && rowBytes <= std::numeric_limits<int>::max() && qsizetype(height) <= PTRDIFF_MAX / rowBytes) {
            if (void *block = allocateLarge(std::size_t(rowBytes * height))) {
                QImage image(static_cast<uchar *>(block), width, height, rowBytes, format,
                             [](void *info) { freeLarge(info); }, block);
                if (!image.isNull())
                    return image;
                freeLarge(block);
            }
        }
    }
    return QImage(width, height, format);
}

} // namespace platform
