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

// The gain 10^(-reduction / 20) of every slot of the running frames. 10^(-0/20) is exactly 1, so a
// slot without reduction gets 1 with no call; the others share one 10^x call.
template <std::size_t frames, std::size_t slots, typename ReductionOfSlot>
void gainsFromReductions (const std::array<bool, frames>& running, int length, int numChannels,
                          ReductionOfSlot reductionOfSlot, std::array<float, slots>& arguments,
                          std::array<int, slots>& slotOf, std::array<float, slots>& gain) noexcept
{
    int count = 0;
    for (int i = 0; i < length; ++i)
    {
        if (! running[(std::size_t) i])
            continue;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const int slot = 2 * i + ch;
            const float reductionDb = reductionOfSlot (slot);
            gain[(std::size_t) slot] = 1.0f;
            if (reductionDb != 0.0f)
            {
                arguments[(std::size_t) count] = -reductionDb / 20.0f;
                slotOf[(std::size_t) count++] = slot;
            }
        }
    }
    laneMath::exp10 (arguments.data(), arguments.data(), count);
    for (int k = 0; k < count; ++k)
        gain[(std::size_t) slotOf[(std::size_t) k]] = arguments[(std::size_t) k];
}
