#pragma once

#include "CachedFloatFunction.h"

// Signal memory of the Drive stage: one slot per channel for two channels.
struct DriveMemory
{
    float driveLowpass[2] {}; // one-pole low-pass after the saturator

    // The low-pass coefficient, shared by both channels: the cutoff moves only with the drive.
    CachedExp lowpassCoefficient;
    CachedTanh saturator[2];

    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept { *this = {}; }
};
