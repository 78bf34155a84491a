#pragma once

#include "SameBits.h"

#include <limits>

// Signal memory of the Air stage: one slot per channel for two channels.
struct AirMemory
{
    float airLowpassLow[2] {};  // splits off the lower band (above 1.6 to 2.6 kHz)
    float airLowpassHigh[2] {}; // splits off the upper band (above 5.2 to 8.2 kHz)
    float airEnvelopeLow[2] {}; // peak followers of the two bands
    float airEnvelopeHigh[2] {};
    float airGainLow[2] {}; // band weights, smoothed with a 200-sample time constant
    float airGainHigh[2] {};

    // Band-split coefficients and the exponents they were made from, shared by both channels: the
    // cutoffs move only with the amount, so a settled amount reuses them (same bits in, same out).
    float lowExponent = std::numeric_limits<float>::quiet_NaN();
    float highExponent = std::numeric_limits<float>::quiet_NaN();
    float lowCoefficient = 0.0f;
    float highCoefficient = 0.0f;

    // The band splits and followers of every channel hold +0, where silence keeps them.
    bool splitsAtRest (int numChannels) const noexcept
    {
        return allPositiveZero (airLowpassLow, numChannels) && allPositiveZero (airLowpassHigh, numChannels) &&
               allPositiveZero (airEnvelopeLow, numChannels) && allPositiveZero (airEnvelopeHigh, numChannels);
    }

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
