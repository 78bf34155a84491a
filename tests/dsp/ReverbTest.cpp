#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

struct ReverbTag;
template <>
struct ProcessorInspector<ReverbTag>
{
    static const ReverbMemory::Derived& derived (const OrvellaAudioProcessor& p, int ch)
    {
        return p.reverbMemory.derived[ch];
    }
};
using Inspect = ProcessorInspector<ReverbTag>;

namespace
{
using Settings = std::initializer_list<std::pair<Param::Index, float>>;

// The reverb alone: every other stage off, the settings in place without a smoothing ramp.
std::unique_ptr<OrvellaAudioProcessor> makeReverb (double sampleRate, Settings settings, int channels = 2,
                                                   int blockSize = 512)
{
    ParameterValues values { { Param::reverbOn, 1.0f } };
    values.insert (values.end(), settings.begin(), settings.end());
    return makeIsolatedProcessor (values, sampleRate, blockSize, channels);
}

// Undoes the output's DC blocker up to a first difference: out[n] - R·out[n-1] = y[n] - y[n-1],
// with y what the reverb hands on. Computed in float like the blocker, so a blocker running freely
// on silence gives exactly 0; otherwise it is off by a few roundings of out (|out| < 2 here, so
// under 1e-6).
std::vector<float> blockerRemoved (const juce::AudioBuffer<float>& out, int ch, double sampleRate)
{
    const float pole = dcBlockerPole (sampleRate);
    std::vector<float> d ((size_t) out.getNumSamples());
    float previous = 0.0f;
    for (int n = 0; n < out.getNumSamples(); ++n)
    {
        d[(size_t) n] = out.getSample (ch, n) - pole * previous;
        previous = out.getSample (ch, n);
    }
    return d;
}

double rms (const std::vector<float>& v, int start, int end)
{
    double sum = 0.0;
    for (int n = start; n < end; ++n)
        sum += (double) v[(size_t) n] * v[(size_t) n];
    return std::sqrt (sum / (end - start));
}

juce::AudioBuffer<float> concatenate (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> out (a.getNumChannels(), a.getNumSamples() + b.getNumSamples());
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        out.copyFrom (ch, 0, a, ch, 0, a.getNumSamples());
        out.copyFrom (ch, a.getNumSamples(), b, ch, 0, b.getNumSamples());
    }
    return out;
}

constexpr int plate = 1, room = 0, hall = 2;
} // namespace

// With the mix at 100 % the dry impulse is gone, so the first sample that is not zero is the first
// arrival of the shortest comb: pre-delay plus its length. At 48 kHz and the default size the
// shortest comb is 1522 samples on channel 0 and 1540 on channel 1 (0.37 ms = 17.76 samples later).
TEST (Reverb, FirstArrivalIsThePreDelayPlusTheShortestComb)
{
    struct Case
    {
        double sampleRate;
        int type;
        float sizePercent, preDelayMs;
        int ch, expected;
    };
    const Case cases[] = {
        { 48000.0, plate, 55.0f, 0.0f, 0, 1 + 1522 }, // 0 ms still delays by one sample
        { 48000.0, plate, 55.0f, 0.1f, 0, 5 + 1522 }, // 4.8 samples, rounded
        { 48000.0, plate, 55.0f, 20.0f, 0, 960 + 1522 },
        { 48000.0, plate, 55.0f, 0.0f, 1, 1 + 1540 },
        { 48000.0, room, 55.0f, 0.0f, 0, 1 + 1248 },   // size factor 0.82
        { 48000.0, hall, 55.0f, 0.0f, 0, 1 + 1796 },   // size factor 1.18
        { 48000.0, plate, 0.0f, 0.0f, 0, 1 + 855 },    // 29.7 ms · 0.6
        { 48000.0, plate, 100.0f, 0.0f, 0, 1 + 2067 }, // 29.7 ms · 1.45
        { 44100.0, plate, 55.0f, 0.0f, 0, 1 + 1398 },
        { 192000.0, plate, 55.0f, 0.0f, 1, 1 + 6158 },
        { 192000.0, plate, 55.0f, 120.0f, 0, 23040 + 6087 },
        { 384000.0, plate, 55.0f, 120.0f, 0, 32766 + 12175 }, // the pre-delay line's limit, not 46080
    };
    for (const auto& c : cases)
    {
        auto processor = makeReverb (c.sampleRate, { { Param::reverbMix, 100.0f },
                                                     { Param::reverbType, (float) c.type },
                                                     { Param::reverbSize, c.sizePercent },
                                                     { Param::reverbPreDelay, c.preDelayMs } });
        const auto out = render (*processor, makeImpulse (c.expected + 64));
        EXPECT_EQ (firstNonZero (out, c.ch), c.expected)
            << c.sampleRate << " Hz, type " << c.type << ", size " << c.sizePercent << " %, " << c.preDelayMs
            << " ms, channel " << c.ch;
    }
}

