// The dynamics and voice stages run a chunk of frames at a time, in passes, with each frame's own
// switch deciding whether the stage acts there. Where a switch opens or closes inside a chunk, the
// result must be the one sample-by-sample processing gives: blocks of one sample (one frame per
// chunk) are the reference. A mono processor runs the same passes with one channel and must play
// channel 0 of the stereo one.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <gtest/gtest.h>

namespace
{
using P = Param::Index;

struct SwitchedStage
{
    const char* name;
    ParameterValues settings; // around the stage, kept throughout
    P switchParameter;        // toggled on, off and on again
    float on, off;
};

const SwitchedStage stages[] = {
    { "pitch shift", { { P::alterMix, 100.0f } }, P::pitch, 7.0f, 0.0f },
    { "formant", { { P::alterMix, 100.0f } }, P::formant, -5.0f, 0.0f },
    { "pitch correction",
      { { P::alterMix, 100.0f }, { P::pitchCorrectScale, 1.0f }, { P::pitchCorrectKey, 0.0f } },
      P::pitchCorrectOn,
      1.0f,
      0.0f },
    { "robot", { { P::alterMix, 100.0f } }, P::robot, 30.0f, 0.0f },
    { "vocal compressor", { { P::vocalCompThreshold, -30.0f } }, P::vocalCompOn, 1.0f, 0.0f },
    { "de-esser", { { P::deEsserAmount, 80.0f } }, P::deEsserOn, 1.0f, 0.0f },
    { "de-esser listen", {}, P::deEsserListen, 1.0f, 0.0f },
};

// A pitched tone with plenty of noise above the de-esser's split and a louder passage.
juce::AudioBuffer<float> voiceLike (double sampleRate, int length)
{
    auto input = makeSine (196.0, sampleRate, length, 0.3f);
    const auto noise = makeNoise (length, 11, 0.3f);
    for (int ch = 0; ch < 2; ++ch)
    {
        input.addFrom (ch, 0, noise, ch, 0, length);
        input.applyGain (ch, length / 3, length / 3, 2.0f);
    }
    return input;
}

juce::AudioBuffer<float> channelZero (const juce::AudioBuffer<float>& stereo)
{
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    return mono;
}

// Off, switched on, off again (past the 20 ms fade and, for the compressor, its 0.184 s hold), on
// again; a third of the input each, the switch set between blocks at the same samples for every
// block size.
juce::AudioBuffer<float> renderSwitching (const SwitchedStage& stage, const juce::AudioBuffer<float>& input,
                                          double sampleRate, int blockSize)
{
    auto processor = makeIsolatedProcessor (stage.settings, sampleRate, 512, input.getNumChannels());
    const int third = input.getNumSamples() / 3;
    juce::AudioBuffer<float> output (input.getNumChannels(), 3 * third);
    const float values[] = { stage.on, stage.off, stage.on };
    for (int part = 0; part < 3; ++part)
    {
        setParameter (*processor, stage.switchParameter, values[part]);
        juce::AudioBuffer<float> piece (input.getNumChannels(), third);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            piece.copyFrom (ch, 0, input, ch, part * third, third);
        const auto rendered = render (*processor, piece, blockSize);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, part * third, rendered, ch, 0, third);
    }
    return output;
}
} // namespace

TEST (ChunkedStages, SwitchingInsideAChunkMatchesOneSampleAtATimeAndMonoPlaysChannelZero)
{
    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        const auto input = voiceLike (sampleRate, (int) (0.9 * sampleRate));
        for (const auto& stage : stages)
        {
            const auto reference = renderSwitching (stage, input, sampleRate, 1);
            for (const int blockSize : { 37, 512 })
                EXPECT_TRUE (bitIdentical (renderSwitching (stage, input, sampleRate, blockSize), reference))
                    << stage.name << " at " << sampleRate << " Hz, blocks of " << blockSize;

            // The stage must have acted: its output differs from the chain with it never switched on.
            auto bypassed = stage;
            bypassed.on = stage.off;
            EXPECT_FALSE (bitIdentical (renderSwitching (bypassed, input, sampleRate, 512), reference)) << stage.name;

            const auto mono = renderSwitching (stage, channelZero (input), sampleRate, 512);
            EXPECT_TRUE (bitIdentical (mono, channelZero (reference))) << stage.name << " mono at " << sampleRate;
        }
    }
}
