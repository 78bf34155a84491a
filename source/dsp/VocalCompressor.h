#pragma once

// Signal memory of the VocalCompressor stage: one slot per channel for two channels.
struct VocalCompressorMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
