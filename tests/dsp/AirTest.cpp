#include "VoiceBranchTestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace branchtest;

namespace
{
double lowCutoff (double amount) { return 1600.0 + 1000.0 * amount; }
double highCutoff (double amount) { return 5200.0 + 3000.0 * amount; }

// The band weights the stage settles to for a band level factor g (1 for a quiet band, 0 for a loud one).
double highWeight (double amount, double detail, double g)
{
    return juce::jlimit (0.0, 1.2, amount * (0.28 + 0.65 * g) * (0.72 + 0.66 * detail));
}
double lowWeight (double amount, double detail, double g)
{
    return juce::jlimit (0.0, 1.2, amount * (0.2 + 0.42 * g) * (1.18 - 0.40 * detail));
}

bool sameBits (const AirMemory& a, const AirMemory& b) { return std::memcmp (&a, &b, sizeof (AirMemory)) == 0; }

juce::AudioBuffer<float> sampleAt (const juce::AudioBuffer<float>& signal, int s)
{
    juce::AudioBuffer<float> one (signal.getNumChannels(), 1);
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        one.setSample (ch, 0, signal.getSample (ch, s));
    return one;
}
} // namespace

TEST (Air, OffPositionsPassTheSignalBitIdenticalAndLeaveTheMemoryAlone)
{
    const auto input = makeNoise (24000, 5, 0.8f);
    const Settings cases[] = {
        { { Param::air, 0.0f } },
        { { Param::air, 70.0f }, { Param::airMix, 0.0f } },
        { { Param::air, 100.0f }, { Param::airOn, 0.0f } },
        { { Param::air, 100.0f }, { Param::airOn, 0.0f }, { Param::airMix, 0.0f } },
    };
    for (const auto& settings : cases)
    {
        auto processor = makeBranchProcessor (settings);
        EXPECT_TRUE (bitIdentical (render (*processor, input), dcBlocked (input))) << describe (settings);
        EXPECT_TRUE (sameBits (InspectBranch::air (*processor), AirMemory {})) << describe (settings);
    }
}

// The stage runs exactly while air * airOn and airMix (both smoothed) are at least 0.001, and its
// memory is frozen, not cleared, once either falls below.
TEST (Air, GateFollowsAmountTimesSwitchAndTheMixAtOneThousandth)
{
    struct Case
    {
        Settings start;
        Param::Index fadedOut;
        int firstFrozen; // 20 ms * ln (start value / 0.001) at 48 kHz, counted from 0
    };
    const Case cases[] = {
        { { { Param::air, 100.0f } }, Param::airOn, 6631 }, // ln 1000 * 960 = 6631.4
        { { { Param::air, 10.0f } }, Param::airOn, 4420 },  // ln 100 * 960 = 4420.9
        { { { Param::air, 70.0f } }, Param::airMix, 6631 },
        { { { Param::air, 50.0f } }, Param::air, 5965 }, // ln 500 * 960 = 5966.0
    };
    const auto noise = makeNoise (9600, 12, 0.5f);
    for (const auto& c : cases)
    {
        auto processor = makeBranchProcessor (c.start);
        render (*processor, makeNoise (4800, 13, 0.5f));
        setParameter (*processor, c.fadedOut, 0.0f);

        const auto& memory = InspectBranch::air (*processor);
        int firstFrozen = -1;
        AirMemory frozen;
        for (int s = 0; s < noise.getNumSamples(); ++s)
        {
            const AirMemory before = memory;
            auto one = sampleAt (noise, s);
            juce::MidiBuffer midi;
            processor->processBlock (one, midi);

            const float amount =
                InspectBranch::smoothed (*processor, Param::air) * InspectBranch::smoothed (*processor, Param::airOn);
            const bool active = amount >= 0.001f && InspectBranch::smoothed (*processor, Param::airMix) >= 0.001f;
            if (active)
                ASSERT_NE (memory.airLowpassLow[0], before.airLowpassLow[0]) << describe (c.start) << "sample " << s;
            else
                ASSERT_TRUE (sameBits (memory, before)) << describe (c.start) << "sample " << s;
            if (! active && firstFrozen < 0)
            {
                firstFrozen = s;
                frozen = memory;
            }
        }
        EXPECT_NEAR (firstFrozen, c.firstFrozen, 2) << describe (c.start);
        EXPECT_NE (frozen.airEnvelopeHigh[1], 0.0f);
        EXPECT_TRUE (sameBits (memory, frozen)) << "frozen, not cleared";
    }
}

