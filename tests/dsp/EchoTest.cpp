// The echo through processBlock: delay times (free, synced, tempo limits, clamps), stereo modes,
// ducking, the colour of each style, feedback bounds and what prepareToPlay keeps.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include "dsp/LaneMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>

struct EchoTag;
template <>
struct ProcessorInspector<EchoTag>
{
    static const EchoMemory& memory (const OrvellaAudioProcessor& p) { return p.echoMemory; }
    static float lfoSlow (const OrvellaAudioProcessor& p) { return p.echoLfoSlow; }
    static float lfoFast (const OrvellaAudioProcessor& p) { return p.echoLfoFast; }
    static void skipStagesAtRest (OrvellaAudioProcessor& p, bool skip) { p.skipStagesAtRest = skip; }
    static bool echoRests (const OrvellaAudioProcessor& p)
    {
        return (p.stagesAtRest & OrvellaAudioProcessor::echoRests) != 0;
    }
};
using Inspect = ProcessorInspector<EchoTag>;

namespace
{
using Settings = ParameterValues;
using P = Param::Index;

// Only the echo on, heard wet only (mix 100 %), one repeat (no feedback), the widest cuts, no
// saturation or ducking, "Studio Tape", "Normal", free time; then the given settings, without a ramp.
std::unique_ptr<OrvellaAudioProcessor> makeEcho (const Settings& settings, double sampleRate = 48000.0,
                                                 int channels = 2, juce::AudioPlayHead* playHead = nullptr)
{
    Settings values { { P::echoOn, 1.0f },      { P::echoMix, 100.0f },       { P::echoFeedback, 0.0f },
                      { P::echoLowCut, 20.0f }, { P::echoHighCut, 20000.0f }, { P::echoSaturation, 0.0f },
                      { P::echoDucking, 0.0f }, { P::echoStyle, 0.0f },       { P::echoStereo, 0.0f },
                      { P::echoSyncOn, 0.0f },  { P::echoSyncDivision, 0.0f } };
    values.insert (values.end(), settings.begin(), settings.end());
    auto processor = makeIsolatedProcessor (values, sampleRate, 512, channels);
    processor->setPlayHead (playHead); // the tempo is read at the start of every block
    return processor;
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int end = -1)
{
    if (end < 0)
        end = buffer.getNumSamples();
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

// The repeat of a small impulse: the wet path is then linear (tanh(1.1 v) / 1.1 differs from v by
// (1.1 v)^2 / 3, 4e-5 of it at 0.01). With an integral delay d the repeat is exactly zero before
// sample d - 1 (a delay a hair below d puts a weight of that hair on d - 1) and peaks at d.
void expectRepeatAt (const juce::AudioBuffer<float>& output, int channel, int expected, const std::string& label)
{
    EXPECT_EQ (peakIndex (output, channel), expected) << label;
    EXPECT_GE (firstNonZero (output, channel), expected - 1) << label;
}

// Phase in radians of a sine of angular frequency w (per sample) over [start, end): atan2 of the
// projections on cos and sin, exact for a whole number of periods.
float phaseOf (const juce::AudioBuffer<float>& buffer, int channel, double w, int start, int end)
{
    double s = 0.0, c = 0.0;
    for (int i = start; i < end; ++i)
    {
        s += buffer.getSample (channel, i) * std::sin (w * i);
        c += buffer.getSample (channel, i) * std::cos (w * i);
    }
    return (float) std::atan2 (c, s);
}

} // namespace

TEST (Echo, FreeTimeRepeatsAnImpulseAfterExactlyTheEchoTime)
{
    const double sr = 48000.0;
    for (const float seconds : { 0.01f, 0.25f, 0.4f, 1.0f, 2.0f })
    {
        auto processor = makeEcho ({ { P::echoTime, seconds } }, sr);
        const float d = getParameter (*processor, P::echoTime) * (float) sr;
        ASSERT_NEAR (d, std::round (d), 0.01f) << "a whole number of samples at 48 kHz, to float rounding";
        const int length = (int) std::round (d) + 400;
        const auto output = render (*processor, makeImpulse (length, 0, 0.01f));
        for (int ch : { 0, 1 })
            expectRepeatAt (output, ch, (int) std::round (d),
                            std::to_string (seconds) + " s, channel " + std::to_string (ch));
    }
}

TEST (Echo, FractionalDelaysLieBetweenTheTwoNeighbouringSamples)
{
    // At 44.1 kHz the 1 ms steps of the echo time are 44.1 samples, so most delays are fractional.
    // The lag of a 44.1 Hz sine (1000-sample period) is measured from its phase; the cuts add the
    // same phase to every delay, so lag differences equal delay differences. Linear interpolation
    // shifts the phase of a 1000-sample period by its fraction to within 1e-5 samples.
    const double sr = 44100.0, w = juce::MathConstants<double>::twoPi / 1000.0;
    const int length = 44100, start = length - 10000;
    std::optional<float> referenceLag, referenceDelay;
    for (const float seconds : { 0.010f, 0.011f, 0.013f, 0.015f, 0.017f })
    {
        auto processor = makeEcho ({ { P::echoTime, seconds } }, sr);
        const float d = getParameter (*processor, P::echoTime) * (float) sr;
        const auto output = render (*processor, makeSine (44.1, sr, length, 0.01f));
        const float lag = -phaseOf (output, 0, w, start, length) / (float) w;
        if (! referenceLag)
        {
            referenceLag = lag;
            referenceDelay = d;
            continue;
        }
        float measured = lag - *referenceLag;
        measured -= 1000.0f * std::round (measured / 1000.0f);
        EXPECT_NEAR (measured, d - *referenceDelay, 0.01f) << seconds << " s";
    }
}

TEST (Echo, SyncDivisionsWithAndWithoutTheSyncSwitch)
{
    // No play head: 120 BPM, half a second per beat, so every division is a whole number of samples.
    struct Case
    {
        float syncOn;
        int division;
        float beats;
    };
    const Case cases[] = {
        { 0, 1, 0.25f }, { 0, 2, 0.5f },  { 0, 3, 1.0f }, { 0, 4, 2.0f }, { 0, 5, 3.0f },
        { 0, 6, 4.0f },  { 1, 0, 0.25f }, { 1, 1, 0.5f }, { 1, 2, 1.0f }, { 1, 3, 2.0f },
        { 1, 4, 3.0f },  { 1, 5, 4.0f },  { 1, 6, 4.0f },
    };
    for (const auto& c : cases)
    {
        auto processor = makeEcho (
            { { P::echoTime, 0.3f }, { P::echoSyncOn, c.syncOn }, { P::echoSyncDivision, (float) c.division } });
        const int d = (int) (c.beats * 0.5f * 48000.0f);
        const auto output = render (*processor, makeImpulse (d + 400, 0, 0.01f), 4096);
        const auto label = "sync " + std::to_string (c.syncOn) + ", division " + std::to_string (c.division);
        expectRepeatAt (output, 0, d, label);
    }

    // Sync off with "Free (ms)" is the only setting that plays the free time.
    auto processor = makeEcho ({ { P::echoTime, 0.3f } });
    const auto output = render (*processor, makeImpulse (14400 + 400, 0, 0.01f), 4096);
    expectRepeatAt (output, 0, 14400, "free");
}

TEST (Echo, HostTempoWithFallbackLimitsAndTheLongestDelay)
{
    struct Case
    {
        std::optional<double> bpm;
        int division;
        double sampleRate;
        int delay;
    };
    const Case cases[] = {
        { std::nullopt, 3, 48000.0, 24000 }, // no tempo: 120 BPM, a quarter is 0.5 s
        { 120.0, 3, 48000.0, 24000 },
        { 300.0, 3, 48000.0, 11077 }, // limited to 260 BPM: 60 / 260 s = 11076.92 samples
        { 260.0, 3, 48000.0, 11077 },
        { 20.0, 3, 48000.0, 96000 }, // below 30 BPM: 2 s per beat
        { 30.0, 3, 48000.0, 96000 },
        { 30.0, 6, 48000.0, 143999 }, // a whole note at 30 BPM asks for 8 s: 3 s less one sample
        { 30.0, 6, 44100.0, 132299 },
        { 30.0, 6, 192000.0, 575999 },
    };
    for (const auto& c : cases)
    {
        FixedTempoPlayHead playHead (c.bpm);
        auto processor = makeEcho ({ { P::echoSyncDivision, (float) c.division } }, c.sampleRate, 2, &playHead);
        const auto output = render (*processor, makeImpulse (c.delay + 400, 0, 0.01f), 4096);
        const auto label = std::to_string (c.bpm.value_or (-1.0)) + " BPM at " + std::to_string (c.sampleRate);
        expectRepeatAt (output, 0, c.delay, label);
    }
}

TEST (Echo, AtLeastOneSampleOfDelay)
{
    // 10 ms at 60 Hz is 0.6 samples (0.3 on the ping-pong side): both are held at one sample.
    auto processor = makeEcho ({ { P::echoTime, 0.01f }, { P::echoStereo, 2.0f } }, 60.0);
    const auto output = render (*processor, makeImpulse (8, 0, 0.01f));
    for (int ch : { 0, 1 })
        EXPECT_EQ (firstNonZero (output, ch), 1) << ch;
}

TEST (Echo, AboveTheLineRateTheLineItselfLimitsTheDelay)
{
    // Three seconds at 384 kHz do not fit in the 576000-sample line: the longest delay is the line
    // less one sample (1.5 s), on both channels and in every stereo mode.
    FixedTempoPlayHead slow (30.0);
    for (const float stereo : { 0.0f, 1.0f, 2.0f })
    {
        auto processor = makeEcho ({ { P::echoSyncDivision, 6.0f }, { P::echoStereo, stereo } }, 384000.0, 2, &slow);
        const auto output = render (*processor, makeImpulse (576400, 0, 0.01f), 8192);
        EXPECT_TRUE (allFinite (output));
        expectRepeatAt (output, 0, 575999, "left, stereo mode " + std::to_string (stereo));
        if (stereo == 1.0f)
            expectRepeatAt (output, 1, 575999, "right, wide");
    }

    // Everything on and looping hard at an even higher rate stays finite and bounded.
    auto processor = makeEcho ({ { P::echoSyncDivision, 6.0f },
                                 { P::echoStereo, 2.0f },
                                 { P::echoFeedback, 100.0f },
                                 { P::echoStyle, 3.0f },
                                 { P::echoSaturation, 50.0f },
                                 { P::echoMix, 50.0f } },
                               768000.0, 2, &slow);
    const auto output = render (*processor, makeNoise (768000 * 2, 3, 1.0f), 8192);
    EXPECT_TRUE (allFinite (output));
    // Half the dry (0.5) plus half a repeat of at most 2 * 0.505, doubled at most by the DC blocker.
    for (int ch : { 0, 1 })
        EXPECT_LT (peakOf (output, ch), 2.02f);
}

TEST (Echo, WideSetsTheRightRepeatsEightPercentLater)
{
    // 0.25 s is 12000 samples at 48 kHz; 8 % more is 12960.
    struct Case
    {
        float stereo;
        int left, right;
    };
    for (const auto& c : { Case { 0.0f, 12000, 12000 }, Case { 1.0f, 12000, 12960 } })
    {
        auto processor = makeEcho ({ { P::echoTime, 0.25f }, { P::echoStereo, c.stereo } });
        const auto output = render (*processor, makeImpulse (13400, 0, 0.01f));
        expectRepeatAt (output, 0, c.left, "left");
        expectRepeatAt (output, 1, c.right, "right");
    }
}

TEST (Echo, PingPongHalvesTheRightDelayAndCrossesHalfTheFeedback)
{
    {
        auto processor = makeEcho ({ { P::echoTime, 0.25f }, { P::echoStereo, 2.0f } });
        const auto output = render (*processor, makeImpulse (12400, 0, 0.01f));
        expectRepeatAt (output, 0, 12000, "left");
        expectRepeatAt (output, 1, 6000, "right");
    }

    // An impulse on the left only, feedback 50 %. In "Normal" the right stays silent. In
    // "Ping-Pong" the right line takes half the feedback, 0.25, from the left line, half the
    // right delay (3000 samples) behind the left write index, which has already moved on by one
    // sample when the right channel runs: it enters the right line at 2999 and is heard 6000
    // samples later. Both repeats pass the same linear path once, so their peaks are 1 : 0.25
    // (the wobbles at the two moments differ by 3e-4).
    auto input = makeImpulse (12400, 0, 0.01f);
    input.clear (1, 0, input.getNumSamples());
    for (const float stereo : { 0.0f, 2.0f })
    {
        auto processor = makeEcho ({ { P::echoTime, 0.25f }, { P::echoStereo, stereo }, { P::echoFeedback, 50.0f } });
        const auto output = render (*processor, input);
        const float left = output.getSample (0, peakIndex (output, 0));
        expectRepeatAt (output, 0, 12000, "left");
        if (stereo == 0.0f)
        {
            EXPECT_EQ (peakOf (output, 1), 0.0f);
            continue;
        }
        expectRepeatAt (output, 1, 8999, "right");
        EXPECT_NEAR (output.getSample (1, 8999) / left, 0.25f, 1e-3f);
    }
}

TEST (Echo, MonoProcessesOneChannelAndTheStereoModesChangeNothing)
{
    // The ping-pong cross feed then reads the silent right line.
    const auto input = makeNoise (12000, 4, 0.5f, 1);
    const Settings base { { P::echoTime, 0.05f }, { P::echoFeedback, 60.0f }, { P::echoMix, 50.0f } };
    auto normal = makeEcho (base, 48000.0, 1);
    const auto reference = render (*normal, input);
    for (const float stereo : { 1.0f, 2.0f })
    {
        auto settings = base;
        settings.push_back ({ P::echoStereo, stereo });
        auto processor = makeEcho (settings, 48000.0, 1);
        EXPECT_TRUE (bitIdentical (render (*processor, input), reference)) << stereo;
    }
}

TEST (Echo, DuckingFollowsTheDrySampleItself)
{
    // A square wave keeps |dry| constant, so the wet gain g is constant. The output stage is linear,
    // so (out - out with the echo off) scales with g: 1 - min(2.2 |x|, 1) of the unducked value.
    // At 0.5 the echo is muted outright; at 0.1 the wet gain is 0.78 of its unducked value.
    struct Case
    {
        float dry, ratio;
    };
    for (const auto& c : { Case { 0.5f, 0.0f }, Case { 0.1f, 0.78f } })
    {
        auto input = makeConstant (c.dry, 9600);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if ((i / 100) % 2 == 1)
                    input.setSample (ch, i, -c.dry);

        const Settings base { { P::echoTime, 0.01f }, { P::echoMix, 50.0f }, { P::echoFeedback, 40.0f } };
        auto off = makeEcho ({ { P::echoOn, 0.0f } });
        auto plain = makeEcho (base);
        auto settings = base;
        settings.push_back ({ P::echoDucking, 100.0f });
        auto ducked = makeEcho (settings);

        const auto dry = render (*off, input);
        const auto wet = render (*plain, input);
        const auto duckedOut = render (*ducked, input);
        if (c.ratio == 0.0f)
        {
            EXPECT_TRUE (bitIdentical (duckedOut, dry));
            EXPECT_FALSE (bitIdentical (wet, dry));
            continue;
        }
        int compared = 0;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float unducked = wet.getSample (0, i) - dry.getSample (0, i);
            if (std::abs (unducked) < 1e-2f)
                continue; // float rounding of about 1e-7 stays below 1e-5 of the ratio
            EXPECT_NEAR ((duckedOut.getSample (0, i) - dry.getSample (0, i)) / unducked, c.ratio, 1e-4f) << i;
            ++compared;
        }
        EXPECT_GT (compared, 1000);
    }
}

