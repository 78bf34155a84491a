// Switching the tone, vocal compressor and de-esser off and on again: when each stops and starts, and
// that it resumes from the memory it froze.
#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

using namespace dynamics;
using Inspect = ProcessorInspector<DynamicsTag>;

namespace
{
constexpr double sampleRate = 48000.0;
// Smoothed switches move by this factor per sample after a step (20 ms time constant).
const double smoothingPole = std::exp (-1.0 / (0.02 * sampleRate));

struct StageCase
{
    const char* name;
    Param::Index onSwitch;
    Settings active; // switched on and audible on noise
    std::vector<float> (*state) (const OrvellaAudioProcessor&);
    double activeFraction;        // the smoothed switch value below which the stage stops
    bool fullyActiveUntilItStops; // a hard switch, not a fade of the amount
};

const StageCase stageCases[] = {
    { "tone",
      Param::toneOn,
      { { Param::toneOn, 1.0f }, { Param::toneBody, 6.0f }, { Param::tonePresence, 6.0f } },
      Inspect::toneState,
      1.0e-4,
      true },
    { "vocal compressor",
      Param::vocalCompOn,
      { { Param::vocalCompOn, 1.0f }, { Param::vocalCompThreshold, -30.0f } },
      Inspect::compressorState,
      1.0e-4,
      true },
    // The de-esser runs while amount times the smoothed switch is at least 0.001: 0.002 at 50 %.
    { "de-esser",
      Param::deEsserOn,
      { { Param::deEsserOn, 1.0f }, { Param::deEsserThreshold, -40.0f }, { Param::deEsserAmount, 50.0f } },
      Inspect::deEsserState,
      0.002,
      false },
};

// Samples from the switch until the stage stops: the smoothed switch is p^(k + 1) at the k-th sample.
int expectedSamplesUntilOff (const StageCase& c)
{
    return (int) std::ceil (std::log (c.activeFraction) / std::log (smoothingPole)) - 1;
}

// Samples from the switch until the stage runs: the smoothed switch is 1 - p^(k + 1) at the k-th sample.
int expectedSamplesUntilOn (const StageCase& c)
{
    return (int) std::ceil (std::log (1.0 - c.activeFraction) / std::log (smoothingPole)) - 1;
}

// Plays one stereo sample through processBlock (so every sample can be looked at) and returns it.
std::pair<float, float> step (OrvellaAudioProcessor& processor, float left, float right)
{
    float samples[2] { left, right };
    float* channels[2] { samples, samples + 1 };
    juce::AudioBuffer<float> buffer (channels, 2, 1);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return { samples[0], samples[1] };
}

struct Noise
{
    juce::AudioBuffer<float> buffer;
    int position = 0;
    explicit Noise (unsigned seed) : buffer (makeNoise (48000, seed, 0.5f)) {}
    std::pair<float, float> next()
    {
        const int n = position++ % buffer.getNumSamples();
        return { buffer.getSample (0, n), buffer.getSample (1, n) };
    }
};
} // namespace

TEST (DynamicsSwitching, EachStageStopsAndStartsWhenItsSwitchSaysAndResumesFromItsFrozenMemory)
{
    for (const auto& c : stageCases)
    {
        SCOPED_TRACE (c.name);
        // t is switched off and on; twin keeps its switch on; other sees silence while t is bypassed.
        auto t = makeIsolated (c.active);
        auto twin = makeIsolated (c.active);
        auto other = makeIsolated (c.active);
        Noise noise (21);
        for (int n = 0; n < 4800; ++n)
        {
            const auto [l, r] = noise.next();
            step (*t, l, r);
            step (*twin, l, r);
            step (*other, l, r);
        }

        // Off: the stage goes on (for the hard switches, exactly as if still on) until the smoothed
        // switch has fallen below what it needs, then its memory stands still.
        setParameter (*t, c.onSwitch, 0.0f);
        setParameter (*other, c.onSwitch, 0.0f);
        const int untilOff = expectedSamplesUntilOff (c);
        auto previous = c.state (*t);
        int lastChange = -1, firstDifference = -1;
        for (int k = 0; k < untilOff + 480; ++k)
        {
            const auto [l, r] = noise.next();
            const auto out = step (*t, l, r);
            const auto reference = step (*twin, l, r);
            step (*other, l, r);
            if (firstDifference < 0 && out != reference)
                firstDifference = k;
            const auto now = c.state (*t);
            if (now != previous)
                lastChange = k;
            previous = now;
        }
        // About 0.184 s for the hard switches (20 ms times ln 10000), 0.124 s for the de-esser at 50 %
        // (20 ms times ln 500). The float smoothing recursion may land a sample either side.
        EXPECT_NEAR (lastChange + 1, untilOff, 1) << "expected " << untilOff / sampleRate << " s";
        if (c.fullyActiveUntilItStops)
        {
            EXPECT_EQ (firstDifference, lastChange + 1) << "fully active until it stops";
        }

        // Bypassed: the memory holds, whatever passes.
        const auto frozen = c.state (*t);
        for (int k = 0; k < 9600; ++k)
        {
            const auto [l, r] = noise.next();
            step (*t, 2.0f * l, 2.0f * r);
            step (*other, 0.0f, 0.0f);
        }
        EXPECT_EQ (c.state (*t), frozen);
        EXPECT_EQ (c.state (*other), frozen);

        // On again: it starts from the frozen memory, not from a cleared one, and not from anything it
        // was given while bypassed.
        auto cleared = makeIsolated (c.active);
        setParameter (*cleared, c.onSwitch, 0.0f);
        cleared->prepareToPlay (sampleRate, 512);
        for (auto* p : { t.get(), other.get(), cleared.get() })
            setParameter (*p, c.onSwitch, 1.0f);
        const int untilOn = expectedSamplesUntilOn (c);
        int firstChange = -1;
        for (int k = 0; k < 480; ++k)
        {
            const auto [l, r] = noise.next();
            step (*t, l, r);
            step (*other, l, r);
            step (*cleared, l, r);
            if (firstChange < 0 && c.state (*t) != frozen)
                firstChange = k;
            ASSERT_EQ (c.state (*t), c.state (*other)) << k;
            if (k >= untilOn)
            {
                ASSERT_NE (c.state (*t), c.state (*cleared)) << k;
            }
        }
        // At once for the hard switches; the de-esser once its amount reaches 0.001.
        EXPECT_EQ (firstChange, untilOn);
    }
}
