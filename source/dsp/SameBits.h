#pragma once

#include <cstring>
#include <limits>
#include <type_traits>

// True when two values of a plain type hold the same bits. This is the one test by which every
// stage decides to reuse what it derived from remembered inputs: unlike ==, it tells -0 from +0
// and lets a NaN match itself, so the same bits in always give the same bits out.
template <typename T>
bool sameBits (const T& a, const T& b) noexcept
{
    static_assert (std::is_trivially_copyable_v<T>, "compared as raw bytes: a plain type without padding");
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

// True when each of the n values holds the bits of +0: a memory at rest on silence.
inline bool allPositiveZero (const float* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! sameBits (values[i], 0.0f))
            return false;
    return true;
}
