// Robot voice: a sine at the MIDI target frequency, shaped by the magnitude of each sample.
#include "../PluginProcessor.h"
#include "LaneMath.h"

#include <cmath>

// The phase recursion runs first and gathers the sine's arguments of the chunk, both channels, for
// one array call; the blend follows.
void OrvellaAudioProcessor::processRobot() noexcept
{
    auto& m = robotMemory;
    const int numChannels = chunk.numChannels;
    // The frequency of the held note, or of the last note-on once its note is released: MIDI input
    // sets both together, and the target changes only between blocks.
    const float increment = midiTargetFrequency / block.sampleRate;

    // The running frames' slots in order, each frame's channels together.
    std::array<bool, chunkLength> running {};
    std::array<float, 2 * chunkLength> sine;
    int count = 0;

    for (int i = 0; i < chunk.length; ++i)
    {
        if (chunkControls[(size_t) i].smoothed[Param::robot] < 0.01f)
            continue;
        running[(size_t) i] = true;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& phase = m.robotPhase[ch];
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;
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
        const float r = chunkControls[(size_t) i].smoothed[Param::robot];
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            x = x * (1.0f - r) + r * std::abs (x) * sine[(size_t) k++];
        }
    }
}
