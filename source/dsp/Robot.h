#pragma once

// Signal memory of the Robot stage: one slot per channel for two channels.
struct RobotMemory
{
    // Back to the state after construction, as prepareToPlay requires.
    void reset() noexcept {}
};