TEST (Echo, MixZeroPassesTheInputAndStillWritesTheLine)
{
    const auto input = makeNoise (4800, 9, 0.5f);
    auto off = makeEcho ({ { P::echoOn, 0.0f } });
    auto silent = makeEcho ({ { P::echoMix, 0.0f } });
    EXPECT_TRUE (bitIdentical (render (*silent, input), render (*off, input)));

    const auto& written = Inspect::memory (*silent);
    EXPECT_EQ (written.echoWritePos[0], 4800);
    EXPECT_EQ (written.echoLine[1][4799], input.getSample (1, 4799)); // feedback 0: the line holds x
    const auto& untouched = Inspect::memory (*off);
    EXPECT_EQ (untouched.echoWritePos[0], 0);
    EXPECT_EQ (untouched.echoLine[0][100], 0.0f);
}

TEST (Echo, SwitchingOffFadesOutAndSwitchingOnReplaysTheLine)
{
    // A 0.5 s (24000-sample) echo of an impulse. The switch goes off 480 samples later; the stage
    // keeps running while the smoothed switch falls to 0.0001, 960 ln(10^4) = 8842 samples (to a
    // sample of float rounding), then stops with the line and its write index W frozen. Back on
    // 12000 samples after switching off, it runs from the first sample, so the impulse comes back
    // 24000 - W samples later (a stage left running would have played it 11520 samples later).
    auto processor = makeEcho ({ { P::echoTime, 0.5f } });
    render (*processor, makeImpulse (480, 0, 0.01f));
    setParameter (*processor, P::echoOn, 0.0f);
    const auto whileOff = render (*processor, makeConstant (0.0f, 12000));
    EXPECT_EQ (peakOf (whileOff, 0), 0.0f);
    const int frozenWritePos = Inspect::memory (*processor).echoWritePos[0];
    EXPECT_NEAR (frozenWritePos, 480 + 8842, 1);
    setParameter (*processor, P::echoOn, 1.0f);
    const auto afterwards = render (*processor, makeConstant (0.0f, 24000));
    EXPECT_EQ (peakIndex (afterwards, 0), 24000 - frozenWritePos);
    EXPECT_GT (peakOf (afterwards, 0), 0.005f);
}

