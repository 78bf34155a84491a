/*
 * Checks gain, DC blocking and metering with the effect stages switched off, so only gain staging
 * shapes the output. Each test sets its controls before calling prepareToPlay, which moves every
 * control straight to its target, so no smoothing ramp colours the measured levels.
 */
#include "support/ProcessorHarness.h"

#include <cmath>
#include <gtest/gtest.h>

TEST (GainStaging, InputGainLiftsAboveFullScaleWithoutClipping)
{
    auto processor = makeProcessor (48000.0, 512);
    switchEffectsOff (*processor);
    setParameter (*processor, Param::inputGain, 24.0f);
    processor->prepareToPlay (48000.0, 512);

    // -20 dBFS is an amplitude of 0.1.
    const float amplitude = std::pow (10.0f, -20.0f / 20.0f);
    const auto output = render (*processor, makeSine (1000.0, 48000.0, 48000, amplitude));
    // +24 dB on -20 dBFS is +4 dBFS; the DC blocker changes a 1 kHz sine by far less than 0.1 dB.
    const float peakDb = 20.0f * std::log10 (peakOf (output, 0, 24000));
    EXPECT_NEAR (peakDb, 4.0f, 0.05f);
    // The input meter reads after the input gain: 0.1 lifted by 24 dB is 10^(4/20), about 1.585.
    EXPECT_NEAR (processor->inputLevel.load(), std::pow (10.0f, 4.0f / 20.0f), 0.01f);
}

TEST (GainStaging, OutputGainScalesTheResult)
{
    auto processor = makeProcessor (48000.0, 512);
    switchEffectsOff (*processor);
    setParameter (*processor, Param::outputGain, -6.0f);
    processor->prepareToPlay (48000.0, 512);
    const auto output = render (*processor, makeSine (1000.0, 48000.0, 24000, 0.5f));
    // 0.5 lowered by 6 dB is about 0.2506; the first 12000 samples of channel 1 are enough for the
    // peak.
    EXPECT_NEAR (peakOf (output, 1, 12000), 0.5f * std::pow (10.0f, -6.0f / 20.0f), 0.002f);
}

TEST (GainStaging, DcBlockerRemovesAConstantOffsetWithA50MillisecondTimeConstant)
{
    auto processor = makeProcessor (48000.0, 512);
    switchEffectsOff (*processor);
    processor->prepareToPlay (48000.0, 512); // no fade-out of the stages switched off above
    const auto output = render (*processor, makeConstant (0.5f, 48000));
    // The pole 1 - 20/sr decays the step by e^-1 every sr/20 samples (2400 at 48 kHz).
    EXPECT_FLOAT_EQ (output.getSample (0, 0), 0.5f);
    EXPECT_NEAR (output.getSample (0, 2400), 0.5f * std::exp (-1.0f), 0.002f);
    // After one second, 20 time constants, 0.5·e^-20 is about 1e-9, below the 1e-8 limit.
    EXPECT_LT (std::abs (output.getSample (1, 47999)), 1e-8f);
}

TEST (GainStaging, MeterFallsWithA300MillisecondTimeConstantWhateverTheBlockSize)
{
    for (int blockSize : { 32, 480, 4800 })
    {
        auto processor = makeProcessor (48000.0, blockSize);
        switchEffectsOff (*processor);
        auto input = makeImpulse (blockSize + 14400, 0, 1.0f);
        juce::AudioBuffer<float> first (input.getArrayOfWritePointers(), 2, 0, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (first, midi);
        // The impulse at sample 0 sits in the first block, so that block publishes a full-scale
        // peak.
        EXPECT_FLOAT_EQ (processor->inputLevel.load(), 1.0f);

        // 0.3 s of silence (14400 samples) later the hold has fallen by e^-1.
        render (*processor, makeConstant (0.0f, 14400), blockSize);
        // 14400 samples is 0.3 s at 48 kHz, so every block size should reach the same e^-1.
        EXPECT_NEAR (processor->inputLevel.load(), std::exp (-1.0f), 1e-4f) << blockSize;
    }
}

TEST (GainStaging, PrepareClearsTheHoldsButNotThePublishedLevels)
{
    auto processor = makeProcessor();
    render (*processor, makeConstant (0.5f, 512));
    processor->prepareToPlay (48000.0, 512);
    // The level published before prepare is still shown.
    EXPECT_FLOAT_EQ (processor->inputLevel.load(), 0.5f);
    render (*processor, makeConstant (0.0f, 512));
    // Had prepare kept the 0.5 hold, 512 silent samples would only fall to about
    // 0.5·e^(-512/14400), roughly 0.48; reading 0 shows the hold was cleared.
    EXPECT_FLOAT_EQ (processor->inputLevel.load(), 0.0f);
}
