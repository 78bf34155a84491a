#pragma once

#include "SameBits.h"

#include <algorithm>
#include <cmath>
#include <limits>

// One transposing read head in a circular buffer, one buffer per channel.
struct PitchShiftMemory
{
    static constexpr int bufferLength = 8192;

    float shiftBuffer[2][bufferLength] {};
    int shiftWriteIndex[2] {};
    float shiftReadPosition[2] {}; // fractional, in [0, bufferLength)
    // How many of the frames written last are known to hold the bits of +0, counted by chunks (one
    // that wrote anything else starts the count again at 0), up to bufferLength: at bufferLength
    // the whole ring holds +0 and the buffer is at rest. A cleared buffer is at rest.
    int silentWrites[2] { bufferLength, bufferLength };

    // The transposition ratio of the last pitch seen, shared by both channels.
    float cachedPitch = std::numeric_limits<float>::quiet_NaN();
    float cachedRatio = 1.0f;

    void reset() noexcept
    {
        for (auto& channel : shiftBuffer)
            std::fill (std::begin (channel), std::end (channel), 0.0f);
        std::fill (std::begin (shiftWriteIndex), std::end (shiftWriteIndex), 0);
        std::fill (std::begin (shiftReadPosition), std::end (shiftReadPosition), 0.0f);
        std::fill (std::begin (silentWrites), std::end (silentWrites), bufferLength);
        cachedPitch = std::numeric_limits<float>::quiet_NaN();
        cachedRatio = 1.0f;
    }

    // Every slot of the buffers of the first numChannels channels holds +0.
    bool atRest (int numChannels) const noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (silentWrites[ch] < bufferLength)
                return false;
        return true;
    }

    // The ratio for a pitch in semitones, computed again only when the pitch's bits change.
    float ratioFor (float pitch) noexcept
    {
        if (! sameBits (pitch, cachedPitch))
        {
            cachedPitch = pitch;
            cachedRatio = std::exp2 (pitch / 12.0f);
        }
        return cachedRatio;
    }

    // The read head one frame on: the position before the advance is the one read.
    static float advanced (float position, float ratio) noexcept
    {
        constexpr float lengthF = (float) bufferLength;
        float next = position + ratio;
        while (next >= lengthF)
            next -= lengthF;
        while (next < 0.0f)
            next += lengthF;
        return next;
    }
};
