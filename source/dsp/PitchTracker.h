#pragma once

// Signal memory of the PitchTracker stage: one slot per channel for two channels.
struct PitchTrackerMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
