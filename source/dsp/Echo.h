#pragma once

// Signal memory of the Echo stage: one slot per channel for two channels.
struct EchoMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
