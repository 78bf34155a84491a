#pragma once

#include "SameBits.h"

#include <limits>

// A band-pass copy of the voice added on top of it; transposed direct form II, one slot per channel.
struct FormantMemory
{
    float formantZ1[2] {};
    float formantZ2[2] {};

    // Coefficients of the last (formant, sample rate) seen, shared by both channels.
    float cachedFormant = std::numeric_limits<float>::quiet_NaN();
    float cachedSampleRate = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    void reset() noexcept { *this = {}; }
};
