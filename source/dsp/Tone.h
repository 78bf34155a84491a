#pragma once

#include "SameBits.h"

#include <limits>

// Signal memory of the Tone stage: one slot per channel for two channels.
struct ToneMemory
{
    float toneHighPassLowpass[2] {}; // low-pass whose remainder is the high-passed signal
    float toneBodyLowpass[2] {};     // 240 Hz low band of the high-passed signal
    float tonePresenceLowpass[2] {}; // 3600 Hz split; the remainder is the high band

    // The smoothed controls and sample rate the filter poles and band weights below were made from.
    // Both channels and every sample of a settled control ask for the same ones, so they are made
    // again only when one of these changes its bits; the same bits give the same poles and weights.
    struct Controls
    {
        float highPass = std::numeric_limits<float>::quiet_NaN(), body = 0.0f, presence = 0.0f, sampleRate = 0.0f;
    };
    Controls lastControls;
    float highPassPole = 0.0f, bodyPole = 0.0f, presencePole = 0.0f;
    float bodyWeight = 0.0f, presenceWeight = 0.0f; // 0.55 (body gain - 1) and 0.5 (presence gain - 1)

    bool holds (const Controls& controls) const noexcept { return sameBits (controls, lastControls); }

    // Every filter of every channel holds +0, where silence keeps it.
    bool atRest (int numChannels) const noexcept
    {
        return allPositiveZero (toneHighPassLowpass, numChannels) && allPositiveZero (toneBodyLowpass, numChannels) &&
               allPositiveZero (tonePresenceLowpass, numChannels);
    }

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
