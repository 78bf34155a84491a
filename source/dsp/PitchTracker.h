#pragma once

#include <limits>

// Zero-crossing interval counter that feeds the pitch correction: one slot per channel.
// Rising and falling crossings both count, so a pure tone reads at twice its frequency.
struct PitchTrackerMemory
{
    float trackerPrevSample[2] {};
    int trackerCount[2] {};           // samples since the last crossing, that sample counting as 1
    float trackerLastFrequency[2] {}; // Hz, last accepted estimate
    float trackerJitter[2] {};        // Hz, smoothed change between successive estimates

    // Whether a +0 sample crosses zero on none of the first numChannels channels: one would only
    // after a negative sample, and every last sample here compares >= 0 (-0 does too).
    bool noCrossingOnSilence (int numChannels) const noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (! (trackerPrevSample[ch] >= 0.0f))
                return false;
        return true;
    }

    // What `frames` samples of +0 do to channel ch's tracker when they cross nowhere: the last one
    // is remembered, and the count runs on, holding at its largest value.
    void passSilence (int ch, int frames) noexcept
    {
        if (frames <= 0)
            return;
        trackerPrevSample[ch] = 0.0f;
        int& count = trackerCount[ch];
        count = count > std::numeric_limits<int>::max() - frames ? std::numeric_limits<int>::max() : count + frames;
    }

    void reset() noexcept { *this = {}; }
};
