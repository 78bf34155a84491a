// The tail rule on its own: which part of the sound after the input's end is kept, and when the
// renderer may stop.
#include "render/Renderer.h"

#include <gtest/gtest.h>

namespace
{
// At 1 kHz the hold is 3000 samples and the maximum 12000: short enough to write out by hand.
constexpr double sampleRate = 1000.0;
constexpr float loud = TailRule::quietLevel; // exactly -90 dBFS counts as sound
constexpr float quiet = TailRule::quietLevel * 0.999f;

struct Burst
{
    int start, length;
    float level;
    int channel;
};

struct TailCase
{
    const char* name;
    std::vector<Burst> bursts; // over silence, positions after the input's end
    int blockSize;
    int expectedLength;
    int expectedBlocks; // blocks appended when the rule first reports completion
};

const std::vector<TailCase> tailCases {
    { "silence: nothing kept, stops after the hold", {}, 500, 0, 6 },
    { "quiet everywhere just below the level", { { 0, 20000, quiet, 0 } }, 500, 0, 6 },
    { "a short ring is kept to its last loud sample", { { 0, 730, 0.2f, 0 }, { 730, 1, loud, 1 } }, 100, 731, 38 },
    { "a repeat after 2.9 s of quiet is kept", { { 0, 100, 0.5f, 0 }, { 3000, 10, 0.1f, 1 } }, 250, 3010, 25 },
    { "a repeat after more than the hold is not waited for",
      { { 0, 100, 0.5f, 0 }, { 3200, 10, 0.1f, 0 } },
      100,
      100,
      31 },
    { "sound that never ends is cut at the maximum", { { 0, 20000, 0.3f, 1 } }, 512, 12000, 24 },
};

juce::AudioBuffer<float> tailSignal (const std::vector<Burst>& bursts, int length)
{
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();
    for (const auto& burst : bursts)
        for (int i = burst.start; i < std::min (length, burst.start + burst.length); ++i)
            signal.setSample (burst.channel, i, (i % 2 == 0 ? 1.0f : -1.0f) * burst.level);
    return signal;
}
} // namespace

TEST (TailRule, KeepsTheTailToItsLastSoundAndStopsAfterTheHoldOrTheMaximum)
{
    for (const auto& c : tailCases)
    {
        SCOPED_TRACE (c.name);
        const int length = 20000;
        const auto signal = tailSignal (c.bursts, length);
        TailRule rule (sampleRate, 2, 12.0);

        int blocks = 0;
        for (int start = 0; start < length && ! rule.isComplete(); start += c.blockSize, ++blocks)
        {
            juce::AudioBuffer<float> block (2, c.blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, signal, ch, start, c.blockSize);
            rule.append (block, 0, c.blockSize);
        }

        ASSERT_TRUE (rule.isComplete());
        EXPECT_EQ (rule.length(), c.expectedLength);
        EXPECT_EQ (blocks, c.expectedBlocks);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < rule.length(); ++i)
                ASSERT_EQ (rule.samples().getSample (ch, i), signal.getSample (ch, i));
    }
}

TEST (TailRule, APartOfABlockIsAppendedFromItsOffset)
{
    // The block that holds the input's end: only the samples after it belong to the tail.
    juce::AudioBuffer<float> block (1, 8);
    for (int i = 0; i < 8; ++i)
        block.setSample (0, i, i < 5 ? 0.9f : (i == 6 ? 0.01f : 0.0f));
    TailRule rule (sampleRate, 1, 12.0);
    rule.append (block, 5, 3);
    EXPECT_EQ (rule.length(), 2);
    EXPECT_EQ (rule.samples().getSample (0, 1), 0.01f);
}

TEST (TailRule, NoTailAllowedMeansNoTail)
{
    TailRule rule (sampleRate, 2, 0.0);
    EXPECT_TRUE (rule.isComplete());
    EXPECT_EQ (rule.length(), 0);
}
