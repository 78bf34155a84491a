// The formant emphasis through processBlock: a band-pass copy at half gain on top of the voice.
#include "VoiceBranchTestSupport.h"

#include <complex>
#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double pi = juce::MathConstants<double>::pi;

// Output over input level of a sine after the filter has long settled (Q 2: its ringing decays with
// a time constant of Q / (pi fc), 2.5 ms at the lowest centre), over the last 0.4 s.
double measuredGain (float semitones, double frequency)
{
    auto processor = voice::makeVoiceProcessor (sampleRate, { { Param::formant, semitones } });
    const auto input = makeSine (frequency, sampleRate, 48000, 0.4f);
    const auto output = render (*processor, input);
    const int start = 48000 - 19200;
    return rmsOf (output, 0, start) / rmsOf (input, 0, start);
}

// Every frequency below makes whole cycles in 0.4 s, so the RMS ratio carries no window error; what
// remains is float rounding in filter and sums, well under 1e-5.
constexpr double tolerance = 2e-5;
} // namespace

TEST (Formant, ASineAtTheCentreComesOutAtOneAndAHalfTimesItsLevel)
{
    // The centre is 1 kHz moved by the control: 250 Hz at -24, 4 kHz at +24. The band-pass has
    // unity gain and no phase shift at its centre, so there the output is x + 0.5 x.
    for (const float semitones : { -24.0f, -12.0f, 12.0f, 24.0f })
    {
        const double centre = 1000.0 * std::pow (2.0, semitones / 12.0);
        EXPECT_NEAR (measuredGain (semitones, centre), 1.5 * dcBlockerGain (centre, sampleRate), tolerance)
            << semitones << " st";
    }
}

TEST (Formant, AwayFromTheCentreTheBandPassFallsOffLikeAQOf2)
{
    // The band-pass is the bilinear transform of s/Q / (s^2 + s/Q + 1) with Q 2, warped to keep the
    // centre (2 kHz at +12 semitones) exact: at frequency f it responds as the analog filter at
    // v = tan (pi f / sr) / tan (pi fc / sr), and the output is |1 + 0.5 H (j v)| times the input.
    for (const double frequency : { 375.0, 1000.0, 1600.0, 2400.0, 4800.0 })
    {
        const std::complex<double> s (0.0,
                                      std::tan (pi * frequency / sampleRate) / std::tan (pi * 2000.0 / sampleRate));
        const auto h = (s / 2.0) / (s * s + s / 2.0 + 1.0);
        const double expected = std::abs (1.0 + 0.5 * h) * dcBlockerGain (frequency, sampleRate);
        EXPECT_NEAR (measuredGain (12.0f, frequency), expected, tolerance) << frequency << " Hz";
    }
}

TEST (Formant, EveryCoefficientKeepsSilenceWhereItRests)
{
    // Silence leaves the band-pass at z1 = +0, z2 = -0 and keeps it there (FormantMemory::atRest)
    // when b1 is +0, b2 is below zero and a2 above it. Every formant value, steps and values in
    // between, at rates from 8 kHz up.
    for (const float rate : { 8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        int wrong = 0;
        for (int step = -2400; step <= 2400; ++step)
        {
            const float semitones = (float) step * 0.01f;
            FormantMemory m;
            m.setCoefficients (semitones, rate);
            if (! sameBits (m.b1, 0.0f) || ! (m.b2 < 0.0f) || ! (m.a2 > 0.0f) || ! std::isfinite (m.b2 + m.a2))
                if (wrong++ == 0)
                    ADD_FAILURE() << semitones << " st at " << rate << " Hz: b1 " << m.b1 << ", b2 " << m.b2 << ", a2 "
                                  << m.a2;
        }
        EXPECT_EQ (wrong, 0) << rate << " Hz";
    }
}
