#pragma once

// Signal memory of the Air stage: one slot per channel for two channels.
struct AirMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
