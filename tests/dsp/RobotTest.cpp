// The robot voice through processBlock: a sine at the MIDI target frequency, shaped by |x|.
// The target is set here through the processor's public MIDI target members; once note messages
// are handled, these tests can send note-on and note-off through processBlock instead.
#include "VoiceBranchTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The ideal output of the robot at amount r for an input and a piecewise constant frequency
// (one frequency per segment, each segment given by its first sample), through the output stage.
std::vector<float> idealRobot (const juce::AudioBuffer<float>& input, float r,
                               const std::vector<std::pair<int, double>>& frequencies, double sampleRate)
{
    std::vector<float> branch ((size_t) input.getNumSamples());
    double phase = 0.0;
    size_t segment = 0;
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        while (segment + 1 < frequencies.size() && frequencies[segment + 1].first <= i)
            ++segment;
        phase = std::fmod (phase + frequencies[segment].second / sampleRate, 1.0); // advanced before use
        const double x = input.getSample (0, i);
        const double sine = std::sin (juce::MathConstants<double>::twoPi * phase);
        branch[(size_t) i] = (float) (x * (1.0 - r) + r * std::abs (x) * sine);
    }
    return dcBlocked (branch, sampleRate);
}

// Float phase accumulation drifts by at most 3.1e-8 cycles a sample (half an ulp below 1 plus the
// increment's rounding); the sine error, weighted by r |x|, at most doubles through the DC blocker.
float phaseTolerance (float r, float amplitude, int numSamples)
{
    return 2.0f * (r * amplitude * juce::MathConstants<float>::twoPi * (float) numSamples * 3.1e-8f + 1e-6f);
}

constexpr double middleC = 261.6255653; // note 60: 440 * 2^(-9 / 12)
} // namespace

TEST (Robot, FollowsTheNoteOnAndHoldsItsFrequencyAfterTheNoteOff)
{
    const double sampleRate = 48000.0;
    const float amplitude = 0.5f;
    auto processor = voice::makeVoiceProcessor (sampleRate, { { Param::robot, 100.0f } });
    const auto input = makeSine (150.0, sampleRate, 3 * 9600, amplitude);

    // No note yet: 440 Hz. A note-on of 60 at sample 9600, its note-off at 19200, both at the start
    // of a 480-sample block (a block's MIDI takes effect from its first sample).
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 9600);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 19200);
    const auto output = render (*processor, input, midi, 480);

    const auto expected = idealRobot (input, 1.0f, { { 0, 440.0 }, { 9600, middleC }, { 19200, middleC } }, sampleRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto [difference, where] = voice::largestDifference (voice::channelOf (output, ch), expected);
        EXPECT_LE (difference, phaseTolerance (1.0f, amplitude, input.getNumSamples())) << "sample " << where;
    }
}

TEST (Robot, BlendsByItsAmount)
{
    const double sampleRate = 44100.0;
    const float amplitude = 0.5f;
    for (const float percent : { 1.0f, 30.0f, 50.0f, 100.0f })
    {
        auto processor = voice::makeVoiceProcessor (sampleRate, { { Param::robot, percent } });
        const auto input = makeSine (180.0, sampleRate, 8820, amplitude);
        const auto output = render (*processor, input);
        const float r = percent / 100.0f;
        const auto expected = idealRobot (input, r, { { 0, 440.0 } }, sampleRate);
        const auto [difference, where] = voice::largestDifference (voice::channelOf (output, 0), expected);
        EXPECT_LE (difference, phaseTolerance (r, amplitude, input.getNumSamples()))
            << percent << " %, sample " << where;
    }
}
