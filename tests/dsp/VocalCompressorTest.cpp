#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

using namespace dynamics;
using Inspect = ProcessorInspector<DynamicsTag>;

namespace
{
constexpr double sampleRate = 48000.0;

float decibelsToGain (float dB) { return std::pow (10.0f, dB / 20.0f); }

// A square wave keeps |x| constant, so the peak detector settles on its amplitude exactly.
juce::AudioBuffer<float> makeSquare (int numSamples, float leftAmplitude, float rightAmplitude, int halfPeriod = 24)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        const float sign = (n / halfPeriod) % 2 == 0 ? 1.0f : -1.0f;
        buffer.setSample (0, n, sign * leftAmplitude);
        buffer.setSample (1, n, sign * rightAmplitude);
    }
    return buffer;
}

// The gain of the stage on a settled signal: its output over the output of a twin with the stage off.
// Both pass the same linear DC blocker, which a second of signal has long cleared of the attack.
double settledGain (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference, int ch)
{
    double sum = 0.0;
    const int start = output.getNumSamples() - 4800;
    for (int n = start; n < output.getNumSamples(); ++n)
        sum += (double) output.getSample (ch, n) / reference.getSample (ch, n);
    return sum / 4800.0;
}

// A steady -6 dBFS envelope against the defaults (threshold -18 dB, ratio 2.4, mix 65 %): 12 dB over,
// 12 - 12 / 2.4 = 7 dB of reduction on the compressed part, no make-up gain.
const double defaultGainAtMinus6 = 0.35 + 0.65 * std::pow (10.0, -7.0 / 20.0);
} // namespace

TEST (VocalCompressor, DefaultsTurnASteadyMinus6DecibelSignalDownToAboutMinus3Point9)
{
    auto processor = makeIsolated ({ { Param::vocalCompOn, 1.0f } });
    auto bypassed = makeIsolated ({});
    const auto input = makeSquare (48000, decibelsToGain (-6.0f), decibelsToGain (-6.0f));
    const auto output = render (*processor, input);
    const auto reference = render (*bypassed, input);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The envelope sits on the amplitude to float precision; the DC blockers of the two runs
        // round differently by a few 1e-7.
        EXPECT_NEAR (settledGain (output, reference, ch), defaultGainAtMinus6, 2e-6);
        EXPECT_NEAR (20.0 * std::log10 (settledGain (output, reference, ch)), -3.87, 0.005);
    }
}

TEST (VocalCompressor, ChannelsAreNotLinked)
{
    auto processor = makeIsolated ({ { Param::vocalCompOn, 1.0f } });
    auto bypassed = makeIsolated ({});
    // Left 12 dB over the default threshold, right 12 dB under it.
    const auto input = makeSquare (48000, decibelsToGain (-6.0f), decibelsToGain (-30.0f));
    const auto output = render (*processor, input);
    const auto reference = render (*bypassed, input);
    EXPECT_NEAR (settledGain (output, reference, 0), defaultGainAtMinus6, 2e-6);
    // x (1 - mix) + x mix rounds to within a float step or two of x.
    EXPECT_NEAR (settledGain (output, reference, 1), 1.0, 2e-6);
}

TEST (VocalCompressor, RatioOneOrALevelBelowTheThresholdLeavesTheSignalAlone)
{
    struct Case
    {
        const char* name;
        float ratio, threshold, mixPercent, amplitude;
    };
    const Case cases[] = {
        { "ratio 1, far over the threshold", 1.0f, -48.0f, 100.0f, 0.9f },
        { "ratio 1, mix 65 %", 1.0f, -48.0f, 65.0f, 0.9f },
        { "peaks 2 dB under the threshold", 12.0f, -18.0f, 100.0f, decibelsToGain (-20.0f) },
        { "peaks 2 dB under the threshold, mix 30 %", 12.0f, -18.0f, 30.0f, decibelsToGain (-20.0f) },
    };
    const auto input = makeNoise (24000, 5, 1.0f);
    for (const auto& c : cases)
    {
        auto scaled = input;
        scaled.applyGain (c.amplitude);
        auto processor = makeIsolated ({ { Param::vocalCompOn, 1.0f },
                                         { Param::vocalCompRatio, c.ratio },
                                         { Param::vocalCompThreshold, c.threshold },
                                         { Param::vocalCompMix, c.mixPercent },
                                         { Param::vocalCompAttack, 0.5f } });
        auto bypassed = makeIsolated ({});
        const auto output = render (*processor, scaled);
        const auto reference = render (*bypassed, scaled);
        if (c.mixPercent == 100.0f)
        {
            // The gain is exactly 1 and the dry part exactly 0: bit for bit the bypassed signal.
            EXPECT_TRUE (bitIdentical (output, reference)) << c.name;
            continue;
        }
        // x (1 - mix) + x mix rounds three times, at most 1.1e-7 together for |x| up to 0.9. The DC
        // blockers after it keep each differing rounding for about 2400 samples, so the two outputs
        // drift apart by a few 1e-7; a change of gain by 0.001 dB would show as 1e-4.
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < scaled.getNumSamples(); ++n)
                ASSERT_NEAR (output.getSample (ch, n), reference.getSample (ch, n), 2e-6) << c.name << ", sample " << n;
    }
}

