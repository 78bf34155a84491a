#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

using namespace dynamics;
using Inspect = ProcessorInspector<DynamicsTag>;

namespace
{
constexpr double sampleRate = 48000.0;

// A constant plus a tone at half the sample rate: after the split the band is (-1)^n times a constant,
// so its envelope settles exactly, and the constant stays whole in the low part. For a band amplitude
// B at split coefficient c the input needs a Nyquist amplitude B (1 + c) / 2c, of which the low-pass
// keeps (1 - c) / (1 + c).
struct SplitSignal
{
    double offset, nyquist, lowNyquist, band;

    SplitSignal (double bandAmplitude, double c, double constant = 0.2)
        : offset (constant), nyquist (bandAmplitude * (1.0 + c) / (2.0 * c)),
          lowNyquist (nyquist * (1.0 - c) / (1.0 + c)), band (bandAmplitude)
    {
    }

    float at (int n) const { return (float) (offset + (n % 2 == 0 ? nyquist : -nyquist)); }
};

// The constant and the Nyquist amplitude of y over [start, end), an even number of samples.
std::pair<double, double> splitComponents (const std::vector<double>& y, int start, int end)
{
    double constant = 0.0, nyquist = 0.0;
    for (int n = start; n < end; ++n)
    {
        constant += y[(size_t) n];
        nyquist += n % 2 == 0 ? y[(size_t) n] : -y[(size_t) n];
    }
    return { constant / (end - start), nyquist / (end - start) };
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (DeEsser, ListenPlaysTheBandAboveTheSplitEvenWithTheStageOff)
{
    struct Case
    {
        float split;
        double sampleRate;
        Settings extra;
    };
    const Case cases[] = {
        { 2500.0f, 48000.0, {} },
        { 12000.0f, 48000.0, {} },
        { 6500.0f, 48000.0, { { Param::deEsserOn, 1.0f }, { Param::deEsserAmount, 0.0f } } },
        { 6500.0f, 48000.0, { { Param::deEsserOn, 1.0f }, { Param::deEsserMix, 0.0f } } },
        { 12000.0f, 44100.0, {} },
        { 2500.0f, 96000.0, {} },
    };
    for (const auto& c : cases)
    {
        Settings settings { { Param::deEsserListen, 1.0f }, { Param::deEsserFreq, c.split } };
        settings.insert (settings.end(), c.extra.begin(), c.extra.end());
        auto processor = makeIsolated (settings, c.sampleRate);
        const auto output = render (*processor, makeImpulse (4800, 0, 1.0f));

        const double a = onePoleCoefficient (c.split, c.sampleRate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto y = beforeDcBlocker (output, ch, c.sampleRate);
            double worst = 0.0;
            for (int n = 0; n < (int) y.size(); ++n)
                worst = std::max (worst, std::abs (y[(size_t) n] - onePoleHighpassImpulse (a, n)));
            // A split 0.1 % off moves the first sample of the response by 3e-4 at 12 kHz and 2e-4 at
            // 2.5 kHz; float coefficients and the recovery stay below 1e-7.
            EXPECT_LT (worst, 3e-7) << c.split << " Hz at " << c.sampleRate << " Hz, channel " << ch;
        }
    }
}

TEST (DeEsser, ABandTenDecibelsOverTheThresholdIsLoweredByFiveAtHalfAmount)
{
    const float threshold = -20.0f;
    const double c = onePoleCoefficient (6500.0, sampleRate);
    const SplitSignal loud (std::pow (10.0, (threshold + 10.0) / 20.0), c);  // left: band at T + 10 dB
    const SplitSignal quiet (std::pow (10.0, (threshold - 10.0) / 20.0), c); // right: band at T - 10 dB
    juce::AudioBuffer<float> input (2, 4800);
    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        input.setSample (0, n, loud.at (n));
        input.setSample (1, n, quiet.at (n));
    }

    for (const float mixPercent : { 100.0f, 50.0f })
    {
        auto processor = makeIsolated ({ { Param::deEsserOn, 1.0f },
                                         { Param::deEsserFreq, 6500.0f },
                                         { Param::deEsserThreshold, threshold },
                                         { Param::deEsserAmount, 50.0f },
                                         { Param::deEsserMix, mixPercent } });
        const auto output = render (*processor, input);
        const double mix = mixPercent / 100.0;

        // Settled (the 2 ms attack and the split have long converged); the recovery is good to 1e-6 here.
        const auto [constant, nyquist] = splitComponents (beforeDcBlocker (output, 0, sampleRate), 3840, 4800);
        const double processedNyquist = (nyquist - (1.0 - mix) * loud.nyquist) / mix;
        EXPECT_NEAR (decibels ((processedNyquist - loud.lowNyquist) / loud.band), -5.0, 0.001) << mixPercent << " %";
        EXPECT_NEAR (constant, loud.offset, 1e-5) << "the low part passes whole";
        if (mixPercent == 50.0f)
        {
            const double processed = loud.lowNyquist + loud.band * std::pow (10.0, -5.0 / 20.0);
            EXPECT_NEAR (nyquist, 0.5 * (loud.nyquist + processed), 1e-5) << "the average of input and processed";
        }

        // The right channel's band stays under the threshold: no reduction there (no stereo link).
        const auto [rightConstant, rightNyquist] =
            splitComponents (beforeDcBlocker (output, 1, sampleRate), 3840, 4800);
        EXPECT_NEAR (rightNyquist, quiet.nyquist, 1e-5);
        EXPECT_NEAR (rightConstant, quiet.offset, 1e-5);
    }
}

TEST (DeEsser, SwitchingOffFadesTheReductionOutOverTheSmoothing)
{
    const float threshold = -20.0f;
    const double c = onePoleCoefficient (6500.0, sampleRate);
    const SplitSignal loud (std::pow (10.0, (threshold + 10.0) / 20.0), c);
    juce::AudioBuffer<float> input (2, 14400);
    for (int n = 0; n < input.getNumSamples(); ++n)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, n, loud.at (n));

