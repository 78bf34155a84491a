#pragma once

// Signal memory of the Drive stage: one slot per channel for two channels.
struct DriveMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
