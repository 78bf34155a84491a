#include "VoiceBranchTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace branchtest;

namespace
{
// Fourier amplitude of harmonic k of the drive's static curve, for one period of a sine of the
// given amplitude sampled at `period` points (the same samples the processor sees). Computed in
// double from the curve the drive defines: y = 2 tanh (0.5 (1 + 10 d) x), y + 0.1 d y^2 + 0.025 d y^3.
double curveHarmonic (double d, double amplitude, int period, int k)
{
    std::complex<double> sum;
    for (int n = 0; n < period; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * n / period;
        const double y = 2.0 * std::tanh (0.5 * (1.0 + 10.0 * d) * amplitude * std::sin (phase));
        sum += (y + 0.1 * d * y * y + 0.025 * d * y * y * y) * std::polar (1.0, -k * phase);
    }
    return 2.0 * std::abs (sum) / period;
}

double cutoffFor (double d) { return 18000.0 - 12000.0 * d; }
} // namespace

TEST (Drive, BelowOnePercentTheSignalPassesBitIdentical)
{
    const auto input = makeNoise (24000, 3, 0.8f);
    for (float percent : { 0.0f, 0.5f, 0.9f })
    {
        auto processor = makeBranchProcessor ({ { Param::drive, percent } });
        const auto output = render (*processor, input);
        EXPECT_TRUE (bitIdentical (output, dcBlocked (input))) << percent << " %";
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (InspectBranch::drive (*processor).driveLowpass[ch], 0.0f);
    }
}

// Small sines see the saturator's slope 1 + 10 d, then the low-pass at 18 kHz - 12 kHz d.
// At 1 % that is the 1.1 gain through an almost transparent 17.88 kHz low-pass.
TEST (Drive, SmallSignalGainAndCutoffFollowTheDrive)
{
    const std::vector<double> frequencies { 1000.0, 12000.0 };
    const int settle = 4800, window = 4800; // 100 ms windows hold whole periods of both tones
    for (double d : { 0.01, 0.5, 1.0 })
    {
        auto processor = makeBranchProcessor ({ { Param::drive, (float) (d * 100.0) } });
        // 1e-4 keeps the tanh and polynomial terms below 1e-6 of the linear part (their largest,
        // 0.1 d y, lands on other frequencies anyway).
        const float amplitude = 1.0e-4f;
        const auto output = render (*processor, makeTones (frequencies, amplitude, settle + window));
        for (double f : frequencies)
        {
            const double expected =
                amplitude * (1.0 + 10.0 * d) * std::abs (lowpassResponse (cutoffFor (d), f)) * dcBlockerGain (f);
            const double measured = amplitudeAt (output, 0, settle, window, f);
            // Float rounding of 1e-4 signals stays far below 1e-4 relative.
            EXPECT_NEAR (measured / expected, 1.0, 1.0e-4) << "drive " << d << ", " << f << " Hz";
        }
    }
}

// The square term makes the curve asymmetric: a sine gains even harmonics that a symmetric
// saturator cannot make. Each harmonic is the curve's own, weighted by the low-pass and the
// output DC blocker at that harmonic.
TEST (Drive, SineGainsTheCurvesHarmonicsWithAnAsymmetricSecond)
{
    constexpr double f0 = 200.0;
    constexpr int period = 240; // samples per period of f0 at 48 kHz
    const int settle = 48000;   // the DC blocker's transient falls to e^-20
    const int window = 20 * period;
    struct Case
    {
        double d;
        float amplitude;
    };
    for (const auto& c : { Case { 1.0, 1.0f }, Case { 0.5, 0.5f }, Case { 0.01, 0.5f } })
    {
        auto processor = makeBranchProcessor ({ { Param::drive, (float) (c.d * 100.0) } });
        const auto output = render (*processor, makeSine (f0, sampleRate, settle + window, c.amplitude));

        double measured[4] {};
        for (int k = 1; k <= 3; ++k)
        {
            const double f = k * f0;
            measured[k] = amplitudeAt (output, 1, settle, window, f);
            const double expected = curveHarmonic (c.d, c.amplitude, period, k) *
                                    std::abs (lowpassResponse (cutoffFor (c.d), f)) * dcBlockerGain (f);
            // Float arithmetic on a signal of about unit size: errors near 1e-7 of the fundamental.
            EXPECT_NEAR (measured[k], expected, 1.0e-5 * measured[1]) << "drive " << c.d << ", harmonic " << k;
        }
        if (c.d == 1.0)
        {
            EXPECT_GT (measured[2] / measured[1], 0.03) << "full drive, full scale: second harmonic above 3 %";
        }
    }
}

TEST (Drive, LowpassFreezesWhileDriveIsBelowOnePercent)
{
    auto processor = makeBranchProcessor ({ { Param::drive, 40.0f } });
    const auto noise = makeNoise (48000, 9, 0.5f);
    render (*processor, makeNoise (4800, 8, 0.5f));
    const auto& memory = InspectBranch::drive (*processor);

    // Drive glides from 40 % towards 0 with the 20 ms smoothing; run one sample per block and
    // compare what the stage did with the smoothed drive that sample used.
    setParameter (*processor, Param::drive, 0.0f);
    int firstFrozen = -1;
    DriveMemory frozen;
    for (int s = 0; s < noise.getNumSamples(); ++s)
    {
        const DriveMemory before = memory;
        juce::AudioBuffer<float> one (2, 1);
        for (int ch = 0; ch < 2; ++ch)
            one.setSample (ch, 0, noise.getSample (ch, s));
        juce::MidiBuffer midi;
        processor->processBlock (one, midi);

        const bool active = InspectBranch::smoothed (*processor, Param::drive) >= 0.01f;
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (memory.driveLowpass[ch] != before.driveLowpass[ch], active) << "sample " << s;
        if (! active && firstFrozen < 0)
        {
            firstFrozen = s;
            frozen = memory;
        }
    }
    // 0.4 e^(-t / 20 ms) reaches 0.01 after 20 ms * ln 40 = 73.8 ms, sample 3541.
    EXPECT_NEAR (firstFrozen, 3541, 2);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NE (frozen.driveLowpass[ch], 0.0f);
        EXPECT_EQ (memory.driveLowpass[ch], frozen.driveLowpass[ch]) << "frozen, not cleared";
    }
}

TEST (Drive, MonoUsesOnlyTheFirstChannelsMemory)
{
    auto processor = makeBranchProcessor ({ { Param::drive, 70.0f } }, 1);
    render (*processor, makeNoise (4800, 4, 0.5f, 1));
    EXPECT_NE (InspectBranch::drive (*processor).driveLowpass[0], 0.0f);
    EXPECT_EQ (InspectBranch::drive (*processor).driveLowpass[1], 0.0f);
}
