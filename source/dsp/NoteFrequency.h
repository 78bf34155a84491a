#pragma once

#include <cmath>

// The equal-tempered note scale the whole engine shares: note 69 is 440 Hz, 12 notes per octave.
inline float frequencyOfNote (int note) noexcept { return 440.0f * std::exp2 ((float) (note - 69) / 12.0f); }

// The fractional note number of a frequency in Hz, on the same scale.
inline float noteNumberOf (float frequency) noexcept { return 69.0f + 12.0f * std::log2 (frequency / 440.0f); }
