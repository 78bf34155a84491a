#include "VoiceBranchTestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace branchtest;

namespace
{
// Every stage after the alter point off, the voice branch busy.
std::unique_ptr<OrvellaAudioProcessor> makeAlterProcessor (const Settings& settings)
{
    return makeIsolatedProcessor (settings, sampleRate);
}

const Settings busyBranch { { Param::pitch, 7.0f },
                            { Param::robot, 30.0f },
                            { Param::drive, 60.0f },
                            { Param::air, 70.0f },
                            { Param::airDetail, 80.0f } };

Settings with (Settings settings, const Settings& more)
{
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}

bool sameBits (const OrvellaAudioProcessor& a, const OrvellaAudioProcessor& b)
{
    return std::memcmp (&InspectBranch::drive (a), &InspectBranch::drive (b), sizeof (DriveMemory)) == 0 &&
           std::memcmp (&InspectBranch::air (a), &InspectBranch::air (b), sizeof (AirMemory)) == 0;
}
} // namespace

TEST (Alter, OffOrAtZeroTheDryVoiceGoesOnWhateverTheBranchDoes)
{
    const auto input = makeNoise (24000, 31, 0.7f);
    const Settings cases[] = {
        { { Param::alterMix, 0.0f } },
        { { Param::alterMix, 100.0f }, { Param::alterOn, 0.0f } },
        { { Param::alterMix, 50.0f }, { Param::alterOn, 0.0f } },
    };
    for (const auto& alter : cases)
    {
        auto processor = makeAlterProcessor (with (busyBranch, alter));
        EXPECT_TRUE (bitIdentical (render (*processor, input), dcBlocked (input))) << describe (alter);
    }
}

// With drive 60 % alone, a quiet tone runs through the branch as 7 times a 10.8 kHz one-pole
// low-pass. The alter mix adds (1 - m) of the dry tone, undelayed, to m of that: amplitudes and
// phases add linearly, so every mix has one predictable level.
TEST (Alter, MixIsALinearCrossfadeOfTheDryAndTheBranch)
{
    const double d = 0.6, f = 6000.0;
    const int settle = 24000, window = 4800;
    const float amplitude = 1.0e-4f; // the drive's nonlinear terms stay below 1e-6 relative
    const auto input = makeSine (f, sampleRate, settle + window, amplitude);
    const auto branch = (1.0 + 10.0 * d) * lowpassResponse (18000.0 - 12000.0 * d, f);
    for (double m : { 0.0, 0.25, 0.5, 1.0 })
    {
        auto processor =
            makeAlterProcessor ({ { Param::drive, (float) d * 100.0f }, { Param::alterMix, (float) m * 100.0f } });
        const auto output = render (*processor, input);
        const double expected = amplitude * std::abs ((1.0 - m) + m * branch) * dcBlockerGain (f);
        EXPECT_NEAR (amplitudeAt (output, 0, settle, window, f) / expected, 1.0, 1.0e-4) << "alter mix " << m;
    }
}

// Loud, through both saturating stages: any mix is the same blend of the 0 % and 100 % outputs.
TEST (Alter, MixBlendsTheSaturatedBranchLinearly)
{
    const auto input = makeNoise (24000, 32, 0.8f);
    auto renderAt = [&] (float percent)
    {
        auto processor = makeAlterProcessor (with (busyBranch, { { Param::alterMix, percent } }));
        return render (*processor, input);
    };
    const auto dry = renderAt (0.0f);
    const auto altered = renderAt (100.0f);
    ASSERT_GT (rmsOf (altered, 0), 1.5f * rmsOf (dry, 0));
    for (float percent : { 25.0f, 50.0f })
    {
        const auto blended = renderAt (percent);
        const float m = percent / 100.0f;
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float expected = (1.0f - m) * dry.getSample (ch, i) + m * altered.getSample (ch, i);
                worst = std::max (worst, std::abs (blended.getSample (ch, i) - expected));
            }
        // Rounding of about 1e-7 of the signal (peaks near 3) per sample, carried through the DC
        // blocker's 2400-sample memory.
        EXPECT_LT (worst, 5.0e-5f) << percent << " %";
    }
}

// Switching alter off only mutes the branch: its stages keep running, so when alter comes back
// the branch is exactly where it would have been had alter never been off.
TEST (Alter, TheBranchKeepsRunningWhileAlterIsOff)
{
    const int offLength = 24000, onLength = 48000;
    const auto input = makeNoise (offLength + onLength, 33, 0.6f);

    const auto fullMix = with (busyBranch, { { Param::alterMix, 100.0f } });
    auto toggled = makeAlterProcessor (with (fullMix, { { Param::alterOn, 0.0f } }));
    auto alwaysOn = makeAlterProcessor (fullMix);

    juce::AudioBuffer<float> toggledOut (2, offLength + onLength), alwaysOnOut (2, offLength + onLength);
    auto renderPart = [&] (OrvellaAudioProcessor& p, juce::AudioBuffer<float>& out, int start, int length)
    {
        juce::AudioBuffer<float> part (2, length);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, input, ch, start, length);
        const auto rendered = render (p, part);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, rendered, ch, 0, length);
    };

    renderPart (*toggled, toggledOut, 0, offLength);
    renderPart (*alwaysOn, alwaysOnOut, 0, offLength);
    juce::AudioBuffer<float> firstIn (2, offLength), firstOut (2, offLength);
    for (int ch = 0; ch < 2; ++ch)
    {
        firstIn.copyFrom (ch, 0, input, ch, 0, offLength);
        firstOut.copyFrom (ch, 0, toggledOut, ch, 0, offLength);
    }
    EXPECT_TRUE (bitIdentical (firstOut, dcBlocked (firstIn))) << "alter off: the dry voice only";
    EXPECT_NE (InspectBranch::drive (*toggled).driveLowpass[0], 0.0f);
    EXPECT_NE (InspectBranch::air (*toggled).airGainHigh[1], 0.0f);
    EXPECT_TRUE (sameBits (*toggled, *alwaysOn)) << "branch memories while alter is off";

    setParameter (*toggled, Param::alterOn, 1.0f);
    renderPart (*toggled, toggledOut, offLength, onLength);
    renderPart (*alwaysOn, alwaysOnOut, offLength, onLength);
    EXPECT_TRUE (sameBits (*toggled, *alwaysOn)) << "branch memories after alter came back";

    // One second on, the DC blocker's different history has decayed by e^-16 over the last 200 ms
    // and the fade-in has settled: a float one-pole stops moving once its step is below half an
    // ulp, so the smoothed switch rests within 6e-8 / (1 - c) = 6e-5 of 1 and the dry voice
    // leaks at most that share of the difference between the two (below 4 here).
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = offLength + onLength - 9600; i < offLength + onLength; ++i)
            worst = std::max (worst, std::abs (toggledOut.getSample (ch, i) - alwaysOnOut.getSample (ch, i)));
    EXPECT_LT (worst, 2.4e-4f);
}
