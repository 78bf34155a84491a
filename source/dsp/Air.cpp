// Air: an adaptive two-band exciter. Each band is saturated, and its added harmonics are
// weighted down when the band is already loud.
#include "../PluginProcessor.h"
#include "ChunkSaturation.h"
#include "LaneMath.h"
#include "SameBits.h"

#include <algorithm>
#include <cmath>

namespace
{
// The controls of one frame as the stage uses them.
struct AirFrame
{
    float amount, mix, detail, smooth;

    bool running() const noexcept { return ! (amount < 0.001f || mix < 0.001f); }
};

AirFrame airFrame (const float* controls) noexcept
{
    return { controls[Param::air] * controls[Param::airOn], controls[Param::airMix],
             juce::jlimit (0.0f, 1.0f, controls[Param::airDetail]),
             juce::jlimit (0.0f, 1.0f, controls[Param::airSmooth]) };
}

struct BandWeights
{
    float low, high;
};

// A band that is already loud gets only the fixed part of its weight; detail tilts the balance
// towards the upper band. The envelopes are never negative, so a weight can only fall to zero; the
// low weight stays below 0.74 and the high weight above zero (it is capped at 1.2).
BandWeights bandWeights (const AirFrame& f, float envelopeLow, float envelopeHigh) noexcept
{
    const float gHigh = std::max (1.0f - 9.0f * envelopeHigh, 0.0f);
    const float gLow = std::max (1.0f - 7.5f * envelopeLow, 0.0f);
    const float wHigh = f.amount * (0.28f + 0.65f * gHigh) * (0.72f + 0.66f * f.detail);
    const float wLow = f.amount * (0.2f + 0.42f * gLow) * (1.18f - 0.40f * f.detail);
    return { wLow, std::min (wHigh, 1.2f) };
}

// The band weights follow their targets with a 200-sample time constant.
float glidedWeight (float weight, float target) noexcept { return 0.995f * weight + 0.005f * target; }

// A one-pole coefficient e^exponent, made again only when the exponent changes its bits.
float coefficientFor (float exponent, float& rememberedExponent, float& coefficient) noexcept
{
    if (! sameBits (exponent, rememberedExponent))
    {
        rememberedExponent = exponent;
        coefficient = laneMath::exp (exponent);
    }
    return coefficient;
}
} // namespace

