// The zero-crossing tracker, run by the pitch correction inside processBlock. Its estimates have no
// audible read-out of their own, so the tests read the tracker's memory after every sample.
#include "VoiceBranchTestSupport.h"

#include <gtest/gtest.h>
#include <optional>

struct TrackerTag;
template <>
struct ProcessorInspector<TrackerTag>
{
    static const PitchTrackerMemory& tracker (const OrvellaAudioProcessor& p) { return p.trackerMemory; }
};

namespace
{
using Inspect = ProcessorInspector<TrackerTag>;

// Runs the input one sample per block and collects every estimate the tracker accepts on channel 0.
// An accepted estimate always moves the jitter (its first one adds 0.08 f to zero; later ones scale
// it by 0.92 at least), and nothing else does, so a change of jitter marks an estimate.
std::vector<float> acceptedEstimates (OrvellaAudioProcessor& processor, const juce::AudioBuffer<float>& input)
{
    std::vector<float> estimates;
    juce::AudioBuffer<float> sample (input.getNumChannels(), 1);
    juce::MidiBuffer midi;
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            sample.setSample (ch, 0, input.getSample (ch, i));
        const float jitterBefore = Inspect::tracker (processor).trackerJitter[0];
        processor.processBlock (sample, midi);
        const auto& tracker = Inspect::tracker (processor);
        if (tracker.trackerJitter[0] != jitterBefore)
            estimates.push_back (tracker.trackerLastFrequency[0]);
    }
    return estimates;
}

const voice::Settings correctionOn { { Param::pitchCorrectOn, 1.0f } };
} // namespace

TEST (PitchTracker, A220HzSineReadsTwiceItsFrequencyInWholeSampleIntervals)
{
    const double sampleRate = 44100.0;
    auto processor = voice::makeVoiceProcessor (sampleRate, correctionOn);
    const auto estimates = acceptedEstimates (*processor, makeSine (220.0, sampleRate, 44100));

    // Crossings every 44100 / 440 = 100.23 samples: intervals of 100 (441 Hz) and 101 (436.6 Hz).
    const float at100 = 44100.0f / 100.0f, at101 = 44100.0f / 101.0f;
    int count100 = 0;
    for (float f : estimates)
    {
        ASSERT_TRUE (f == at100 || f == at101) << f;
        count100 += f == at100 ? 1 : 0;
    }
    // One estimate per crossing, 440 crossings in a second (the first interval counts from the reset).
    EXPECT_NEAR ((double) estimates.size(), 440.0, 1.0);
    // An interval of 101 comes once per 1 / 0.227 crossings: 77 % of them are 100.
    EXPECT_NEAR ((double) count100 / (double) estimates.size(), 1.0 - 0.227, 0.02);
}

TEST (PitchTracker, AcceptsOnlyIntervalsOf21SamplesOrMoreBetween60And2000Hz)
{
    struct Case
    {
        double sampleRate;
        int halfPeriod;
        std::optional<float> estimate;
    };
    const Case cases[] = {
        { 44100.0, 23, 44100.0f / 23.0f },   // 1917 Hz, the highest estimate at 44.1 kHz
        { 44100.0, 22, std::nullopt },       // 2004.5 Hz, above the limit
        { 96000.0, 49, 96000.0f / 49.0f },   // 1959 Hz
        { 96000.0, 48, std::nullopt },       // exactly 2000 Hz is outside
        { 8000.0, 21, 8000.0f / 21.0f },     // 381 Hz from the shortest interval taken
        { 8000.0, 20, std::nullopt },        // 400 Hz, but the interval is too short
        { 44100.0, 734, 44100.0f / 734.0f }, // 60.08 Hz
        { 44100.0, 735, std::nullopt },      // exactly 60 Hz is outside
        { 44100.0, 882, std::nullopt },      // a 25 Hz tone reads 50 Hz
    };
    for (const auto& c : cases)
    {
        auto processor = voice::makeVoiceProcessor (c.sampleRate, correctionOn);
        const auto input = voice::makeToneWithHalfPeriod (c.halfPeriod, 40 * c.halfPeriod + 1);
        const auto estimates = acceptedEstimates (*processor, input);
        if (c.estimate)
        {
            // Crossings at halfPeriod, 2 halfPeriod, ... 40 halfPeriod, each one interval after the last.
            ASSERT_EQ (estimates.size(), 40u) << c.sampleRate << " Hz, half period " << c.halfPeriod;
            for (float f : estimates)
                EXPECT_EQ (f, *c.estimate);
        }
        else
        {
            EXPECT_TRUE (estimates.empty()) << c.sampleRate << " Hz, half period " << c.halfPeriod;
        }
    }
}

