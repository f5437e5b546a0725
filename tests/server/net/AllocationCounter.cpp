/*
 * Replaces the global operator new and delete, in their forms without alignment, to measure heap
 * use and make large allocations fail on demand. The new forms go through Allocate, which adds a
 * block's usable size to the live count and raises the peak; the delete forms go through Release,
 * which subtracts it. The alloc_count functions read and set the shared atomics.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> GLive{0};
std::atomic<std::size_t> GPeak{0};
std::atomic<std::size_t> GFailAt{0};

void* Allocate(std::size_t size) {
    const std::size_t failAt = GFailAt.load(std::memory_order_relaxed);
    if (failAt != 0 && size >= failAt)
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like running out of memory.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const std::size_t usable = malloc_usable_size(p);
    const std::size_t live = GLive.fetch_add(usable, std::memory_order_relaxed) + usable;
    std::size_t peak = GPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has set a higher one.
    while (live > peak && !GPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p)
        return;
    // The size must be read before free, while the block is still valid.
    GLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

namespace alloc_count {

std::size_t LiveBytes() {
    return GLive.load(std::memory_order_relaxed);
}
std::size_t PeakBytes() {
    return GPeak.load(std::memory_order_relaxed);
}
void ResetPeak() {
    GPeak.store(GLive.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
void FailAtOrAbove(std::size_t bytes) {
    GFailAt.store(bytes, std::memory_order_relaxed);
}

} // namespace alloc_count

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
