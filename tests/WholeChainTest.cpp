// Every stage on at once: the chain stays finite at every supported rate, and what it plays does
// not depend on how the host slices the audio into blocks.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// Half a second of a pitched, slightly noisy tone with a louder passage, so the dynamics stages
// and the pitch tracker have something to follow.
juce::AudioBuffer<float> voiceLike (double sampleRate)
{
    const int length = (int) (0.5 * sampleRate);
    auto input = makeSine (220.0, sampleRate, length, 0.3f);
    const auto noise = makeNoise (length, 5, 0.05f);
    for (int ch = 0; ch < 2; ++ch)
    {
        input.addFrom (ch, 0, noise, ch, 0, length);
        input.applyGain (ch, length / 4, length / 4, 2.5f);
    }
    return input;
}

juce::AudioBuffer<float> renderEveryStageOn (double sampleRate, int blockSize, const juce::AudioBuffer<float>& input)
{
    auto processor = makeProcessor (sampleRate, blockSize, 2);
    switchEveryStageOn (*processor); // the first block starts the 20 ms ramps towards these settings
    return render (*processor, input, blockSize);
}
} // namespace

TEST (WholeChain, EveryStageOnIsFiniteAndIndependentOfTheBlockSize)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto input = voiceLike (sampleRate);
        const auto reference = renderEveryStageOn (sampleRate, 1, input);
        EXPECT_TRUE (allFinite (reference)) << sampleRate << " Hz";

        for (const int blockSize : { 64, 512, 4096 })
        {
            const auto output = renderEveryStageOn (sampleRate, blockSize, input);
            EXPECT_TRUE (allFinite (output)) << sampleRate << " Hz, blocks of " << blockSize;
            EXPECT_TRUE (bitIdentical (output, reference)) << sampleRate << " Hz, blocks of " << blockSize;
        }
    }
}
