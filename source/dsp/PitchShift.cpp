// Pitch shift: one read head moving at the transposition ratio through a circular buffer.
// No window and no crossfade: the output jumps each time the read head laps the write head.
#include "../PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float pitchGate = 0.01f; // semitones; below it the stage passes the voice on untouched

bool pitchGateOpen (float pitch) noexcept { return std::abs (pitch) >= pitchGate; }

std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}
} // namespace

void OrvellaAudioProcessor::processPitchShift() noexcept
{
    auto& m = pitchShiftMemory;
    constexpr int length = PitchShiftMemory::bufferLength;

    if (heldOverChunk (Param::pitch) && ! pitchGateOpen (controlAt (0, Param::pitch)))
        return;

    // Silence written into buffers that hold +0 everywhere leaves them so, and the head reads +0
    // wherever it is: both neighbours hold +0, their difference is +0, the fraction (p - i0) is
    // finite and not negative, so the interpolation is +0 + +0 = +0. Only the heads move on.
    if (m.atRest (chunk.numChannels) && restsOnSilence())
    {
        // Both channels' read heads side by side in locals; only the chunk's channels are kept.
        float position[2] { m.shiftReadPosition[0], m.shiftReadPosition[1] };
        const auto advanceHeads = [&position] (float ratio)
        {
            position[0] = PitchShiftMemory::advanced (position[0], ratio);
            position[1] = PitchShiftMemory::advanced (position[1], ratio);
        };
        int written = 0;
        if (heldOverChunk (Param::pitch))
        {
            const float ratio = m.ratioFor (controlAt (0, Param::pitch));
            for (; written < chunk.length; ++written)
                advanceHeads (ratio);
        }
        else
            for (int i = 0; i < chunk.length; ++i)
            {
                const float pitch = controlAt (i, Param::pitch);
                if (! pitchGateOpen (pitch))
                    continue;
                advanceHeads (m.ratioFor (pitch));
                ++written;
            }
        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            m.shiftReadPosition[ch] = position[ch];
            m.shiftWriteIndex[ch] = (m.shiftWriteIndex[ch] + written) % length;
        }
        markResting (pitchShiftRests);
        return;
    }

    int written = 0;
    std::uint32_t writtenBits[2] {}; // all the bits written into each channel's buffer, ORed
    for (int i = 0; i < chunk.length; ++i)
    {
        const float pitch = controlAt (i, Param::pitch); // semitones
        if (! pitchGateOpen (pitch))
            continue;
        const float ratio = m.ratioFor (pitch);
        ++written;

        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            float* buffer = m.shiftBuffer[ch];
            const int w = m.shiftWriteIndex[ch];
            buffer[w] = x;
            writtenBits[ch] |= bitsOf (x);

            const float p = m.shiftReadPosition[ch];
            const int i0 = (int) p;
            const int i1 = (i0 + 1) % length;
            m.shiftReadPosition[ch] = PitchShiftMemory::advanced (p, ratio);

            // Interpolated at the position before the advance.
            x = buffer[i0] + (p - (float) i0) * (buffer[i1] - buffer[i0]);
            m.shiftWriteIndex[ch] = (w + 1) % length;
        }
    }

    if (written > 0)
        for (int ch = 0; ch < chunk.numChannels; ++ch)
            m.silentWrites[ch] = writtenBits[ch] == 0 ? std::min (length, m.silentWrites[ch] + written) : 0;
}