    auto processor = makeIsolated (
        { { Param::deEsserOn, 1.0f }, { Param::deEsserThreshold, threshold }, { Param::deEsserAmount, 100.0f } },
        sampleRate, 4800);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, 4800);
    processor->processBlock (first, midi);
    setParameter (*processor, Param::deEsserOn, 0.0f);
    juce::AudioBuffer<float> second (output.getArrayOfWritePointers(), 2, 4800, 9600);
    processor->processBlock (second, midi);

    // At 100 % the band is held at the threshold, 10 dB down; after the switch the amount follows the
    // smoothed switch, e^(-t / 20 ms), until it falls below 0.001.
    const auto y = beforeDcBlocker (output, 0, sampleRate);
    const auto bandGainDb = [&] (int n)
    {
        const double nyquist = n % 2 == 0 ? y[(size_t) n] - loud.offset : loud.offset - y[(size_t) n];
        return decibels ((nyquist - loud.lowNyquist) / loud.band);
    };
    EXPECT_NEAR (bandGainDb (4799), -10.0, 0.001);
    for (const int samples : { 240, 960, 1920 })
    {
        const double amount = std::exp (-samples / (0.02 * sampleRate));
        EXPECT_NEAR (bandGainDb (4800 + samples - 1), -10.0 * amount, 0.005) << samples << " samples after the switch";
    }
    // The amount falls below 0.001 after 20 ms times ln 1000, 6632 samples: the last reduction is
    // 0.01 dB, then the stage passes the input.
    EXPECT_NEAR (bandGainDb (4800 + 6620), -0.01, 0.001);
    EXPECT_NEAR (bandGainDb (4800 + 6640), 0.0, 1e-4);
}

TEST (DeEsser, OffAtZeroAmountOrZeroMixItPassesTheInputAndKeepsItsMemory)
{
    const Settings loud { { Param::deEsserThreshold, -40.0f },
                          { Param::deEsserAmount, 100.0f },
                          { Param::deEsserOn, 1.0f } };
    const Settings cases[] = {
        { { Param::deEsserOn, 0.0f } },
        { { Param::deEsserAmount, 0.0f } },
        { { Param::deEsserMix, 0.0f } },
    };
    const auto input = makeNoise (9600, 4, 0.9f);
    for (const auto& c : cases)
    {
        Settings settings = loud;
        settings.insert (settings.end(), c.begin(), c.end());
        auto processor = makeIsolated (settings);
        auto bypassed = makeIsolated ({});
        EXPECT_TRUE (bitIdentical (render (*processor, input), render (*bypassed, input)));
        for (const float value : Inspect::deEsserState (*processor))
            EXPECT_EQ (value, 0.0f) << "the stage never ran";
    }
}

TEST (DeEsser, SilenceStaysSilentAndLeavesNoReductionBehind)
{
    const Settings settings { { Param::deEsserOn, 1.0f },
                              { Param::deEsserThreshold, -40.0f },
                              { Param::deEsserAmount, 100.0f } };
    auto processor = makeIsolated (settings);
    const auto silence = makeConstant (0.0f, 4800);
    EXPECT_TRUE (bitIdentical (render (*processor, silence), silence));

    // A loud burst, then a second of silence: the envelope falls towards 0 with its 60 ms release,
    // below 1e-6, where the level used against the threshold stops at -120 dB.
    render (*processor, makeNoise (4800, 8, 0.9f));
    const auto after = render (*processor, makeConstant (0.0f, 48000));
    EXPECT_TRUE (allFinite (after));
    for (const float value : Inspect::deEsserState (*processor))
        EXPECT_LT (std::abs (value), 1e-6f);

    // A band under the threshold then passes whole from its first sample.
    const auto quiet = makeSine (9000.0, sampleRate, 960, std::pow (10.0f, -50.0f / 20.0f));
    auto bypassed = makeIsolated ({});
    render (*bypassed, makeNoise (4800, 8, 0.9f));
    render (*bypassed, makeConstant (0.0f, 48000));
    const auto output = render (*processor, quiet);
    const auto reference = render (*bypassed, quiet);
    for (int n = 0; n < quiet.getNumSamples(); ++n)
        ASSERT_NEAR (output.getSample (0, n), reference.getSample (0, n), 1e-8) << n;
}

TEST (DeEsser, ListenSwitchesAtTheNextBlockWithoutACrossfade)
{
    const int blockSize = 64;
    auto processor = makeIsolated ({}, sampleRate, blockSize);
    const auto input = makeImpulse (4 * blockSize, blockSize, 1.0f); // at the first sample of block 1
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        setParameter (*processor, Param::deEsserListen, block == 1 || block == 2 ? 1.0f : 0.0f);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        processor->processBlock (view, midi);
    }

    // Blocks 1 and 2 play the band alone from their first sample: the high-pass response of the split
    // to the impulse. Blocks 0 and 3 pass the input.
    const auto y = beforeDcBlocker (output, 0, sampleRate);
    const double a = onePoleCoefficient (6500.0, sampleRate);
    for (int n = 0; n < 4 * blockSize; ++n)
    {
        const bool listening = n >= blockSize && n < 3 * blockSize;
        const double expected = listening ? onePoleHighpassImpulse (a, n - blockSize) : input.getSample (0, n);
        ASSERT_NEAR (y[(size_t) n], expected, 1e-7) << n;
    }
}
