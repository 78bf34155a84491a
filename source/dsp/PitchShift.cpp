// Pitch shift: one read head moving at the transposition ratio through a circular buffer.
// No window and no crossfade: the output jumps each time the read head laps the write head.
#include "../PluginProcessor.h"

#include <cmath>

void OrvellaAudioProcessor::processPitchShift() noexcept
{
    auto& m = pitchShiftMemory;
    constexpr int length = PitchShiftMemory::bufferLength;
    constexpr float lengthF = (float) length;

    for (int i = 0; i < chunk.length; ++i)
    {
        const float pitch = chunkControls[(size_t) i].smoothed[Param::pitch]; // semitones
        if (std::abs (pitch) < 0.01f)
            continue;

        if (! sameBits (pitch, m.cachedPitch))
        {
            m.cachedPitch = pitch;
            m.cachedRatio = std::exp2 (pitch / 12.0f);
        }
        const float ratio = m.cachedRatio;

        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            float* buffer = m.shiftBuffer[ch];
            const int w = m.shiftWriteIndex[ch];
            buffer[w] = x;

            const float p = m.shiftReadPosition[ch];
            const int i0 = (int) p;
            const int i1 = (i0 + 1) % length;

            float next = p + ratio;
            while (next >= lengthF)
                next -= lengthF;
            while (next < 0.0f)
                next += lengthF;
            m.shiftReadPosition[ch] = next;

            // Interpolated at the position before the advance.
            x = buffer[i0] + (p - (float) i0) * (buffer[i1] - buffer[i0]);
            m.shiftWriteIndex[ch] = (w + 1) % length;
        }
    }
}
