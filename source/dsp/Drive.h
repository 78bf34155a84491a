#pragma once

#include <limits>

// Signal memory of the Drive stage: one slot per channel for two channels.
struct DriveMemory
{
    float driveLowpass[2] {}; // one-pole low-pass after the saturator

    // The low-pass coefficient and the exponent it was made from, shared by both channels: the
    // cutoff moves only with the drive, so a settled drive reuses it (same bits in, same bits out).
    float lowpassExponent = std::numeric_limits<float>::quiet_NaN();
    float lowpassCoefficient = 0.0f;

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
