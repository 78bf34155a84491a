#pragma once

// The correction oscillator: a sine gliding toward the target note, one slot per channel.
struct PitchCorrectionMemory
{
    float correctionGlideFrequency[2] { 440.0f, 440.0f }; // Hz, on the tracker's scale
    float correctionPhase[2] {};                          // cycles in [0, 1)

    // The glide restarts from 440 Hz, not from zero.
    void reset() noexcept { *this = {}; }
};
