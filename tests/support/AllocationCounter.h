#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the current thread while a scope is open.
// The test program's malloc family and global operator new and delete report to it, so the
// framework's direct malloc calls are counted as well as our own allocations.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;

    // False under AddressSanitizer, which keeps the malloc family to itself: then only operator
    // new and delete are counted.
    static const bool countsTheMallocFamily;

private:
    std::size_t allocationsAtStart, deallocationsAtStart;
};
