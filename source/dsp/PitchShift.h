#pragma once

// Signal memory of the PitchShift stage: one slot per channel for two channels.
struct PitchShiftMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
