// Pitch shift: one read head moving at the transposition ratio through a circular buffer.
// No window and no crossfade: the output jumps each time the read head laps the write head.
#include "../PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pitchGate = 0.01f; // semitones; below it the stage passes the voice on untouched

bool pitchGateOpen (float pitch) noexcept { return std::abs (pitch) >= pitchGate; }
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
    const bool silent = restsOnSilence();
    if (silent && m.atRest (chunk.numChannels))
    {
        int written = 0;
        for (int i = 0; i < chunk.length; ++i)
        {
            const float pitch = controlAt (i, Param::pitch);
            if (! pitchGateOpen (pitch))
                continue;
            const float ratio = m.ratioFor (pitch);
            for (int ch = 0; ch < chunk.numChannels; ++ch)
                m.shiftReadPosition[ch] = PitchShiftMemory::advanced (m.shiftReadPosition[ch], ratio);
            ++written;
        }
        for (int ch = 0; ch < chunk.numChannels; ++ch)
            m.shiftWriteIndex[ch] = (m.shiftWriteIndex[ch] + written) % length;
        markResting (pitchShiftRests);
        return;
    }

    int written = 0;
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

            const float p = m.shiftReadPosition[ch];
            const int i0 = (int) p;
            const int i1 = (i0 + 1) % length;
            m.shiftReadPosition[ch] = PitchShiftMemory::advanced (p, ratio);

            // Interpolated at the position before the advance.
            x = buffer[i0] + (p - (float) i0) * (buffer[i1] - buffer[i0]);
            m.shiftWriteIndex[ch] = (w + 1) % length;
        }
    }

    // What was written is the stage's input: +0 throughout when the chunk came in silent.
    if (written > 0)
        for (int ch = 0; ch < chunk.numChannels; ++ch)
            m.silentWrites[ch] = silent ? std::min (length, m.silentWrites[ch] + written) : 0;
}
