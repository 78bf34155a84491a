#pragma once

// The robot voice's sine oscillator, one phase per channel.
struct RobotMemory
{
    float robotPhase[2] {}; // cycles in [0, 1)

    void reset() noexcept { *this = {}; }
};
