#pragma once

// Zero-crossing interval counter that feeds the pitch correction: one slot per channel.
// Rising and falling crossings both count, so a pure tone reads at twice its frequency.
struct PitchTrackerMemory
{
    float trackerPrevSample[2] {};
    int trackerCount[2] {};           // samples since the last crossing, that sample counting as 1
    float trackerLastFrequency[2] {}; // Hz, last accepted estimate
    float trackerJitter[2] {};        // Hz, smoothed change between successive estimates

    void reset() noexcept { *this = {}; }
};
