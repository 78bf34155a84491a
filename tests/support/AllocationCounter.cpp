#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The test program replaces the C library's allocation entry points (glibc) and the global
// operator new and delete, so that every heap allocation made by our code or the framework's
// (which calls malloc directly for some of its blocks) is counted on the calling thread.
// Under AddressSanitizer the sanitizer owns the malloc family: a block it hands out (strdup, for
// one) must go back to it, so there only operator new and delete are counted.
#if defined(__SANITIZE_ADDRESS__)
#define ORVELLA_SANITIZER_OWNS_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVELLA_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#ifndef ORVELLA_SANITIZER_OWNS_MALLOC
#define ORVELLA_SANITIZER_OWNS_MALLOC 0
#endif

extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
thread_local int countingDepth = 0;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t deallocationCount = 0;

void countAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}

void countDeallocation (void* p) noexcept
{
    if (p != nullptr && countingDepth > 0)
        ++deallocationCount;
}

// operator new and delete count here only where the malloc family does not count for them.
void countOperatorAllocation() noexcept
{
    if (ORVELLA_SANITIZER_OWNS_MALLOC)
        countAllocation();
}

void releaseOperatorBlock (void* p) noexcept
{
    if (ORVELLA_SANITIZER_OWNS_MALLOC)
        countDeallocation (p);
    std::free (p);
}

void* allocateOrThrow (std::size_t size)
{
    countOperatorAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    countOperatorAllocation();
    const auto align = static_cast<std::size_t> (alignment);
    const auto rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if ! ORVELLA_SANITIZER_OWNS_MALLOC
extern "C" void* malloc (std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size) noexcept
{
    countAllocation();
    return __libc_realloc (p, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void free (void* p) noexcept
{
    countDeallocation (p);
    __libc_free (p);
}
#endif

const bool AllocationCounter::countsTheMallocFamily = ! ORVELLA_SANITIZER_OWNS_MALLOC;

AllocationCounter::AllocationCounter() : allocationsAtStart (allocationCount), deallocationsAtStart (deallocationCount)
{
    ++countingDepth;
}

AllocationCounter::~AllocationCounter() { --countingDepth; }

std::size_t AllocationCounter::allocations() const noexcept { return allocationCount - allocationsAtStart; }
std::size_t AllocationCounter::deallocations() const noexcept { return deallocationCount - deallocationsAtStart; }

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countOperatorAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    countOperatorAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { releaseOperatorBlock (p); }
void operator delete[] (void* p) noexcept { releaseOperatorBlock (p); }
void operator delete (void* p, std::size_t) noexcept { releaseOperatorBlock (p); }
void operator delete[] (void* p, std::size_t) noexcept { releaseOperatorBlock (p); }
void operator delete (void* p, std::align_val_t) noexcept { releaseOperatorBlock (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseOperatorBlock (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseOperatorBlock (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseOperatorBlock (p); }