TEST (PitchTracker, A25HzSineNeverGivesAnEstimate)
{
    auto processor = voice::makeVoiceProcessor (44100.0, correctionOn);
    EXPECT_TRUE (acceptedEstimates (*processor, makeSine (25.0, 44100.0, 3 * 44100)).empty());
    EXPECT_EQ (Inspect::tracker (*processor).trackerLastFrequency[0], 0.0f);
}

TEST (PitchTracker, ExactZeroCountsAsPositive)
{
    struct Case
    {
        float first, second;
    };
    // 30 samples of the first value, then 30 of the second: a crossing after an interval of 30.
    const Case crossing[] = { { 0.0f, -0.5f }, { -0.5f, 0.0f }, { 0.5f, -0.5f } };
    const Case noCrossing[] = { { 0.0f, 0.5f }, { 0.5f, 0.0f } };
    const auto run = [] (const Case& c)
    {
        auto processor = voice::makeVoiceProcessor (44100.0, correctionOn);
        juce::AudioBuffer<float> input (2, 60);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 60; ++i)
                input.setSample (ch, i, i < 30 ? c.first : c.second);
        return acceptedEstimates (*processor, input);
    };
    for (const auto& c : crossing)
    {
        // A negative first value crosses already against the zero held after the reset.
        const auto estimates = run (c);
        ASSERT_EQ (estimates.size(), 1u) << c.first << " then " << c.second;
        EXPECT_EQ (estimates[0], 44100.0f / 30.0f);
    }
    for (const auto& c : noCrossing)
        EXPECT_TRUE (run (c).empty()) << c.first << " then " << c.second;
}

TEST (PitchTracker, JitterSmoothsTheChangeBetweenEstimates)
{
    // At 20240 Hz intervals of 46 and 44 samples read exactly 440 and 460 Hz.
    const double sampleRate = 20240.0;
    auto processor = voice::makeVoiceProcessor (sampleRate, correctionOn);
    auto input = voice::makeLobes ({ 46, 44, 300 });

    const auto estimates = acceptedEstimates (*processor, input);
    ASSERT_EQ (estimates.size(), 2u);
    EXPECT_EQ (estimates[0], 440.0f);
    EXPECT_EQ (estimates[1], 460.0f);
    // 0.92 * 35.2 + 0.08 * 20, within a few float roundings.
    EXPECT_NEAR (Inspect::tracker (*processor).trackerJitter[0], 33.984f, 1e-5f);

    auto again = voice::makeVoiceProcessor (sampleRate, correctionOn);
    juce::AudioBuffer<float> head (input.getArrayOfWritePointers(), 2, 0, 47);
    acceptedEstimates (*again, head);
    // The first estimate after a reset compares against 0 Hz: 0.08 * 440.
    EXPECT_NEAR (Inspect::tracker (*again).trackerJitter[0], 35.2f, 1e-5f);
}

TEST (PitchTracker, ChannelsAreTrackedSeparately)
{
    auto processor = voice::makeVoiceProcessor (44100.0, correctionOn);
    auto input = voice::makeToneWithHalfPeriod (50, 1001);
    input.clear (1, 0, input.getNumSamples());
    acceptedEstimates (*processor, input);
    const auto& tracker = Inspect::tracker (*processor);
    EXPECT_EQ (tracker.trackerLastFrequency[0], 44100.0f / 50.0f);
    EXPECT_EQ (tracker.trackerLastFrequency[1], 0.0f);
    EXPECT_EQ (tracker.trackerCount[1], 1001);
}
