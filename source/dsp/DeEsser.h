#pragma once

#include "SameBits.h"

#include <limits>

// Signal memory of the DeEsser stage: one slot per channel for two channels.
struct DeEsserMemory
{
    float deEsserLowpass[2] {};  // band split; the remainder above it is the sibilance band
    float deEsserEnvelope[2] {}; // band envelope per channel, linear amplitude; no stereo link

    // A value derived from one or two smoothed controls or the sample rate, with the inputs it was
    // made from: both channels and every frame of a settled control ask for the same one, so it is
    // made again only when an input changes its bits. The same bits give the same value.
    struct Derived
    {
        float first = std::numeric_limits<float>::quiet_NaN(), second = 0.0f, value = 0.0f;

        bool holds (float a, float b) const noexcept { return sameBits (a, first) && sameBits (b, second); }
    };
    // The split pole from the smoothed split frequency and the sample rate; the envelope's attack and
    // release poles from the sample rate; the linear level 0.01 dB below the smoothed threshold.
    Derived splitPole, attackPole, releasePole, belowThreshold;

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
