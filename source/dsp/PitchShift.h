#pragma once

#include "SameBits.h"

#include <algorithm>
#include <limits>

// One transposing read head in a circular buffer, one buffer per channel.
struct PitchShiftMemory
{
    static constexpr int bufferLength = 8192;

    float shiftBuffer[2][bufferLength] {};
    int shiftWriteIndex[2] {};
    float shiftReadPosition[2] {}; // fractional, in [0, bufferLength)

    // The transposition ratio of the last pitch seen, shared by both channels.
    float cachedPitch = std::numeric_limits<float>::quiet_NaN();
    float cachedRatio = 1.0f;

    void reset() noexcept
    {
        for (auto& channel : shiftBuffer)
            std::fill (std::begin (channel), std::end (channel), 0.0f);
        std::fill (std::begin (shiftWriteIndex), std::end (shiftWriteIndex), 0);
        std::fill (std::begin (shiftReadPosition), std::end (shiftReadPosition), 0.0f);
        cachedPitch = std::numeric_limits<float>::quiet_NaN();
        cachedRatio = 1.0f;
    }
};
