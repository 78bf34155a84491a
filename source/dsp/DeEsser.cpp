// De-esser: splits off the band above a chosen frequency, follows its level and turns only that band
// down by the amount it exceeds the threshold, scaled by the amount control. Listen plays the band alone.
#include "../PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

float OrvellaAudioProcessor::processDeEsser (float x, int ch) noexcept
{
    // The on-switch fades the amount, so switching off fades the reduction out over the 20 ms
    // smoothing before the stage stops. Listen, read once per block, keeps the stage running.
    const float amount = controls[Param::deEsserAmount] * controls[Param::deEsserOn];
    const float mix = controls[Param::deEsserMix];
    const bool listen = block.deEsserListen;
    if (! listen && (amount < 0.001f || mix < 0.001f))
        return x;

    auto& m = deEsserMemory;
    const float sampleRate = block.sampleRate;

    DeEsserMemory::Controls splitControls;
    splitControls.split = controls[Param::deEsserFreq];
    splitControls.sampleRate = sampleRate;
    if (! m.holds (splitControls))
    {
        m.lastControls = splitControls;
        const float split = juce::jlimit (2500.0f, 12000.0f, splitControls.split);
        m.splitPole = m.splitCoefficient (-twoPi * split / sampleRate);
        // 2 ms attack, 60 ms release.
        m.attackPole = m.attackCoefficient (-1.0f / (0.002f * sampleRate));
        m.releasePole = m.releaseCoefficient (-1.0f / (0.06f * sampleRate));
    }

    const float c = m.splitPole;
    m.deEsserLowpass[ch] = c * m.deEsserLowpass[ch] + (1.0f - c) * x;
    const float low = m.deEsserLowpass[ch];
    const float band = x - low;

    const float level = std::abs (band);
    float& envelope = m.deEsserEnvelope[ch];
    const float k = level > envelope ? m.attackPole : m.releasePole;
    envelope = k * envelope + (1.0f - k) * level;

    if (listen)
        return band;

    // Each dB of band level over the threshold is removed in proportion to the amount: at 100 % the
    // band is held at the threshold. The low part is never changed.
    // A steady envelope (a held level, or silence resting on the floor) reuses the last logarithm,
    // and an envelope clearly below the threshold needs none: 0.01 dB is thousands of times the
    // rounding of the logarithm, so there the excess could only have come out as 0, bit for bit.
    const float floored = std::max (envelope, 1.0e-6f);
    const float threshold = controls[Param::deEsserThreshold];
    float excessDb = 0.0f;
    if (floored >= m.belowThreshold ((threshold - 0.01f) / 20.0f))
        excessDb = std::max (20.0f * m.envelopeLog[ch](floored) - threshold, 0.0f);
    const float reductionDb = juce::jlimit (0.0f, 1.0f, amount) * excessDb;
    // 10^(-0/20) is exactly 1, so the call is skipped below the threshold.
    const float gain = reductionDb == 0.0f ? 1.0f : m.gain[ch](-reductionDb / 20.0f);
    const float processed = low + band * gain;

    const float wet = juce::jlimit (0.0f, 1.0f, mix);
    return x * (1.0f - wet) + processed * wet;
}
