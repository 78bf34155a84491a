#pragma once

// Signal memory of the Formant stage: one slot per channel for two channels.
struct FormantMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
