// The pitch shifter through processBlock: one read head lapping the write head in an 8192-sample
// buffer, heard at the output.
#include "VoiceBranchTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using P = Param::Index;

// A cosine whose frequency makes 8192 samples an odd number of half cycles, so reading audio
// 8192 samples older turns its sign: every lap of the read head is a clear jump.
constexpr double lapFrequency (double sampleRate) { return 40.5 * sampleRate / 8192.0; }

juce::AudioBuffer<float> makeCosine (double frequency, double sampleRate, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (
                ch, i, amplitude * (float) std::cos (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

// Samples where the output steps by more than half the amplitude, a group of neighbours counted once.
std::vector<int> jumpsOf (const juce::AudioBuffer<float>& output, float amplitude)
{
    std::vector<int> jumps;
    for (int i = 1; i < output.getNumSamples(); ++i)
        if (std::abs (output.getSample (0, i) - output.getSample (0, i - 1)) > 0.5f * amplitude &&
            (jumps.empty() || i - jumps.back() > 8))
            jumps.push_back (i);
    return jumps;
}

int signChanges (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    int changes = 0;
    for (int i = start + 1; i < end; ++i)
        changes += (buffer.getSample (0, i) < 0.0f) != (buffer.getSample (0, i - 1) < 0.0f) ? 1 : 0;
    return changes;
}
} // namespace

TEST (PitchShift, OctaveUpStartsWithASilentRunWhileTheReadHeadCrossesUnwrittenBuffer)
{
    const double sampleRate = 44100.0;
    const float amplitude = 0.5f;
    auto processor = voice::makeVoiceProcessor (sampleRate, { { P::pitch, 12.0f } });
    const auto input = makeCosine (lapFrequency (sampleRate), sampleRate, 8192, amplitude);
    const auto output = render (*processor, input);

    // Sample 0 reads what was just written; samples 1 to 4095 read positions 2 to 8190, not written
    // since the reset; from 4096 on the head reads sample 2n - 8192 of the input, exactly (ratio 2
    // lands on whole samples).
    std::vector<float> branch (8192, 0.0f);
    branch[0] = input.getSample (0, 0);
    for (int n = 4096; n < 8192; ++n)
        branch[(size_t) n] = input.getSample (0, 2 * n - 8192);

    const auto expected = dcBlocked (branch, sampleRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The reference runs the same float operations as the output stage: the same bits.
        const auto [difference, where] = voice::largestDifference (voice::channelOf (output, ch), expected);
        EXPECT_EQ (difference, 0.0f) << "sample " << where;
    }
}

TEST (PitchShift, OctavesComeOutTransposedWithAJumpAtEveryLap)
{
    // The read head gains (ratio - 1) samples per sample on the write head: one lap of 8192 samples
    // every 8192 samples at +12, every 16384 at -12.
    struct Case
    {
        float semitones;
        int lap;
        double ratio;
    };
    const Case cases[] = { { 12.0f, 8192, 2.0 }, { -12.0f, 16384, 0.5 } };
    const double sampleRate = 44100.0;
    const float amplitude = 0.5f;
    const double frequency = lapFrequency (sampleRate); // 218 Hz

    for (const auto& c : cases)
    {
        auto processor = voice::makeVoiceProcessor (sampleRate, { { P::pitch, c.semitones } });
        const auto output = render (*processor, makeCosine (frequency, sampleRate, 4 * c.lap + 100, amplitude));

        auto jumps = jumpsOf (output, amplitude);
        if (c.semitones > 0) // into the silent start and out of it
        {
            ASSERT_GE (jumps.size(), 2u);
            EXPECT_EQ (jumps[0], 1);
            EXPECT_EQ (jumps[1], 4096);
            jumps.erase (jumps.begin(), jumps.begin() + 2);
        }
        ASSERT_EQ (jumps.size(), 4u) << c.semitones;
        for (size_t k = 1; k < jumps.size(); ++k)
            EXPECT_EQ (jumps[k] - jumps[k - 1], c.lap) << c.semitones;

        // Between two laps the tone is transposed by the ratio: count its half cycles.
        const int start = jumps[1] + 16, end = jumps[2] - 16;
        const double expectedChanges = 2.0 * frequency * c.ratio * (end - start) / sampleRate;
        EXPECT_NEAR (signChanges (output, start, end), expectedChanges, 2.0) << c.semitones;
    }
}
