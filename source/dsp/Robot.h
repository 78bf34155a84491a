#pragma once

// The robot voice's sine oscillator, one phase per channel.
struct RobotMemory
{
    float robotPhase[2] {}; // cycles in [0, 1)

    // Frequency of the last held note seen, shared by both channels (-1: none computed yet).
    int cachedNote = -1;
    float cachedNoteFrequency = 440.0f;

    void reset() noexcept { *this = {}; }
};
