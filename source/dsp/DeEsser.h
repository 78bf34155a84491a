#pragma once

// Signal memory of the DeEsser stage: one slot per channel for two channels.
struct DeEsserMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
