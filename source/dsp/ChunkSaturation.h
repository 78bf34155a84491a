#pragma once

#include "LaneMath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// tanh of n values in place, the way drive and air saturate a chunk. Silence (or any held input)
// gives every value the same bits; one call then serves them all, and each value still gets
// exactly the result the array call gives it, since that never depends on the other values.
inline void saturateInPlace (float* values, int n) noexcept
{
    if (n <= 0)
        return;

    std::uint32_t first, difference = 0;
    std::memcpy (&first, values, sizeof (first));
    for (int i = 1; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, sizeof (bits));
        difference |= bits ^ first;
    }

    if (difference != 0)
    {
        laneMath::tanh (values, values, n);
        return;
    }
    float result;
    laneMath::tanh (values, &result, 1);
    std::fill (values, values + n, result);
}
