#pragma once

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

    void reset() noexcept { *this = {}; }
};
