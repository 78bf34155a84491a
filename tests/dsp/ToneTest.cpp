#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

using namespace dynamics;

namespace
{
constexpr double sampleRate = 48000.0;
} // namespace

TEST (Tone, AtZeroDecibelsItIsExactlyAFirstOrderHighPass)
{
    for (const float cutoff : { 20.0f, 70.0f, 300.0f })
    {
        auto processor = makeIsolated ({ { Param::toneOn, 1.0f }, { Param::toneHighPass, cutoff } });
        const auto output = render (*processor, makeImpulse (9600, 0, 1.0f));

        const double a = onePoleCoefficient (cutoff, sampleRate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto y = beforeDcBlocker (output, ch, sampleRate);
            double worst = 0.0;
            for (int n = 0; n < (int) y.size(); ++n)
                worst = std::max (worst, std::abs (y[(size_t) n] - onePoleHighpassImpulse (a, n)));
            // The tail starts at 1 - a (2.6e-3 at 20 Hz): a cutoff off by 0.1 % moves it by 2.6e-6.
            // Float coefficients and the recovery from the output stay below 3e-7.
            EXPECT_LT (worst, 3e-7) << cutoff << " Hz, channel " << ch;
        }
    }
}

TEST (Tone, BodyAndPresenceFollowTheResponseOfTheirOnePoleSplits)
{
    struct Case
    {
        Param::Index control;
        float decibels;
        double frequency;
    };
    // Body inside its band, well below 240 Hz; presence inside its band, well above 3600 Hz.
    std::vector<Case> cases;
    for (const float dB : { -12.0f, -6.0f, 6.0f, 12.0f })
    {
        for (const double f : { 60.0, 120.0 })
            cases.push_back ({ Param::toneBody, dB, f });
        for (const double f : { 8000.0, 12000.0 })
            cases.push_back ({ Param::tonePresence, dB, f });
    }

    const double highPass = 20.0;                             // lowest, to leave the body band as clear as it gets
    const int length = 48000, settled = 24000, window = 4800; // the window holds whole periods
    for (const auto& c : cases)
    {
        auto processor = makeIsolated (
            { { Param::toneOn, 1.0f }, { Param::toneHighPass, (float) highPass }, { c.control, c.decibels } });
        const auto input = makeSine (c.frequency, sampleRate, length, 0.25f);
        auto bypassed = makeIsolated ({});
        const auto output = render (*processor, input);
        const auto reference = render (*bypassed, input);

        // The stage as built: the high-pass, then the low band (240 Hz low-pass) scaled by
        // 0.55 (gb - 1) and the high band (what a 3600 Hz low-pass leaves) by 0.5 (gp - 1) added back.
        const double g = std::pow (10.0, c.decibels / 20.0);
        const double bodyScale = c.control == Param::toneBody ? 0.55 * (g - 1.0) : 0.0;
        const double presenceScale = c.control == Param::tonePresence ? 0.5 * (g - 1.0) : 0.0;
        const auto lowpass = [&] (double f)
        { return onePoleLowpassResponse (onePoleCoefficient (f, sampleRate), c.frequency, sampleRate); };
        const auto expected =
            (1.0 - lowpass (highPass)) * (1.0 + bodyScale * lowpass (240.0) + presenceScale * (1.0 - lowpass (3600.0)));

        for (int ch = 0; ch < 2; ++ch)
        {
            // Both runs end in the same linear DC blocker, so the ratio of their outputs is the stage's
            // response, gain and phase together.
            const auto component = [&] (const juce::AudioBuffer<float>& buffer)
            { return componentAt (channelOf (buffer, ch), c.frequency, sampleRate, settled, window); };
            const auto measured = component (output) / component (reference);
            // 1e-5 is 0.0001 dB; float rounding of coefficients and filters stays near 1e-6. The slowest
            // transients (the 20 Hz high-pass, 8 ms; the DC blocker, 50 ms) have died out before the window.
            EXPECT_LT (std::abs (measured / expected - 1.0), 1e-5)
                << (c.control == Param::toneBody ? "body " : "presence ") << c.decibels << " dB at " << c.frequency
                << " Hz: " << 20.0 * std::log10 (std::abs (measured)) << " dB, expected "
                << 20.0 * std::log10 (std::abs (expected)) << " dB";
        }
    }
}

TEST (Tone, ConstantInputDecaysToZero)
{
    for (const float cutoff : { 20.0f, 70.0f, 300.0f })
    {
        auto processor = makeIsolated ({ { Param::toneOn, 1.0f },
                                         { Param::toneHighPass, cutoff },
                                         { Param::toneBody, 12.0f },
                                         { Param::tonePresence, 12.0f } });
        const auto output = render (*processor, makeConstant (0.5f, 48000));
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto y = beforeDcBlocker (output, ch, sampleRate);
            // A float one-pole can stall short of a constant input once its step (1 - a) (x - y) is below
            // half a float step of 0.5 (3e-8); the body at +12 dB lifts that residue by 1 + 0.55 (4 - 1).
            const double stall = 3e-8 / (1.0 - onePoleCoefficient (cutoff, sampleRate));
            EXPECT_LT (std::abs (y.back()), 2.7 * stall) << cutoff << " Hz";
        }
    }

    // The stage does the work, not the output's DC blocker: with the tone off the offset leaves the stages whole.
    auto bypassed = makeIsolated ({});
    const auto y = beforeDcBlocker (render (*bypassed, makeConstant (0.5f, 48000)), 0, sampleRate);
    EXPECT_NEAR (y.back(), 0.5, 1e-6);
}
