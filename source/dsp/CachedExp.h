#pragma once

#include <cmath>
#include <cstring>
#include <limits>

// std::exp on floats that remembers its last argument: a coefficient that follows a settled
// control is returned from the last call, with exactly the bits a new call would give.
struct CachedExp
{
    float lastExponent = std::numeric_limits<float>::quiet_NaN();
    float lastResult = 0.0f;

    float operator() (float exponent) noexcept
    {
        if (std::memcmp (&exponent, &lastExponent, sizeof (float)) != 0)
        {
            lastExponent = exponent;
            lastResult = std::exp (exponent);
        }
        return lastResult;
    }
};
