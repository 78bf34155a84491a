#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

// True when two values of a plain type hold the same bits. Derived values are reused only then:
// unlike ==, it tells -0 from +0 and lets a NaN match itself, so the same bits in always give
// the same bits out.
template <typename T>
bool sameBits (const T& a, const T& b) noexcept
{
    static_assert (std::is_trivially_copyable_v<T>, "compared as raw bytes: a plain type without padding");
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

// A float function that remembers its last argument: when a call repeats the argument bit for
// bit (a coefficient that follows a settled control, a saturator fed silence) it returns the
// last result, which is exactly what a new call would give.
template <float (*function) (float) noexcept>
struct CachedFloatFunction
{
    float lastArgument = std::numeric_limits<float>::quiet_NaN();
    float lastResult = 0.0f;

    float operator() (float argument) noexcept
    {
        if (! sameBits (argument, lastArgument))
        {
            lastArgument = argument;
            lastResult = function (argument);
        }
        return lastResult;
    }
};

inline float floatExp (float x) noexcept { return std::exp (x); }
inline float floatTanh (float x) noexcept { return std::tanh (x); }
inline float floatLog10 (float x) noexcept { return std::log10 (x); }
inline float floatPowerOfTen (float x) noexcept { return std::pow (10.0f, x); }

using CachedExp = CachedFloatFunction<floatExp>;
using CachedTanh = CachedFloatFunction<floatTanh>;
using CachedLog10 = CachedFloatFunction<floatLog10>;
using CachedPowerOfTen = CachedFloatFunction<floatPowerOfTen>;
