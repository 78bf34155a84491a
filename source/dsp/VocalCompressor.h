#pragma once

#include "CachedFloatFunction.h"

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

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
