// The chain works through a block in chunks and lets a control that has settled hold one value
// over a whole chunk, and a stage whose gate is closed on every frame skip it. Settings that move,
// settle, open and close the gates partway through chunks must still give the same output whatever
// the block size.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int segmentLength = 4096; // settings change only here, at a block edge for every block size below

// Each segment's settings, set as a host would at the segment's start.
const std::vector<ParameterValues> schedule {
    { { Param::drive, 60.0f }, { Param::air, 70.0f } },
    { { Param::drive, 0.0f },
      { Param::airOn, 0.0f },
      { Param::inputGain, 6.0f } }, // drive and air fade below their gates
    { { Param::toneOn, 1.0f },
      { Param::toneBody, 6.0f },
      { Param::reverbOn, 1.0f },
      { Param::reverbSize, 80.0f },
      { Param::outputGain, -3.0f } },
    { { Param::toneOn, 0.0f },
      { Param::reverbOn, 0.0f },
      { Param::airOn, 1.0f },
      { Param::air, 30.0f },
      { Param::airMix, 50.0f },
      { Param::alterMix, 40.0f } },
    { { Param::drive, 100.0f }, { Param::reverbType, 0.0f } },
    {},
};

juce::AudioBuffer<float> renderSchedule (const juce::AudioBuffer<float>& input, int blockSize)
{
    auto processor = makeIsolatedProcessor ({ { Param::alterMix, 100.0f } }, sampleRate, blockSize);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    for (size_t segment = 0; segment < schedule.size(); ++segment)
    {
        for (const auto& [index, value] : schedule[segment])
            setParameter (*processor, index, value);
        juce::AudioBuffer<float> part (2, segmentLength);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, input, ch, (int) segment * segmentLength, segmentLength);
        const auto rendered = render (*processor, part, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, (int) segment * segmentLength, rendered, ch, 0, segmentLength);
    }
    return output;
}
} // namespace

TEST (ChunkedControls, SettingsMovingAndGatesTurningWithinChunksAreIndependentOfTheBlockSize)
{
    const auto input = makeNoise ((int) schedule.size() * segmentLength, 17, 0.6f);
    const auto reference = renderSchedule (input, 1);
    ASSERT_TRUE (allFinite (reference));
    for (const int blockSize : { 37, 64, 256, 4096 })
        EXPECT_TRUE (bitIdentical (renderSchedule (input, blockSize), reference)) << "blocks of " << blockSize;
}

// prepareToPlay sets every control straight to its target, also one that held still over the
// chunks before: the processor then plays exactly as a new one prepared with the same settings.
TEST (ChunkedControls, PrepareMovesHeldControlsToTheirNewTargets)
{
    const auto input = makeNoise (2048, 23, 0.6f);
    const ParameterValues before { { Param::alterMix, 100.0f }, { Param::drive, 30.0f }, { Param::outputGain, 2.0f } };
    const ParameterValues after { { Param::drive, 70.0f }, { Param::outputGain, -4.0f }, { Param::inputGain, 3.0f } };

    auto played = makeIsolatedProcessor (before, sampleRate, 256);
    render (*played, input, 256);
    for (const auto& [index, value] : after)
        setParameter (*played, index, value);
    played->prepareToPlay (sampleRate, 256);

    auto combined = before;
    combined.insert (combined.end(), after.begin(), after.end());
    auto fresh = makeIsolatedProcessor (combined, sampleRate, 256);
    EXPECT_TRUE (bitIdentical (render (*played, input, 256), render (*fresh, input, 256)));
}