TEST (Echo, EachStyleShapesAStepByItsCurve)
{
    // A constant input arrives as a step: a memoryless style turns it into a constant, which the
    // linear rest (cuts, output stage) shapes the same way for every level. So the repeat of a level
    // A divided by that of a reference level a is curve(A) / curve(a) sample by sample. The reference
    // a = 4/2048 lies on a "Memory" step. Tolerances: a wobble inside the tanh ("Studio Tape" 0.2 %,
    // "Plex" 0.3 %, "Cheap Tape" 0.8 % + 0.6 %) moves the ratio by less than its depth; wobble and
    // noise outside it scale both renders alike (same phases, same noise sequence).
    const auto tanhCurve = [] (double k) { return [k] (double v) { return std::tanh (k * v) / k; }; };
    const auto memory = [] (double v) { return std::tanh (1.4 * std::round (2048.0 * v) / 2048.0) / 1.4; };
    struct Case
    {
        int style;
        float level;
        std::function<double (double)> curve;
        float tolerance;
    };
    const Case cases[] = {
        { 0, 0.8f, tanhCurve (1.1), 2e-3f },
        { 1, 0.8f, tanhCurve (1.3), 3e-3f },
        { 2, 0.8f, tanhCurve (1.2), 1e-4f },
        { 3, 0.8f, [] (double v) { return 0.5 * std::tanh (2.0 * v); }, 1.4e-2f },
        { 4, 0.8f, memory, 1e-4f },
        { 4, 0.1f, memory, 1e-4f },                      // 204.8 steps: 205/2048
        { 4, 0.0003f, memory, 1e-4f },                   // 0.61 of a step: one step
        { 5, 0.8f, [] (double v) { return v; }, 1e-4f }, // the smoother passes a constant unchanged
    };
    const float reference = 4.0f / 2048.0f;
    for (const auto& c : cases)
    {
        const Settings settings { { P::echoTime, 0.01f }, { P::echoStyle, (float) c.style } };
        auto big = makeEcho (settings);
        auto small = makeEcho (settings);
        const auto out = render (*big, makeConstant (c.level, 1000));
        const auto ref = render (*small, makeConstant (reference, 1000));
        const double expected = c.curve (c.level) / c.curve (reference);
        for (int i = 480; i < 1000; i += 13) // the repeat starts at 480
            EXPECT_NEAR (out.getSample (0, i) / ref.getSample (0, i) / expected, 1.0, c.tolerance)
                << "style " << c.style << ", level " << c.level << ", sample " << i;
    }
}

