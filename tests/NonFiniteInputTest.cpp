// A NaN or an infinity at the input is silence to the chain: it never reaches a stage's memory,
// the output stays finite and is exactly what a zero in its place gives, and the input meter shows
// it as a full-scale peak. A non-finite value that appears inside the chain clears the memories.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

struct NonFiniteTag;
template <>
struct ProcessorInspector<NonFiniteTag>
{
    static void poisonEchoAndDcBlocker (OrvellaAudioProcessor& p, float value)
    {
        for (auto& line : p.echoMemory.echoLine)
            line.fill (value);
        p.echoMemory.echoAmbientSmoother = { value, value };
        p.gainStaging.outputDcOutput[0] = value;
    }
    static bool echoAndDcBlockerFinite (const OrvellaAudioProcessor& p)
    {
        for (const auto& line : p.echoMemory.echoLine)
            for (const float v : line)
                if (! std::isfinite (v))
                    return false;
        return std::isfinite (p.echoMemory.echoAmbientSmoother[0]) &&
               std::isfinite (p.echoMemory.echoAmbientSmoother[1]) && std::isfinite (p.gainStaging.outputDcOutput[0]) &&
               std::isfinite (p.gainStaging.outputDcInput[0]);
    }
};
using Inspect = ProcessorInspector<NonFiniteTag>;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::unique_ptr<OrvellaAudioProcessor> makeChain (bool everyStageOn)
{
    auto processor = makeProcessor (sampleRate, 256);
    if (everyStageOn)
        switchEveryStageOn (*processor);
    else
        switchEveryStageOff (*processor);
    processor->prepareToPlay (sampleRate, 256);
    return processor;
}

// Half a second of a tone in both channels; the samples at 1000 (channel 0) and 3000 (both) hold
// the given value.
juce::AudioBuffer<float> toneWith (float value)
{
    auto input = makeSine (220.0, sampleRate, 24000, 0.3f);
    input.setSample (0, 1000, value);
    input.setSample (0, 3000, value);
    input.setSample (1, 3000, value);
    return input;
}
} // namespace

TEST (NonFiniteInput, IsSilenceToTheChainWithEveryStageOffAndOn)
{
    for (const bool everyStageOn : { false, true })
        for (const float value : { notANumber, inf, -inf })
        {
            SCOPED_TRACE ((everyStageOn ? "every stage on, " : "every stage off, ") + std::to_string (value));
            auto processor = makeChain (everyStageOn);
            auto reference = makeChain (everyStageOn);
            const auto output = render (*processor, toneWith (value), 256);
            const auto expected = render (*reference, toneWith (0.0f), 256);

            EXPECT_TRUE (allFinite (output));
            EXPECT_TRUE (bitIdentical (output, expected));
            EXPECT_GT (rmsOf (output, 0, 12000), 0.01f) << "the channel goes on playing";
        }
}

TEST (NonFiniteInput, TheInputMeterShowsItAsAFullScalePeak)
{
    auto processor = makeChain (false);
    auto input = makeConstant (0.0f, 256);
    input.setSample (1, 17, notANumber);
    render (*processor, input, 256);
    EXPECT_EQ (processor->inputLevel.load(), OrvellaAudioProcessor::nonFiniteInputLevel);
    EXPECT_EQ (processor->outputLevel.load(), 0.0f);

    // An input far beyond full scale is limited to +96 dBFS, so the chain cannot overflow.
    auto huge = makeConstant (0.0f, 256);
    huge.setSample (0, 3, 3.0e38f);
    auto other = makeChain (true);
    const auto output = render (*other, huge, 256);
    EXPECT_TRUE (allFinite (output));
    EXPECT_EQ (other->inputLevel.load(), 65536.0f);
}

TEST (NonFiniteInput, ANonFiniteValueInsideTheChainClearsTheMemories)
{
    for (const float value : { notANumber, inf })
    {
        auto processor = makeChain (true);
        render (*processor, makeSine (220.0, sampleRate, 4800, 0.3f), 256);
        Inspect::poisonEchoAndDcBlocker (*processor, value);

        const auto output = render (*processor, makeSine (220.0, sampleRate, 24000, 0.3f), 256);
        EXPECT_TRUE (allFinite (output)) << value;
        EXPECT_TRUE (Inspect::echoAndDcBlockerFinite (*processor)) << value;
        EXPECT_GT (rmsOf (output, 0, 12000), 0.01f) << value;
    }
}

TEST (NonFiniteInput, TheFormantStaysStableAtTheLowestRates)
{
    // A 4 kHz centre at or above half the sample rate would make the band-pass unstable.
    for (const double rate : { 6000.0, 8000.0 })
    {
        auto processor = makeIsolatedProcessor ({ { Param::formant, 24.0f } }, rate, 256);
        const auto output = render (*processor, makeNoise ((int) rate * 5, 4, 0.5f), 256);
        EXPECT_TRUE (allFinite (output)) << rate;
        EXPECT_LT (peakOf (output, 0), 4.0f) << rate;
    }
}
