// The program's own operator new and delete: large blocks through allocateLarge, the rest from
// malloc as the library's would. Every program that links this library takes them, and with them
// every library it uses (DCMTK reads a file's pixels into a block of its own).

// std
#include <cstdlib>
#include <new>
// Local
#include "platform/large_allocation.h"

namespace {

void *allocate(std::size_t size)
{
    if (void *block = platform::allocateLarge(size))
        return block;
    for (;;) {
        if (void *block = std::malloc(size ? size : 1))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void release(void *block) noexcept
{
    if (!platform::freeLarge(block))
        std::free(block);
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void *block) noexcept
{
    release(block);
}

void operator delete[](void *block) noexcept
{
    release(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    release(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    release(block);
}