TEST (Echo, MemoryDropsEverythingBelowHalfAStep)
{
    // Half of a 1/2048 step is 2.44e-4: a sine below it repeats as exact silence, one above it does not.
    for (const float amplitude : { 0.0002f, 0.0003f })
    {
        auto processor = makeEcho ({ { P::echoTime, 0.01f }, { P::echoStyle, 4.0f } });
        const auto output = render (*processor, makeSine (1000.0, 48000.0, 4800, amplitude));
        if (amplitude < 1.0f / 4096.0f)
            EXPECT_EQ (peakOf (output, 0), 0.0f);
        else
            EXPECT_GT (peakOf (output, 0), 1e-4f);
    }
}

TEST (Echo, SteadySineGainOfStylesAndCuts)
{
    // Level of a small sine's repeat (0.01: every tanh is linear to 4e-4) against the same repeat
    // with "Studio Tape" and cuts at 20 Hz and 20 kHz. Everything else on the path is the same
    // linear filter, so the ratio is the response of what differs. One-pole responses are exact;
    // the wobbles move the level by at most 0.5 % + 0.2 %.
    const double sr = 48000.0;
    const auto w = [sr] (double hz) { return juce::MathConstants<double>::twoPi * hz / sr; };
    const auto ambient = [&] (double hz) { return 0.7 / std::abs (1.0 - 0.3 * std::polar (1.0, -w (hz))); };
    const auto transmitter = [&] (double hz)
    {
        return std::abs (onePoleHighpassResponse (std::exp (-2513.2742 / sr), hz, sr)) *
               std::abs (onePoleLowpassResponse (std::exp (-18849.557 / sr), hz, sr));
    };
    const auto lowCut = [&] (double cut, double hz)
    {
        return std::abs (onePoleHighpassResponse (onePoleCoefficient (cut, sr), hz, sr)) /
               std::abs (onePoleHighpassResponse (onePoleCoefficient (20.0, sr), hz, sr));
    };
    const auto highCut = [&] (double cut, double hz)
    {
        return std::abs (onePoleLowpassResponse (onePoleCoefficient (cut, sr), hz, sr)) /
               std::abs (onePoleLowpassResponse (onePoleCoefficient (20000.0, sr), hz, sr));
    };

    struct Case
    {
        const char* name;
        Settings settings;
        double hz;
        double expected;
    };
    const Case cases[] = {
        { "Ambient", { { P::echoStyle, 5.0f } }, 500.0, ambient (500.0) },
        { "Ambient", { { P::echoStyle, 5.0f } }, 12000.0, ambient (12000.0) }, // 0.67
        { "Transmitter", { { P::echoStyle, 6.0f } }, 100.0, transmitter (100.0) },
        { "Transmitter", { { P::echoStyle, 6.0f } }, 1000.0, transmitter (1000.0) },
        { "Transmitter", { { P::echoStyle, 6.0f } }, 10000.0, transmitter (10000.0) },
        { "low cut 1 kHz", { { P::echoLowCut, 1000.0f } }, 200.0, lowCut (1000.0, 200.0) },
        { "high cut 2 kHz", { { P::echoHighCut, 2000.0f } }, 8000.0, highCut (2000.0, 8000.0) },
    };
    // 1 s of sine; the last 4800 samples (a whole number of periods of each frequency) are measured,
    // long after the 50 ms output DC blocker and the cuts have settled.
    const int length = 48000, start = length - 4800;
    for (const auto& c : cases)
    {
        const auto input = makeSine (c.hz, sr, length, 0.01f);
        auto reference = makeEcho ({ { P::echoTime, 0.01f } });
        auto settings = c.settings;
        settings.push_back ({ P::echoTime, 0.01f });
        auto processor = makeEcho (settings);
        const float ratio = rmsOf (render (*processor, input), 0, start) / rmsOf (render (*reference, input), 0, start);
        EXPECT_NEAR (ratio / c.expected, 1.0, 7e-3) << c.name << " at " << c.hz << " Hz";
    }
}

