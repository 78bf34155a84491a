#pragma once

#include "SameBits.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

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
