// Robot voice: a sine at the MIDI target frequency, shaped by the magnitude of each sample.
#include "../PluginProcessor.h"

#include <cmath>

float OrvellaAudioProcessor::processRobot (float x, int ch) noexcept
{
    const float r = controls[Param::robot];
    if (r < 0.01f)
        return x;

    auto& m = robotMemory;
    float f = midiTargetFrequency; // the last note-on's frequency once its note is released
    if (midiTargetNote >= 0)
    {
        if (midiTargetNote != m.cachedNote)
        {
            m.cachedNote = midiTargetNote;
            m.cachedNoteFrequency = 440.0f * std::exp2 ((float) (midiTargetNote - 69) / 12.0f);
        }
        f = m.cachedNoteFrequency;
    }

    float& phase = m.robotPhase[ch];
    phase += f / block.sampleRate;
    if (phase >= 1.0f)
        phase -= 1.0f;

    return x * (1.0f - r) + r * std::abs (x) * std::sin (juce::MathConstants<float>::twoPi * phase);
}
