#pragma once

// Signal memory of the PitchCorrection stage: one slot per channel for two channels.
struct PitchCorrectionMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
