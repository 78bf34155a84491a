#pragma once

#include "CachedFloatFunction.h"

// Signal memory of the Tone stage: one slot per channel for two channels.
struct ToneMemory
{
    float toneHighPassLowpass[2] {}; // low-pass whose remainder is the high-passed signal
    float toneBodyLowpass[2] {};     // 240 Hz low band of the high-passed signal
    float tonePresenceLowpass[2] {}; // 3600 Hz split; the remainder is the high band

    // The last argument and result of an exponential or a power of ten. A control that holds still
    // then costs one comparison instead of the call: the same argument always gives the same result.
    // Shared by both channels: the arguments depend only on the smoothed controls and the sample rate.
    CachedExp highPassCoefficient, bodyCoefficient, presenceCoefficient;
    CachedPowerOfTen bodyGain, presenceGain;

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
