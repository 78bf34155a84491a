#pragma once

#include "CachedFloatFunction.h"

// Signal memory of the Air stage: one slot per channel for two channels.
struct AirMemory
{
    float airLowpassLow[2] {};  // splits off the lower band (above 1.6 to 2.6 kHz)
    float airLowpassHigh[2] {}; // splits off the upper band (above 5.2 to 8.2 kHz)
    float airEnvelopeLow[2] {}; // peak followers of the two bands
    float airEnvelopeHigh[2] {};
    float airGainLow[2] {}; // band weights, smoothed with a 200-sample time constant
    float airGainHigh[2] {};

    // Band-split coefficients, shared by both channels: the cutoffs move only with the amount.
    CachedExp lowCoefficient;
    CachedExp highCoefficient;
    // The four saturators of each channel; they repeat their argument while the input is silent.
    CachedTanh lowSaturator[2], highSaturator[2], lowSoftener[2], highSoftener[2];

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
