// Robot voice: a sine at the MIDI target frequency, shaped by the magnitude of each sample.
#include "../PluginProcessor.h"
#include "LaneMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float robotGate = 0.01f; // below it the stage passes the voice on untouched

// The oscillator's phase one sample on.
void advancePhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}
} // namespace

// The phase recursion runs first and gathers the sine's arguments of the chunk, both channels, for
// one array call; the blend follows.
void OrvellaAudioProcessor::processRobot() noexcept
{
    auto& m = robotMemory;
    const int numChannels = chunk.numChannels;
    // The frequency of the held note, or of the last note-on once its note is released: MIDI input
    // sets both together, and the target changes only between blocks.
    const float increment = midiTargetFrequency / block.sampleRate;

    if (heldOverChunk (Param::robot) && controlAt (0, Param::robot) < robotGate)
        return;

    // On +0 the blend x (1 - r) + r |x| sin gives +0 whatever the sine: x (1 - r) is +0 for r <= 1,
    // r |x| is +0, so the sum is +0 + (+-0) = +0. The sine and the blend can go; only the phases
    // move on, frame by frame as running them would.
    if (restsOnSilence())
    {
        int frames = 0;
        bool atMostOne = true;
        for (int i = 0; i < chunk.length; ++i)
        {
            const float r = controlAt (i, Param::robot);
            if (r < robotGate)
                continue;
            ++frames;
            atMostOne = atMostOne && r <= 1.0f;
        }
        // A fraction of at most 100 % smooths to at most 1, so this always holds; beyond 1, x (1 - r)
        // would be -0 and the sum -0 where the sine is negative.
        if (atMostOne)
        {
            // Both channels side by side in locals; only the chunk's channels are kept.
            float phase[2] { m.robotPhase[0], m.robotPhase[1] };
            for (int i = 0; i < frames; ++i)
            {
                advancePhase (phase[0], increment);
                advancePhase (phase[1], increment);
            }
            std::copy_n (phase, numChannels, m.robotPhase);
            markResting (robotRests);
            return;
        }
    }

    // The running frames' slots in order, each frame's channels together.
    std::array<bool, chunkLength> running {};
    std::array<float, 2 * chunkLength> sine;
    int count = 0;

    for (int i = 0; i < chunk.length; ++i)
    {
        if (controlAt (i, Param::robot) < robotGate)
            continue;
        running[(size_t) i] = true;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& phase = m.robotPhase[ch];
            advancePhase (phase, increment);
            sine[(size_t) count++] = juce::MathConstants<float>::twoPi * phase;
        }
    }
    if (count == 0)
        return;
    laneMath::sin (sine.data(), sine.data(), count);

    int k = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        if (! running[(size_t) i])
            continue;
        const float r = controlAt (i, Param::robot);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            x = x * (1.0f - r) + r * std::abs (x) * sine[(size_t) k++];
        }
    }
}
