// Tone: a one-pole high-pass against rumble, then two one-pole splits of the high-passed signal whose
// low band (below 240 Hz, body) and high band (above 3600 Hz, presence) are scaled and added back.
#include "../PluginProcessor.h"
#include "LaneMath.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float bodyRadiansPerSecond = 1507.9645f;     // 2π · 240 Hz
constexpr float presenceRadiansPerSecond = 22619.467f; // 2π · 3600 Hz

} // namespace

void OrvellaAudioProcessor::processTone() noexcept
{
    // A hard switch on the smoothed value: on at the next sample, off once it has decayed below 1e-4
    // (about 0.184 s, 20 ms times ln 10000). While off the memories keep their values.
    constexpr float gate = 0.0001f;
    if (heldOverChunk (Param::toneOn) && controlAt (0, Param::toneOn) <= gate)
        return;

    auto& m = toneMemory;
    const float sampleRate = block.sampleRate;

    // Silence through filters at +0 leaves them there, and the bands added back are +0 or -0, which
    // added to the +0 of the high-pass give +0.
    if (restsOnSilence() && m.atRest (chunk.numChannels))
    {
        markResting (toneRests);
        return;
    }

    for (int i = 0; i < chunk.length; ++i)
    {
        const float* const frameControls = chunkControls[(size_t) i].smoothed.data();
        if (frameControls[Param::toneOn] <= gate)
            continue;

        ToneMemory::Controls toneControls;
        toneControls.highPass = frameControls[Param::toneHighPass];
        toneControls.body = frameControls[Param::toneBody];
        toneControls.presence = frameControls[Param::tonePresence];
        toneControls.sampleRate = sampleRate;
        if (! m.holds (toneControls))
        {
            m.lastControls = toneControls;
            const float cutoff = juce::jlimit (20.0f, 300.0f, toneControls.highPass);
            m.highPassPole = laneMath::exp (-twoPi * cutoff / sampleRate);
            m.bodyPole = laneMath::exp (-bodyRadiansPerSecond / sampleRate);
            m.presencePole = laneMath::exp (-presenceRadiansPerSecond / sampleRate);
            m.bodyWeight = 0.55f * (laneMath::exp10 (juce::jlimit (-12.0f, 12.0f, toneControls.body) / 20.0f) - 1.0f);
            m.presenceWeight =
                0.5f * (laneMath::exp10 (juce::jlimit (-12.0f, 12.0f, toneControls.presence) / 20.0f) - 1.0f);
        }

        const float a = m.highPassPole;
        const float bodyPole = m.bodyPole;
        const float presencePole = m.presencePole;
        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            m.toneHighPassLowpass[ch] = a * m.toneHighPassLowpass[ch] + (1.0f - a) * x;
            const float highPassed = x - m.toneHighPassLowpass[ch];

            m.toneBodyLowpass[ch] = bodyPole * m.toneBodyLowpass[ch] + (1.0f - bodyPole) * highPassed;
            const float lowBand = m.toneBodyLowpass[ch];

            m.tonePresenceLowpass[ch] = presencePole * m.tonePresenceLowpass[ch] + (1.0f - presencePole) * highPassed;
            const float highBand = highPassed - m.tonePresenceLowpass[ch];

            // At 0 dB both added bands are multiplied by exactly 0, leaving the plain high-pass.
            x = highPassed + m.bodyWeight * lowBand + m.presenceWeight * highBand;
        }
    }
}