TEST (Echo, FullFeedbackStaysBoundedWithATanhInTheLoop)
{
    // Whatever the line holds, after the style a repeat is at most S (1/k for the tanh styles, 0.505
    // for "Cheap Tape", 1.01/1.2 for "Space", 1/5 after full saturation); the low cut at most doubles
    // it, the high cut keeps it, and the output DC blocker (an impulse response of absolute sum 2)
    // doubles it again. Heard wet only, |out| <= 4 S, in ping-pong too.
    struct Case
    {
        int style;
        float saturation;
        float bound;
    };
    const Case cases[] = {
        { 0, 0, 1.0f / 1.1f }, { 1, 0, 1.0f / 1.3f }, { 2, 0, 1.01f / 1.2f },  { 3, 0, 0.505f },
        { 4, 0, 1.0f / 1.4f }, { 6, 0, 1.0f / 2.5f }, { 5, 100, 1.0f / 5.0f }, // "Ambient" needs the saturation
    };
    for (const auto& c : cases)
        for (const float stereo : { 0.0f, 2.0f })
        {
            auto processor = makeEcho ({ { P::echoTime, 0.05f },
                                         { P::echoFeedback, 100.0f },
                                         { P::echoStyle, (float) c.style },
                                         { P::echoSaturation, c.saturation },
                                         { P::echoStereo, stereo } });
            auto input = makeNoise (48000 * 4, 8, 1.0f);
            input.clear (4800, input.getNumSamples() - 4800); // a 0.1 s burst at full scale
            const auto output = render (*processor, input);
            EXPECT_TRUE (allFinite (output));
            for (int ch : { 0, 1 })
                EXPECT_LE (peakOf (output, ch), 4.0f * c.bound) << "style " << c.style << ", stereo " << stereo;
            EXPECT_GT (rmsOf (output, 0, 48000 * 3), 0.0f) << "the repeats keep going";
        }
}

TEST (Echo, FullFeedbackWithoutASoftClipStaysBoundedForAMinute)
{
    // "Ambient" without saturation has no tanh in its loop, and "Ping-Pong" adds half the other
    // line, so the loop gain reaches about 1.5 at full feedback. The fed-back part is limited to
    // below 4, so a line holds less than |x| + 4 (x the input, here at most 1). The read, the smoother
    // and the high cut never exceed what the line holds, the wobble adds 0.5 %, the low cut at most
    // doubles it: the wet output is below 2.01 (1 + 4), and the output DC blocker (absolute sum 2)
    // at most doubles that. Full-scale noise goes in for the whole minute.
    const float bound = 2.0f * 2.01f * (1.0f + 4.0f);
    const int seconds = 60;
    for (const float stereo : { 2.0f, 0.0f, 1.0f })
    {
        SCOPED_TRACE ("stereo " + std::to_string ((int) stereo));
        auto processor = makeEcho (
            { { P::echoTime, 0.05f }, { P::echoFeedback, 100.0f }, { P::echoStyle, 5.0f }, { P::echoStereo, stereo } });
        float peak = 0.0f;
        for (int second = 0; second < seconds; ++second)
        {
            const auto output = render (*processor, makeNoise (48000, (unsigned) (second + 1), 1.0f));
            ASSERT_TRUE (allFinite (output)) << "after " << second << " s";
            peak = std::max ({ peak, peakOf (output, 0), peakOf (output, 1) });
        }
        EXPECT_LE (peak, bound);
    }
}

