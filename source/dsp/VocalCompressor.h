#pragma once

#include "CachedFloatFunction.h"

#include <cstring>

// Signal memory of the VocalCompressor stage: one slot per channel for two channels.
struct VocalCompressorMemory
{
    float compEnvelope[2] {}; // detector envelope per channel, linear amplitude; no stereo link

    // The last argument and result of an exponential, a logarithm or a power of ten. An argument that
    // holds still then costs one comparison instead of the call: the same argument gives the same result.
    // Shared by both channels: the arguments depend only on the smoothed times and the sample rate.
    CachedExp attackCoefficient, releaseCoefficient;
    // Per channel: the logarithm of the envelope and the gain that follows from it.
    CachedLog10 envelopeLog[2];
    CachedPowerOfTen gain[2];
    // The linear level 0.01 dB below the threshold; shared by both channels.
    CachedPowerOfTen belowThreshold;

    // A detector coefficient with the smoothed time and sample rate it was made from: both channels
    // and every sample of a settled time ask for the same one, so it is made again only when one of
    // the two changes its bits. The same bits give the same coefficient.
    struct TimedPole
    {
        float milliseconds = std::numeric_limits<float>::quiet_NaN(), sampleRate = 0.0f, pole = 0.0f;

        bool holds (float ms, float sr) const noexcept
        {
            return sameBits (ms, milliseconds) && sameBits (sr, sampleRate);
        }
    };
    TimedPole attackPole, releasePole;

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
