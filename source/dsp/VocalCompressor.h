#pragma once

#include "SameBits.h"

#include <limits>

// Signal memory of the VocalCompressor stage: one slot per channel for two channels.
struct VocalCompressorMemory
{
    float compEnvelope[2] {}; // detector envelope per channel, linear amplitude; no stereo link

    // A value derived from one or two smoothed controls, with the control values it was made from:
    // both channels and every frame of a settled control ask for the same one, so it is made again
    // only when an input changes its bits. The same bits give the same value.
    struct Derived
    {
        float first = std::numeric_limits<float>::quiet_NaN(), second = 0.0f, value = 0.0f;

        bool holds (float a, float b) const noexcept { return sameBits (a, first) && sameBits (b, second); }
    };
    // The detector's attack and release poles, from the smoothed time and the sample rate.
    Derived attackPole, releasePole;
    // The linear level 0.01 dB below the threshold, from the smoothed threshold.
    Derived belowThreshold;

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