TEST (Echo, FullFeedbackStaysBoundedInEveryStyleAndStereoMode)
{
    // Ten seconds of full-scale noise at full feedback and the shortest time: the worst case for
    // growth. The tanh styles stay below 4 S (see above); "Ambient" below the limiter's bound.
    const float bound = 2.0f * 2.01f * (1.0f + 4.0f);
    for (int style = 0; style <= 6; ++style)
        for (const float stereo : { 0.0f, 1.0f, 2.0f })
        {
            auto processor = makeEcho ({ { P::echoTime, 0.01f },
                                         { P::echoFeedback, 100.0f },
                                         { P::echoLowCut, 20.0f },
                                         { P::echoHighCut, 20000.0f },
                                         { P::echoStyle, (float) style },
                                         { P::echoStereo, stereo } });
            const auto output = render (*processor, makeNoise (48000 * 10, 3, 1.0f));
            EXPECT_TRUE (allFinite (output)) << "style " << style << ", stereo " << stereo;
            for (int ch : { 0, 1 })
                EXPECT_LE (peakOf (output, ch), bound) << "style " << style << ", stereo " << stereo;
        }
}

TEST (Echo, PrepareToPlayClearsTheLoopButKeepsTheStyleMemories)
{
    auto processor = makeEcho ({ { P::echoTime, 0.01f }, { P::echoStyle, 5.0f }, { P::echoFeedback, 50.0f } });
    const auto input = makeNoise (4800, 5, 0.5f);
    render (*processor, input);
    setParameter (*processor, P::echoStyle, 6.0f);
    render (*processor, input);

    const auto& m = Inspect::memory (*processor);
    const auto kept = std::make_tuple (m.echoAmbientSmoother, m.echoTransmitterHighPass, m.echoTransmitterLowpass);
    EXPECT_NE (m.echoAmbientSmoother[1], 0.0f);
    EXPECT_NE (m.echoTransmitterLowpass[0], 0.0f);

    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (std::make_tuple (m.echoAmbientSmoother, m.echoTransmitterHighPass, m.echoTransmitterLowpass), kept);
    for (int ch : { 0, 1 })
    {
        EXPECT_EQ (m.echoWritePos[(size_t) ch], 0);
        EXPECT_EQ (m.echoLowCutLowpass[(size_t) ch], 0.0f);
        EXPECT_EQ (m.echoHighCutLowpass[(size_t) ch], 0.0f);
        const auto& line = m.echoLine[(size_t) ch];
        EXPECT_TRUE (std::all_of (line.begin(), line.end(), [] (float v) { return v == 0.0f; }));
    }
    EXPECT_EQ (Inspect::lfoSlow (*processor), 0.0f);
    EXPECT_EQ (Inspect::lfoFast (*processor), 0.0f);

    // Nothing of the old line comes back ("Studio Tape" has no memory of its own).
    setParameter (*processor, P::echoStyle, 0.0f);
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (peakOf (render (*processor, makeConstant (0.0f, 48000)), 0), 0.0f);
}

TEST (Echo, SharedPhasesTurnAtHalfAndFiveHertz)
{
    // 2.5 s at 48 kHz: 1.25 turns of the slow phase and 12.5 of the fast one. Each step adds a
    // float rounding of at most 3e-8 (half an ulp below 1), 1.8e-3 over 60000 steps at worst.
    auto processor = makeEcho ({ { P::echoOn, 0.0f } });
    render (*processor, makeConstant (0.0f, 120000), 480);
    EXPECT_NEAR (Inspect::lfoSlow (*processor), 0.25f, 2e-3f);
    EXPECT_NEAR (Inspect::lfoFast (*processor), 0.5f, 2e-3f);
}

TEST (Echo, CheapTapeNoiseBelongsToEachInstance)
{
    // Each processor draws from its own generator: two instances play the same noise, one after
    // the other, which a shared generator would not.
    const auto input = makeNoise (9600, 6, 0.5f);
    const Settings settings { { P::echoTime, 0.05f }, { P::echoStyle, 3.0f }, { P::echoFeedback, 60.0f } };
    auto first = makeEcho (settings);
    auto second = makeEcho (settings);
    const auto a = render (*first, input);
    const auto b = render (*second, input);
    EXPECT_TRUE (bitIdentical (a, b));
    EXPECT_GT (peakOf (a, 0, 2400), 0.01f);
}