// Quiet signals stay in the linear part of every saturation: r1 = 0.42 h1, r2 = 0.58 h2, and the
// band level factors are 1. The stage is then x + wLow 0.42 h1 + (1 - 0.58 smooth) wHigh 0.58 h2,
// trimmed by 1 - 0.09 A: the weights and the detail tilt show as gains over frequency.
TEST (Air, QuietSignalsShowTheBandWeightsOverFrequency)
{
    const std::vector<double> frequencies { 300.0, 3000.0, 12000.0 };
    const int settle = 24000, window = 4800;
    // 1e-5 per tone keeps the envelopes near 3e-5, so the level factors stay within 3e-4 of 1.
    const float amplitude = 1.0e-5f;
    const auto input = makeTones (frequencies, amplitude, settle + window);
    for (double amount : { 0.3, 1.0 })
        for (double detail : { 0.0, 0.5, 1.0 })
            for (double smooth : { 0.0, 1.0 })
            {
                auto processor = makeBranchProcessor ({ { Param::air, (float) amount * 100.0f },
                                                        { Param::airDetail, (float) detail * 100.0f },
                                                        { Param::airSmooth, (float) smooth * 100.0f } });
                const auto output = render (*processor, input);
                for (double f : frequencies)
                {
                    const auto lowBand =
                        lowWeight (amount, detail, 1.0) * 0.42 * highpassResponse (lowCutoff (amount), f);
                    const auto highBand = (1.0 - 0.58 * smooth) * highWeight (amount, detail, 1.0) * 0.58 *
                                          highpassResponse (highCutoff (amount), f);
                    const auto band = 1.0 + lowBand + highBand;
                    const double expected = amplitude * (1.0 - 0.09 * amount) * std::abs (band) * dcBlockerGain (f);
                    EXPECT_NEAR (amplitudeAt (output, 0, settle, window, f) / expected, 1.0, 5.0e-4)
                        << "air " << amount << ", detail " << detail << ", smooth " << smooth << ", " << f << " Hz";
                }
            }
}

// A band whose envelope is above 1/9 (upper) or 1/7.5 (lower) keeps only the fixed part of its
// weight; a quiet band gets the full weight (the upper one limited to 1.2). The smoothed gains
// rise with a 200-sample time constant.
TEST (Air, BandWeightsFallForLoudBandsAndRiseWithA200SampleTimeConstant)
{
    struct Case
    {
        float toneAmplitude;
        double g;
        int samples;
        double rise;
        double tolerance;
    };
    const Case cases[] = {
        { 1.0e-5f, 1.0, 4800, 1.0, 2.0e-4 }, // envelopes near 1e-5: g within 1e-4 of 1
        // 12 kHz at 0.5: envelopes above 0.2, g clamped to 0. The float smoother settles within
        // about half an ulp per step over its 0.005 input share, 100 ulps or 1.2e-5 relative.
        { 0.5f, 0.0, 4800, 1.0, 3.0e-5 },
        { 1.0e-5f, 1.0, 200, 1.0 - std::pow (0.995, 200), 2.0e-4 },
    };
    for (const auto& c : cases)
        for (double amount : { 0.5, 1.0 })
            for (double detail : { 0.0, 1.0 })
            {
                auto processor = makeBranchProcessor (
                    { { Param::air, (float) amount * 100.0f }, { Param::airDetail, (float) detail * 100.0f } });
                render (*processor, makeSine (12000.0, sampleRate, c.samples, c.toneAmplitude));
                const auto& memory = InspectBranch::air (*processor);
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double high = c.rise * highWeight (amount, detail, c.g);
                    const double low = c.rise * lowWeight (amount, detail, c.g);
                    EXPECT_NEAR (memory.airGainHigh[ch], high, c.tolerance * high)
                        << c.toneAmplitude << " at air " << amount << ", detail " << detail << " after " << c.samples;
                    EXPECT_NEAR (memory.airGainLow[ch], low, c.tolerance * low)
                        << c.toneAmplitude << " at air " << amount << ", detail " << detail << " after " << c.samples;
                }
            }
}

// The mix blends the stage input with the wet signal linearly; the wet signal does not depend on it.
TEST (Air, MixBlendsInputAndWetLinearly)
{
    const auto input = makeNoise (24000, 21, 0.6f);
    const Settings base { { Param::air, 80.0f }, { Param::airDetail, 30.0f }, { Param::airSmooth, 60.0f } };
    auto renderWithMix = [&] (float percent)
    {
        auto settings = base;
        settings.push_back ({ Param::airMix, percent });
        auto processor = makeBranchProcessor (settings);
        return render (*processor, input);
    };
    const auto dry = renderWithMix (0.0f);
    const auto wet = renderWithMix (100.0f);
    juce::AudioBuffer<float> difference (wet);
    difference.addFrom (0, 0, dry, 0, 0, dry.getNumSamples(), -1.0f);
    ASSERT_GT (rmsOf (difference, 0), 0.01f) << "the wet signal differs from the input";
    for (float percent : { 25.0f, 50.0f, 90.0f })
    {
        const auto blended = renderWithMix (percent);
        const float m = percent / 100.0f;
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float expected = (1.0f - m) * dry.getSample (ch, i) + m * wet.getSample (ch, i);
                worst = std::max (worst, std::abs (blended.getSample (ch, i) - expected));
            }
        // Rounding of about 1e-7 per sample, carried through the DC blocker's 2400-sample memory.
        EXPECT_LT (worst, 2.0e-5f) << percent << " %";
    }
}

TEST (Air, MonoUsesOnlyTheFirstChannelsMemory)
{
    auto processor = makeBranchProcessor ({ { Param::air, 70.0f } }, 1);
    render (*processor, makeNoise (4800, 4, 0.5f, 1));
    const auto& memory = InspectBranch::air (*processor);
    EXPECT_NE (memory.airLowpassLow[0], 0.0f);
    for (const float* channelOne : { &memory.airLowpassLow[1], &memory.airLowpassHigh[1], &memory.airEnvelopeLow[1],
                                     &memory.airEnvelopeHigh[1], &memory.airGainLow[1], &memory.airGainHigh[1] })
        EXPECT_EQ (*channelOne, 0.0f);
}
