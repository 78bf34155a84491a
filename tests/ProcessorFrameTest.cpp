/*
 * Tests the processor's outer behaviour: what it reports to the host, which bus layouts it accepts
 * and how it treats empty blocks and extra channels. It also covers its output with every effect
 * off, how fast controls smooth and how it reads tempo from the play head. The inspector reads the
 * tempo and the smoothed controls straight from the processor.
 */
#include "support/ProcessorHarness.h"

#include <cmath>
#include <gtest/gtest.h>

#include <limits>

// The tag gives this file its own ProcessorInspector specialisation, apart from those of other
// files.
struct BlockTag;
template <>
struct ProcessorInspector<BlockTag>
{
    static float secondsPerBeat (const OrvellaAudioProcessor& p) { return p.block.secondsPerBeat; }
    // Smoothed values are in processing units, as later tests show: a -24 dB gain reads as its
    // linear factor of about 0.063 and a 50 % mix as 0.5.
    static float smoothed (const OrvellaAudioProcessor& p, Param::Index i) { return p.smoothed[(size_t) i]; }
};
using Inspect = ProcessorInspector<BlockTag>;

namespace
{
class NoPositionPlayHead : public juce::AudioPlayHead
{
public:
    // An empty position models a host that gives no timing, which must leave the tempo at the 0.5
    // s per beat fallback.
    juce::Optional<PositionInfo> getPosition() const override { return {}; }
};

} // namespace

TEST (ProcessorFrame, ReportsItsIdentityToTheHost)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Orvella");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 12.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getParameterTree().state.getType().toString(), "PARAMETERS");
}