// Every comb's first pass reaches the output through the direct paths of both all-passes
// (0.25 · −0.5 · −0.5 = 1/16) and the low cut (factor c at its first sample): a lone step of
// mix · c / 16 in y starting exactly at pre-delay + L_k, with nothing arriving the sample before.
// The gains cannot be seen in isolation at the output (each recirculation is smeared by the
// damping), so they are read from the processor.
TEST (Reverb, CombLengthsAndGainsAtTheDefaults)
{
    const double sampleRate = 48000.0;
    auto processor = makeReverb (sampleRate, {});
    const auto out = render (*processor, makeImpulse (4096));

    const int combLengths[2][4] = { { 1522, 1901, 2106, 2239 }, { 1540, 1919, 2124, 2257 } };
    const float gains[4] = { 0.95f, 0.9474f, 0.9419f, 0.9384f };
    const int preDelay = 960; // 20 ms
    const float mix = 0.18f, lowCut = std::exp (-juce::MathConstants<float>::twoPi * 180.0f / 48000.0f);
    // Besides the step, y moves with the low cut's memory: (1 - c) = 0.023 of its distance to the
    // signal per sample, with that memory under 0.02 before any comb has come round once.
    const float tolerance = 5e-4f * mix;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto d = blockerRemoved (out, ch, sampleRate);
        const auto& derived = Inspect::derived (*processor, ch);
        for (int k = 0; k < 4; ++k)
        {
            const int arrival = preDelay + combLengths[ch][k];
            EXPECT_NEAR (d[(size_t) arrival], mix * lowCut / 16.0f, tolerance) << "channel " << ch << ", comb " << k;
            EXPECT_NEAR (d[(size_t) arrival - 1], 0.0f, tolerance) << "channel " << ch << ", comb " << k;
            EXPECT_EQ (derived.combLength[k], combLengths[ch][k]) << "channel " << ch << ", comb " << k;
        }
    }

    const auto& derived = Inspect::derived (*processor, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (derived.combGain[k], gains[k], 5e-5f) << "comb " << k; // given to four places
    EXPECT_EQ (derived.combGain[0], 0.95f);                                 // the ceiling
}

// "Room" scales the decay time and every comb length by 0.82, so each comb keeps its gain
// e^(-3·L / (T·sr)) up to the rounding of its length to whole samples: half a sample changes the
// exponent by 1.5 / (T·sr) = 1.7e-5 (T = 1.804 s), the gain by less than 2e-5.
TEST (Reverb, RoomAndPlateShareCombGainsAtDifferentLengths)
{
    auto plateReverb = makeReverb (48000.0, { { Param::reverbType, (float) plate } });
    auto roomReverb = makeReverb (48000.0, { { Param::reverbType, (float) room } });
    // Not silence: a fresh reverb rests on silence and works out no lengths.
    render (*plateReverb, makeConstant (0.1f, 16));
    render (*roomReverb, makeConstant (0.1f, 16));

    const int roomLengths[4] = { 1248, 1559, 1727, 1836 };
    const auto& p = Inspect::derived (*plateReverb, 0);
    const auto& r = Inspect::derived (*roomReverb, 0);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (r.combLength[k], roomLengths[k]) << "comb " << k;
        EXPECT_NE (r.combLength[k], p.combLength[k]) << "comb " << k;
        EXPECT_NEAR (r.combGain[k], p.combGain[k], 2e-5f) << "comb " << k;
    }
}

// Mix 0 % with the reverb on: exactly the input, as with the reverb off, while the network keeps
// taking the input in; raising the mix afterwards brings out the tail of what it heard.
TEST (Reverb, MixZeroPassesTheInputExactlyWhileTheNetworkRuns)
{
    const double sampleRate = 48000.0;
    auto silentMix = makeReverb (sampleRate, { { Param::reverbMix, 0.0f } });
    auto off = makeReverb (sampleRate, { { Param::reverbOn, 0.0f } });

    const auto input = makeNoise (24000, 3);
    EXPECT_TRUE (bitIdentical (render (*silentMix, input), render (*off, input)));

    setParameter (*silentMix, Param::reverbMix, 100.0f);
    const auto silence = makeConstant (0.0f, 9600);
    const auto tail = blockerRemoved (render (*silentMix, silence), 0, sampleRate);
    const auto nothing = blockerRemoved (render (*off, silence), 0, sampleRate);
    EXPECT_GT (rms (tail, 4800, 9600), 1e-3);
    EXPECT_EQ (rms (nothing, 1, 9600), 0.0); // the blocker alone, decaying freely
}

