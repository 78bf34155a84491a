#pragma once

// Signal memory of the Reverb stage: one slot per channel for two channels.
struct ReverbMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