TEST (Echo, DelaysShorterThanAChunkGiveTheSameOutputInAnyBlockSize)
{
    // The echo passes over a run of frames at once only while every read of the run lies in samples
    // written before it. At these rates the delays (down to 1 sample) are shorter than a chunk, a
    // glide carries them past it, and the switch closes and opens the stage in mid-chunk: every
    // block size must give exactly what single-sample blocks give, where every run is one frame.
    struct Case
    {
        const char* name;
        double sampleRate;
        float style, stereo, feedback, saturation;
        int channels;
    };
    const Case cases[] = {
        { "Cheap Tape ping-pong", 4000.0, 3.0f, 2.0f, 90.0f, 0.0f, 2 },
        { "Ambient ping-pong, limited", 4000.0, 5.0f, 2.0f, 100.0f, 0.0f, 2 },
        { "Transmitter wide, saturated", 300.0, 6.0f, 1.0f, 95.0f, 60.0f, 2 },
        { "Memory, mono", 300.0, 4.0f, 0.0f, 80.0f, 0.0f, 1 },
    };
    for (const auto& c : cases)
    {
        const auto renderIn = [&c] (int blockSize)
        {
            auto processor = makeEcho ({ { P::echoTime, 0.01f },
                                         { P::echoStyle, c.style },
                                         { P::echoStereo, c.stereo },
                                         { P::echoFeedback, c.feedback },
                                         { P::echoSaturation, c.saturation } },
                                       c.sampleRate, c.channels);
            const int part = (int) c.sampleRate / 2;
            const auto input = makeNoise (part, 7, 0.8f, c.channels);
            juce::AudioBuffer<float> output (c.channels, 4 * part);
            const std::pair<Param::Index, float> moves[] = {
                { P::echoOn, 1.0f }, // nothing moves yet
                { P::echoTime, 0.05f },
                { P::echoOn, 0.0f },
                { P::echoOn, 1.0f },
            };
            for (int k = 0; k < 4; ++k)
            {
                setParameter (*processor, moves[k].first, moves[k].second);
                const auto rendered = render (*processor, input, blockSize);
                for (int ch = 0; ch < c.channels; ++ch)
                    output.copyFrom (ch, k * part, rendered, ch, 0, part);
            }
            return output;
        };
        const auto reference = renderIn (1);
        EXPECT_TRUE (allFinite (reference)) << c.name;
        EXPECT_GT (peakOf (reference, 0, (int) c.sampleRate / 4), 0.0f) << c.name;
        for (const int blockSize : { 37, 64, 256 })
            EXPECT_TRUE (bitIdentical (renderIn (blockSize), reference)) << c.name << ", blocks of " << blockSize;
    }
}

TEST (Echo, NoiseJumpsLandWhereStepsDo)
{
    for (const std::uint32_t start : { 0x9e3779b9u, 1u, 0x80000000u, 0xffffffffu, 0x12345678u })
    {
        std::uint32_t stepped = start;
        for (int count = 0; count <= 300; ++count)
        {
            std::uint32_t jumped = start;
            EchoMemory::skipUniforms (jumped, count);
            EXPECT_EQ (jumped, stepped) << "from " << start << ", " << count << " steps";
            EchoMemory::nextUniform (stepped);
        }
    }
}

// A silent chunk through an echo at rest comes out as +0 because every soft clip of the loop gives
// +0 for +0, on every math path.
TEST (Echo, SoftClipsKeepPositiveZero)
{
    const auto before = laneMath::current();
    for (const auto path :
         { laneMath::Path::cLibrary, laneMath::Path::sse2, laneMath::Path::sse4, laneMath::Path::avx2 })
        if (laneMath::isAvailable (path))
        {
            laneMath::use (path);
            const std::array<float, 8> zeros {};
            std::array<float, 8> shaped;
            shaped.fill (1.0f);
            laneMath::tanh (zeros.data(), shaped.data(), (int) zeros.size());
            for (const float v : shaped)
                EXPECT_EQ (std::memcmp (&v, &zeros[0], sizeof v), 0) << laneMath::nameOf (path);
        }
    laneMath::use (before);
}

// Two echoes fed the same input, one passing silence on at rest and one always running, compared
// after every block: output bits, write positions, quiet counts and noise; the lines on request.
class TwoEchoes
{
public:
    TwoEchoes (const Settings& settings, double sampleRateToUse, int channelsToUse)
        : sampleRate (sampleRateToUse), channels (channelsToUse), shortcut (makeEcho (settings, sampleRate, channels)),
          plain (makeEcho (settings, sampleRate, channels))
    {
        Inspect::skipStagesAtRest (*plain, false);
    }

    // Plays the input in blocks of changing sizes, false at the first difference; with untilResting,
    // stops once the shortcut rests at the end of a block (false if it never does). Counts the
    // blocks at whose end the shortcut rests.
    bool play (const juce::AudioBuffer<float>& input, const std::string& stretch, bool untilResting = false)
    {
        constexpr std::array<int, 6> sizes { 256, 37, 64, 1, 500, 128 };
        for (int start = 0; start < input.getNumSamples();)
        {
            const int n = std::min (sizes[(size_t) blockIndex++ % sizes.size()], input.getNumSamples() - start);
            juce::AudioBuffer<float> x (channels, n), y (channels, n);
            for (int ch = 0; ch < channels; ++ch)
            {
                x.copyFrom (ch, 0, input, ch, start, n);
                y.copyFrom (ch, 0, input, ch, start, n);
            }
            juce::MidiBuffer midi;
            shortcut->processBlock (x, midi);
            plain->processBlock (y, midi);
            start += n;
            const auto& a = Inspect::memory (*shortcut);
            const auto& b = Inspect::memory (*plain);
            if (! bitIdentical (x, y) || a.noiseState != b.noiseState || a.echoWritePos != b.echoWritePos ||
                a.quietFrames != b.quietFrames)
            {
                ADD_FAILURE() << channels << " channels differ in " << stretch << ", block " << blockIndex;
                return false;
            }
            peak = std::max (peak, peakOf (y, 0));
            restingBlocks += Inspect::echoRests (*shortcut) ? 1 : 0;
            if (untilResting && Inspect::echoRests (*shortcut))
                return true;
        }
        if (untilResting)
            ADD_FAILURE() << channels << " channels: no rest in " << stretch;
        return ! untilResting;
    }

