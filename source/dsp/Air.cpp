// Air: an adaptive two-band exciter. Each band is saturated, and its added harmonics are
// weighted down when the band is already loud.
#include "../PluginProcessor.h"

#include <algorithm>
#include <cmath>

float OrvellaAudioProcessor::processAir (float x, int ch) noexcept
{
    const float amount = controls[Param::air] * controls[Param::airOn];
    const float mix = controls[Param::airMix];
    if (amount < 0.001f || mix < 0.001f)
        return x;

    const float detail = juce::jlimit (0.0f, 1.0f, controls[Param::airDetail]);
    const float smooth = juce::jlimit (0.0f, 1.0f, controls[Param::airSmooth]);
    auto& m = airMemory;

    // Band split: both bands are high-passed copies of x, the lower one reaching further down.
    const float lowCutoff = 1600.0f + 1000.0f * amount;
    const float highCutoff = 5200.0f + 3000.0f * amount;
    const float aLow = m.lowCoefficient (-juce::MathConstants<float>::twoPi * lowCutoff / block.sampleRate);
    const float aHigh = m.highCoefficient (-juce::MathConstants<float>::twoPi * highCutoff / block.sampleRate);
    m.airLowpassLow[ch] = aLow * m.airLowpassLow[ch] + (1.0f - aLow) * x;
    m.airLowpassHigh[ch] = aHigh * m.airLowpassHigh[ch] + (1.0f - aHigh) * x;
    const float h1 = x - m.airLowpassLow[ch];
    const float h2 = x - m.airLowpassHigh[ch];

    m.airEnvelopeHigh[ch] = std::max (0.9975f * m.airEnvelopeHigh[ch], std::abs (h2));
    m.airEnvelopeLow[ch] = std::max (0.9965f * m.airEnvelopeLow[ch], std::abs (h1));

    // A band that is already loud gets only the fixed part of its weight; detail tilts the
    // balance towards the upper band. The envelopes are never negative, so a weight can only
    // fall to zero; the low weight stays below 0.74 and the high weight above zero.
    const float gHigh = std::max (1.0f - 9.0f * m.airEnvelopeHigh[ch], 0.0f);
    const float gLow = std::max (1.0f - 7.5f * m.airEnvelopeLow[ch], 0.0f);
    const float wHigh = amount * (0.28f + 0.65f * gHigh) * (0.72f + 0.66f * detail);
    const float wLow = amount * (0.2f + 0.42f * gLow) * (1.18f - 0.40f * detail);
    m.airGainHigh[ch] = 0.995f * m.airGainHigh[ch] + 0.005f * std::min (wHigh, 1.2f);
    m.airGainLow[ch] = 0.995f * m.airGainLow[ch] + 0.005f * wLow;

    // Saturated bands with their linear part taken out: what remains is mostly added harmonics.
    const float k1 = 1.0f + 2.8f * amount;
    const float r1 = m.lowSaturator[ch](k1 * h1) / k1 - 0.58f * h1;
    const float k2 = 1.0f + 5.2f * amount;
    const float r2 = m.highSaturator[ch](k2 * h2) / k2 - 0.42f * h2;

    // Smooth softens the added harmonics with a second, gentler saturation.
    const float s1 = 1.0f + 1.5f * smooth;
    const float u1 = r1 + smooth * (m.lowSoftener[ch](s1 * r1) / s1 - r1);
    const float s2 = 1.0f + 2.8f * smooth;
    const float u2 = r2 + smooth * (m.highSoftener[ch](s2 * r2) / s2 - r2);

    // The last factor trims the level rise that the added bands cause.
    const float wet =
        (x + m.airGainLow[ch] * u1 + (1.0f - 0.58f * smooth) * m.airGainHigh[ch] * u2) * (1.0f - 0.09f * amount);

    const float mc = juce::jlimit (0.0f, 1.0f, mix);
    return x * (1.0f - mc) + wet * mc;
}
