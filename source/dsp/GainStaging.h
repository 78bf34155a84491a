#pragma once

#include "SameBits.h"

// Memory of the output DC blocker and the decaying meter holds.
struct GainStagingMemory
{
    float outputDcInput[2] {};
    float outputDcOutput[2] {};
    float inputLevelHold = 0.0f;
    float outputLevelHold = 0.0f;

    // Peaks of the block being processed, reset at the start of every block.
    float blockInputPeak = 0.0f;
    float blockOutputPeak = 0.0f;

    // Both blocker memories of every channel hold +0, where silence keeps them.
    bool blockerAtRest (int numChannels) const noexcept
    {
        return allPositiveZero (outputDcInput, numChannels) && allPositiveZero (outputDcOutput, numChannels);
    }

    void reset() noexcept { *this = {}; }
};