// In three passes over the chunk, since each round of saturators needs the one before: the filters,
// followers and band weights run frame by frame and gather the band saturators' arguments; one
// vector call saturates them all; the softeners' arguments follow, with a second call; the last pass
// mixes. Each frame and channel the stage runs on has two slots per round: low band, high band.
void OrvellaAudioProcessor::processAir() noexcept
{
    if (heldOverChunk (Param::air) && heldOverChunk (Param::airOn) && heldOverChunk (Param::airMix) &&
        ! airFrame (chunkControls[0].smoothed.data()).running())
        return;

    const int channels = chunk.numChannels;
    float* const values = saturatorValues.data();
    auto& m = airMemory;

    // Silence through band splits and followers at +0 leaves them there, every band and saturator
    // gives +0, and so does the mix. The band weights still glide towards their targets for empty
    // bands: the stage rests once, with held controls, one more step leaves them as they are.
    if (restsOnSilence() && heldOverChunk (Param::air) && heldOverChunk (Param::airOn) &&
        heldOverChunk (Param::airMix) && heldOverChunk (Param::airDetail) && m.splitsAtRest (channels))
    {
        const auto f = airFrame (chunkControls[0].smoothed.data());
        const auto weights = bandWeights (f, 0.0f, 0.0f);
        bool settled = true;
        for (int ch = 0; ch < channels; ++ch)
            settled = settled && sameBits (glidedWeight (m.airGainLow[ch], weights.low), m.airGainLow[ch]) &&
                      sameBits (glidedWeight (m.airGainHigh[ch], weights.high), m.airGainHigh[ch]);
        if (settled)
        {
            markResting (airRests);
            return;
        }
    }

    int count = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        const auto f = airFrame (chunkControls[(size_t) i].smoothed.data());
        if (! f.running())
            continue;
        const float amount = f.amount;

        // Band split: both bands are high-passed copies of x, the lower one reaching further down.
        const float lowCutoff = 1600.0f + 1000.0f * amount;
        const float highCutoff = 5200.0f + 3000.0f * amount;
        const float aLow = coefficientFor (-juce::MathConstants<float>::twoPi * lowCutoff / block.sampleRate,
                                           m.lowExponent, m.lowCoefficient);
        const float aHigh = coefficientFor (-juce::MathConstants<float>::twoPi * highCutoff / block.sampleRate,
                                            m.highExponent, m.highCoefficient);
        const float k1 = 1.0f + 2.8f * amount;
        const float k2 = 1.0f + 5.2f * amount;

        for (int ch = 0; ch < channels; ++ch)
        {
            const float x = chunk.signal[(size_t) ch][(size_t) i];
            m.airLowpassLow[ch] = aLow * m.airLowpassLow[ch] + (1.0f - aLow) * x;
            m.airLowpassHigh[ch] = aHigh * m.airLowpassHigh[ch] + (1.0f - aHigh) * x;
            const float h1 = x - m.airLowpassLow[ch];
            const float h2 = x - m.airLowpassHigh[ch];

            m.airEnvelopeHigh[ch] = std::max (0.9975f * m.airEnvelopeHigh[ch], std::abs (h2));
            m.airEnvelopeLow[ch] = std::max (0.9965f * m.airEnvelopeLow[ch], std::abs (h1));

            const auto weights = bandWeights (f, m.airEnvelopeLow[ch], m.airEnvelopeHigh[ch]);
            m.airGainHigh[ch] = glidedWeight (m.airGainHigh[ch], weights.high);
            m.airGainLow[ch] = glidedWeight (m.airGainLow[ch], weights.low);

            const auto slot = (size_t) count;
            bandLow[slot] = h1;
            bandHigh[slot] = h2;
            bandGainLow[slot] = m.airGainLow[ch];
            bandGainHigh[slot] = m.airGainHigh[ch];
            values[2 * slot] = k1 * h1;
            values[2 * slot + 1] = k2 * h2;
            ++count;
        }
    }
    saturateInPlace (values, 2 * count);

    // Saturated bands with their linear part taken out: what remains is mostly added harmonics.
    // Smooth then softens the added harmonics with a second, gentler saturation.
    count = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        const auto f = airFrame (chunkControls[(size_t) i].smoothed.data());
        if (! f.running())
            continue;
        const float k1 = 1.0f + 2.8f * f.amount;
        const float k2 = 1.0f + 5.2f * f.amount;
        const float s1 = 1.0f + 1.5f * f.smooth;
        const float s2 = 1.0f + 2.8f * f.smooth;
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto slot = (size_t) count++;
            const float r1 = values[2 * slot] / k1 - 0.58f * bandLow[slot];
            const float r2 = values[2 * slot + 1] / k2 - 0.42f * bandHigh[slot];
            bandLow[slot] = r1;
            bandHigh[slot] = r2;
            values[2 * slot] = s1 * r1;
            values[2 * slot + 1] = s2 * r2;
        }
    }
    saturateInPlace (values, 2 * count);

    count = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        const auto f = airFrame (chunkControls[(size_t) i].smoothed.data());
        if (! f.running())
            continue;
        const float amount = f.amount, smooth = f.smooth;
        const float s1 = 1.0f + 1.5f * smooth;
        const float s2 = 1.0f + 2.8f * smooth;
        const float mc = juce::jlimit (0.0f, 1.0f, f.mix);
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto slot = (size_t) count++;
            const float r1 = bandLow[slot], r2 = bandHigh[slot];
            const float u1 = r1 + smooth * (values[2 * slot] / s1 - r1);
            const float u2 = r2 + smooth * (values[2 * slot + 1] / s2 - r2);

            // The last factor trims the level rise that the added bands cause.
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            const float wet = (x + bandGainLow[slot] * u1 + (1.0f - 0.58f * smooth) * bandGainHigh[slot] * u2) *
                              (1.0f - 0.09f * amount);
            x = x * (1.0f - mc) + wet * mc;
        }
    }
}
