#pragma once

// Signal memory of the Tone stage: one slot per channel for two channels.
struct ToneMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