TEST (ProcessorFrame, AcceptsMonoAndStereoWithTheSameLayoutOnBothSides)
{
    auto processor = makeProcessor();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case
    {
        juce::AudioChannelSet in, out;
        bool supported;
    };
    const Case cases[] = {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::disabled(), stereo, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorFrame, EmptyBlocksChangeNothing)
{
    auto processor = makeProcessor();
    render (*processor, makeSine (440.0, 48000.0, 4800));
    const float inputLevel = processor->inputLevel.load();
    const float outputLevel = processor->outputLevel.load();
    // A nonzero level after real sound makes the unchanged-level checks below meaningful.
    ASSERT_GT (inputLevel, 0.0f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    // One block has channels but no samples and the other samples but no channels; neither may
    // take the note-on as a MIDI target or touch the meters.
    juce::AudioBuffer<float> noSamples (2, 0);
    processor->processBlock (noSamples, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    processor->processBlock (noChannels, midi);

    EXPECT_EQ (processor->midiTargetNote, -1);
    EXPECT_EQ (processor->inputLevel.load(), inputLevel);
    EXPECT_EQ (processor->outputLevel.load(), outputLevel);
}

TEST (ProcessorFrame, WithEveryEffectOffOnlyTheDcBlockerActs)
{
    for (int channels : { 1, 2 })
    {
        auto processor = makeProcessor (48000.0, 256, channels);
        switchEffectsOff (*processor);
        // Preparing after the effects are switched off starts the smoothed controls at their
        // targets, so no ramp from the defaults colours the output.
        processor->prepareToPlay (48000.0, 256);
        auto input = makeNoise (4096, 7, 0.5f, channels);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.getWritePointer (ch)[i] += 0.25f; // an offset for the blocker to remove
        const auto output = render (*processor, input, 256);
        // The only change allowed is the one the dcBlocked reference makes, bit for bit, for one
        // and two channels.
        EXPECT_TRUE (bitIdentical (output, dcBlocked (input, 48000.0))) << channels << " channel(s)";
    }
}

TEST (ProcessorFrame, ChannelsBeyondTheSecondPassUntouched)
{
    auto processor = makeProcessor();
    auto input = makeNoise (1024, 3, 0.5f, 4);
    auto output = render (*processor, input, 512);
    for (int ch = 2; ch < 4; ++ch)
        EXPECT_EQ (std::memcmp (output.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * 1024), 0);
    // The first two channels are processed at the defaults, so the buffer as a whole must differ;
    // otherwise the check above could pass on a processor that did nothing.
    EXPECT_FALSE (bitIdentical (output, input));
}

TEST (ProcessorFrame, SmoothingReaches63PercentAfter20Milliseconds)
{
    const double sampleRate = 48000.0;
    auto processor = makeProcessor (sampleRate, 960);
    switchEffectsOff (*processor);
    render (*processor, makeConstant (0.0f, 960));

    setParameter (*processor, Param::outputGain, 6.0f);
    render (*processor, makeConstant (0.0f, 960)); // exactly 20 ms

    // 1.0 is the linear factor of the output gain's starting value; the target 10^(6/20) is about
    // 1.995, so after 20 ms the smoothed value should be near 1 + 0.632 * 0.995, about 1.629.
    const float start = 1.0f, target = std::pow (10.0f, 6.0f / 20.0f);
    const float reached = (Inspect::smoothed (*processor, Param::outputGain) - start) / (target - start);
    // A one-pole with a 20 ms time constant covers 1 - e^-1 of a step in 20 ms (float rounding aside).
    EXPECT_NEAR (reached, 1.0f - std::exp (-1.0f), 1e-4f);
}

TEST (ProcessorFrame, NoSmoothingRampAfterPrepare)
{
    auto processor = makeProcessor();
    switchEffectsOff (*processor);
    setParameter (*processor, Param::inputGain, -24.0f); // changed while stopped
    setParameter (*processor, Param::reverbMix, 50.0f);
    processor->prepareToPlay (48000.0, 512);
    // prepareToPlay must set each smoothed value to its target at once: -24 dB gives 10^(-24/20),
    // about 0.0631.
    EXPECT_FLOAT_EQ (Inspect::smoothed (*processor, Param::inputGain), std::pow (10.0f, -24.0f / 20.0f));
    EXPECT_FLOAT_EQ (Inspect::smoothed (*processor, Param::reverbMix), 0.5f);

    const auto input = makeConstant (0.5f, 8);
    const auto output = render (*processor, input);
    // The very first output sample already carries the full cut, 0.5 * 0.0631, about 0.0315.
    EXPECT_NEAR (output.getSample (0, 0), 0.5f * std::pow (10.0f, -24.0f / 20.0f), 1e-6f);
}

TEST (ProcessorFrame, TempoFromThePlayHeadWithFallbackAndLimits)
{
    struct Case
    {
        std::optional<double> bpm;
        float secondsPerBeat;
    };
    // The tempo is held to 30-260 bpm: 400 gives 60/260 s and 20 or 29.9 give 2 s, while no tempo
    // or NaN falls back to 120 bpm, 0.5 s.
    const Case cases[] = {
        { 120.0, 0.5f },
        { 90.0, 60.0f / 90.0f },
        { 400.0, 60.0f / 260.0f },
        { 260.0, 60.0f / 260.0f },
        { 30.0, 2.0f },
        { 20.0, 2.0f },
        { 29.9, 2.0f },
        { std::nullopt, 0.5f },
        { std::numeric_limits<double>::quiet_NaN(), 0.5f },
    };
    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        FixedTempoPlayHead playHead (c.bpm);
        processor->setPlayHead (&playHead);
        render (*processor, makeConstant (0.0f, 64));
        EXPECT_FLOAT_EQ (Inspect::secondsPerBeat (*processor), c.secondsPerBeat) << (c.bpm ? *c.bpm : -1.0);
    }

    auto processor = makeProcessor();
    NoPositionPlayHead noPosition;
    processor->setPlayHead (&noPosition);
    render (*processor, makeConstant (0.0f, 64));
    EXPECT_FLOAT_EQ (Inspect::secondsPerBeat (*processor), 0.5f);

    // A null play head takes the same fallback as one without a position.
    processor->setPlayHead (nullptr);
    render (*processor, makeConstant (0.0f, 64));
    EXPECT_FLOAT_EQ (Inspect::secondsPerBeat (*processor), 0.5f);
}
