#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the current thread while a scope is open.
// The global operator new and delete of the test program report to it.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;

private:
    std::size_t allocationsAtStart, deallocationsAtStart;
};