// Switching the reverb off fades the wet part over the 20 ms smoothing, then stops the stage: the
// tail is cut, and the lines keep what they held. Switched on again, the tail goes on from where it
// stopped, as if the time in between had not passed.
TEST (Reverb, SwitchingOffCutsTheTailAndSwitchingOnResumesIt)
{
    const double sampleRate = 48000.0;
    const int blockSize = 480;
    const Settings settings { { Param::reverbMix, 100.0f }, { Param::reverbPreDelay, 0.0f } };
    auto switched = makeReverb (sampleRate, settings, 2, blockSize);
    auto reference = makeReverb (sampleRate, settings, 2, blockSize);

    const int burst = 4800, offLength = 24000, onLength = 48000;
    const auto noise = makeNoise (burst, 5);
    const auto beforeOff = render (*switched, noise, blockSize);
    setParameter (*switched, Param::reverbOn, 0.0f);
    const auto whileOff = render (*switched, makeConstant (0.0f, offLength), blockSize);
    setParameter (*switched, Param::reverbOn, 1.0f);
    const auto afterOn = render (*switched, makeConstant (0.0f, onLength), blockSize);
    const auto switchedOut = concatenate (concatenate (beforeOff, whileOff), afterOn);
    const auto referenceOut =
        render (*reference, concatenate (noise, makeConstant (0.0f, offLength + onLength)), blockSize);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto a = blockerRemoved (switchedOut, ch, sampleRate);
        const auto b = blockerRemoved (referenceOut, ch, sampleRate);

        // Fading: both networks are still the same, so the ratio of the outputs is the smoothed switch,
        // e^-1 after 20 ms (960 samples); the switch moves 0.1 % per sample, within the 2 % allowed.
        const int fadeWindow = burst + 960;
        EXPECT_NEAR (rms (a, fadeWindow - 24, fadeWindow + 24) / rms (b, fadeWindow - 24, fadeWindow + 24),
                     std::exp (-1.0), 0.02);

        // Cut: once the switch has fallen to 1e-4 (ln 10^4 · 20 ms ≈ 184 ms) nothing of the reverb
        // reaches the output, while the uninterrupted tail is still loud.
        const int cutFrom = burst + 9600, onAt = burst + offLength;
        EXPECT_EQ (rms (a, cutFrom, onAt), 0.0) << "channel " << ch;
        EXPECT_GT (rms (b, cutFrom, onAt), 1e-3) << "channel " << ch;

        // Resumed: well after switching on, the output is the uninterrupted tail delayed by the time
        // the stage stood still, the off time less the fade (8842 samples, give or take a few
        // samples of rounding in the smoothing). Two things may differ: the switch, which in float
        // settles within 2^-24 / (1 - c) = 5.8e-5 of 1 (c = e^(-1/960)), scaling the whole wet
        // signal; and the blocker's roundings, a few ulps of outputs under 0.2 (under 1e-7).
        const int from = onAt + 24000, to = onAt + onLength;
        int bestShift = -1;
        double bestExcess = 1.0;
        for (int shift = offLength - 8842 - 8; shift <= offLength - 8842 + 8; ++shift)
        {
            double excess = 0.0;
            for (int n = from; n < to; ++n)
            {
                const double expected = b[(size_t) (n - shift)];
                excess = std::max (excess, std::abs (a[(size_t) n] - expected) - 5.8e-5 * std::abs (expected));
            }
            if (excess < bestExcess)
            {
                bestExcess = excess;
                bestShift = shift;
            }
        }
        EXPECT_GT (rms (b, from - bestShift, to - bestShift), 1e-3) << "channel " << ch;
        EXPECT_LT (bestExcess, 1e-7) << "channel " << ch << ", best shift " << bestShift;
    }
}

TEST (Reverb, MonoRunsTheChannelZeroNetwork)
{
    const auto input = makeNoise (9600, 9, 0.5f, 2);
    juce::AudioBuffer<float> monoInput (1, input.getNumSamples());
    monoInput.copyFrom (0, 0, input, 0, 0, input.getNumSamples());

    auto stereo = makeReverb (48000.0, { { Param::reverbMix, 60.0f } }, 2);
    auto mono = makeReverb (48000.0, { { Param::reverbMix, 60.0f } }, 1);
    const auto stereoOut = render (*stereo, input);
    const auto monoOut = render (*mono, monoInput);
    EXPECT_EQ (std::memcmp (monoOut.getReadPointer (0), stereoOut.getReadPointer (0),
                            sizeof (float) * (size_t) input.getNumSamples()),
               0);
}

// Far above 192 kHz every length is clamped to its line: the longest settings stay finite.
TEST (Reverb, RatesAboveTheLinesStayInside)
{
    for (const double sampleRate : { 384000.0, 3072000.0 })
    {
        auto processor = makeReverb (sampleRate, { { Param::reverbType, (float) hall },
                                                   { Param::reverbSize, 100.0f },
                                                   { Param::reverbDecay, 12.0f },
                                                   { Param::reverbPreDelay, 120.0f },
                                                   { Param::reverbMix, 100.0f } });
        const auto out = render (*processor, makeNoise (65536, 2), 4096);
        EXPECT_TRUE (allFinite (out)) << sampleRate;
        const auto& derived = Inspect::derived (*processor, 1);
        EXPECT_EQ (derived.preDelay, 32766) << sampleRate;
        for (int k = 0; k < 4; ++k)
            EXPECT_LE (derived.combLength[k], 191998) << sampleRate;
    }
}