TEST (VocalCompressor, MixZeroIsExactlyTheInputWhileTheDetectorRuns)
{
    const Settings settings { { Param::vocalCompOn, 1.0f },
                              { Param::vocalCompThreshold, -48.0f },
                              { Param::vocalCompRatio, 12.0f },
                              { Param::vocalCompMix, 0.0f } };
    auto processor = makeIsolated (settings);
    auto bypassed = makeIsolated ({});
    const auto input = makeNoise (24000, 9, 0.9f);
    EXPECT_TRUE (bitIdentical (render (*processor, input), render (*bypassed, input)));
    for (const float envelope : Inspect::compressorState (*processor))
        EXPECT_GT (envelope, 0.01f);
}

TEST (VocalCompressor, A14MillisecondAttackCovers63PercentOfAStepIn14Milliseconds)
{
    // Mix 100 % and ratio 2: the gain is 10^(-(L - T) / 40), so the envelope can be read back from it.
    const float threshold = -48.0f;
    auto processor = makeIsolated ({ { Param::vocalCompOn, 1.0f },
                                     { Param::vocalCompThreshold, threshold },
                                     { Param::vocalCompRatio, 2.0f },
                                     { Param::vocalCompMix, 100.0f },
                                     { Param::vocalCompAttack, 14.0f } });
    // A step from the cleared envelope to full scale; a constant keeps the level at 1.
    const auto output = render (*processor, makeConstant (1.0f, 4800));
    const auto gain = beforeDcBlocker (output, 0, sampleRate);

    const double samplesPerTimeConstant = 0.014 * sampleRate; // 672
    for (const int samples : { 96, 336, 672, 1344, 2688 })
    {
        const double reductionDb = -20.0 * std::log10 (gain[(size_t) samples - 1]);
        const double envelope = std::pow (10.0, (threshold + 2.0 * reductionDb) / 20.0);
        // Float rounding of the follower and of the read-back stays below 1e-5.
        EXPECT_NEAR (envelope, 1.0 - std::exp (-samples / samplesPerTimeConstant), 1e-4) << samples << " samples";
        if (samples == 672)
        {
            EXPECT_NEAR (envelope, 0.632, 0.001);
        }
    }
}

TEST (VocalCompressor, AfterSilenceTheEnvelopeRestsAtItsFloorAndTheGainIsOne)
{
    auto processor = makeIsolated ({ { Param::vocalCompOn, 1.0f }, { Param::vocalCompRelease, 5.0f } });
    render (*processor, makeNoise (4800, 3, 1.0f));
    const auto silent = render (*processor, makeConstant (0.0f, 48000));
    EXPECT_TRUE (allFinite (silent));
    // The detector level never falls below 1e-7 (-140 dB), so neither does the envelope.
    for (const float envelope : Inspect::compressorState (*processor))
        EXPECT_NEAR (envelope, 1.0e-7f, 1.0e-9f);

    // A signal under the threshold then passes at unity gain from its first sample.
    const auto quiet = makeSine (1000.0, sampleRate, 4800, decibelsToGain (-30.0f));
    auto bypassed = makeIsolated ({});
    render (*bypassed, makeNoise (4800, 3, 1.0f));
    render (*bypassed, makeConstant (0.0f, 48000));
    const auto output = render (*processor, quiet);
    const auto reference = render (*bypassed, quiet);
    for (int n = 0; n < quiet.getNumSamples(); ++n)
        ASSERT_NEAR (output.getSample (0, n), reference.getSample (0, n), 1e-7) << n;
}
