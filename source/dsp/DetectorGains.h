#pragma once

#include "LaneMath.h"

#include <algorithm>
#include <array>
#include <cstddef>

// The two steps the compressor and the de-esser share once their envelopes have been followed over
// a chunk. A slot is 2 * frame + channel; `arguments` and `slotOf` are the stage's scratch arrays.

// The level in dB over each frame's threshold, for the `count` slots whose floored envelopes were
// gathered in `arguments` (one log10 call). The other slots keep what they hold.
template <std::size_t slots, typename ThresholdOfFrame>
void decibelsOverThreshold (std::array<float, slots>& arguments, const std::array<int, slots>& slotOf, int count,
                            ThresholdOfFrame thresholdOfFrame, std::array<float, slots>& overDb) noexcept
{
    laneMath::log10 (arguments.data(), arguments.data(), count);
    for (int k = 0; k < count; ++k)
    {
        const int slot = slotOf[(std::size_t) k];
        overDb[(std::size_t) slot] = std::max (20.0f * arguments[(std::size_t) k] - thresholdOfFrame (slot / 2), 0.0f);
    }
}

// The gain 10^(-reduction / 20) of every slot of the running frames, from the reduction in dB of
// every slot of the chunk (2 * length of them, those of frames that do not run included). The
// exponents are worked out for all slots in one plain pass, which vectorises its divisions.
// 10^(-0/20) is exactly 1, so a slot without reduction gets 1 with no call; the others share one
// 10^x call.
template <std::size_t frames, std::size_t slots>
void gainsFromReductions (const std::array<bool, frames>& running, int length, int numChannels,
                          const std::array<float, slots>& reductionDb, std::array<float, slots>& arguments,
                          std::array<int, slots>& slotOf, std::array<float, slots>& gain) noexcept
{
    std::array<float, slots> exponent;
    for (int slot = 0; slot < 2 * length; ++slot)
        exponent[(std::size_t) slot] = -reductionDb[(std::size_t) slot] / 20.0f;

    int count = 0;
    for (int i = 0; i < length; ++i)
    {
        if (! running[(std::size_t) i])
            continue;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto slot = (std::size_t) (2 * i + ch);
            gain[slot] = 1.0f;
            arguments[(std::size_t) count] = exponent[slot];
            slotOf[(std::size_t) count] = (int) slot;
            count += reductionDb[slot] != 0.0f ? 1 : 0;
        }
    }
    laneMath::exp10 (arguments.data(), arguments.data(), count);
    for (int k = 0; k < count; ++k)
        gain[(std::size_t) slotOf[(std::size_t) k]] = arguments[(std::size_t) k];
}