    bool silence (double seconds, const std::string& stretch, bool untilResting = false)
    {
        return play (makeConstant (0.0f, (int) (seconds * sampleRate), channels), stretch, untilResting);
    }

    bool sound (double seconds, unsigned seed, const std::string& stretch)
    {
        return play (makeNoise ((int) (seconds * sampleRate), seed, 0.5f, channels), stretch);
    }

    void set (Param::Index index, float value)
    {
        setParameter (*shortcut, index, value);
        setParameter (*plain, index, value);
    }

    bool sameLines() const
    {
        const auto& a = Inspect::memory (*shortcut).echoLine;
        return std::memcmp (&a, &Inspect::memory (*plain).echoLine, sizeof (a)) == 0;
    }

    const EchoMemory& memory() const { return Inspect::memory (*shortcut); }

    int restingBlocks = 0;
    float peak = 0.0f; // of the output's first channel

private:
    double sampleRate;
    int channels;
    std::unique_ptr<OrvellaAudioProcessor> shortcut, plain;
    int blockIndex = 0;
};

// An echo at rest on silence moves on as running it would: "Cheap Tape" in "Ping-Pong", stereo and
// mono, at a rate where the whole line is quiet 3 s after it comes to rest (until then, resting
// writes the zeros running would write: the ring wraps onto the first sound meanwhile); then the
// switch fades out (frames go off in mid-chunk, then the stage stays off) and in again, in silence,
// before the sound comes back.
TEST (Echo, AtRestMovesOnAsRunningWould)
{
    for (const int channels : { 2, 1 })
    {
        TwoEchoes echoes ({ { P::echoStyle, 3.0f },
                            { P::echoStereo, 2.0f },
                            { P::echoTime, 0.02f },
                            { P::echoFeedback, 30.0f },
                            { P::echoMix, 50.0f } },
                          96000.0, channels);
        ASSERT_TRUE (echoes.sound (0.2, 3, "the first sound"));
        ASSERT_TRUE (echoes.silence (40.0, "the tail", true));
        EXPECT_LT (echoes.memory().quietFrames[0], EchoMemory::lineLength);
        ASSERT_TRUE (echoes.silence (3.5, "silence at rest"));
        EXPECT_EQ (echoes.memory().quietFrames[0], EchoMemory::lineLength);
        EXPECT_TRUE (echoes.sameLines());

        for (const float on : { 0.0f, 1.0f })
        {
            echoes.set (P::echoOn, on);
            echoes.restingBlocks = 0;
            ASSERT_TRUE (echoes.silence (on > 0.0f ? 0.2 : 2.0, on > 0.0f ? "switching on" : "switching off"));
            EXPECT_GT (echoes.restingBlocks, 0);
        }
        ASSERT_TRUE (echoes.sound (0.2, 4, "the second sound"));
        ASSERT_TRUE (echoes.silence (0.1, "the last silence"));
        EXPECT_TRUE (echoes.sameLines());
    }
}

// The memories of "Ambient" and "Transmitter" stand still while another style plays. Left ringing
// when the style changes, they wake the echo when the style comes back, lines quiet or not.
TEST (Echo, StyleMemoriesLeftRingingKeepTheEchoAwake)
{
    for (const float style : { 5.0f, 6.0f })
    {
        const std::string name = style == 5.0f ? "Ambient" : "Transmitter";
        TwoEchoes echoes ({ { P::echoStyle, style }, { P::echoTime, 0.05f }, { P::echoFeedback, 30.0f } }, 8000.0, 2);
        ASSERT_TRUE (echoes.sound (0.3, 5, name));
        echoes.set (P::echoStyle, 0.0f);
        ASSERT_TRUE (echoes.silence (40.0, name + " left for Studio Tape", true));
        echoes.set (P::echoStyle, style);
        echoes.peak = 0.0f;
        ASSERT_TRUE (echoes.silence (0.2, name + " back"));
        EXPECT_GT (echoes.peak, 0.0f) << name;
        ASSERT_TRUE (echoes.silence (40.0, name + " dying away", true)); // its last values went into the lines
    }
}

// Below two samples of delay, "Ping-Pong" reads the other line at the value just about to be
// overwritten, the oldest of the whole ring (at 300 Hz a 10 ms delay is 3 samples, half of it on the
// right): the sound comes back one ring later, and the echo must not rest on a ring that holds it.
TEST (Echo, PingPongBelowTwoSamplesHearsTheWholeRing)
{
    constexpr double sampleRate = 300.0;
    TwoEchoes echoes ({ { P::echoStereo, 2.0f }, { P::echoTime, 0.01f }, { P::echoFeedback, 30.0f } }, sampleRate, 2);
    ASSERT_TRUE (echoes.sound (0.5, 6, "the sound"));
    ASSERT_TRUE (echoes.silence ((EchoMemory::lineLength - 300) / sampleRate, "silence around the ring"));
    echoes.peak = 0.0f;
    ASSERT_TRUE (echoes.silence (5.0, "one ring later"));
    EXPECT_GT (echoes.peak, 0.0f);
    EXPECT_EQ (echoes.restingBlocks, 0);
}
