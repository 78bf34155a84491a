#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
juce::String textOf (OrvellaAudioProcessor& processor, Param::Index index, float value)
{
    auto& parameter = parameterObject (processor, index);
    return parameter.getText (parameter.convertTo0to1 (value), 1024);
}

juce::String defaultTextOf (OrvellaAudioProcessor& processor, Param::Index index)
{
    auto& parameter = parameterObject (processor, index);
    return parameter.getText (parameter.getDefaultValue(), 1024);
}
} // namespace

TEST (ParameterLayout, HostSeesFiftyEightDistinctParametersInTableOrder)
{
    auto processor = makeProcessor();
    const auto& hostParameters = processor->getParameters();
    ASSERT_EQ (hostParameters.size(), 58);

    std::set<juce::String> ids;
    for (int i = 0; i < hostParameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[i]);
        ASSERT_NE (withId, nullptr);
        const auto& info = parameterTable[(size_t) i];
        EXPECT_EQ (withId->paramID, juce::String (info.id.data(), info.id.size()));
        EXPECT_EQ (withId->getName (100), juce::String (info.name.data(), info.name.size()));
        EXPECT_EQ (withId->getVersionHint(), 0);
        ids.insert (withId->paramID);
    }
    EXPECT_EQ (ids.size(), 58u);
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[0])->paramID, "pitch");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[57])->paramID, "outputGain");
}

TEST (ParameterLayout, RangesStepsSkewsAndKindsFollowTheTable)
{
    auto processor = makeProcessor();
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        auto& parameter = parameterObject (*processor, (Param::Index) i);
        SCOPED_TRACE (juce::String (info.id.data(), info.id.size()).toStdString());
        const auto& range = parameter.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, info.minimum);
        EXPECT_FLOAT_EQ (range.end, info.maximum);
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), info.defaultValue);
        EXPECT_FLOAT_EQ (getParameter (*processor, (Param::Index) i), info.defaultValue);

        switch (info.kind)
        {
            case ParameterKind::plain:
            case ParameterKind::fraction:
            case ParameterKind::decibelGain:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter), nullptr);
                EXPECT_FLOAT_EQ (range.interval, info.step);
                EXPECT_FLOAT_EQ (range.skew, info.skew);
                EXPECT_FALSE (range.symmetricSkew);
                EXPECT_EQ (parameter.getLabel(), "");
                break;
            case ParameterKind::choice:
                EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&parameter), nullptr);
                break;
            case ParameterKind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter), nullptr);
                break;
        }
    }
}

TEST (ParameterLayout, ChoiceListsAndDefaultChoices)
{
    auto processor = makeProcessor();
    struct Case
    {
        Param::Index index;
        int count;
        const char* defaultText;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        { Param::pitchCorrectKey, 13, "Auto", "C", "Auto" },
        { Param::pitchCorrectScale, 4, "Auto", "Chromatic", "Auto" },
        { Param::echoStyle, 7, "Studio Tape", "Studio Tape", "Transmitter" },
        { Param::echoStereo, 3, "Normal", "Normal", "Ping-Pong" },
        { Param::echoSyncDivision, 7, "Free (ms)", "Free (ms)", "1/1" },
        { Param::reverbType, 3, "Plate", "Room", "Hall" },
    };
    for (const auto& c : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameterObject (*processor, c.index));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->choices.size(), c.count);
        EXPECT_EQ (choice->getCurrentChoiceName(), c.defaultText);
        EXPECT_EQ (choice->choices[0], c.first);
        EXPECT_EQ (choice->choices[c.count - 1], c.last);
    }
    EXPECT_EQ (choiceNamesFor (Param::echoSyncDivision)[5], "Dotted 1/2");
}

TEST (ParameterLayout, DefaultTextsAsAHostShowsThem)
{
    auto processor = makeProcessor();
    struct Case
    {
        Param::Index index;
        const char* text;
    };
    const Case cases[] = {
        { Param::pitch, "0.0 st" },
        { Param::pitchCorrectAmount, "35%" },
        { Param::pitchCorrectTolerance, "18 ct" },
        { Param::echoTime, "250 ms" },
        { Param::echoLowCut, "100 Hz" },
        { Param::echoHighCut, "8.0 kHz" },
        { Param::reverbPreDelay, "20 ms" },
        { Param::reverbDecay, "2.20 s" },
        { Param::deEsserFreq, "6.5 kHz" },
        { Param::deEsserThreshold, "-20.0 dB" },
        { Param::vocalCompRatio, "2.40:1" },
        { Param::vocalCompAttack, "14.0 ms" },
        { Param::vocalCompRelease, "120.0 ms" },
        { Param::toneHighPass, "70 Hz" },
        { Param::inputGain, "0.0 dB" },
        { Param::pitchCorrectKey, "Auto" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (defaultTextOf (*processor, c.index), c.text) << parameterTable[(size_t) c.index].id;
}

TEST (ParameterLayout, ValueTextsAtBoundariesAndRounding)
{
    auto processor = makeProcessor();
    struct Case
    {
        Param::Index index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { Param::echoTime, 0.999f, "999 ms" },      { Param::echoTime, 1.0f, "1.00 s" },
        { Param::echoTime, 0.01f, "10 ms" },        { Param::echoTime, 2.0f, "2.00 s" },
        { Param::echoHighCut, 1000.0f, "1.0 kHz" }, { Param::echoHighCut, 20000.0f, "20.0 kHz" },
        { Param::deEsserFreq, 2500.0f, "2.5 kHz" }, { Param::vocalCompThreshold, -48.0f, "-48.0 dB" },
        { Param::echoLowCut, 2000.0f, "2000 Hz" },  { Param::pitch, -24.0f, "-24.0 st" },
        { Param::tonePresence, -0.3f, "-0.3 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (*processor, c.index, c.value), c.text) << parameterTable[(size_t) c.index].id;

    // Integer texts round half to even; the value function sees the value unstepped.
    EXPECT_EQ (formatParameterValue (TextFormat::integer, "%", 36.5f), "36%");
    EXPECT_EQ (formatParameterValue (TextFormat::integer, "%", 37.5f), "38%");
    EXPECT_EQ (formatParameterValue (TextFormat::integer, "%", -0.4f), "0%");
    EXPECT_EQ (formatParameterValue (TextFormat::fixed1, " dB", -0.04f), "-0.0 dB");
}

TEST (ParameterLayout, ValuesSnapToTheirSteps)
{
    auto processor = makeProcessor();
    struct Case
    {
        Param::Index index;
        float value;
        float expected;
    };
    const Case cases[] = {
        { Param::echoTime, 0.2504f, 0.250f },     { Param::reverbDecay, 2.203f, 2.20f },
        { Param::vocalCompRatio, 3.456f, 3.46f }, { Param::echoLowCut, 100.4f, 100.0f },
        { Param::echoHighCut, 8000.6f, 8001.0f }, { Param::pitch, 3.04f, 3.0f },
        { Param::reverbMix, 18.26f, 18.3f },
    };
    for (const auto& c : cases)
    {
        setParameter (*processor, c.index, c.value);
        EXPECT_NEAR (getParameter (*processor, c.index), c.expected, 1e-4f * std::max (1.0f, c.expected))
            << parameterTable[(size_t) c.index].id;
    }
}
