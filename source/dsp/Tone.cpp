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

namespace
{
// The three filter memories of one channel.
struct ToneFilters
{
    float highPass, body, presence;
};

// One sample of one channel through the high-pass and the two band splits.
float toneSample (float x, ToneFilters& f, const ToneMemory& m) noexcept
{
    const float a = m.highPassPole;
    f.highPass = a * f.highPass + (1.0f - a) * x;
    const float highPassed = x - f.highPass;

    f.body = m.bodyPole * f.body + (1.0f - m.bodyPole) * highPassed;
    const float lowBand = f.body;

    f.presence = m.presencePole * f.presence + (1.0f - m.presencePole) * highPassed;
    const float highBand = highPassed - f.presence;

    // At 0 dB both added bands are multiplied by exactly 0, leaving the plain high-pass.
    return highPassed + m.bodyWeight * lowBand + m.presenceWeight * highBand;
}

// Brings the poles and band weights up to date with one frame's controls.
void refreshTone (ToneMemory& m, const ToneMemory::Controls& toneControls) noexcept
{
    if (m.holds (toneControls))
        return;
    const float sampleRate = toneControls.sampleRate;
    m.lastControls = toneControls;
    const float cutoff = juce::jlimit (20.0f, 300.0f, toneControls.highPass);
    m.highPassPole = laneMath::exp (-twoPi * cutoff / sampleRate);
    m.bodyPole = laneMath::exp (-bodyRadiansPerSecond / sampleRate);
    m.presencePole = laneMath::exp (-presenceRadiansPerSecond / sampleRate);
    m.bodyWeight = 0.55f * (laneMath::exp10 (juce::jlimit (-12.0f, 12.0f, toneControls.body) / 20.0f) - 1.0f);
    m.presenceWeight = 0.5f * (laneMath::exp10 (juce::jlimit (-12.0f, 12.0f, toneControls.presence) / 20.0f) - 1.0f);
}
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

    const auto controlsOf = [&] (int i) -> ToneMemory::Controls
    {
        return { controlAt (i, Param::toneHighPass), controlAt (i, Param::toneBody), controlAt (i, Param::tonePresence),
                 sampleRate };
    };
    const auto filtersOf = [&] (int ch) -> ToneFilters {
        return { m.toneHighPassLowpass[ch], m.toneBodyLowpass[ch], m.tonePresenceLowpass[ch] };
    };
    const auto keep = [&] (int ch, const ToneFilters& f)
    {
        m.toneHighPassLowpass[ch] = f.highPass;
        m.toneBodyLowpass[ch] = f.body;
        m.tonePresenceLowpass[ch] = f.presence;
    };

    // Settled controls (the stage is then on for the whole chunk): one look at them, and each
    // channel's filters run through the chunk in registers.
    if (heldOverChunk (Param::toneOn) && heldOverChunk (Param::toneHighPass) && heldOverChunk (Param::toneBody) &&
        heldOverChunk (Param::tonePresence))
    {
        refreshTone (m, controlsOf (0));
        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            auto f = filtersOf (ch);
            float* const x = chunk.signal[(size_t) ch].data();
            for (int i = 0; i < chunk.length; ++i)
                x[i] = toneSample (x[i], f, m);
            keep (ch, f);
        }
        return;
    }

    for (int i = 0; i < chunk.length; ++i)
    {
        if (controlAt (i, Param::toneOn) <= gate)
            continue;
        refreshTone (m, controlsOf (i));
        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            auto f = filtersOf (ch);
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            x = toneSample (x, f, m);
            keep (ch, f);
        }
    }
}
