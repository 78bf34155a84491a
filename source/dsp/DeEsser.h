#pragma once

#include "CachedFloatFunction.h"

#include <cstring>

// Signal memory of the DeEsser stage: one slot per channel for two channels.
struct DeEsserMemory
{
    float deEsserLowpass[2] {};  // band split; the remainder above it is the sibilance band
    float deEsserEnvelope[2] {}; // band envelope per channel, linear amplitude; no stereo link

    // The last argument and result of an exponential, a logarithm or a power of ten. An argument that
    // holds still then costs one comparison instead of the call: the same argument gives the same result.
    // Shared by both channels: the arguments depend only on the smoothed split and the sample rate.
    CachedExp splitCoefficient, attackCoefficient, releaseCoefficient;
    // Per channel: the logarithm of the band envelope and the gain that follows from it.
    CachedLog10 envelopeLog[2];
    CachedPowerOfTen gain[2];
    // The linear level 0.01 dB below the threshold; shared by both channels.
    CachedPowerOfTen belowThreshold;

    // The smoothed split frequency and sample rate the split pole and the envelope's attack and
    // release coefficients were made from. Both channels and every sample of a settled control ask
    // for the same ones, so they are made again only when one of these changes its bits.
    struct Controls
    {
        float split = std::numeric_limits<float>::quiet_NaN(), sampleRate = 0.0f;
    };
    Controls lastControls;
    float splitPole = 0.0f, attackPole = 0.0f, releasePole = 0.0f;

    bool holds (const Controls& controls) const noexcept { return sameBits (controls, lastControls); }

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
