/*
 * Checks the processor's parameters three ways. It compares them with a host-side list read from a
 * tab-separated file, and with the parameter table's steps, skews, kinds and suffixes. It also
 * checks the texts and snapped values the parameter objects give for chosen inputs. Both helpers
 * turn a plain value, or the default, into the normalised value that getText takes, so every text
 * check goes through the parameter's own range.
 */
#include "support/HostParameterList.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
// Converts with the parameter's own range first, so value is in plain units, e.g. 0.999 for echo
// time; 1024 only caps the length of the text.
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

// The parameter objects against the host-side list, which is written apart from the table that
// builds them: IDs in host order, names, kinds, ranges, defaults, default texts and choice names.
TEST (ParameterLayout, HostSeesTheParametersOfTheHostSideList)
{
    const auto expected = readHostParameterList (juce::File (ORVELLA_HOST_PARAMETERS_TSV));
    // Both sizes are asserted before the loop indexes expected and hostParameters by i, so a count
    // mismatch stops the test instead of reading past either.
    ASSERT_EQ (expected.size(), (size_t) numParameters);

    auto processor = makeProcessor();
    const auto& hostParameters = processor->getParameters();
    ASSERT_EQ (hostParameters.size(), numParameters);

    std::set<juce::String> ids;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = expected[(size_t) i];
        SCOPED_TRACE (row.id.toStdString());
        // The host list holds base-class pointers; the cast reaches paramID and the range, and a
        // null result means a parameter the host sees is not ranged.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[i]);
        ASSERT_NE (parameter, nullptr);

        // The enumerator with this index names the same parameter.
        EXPECT_EQ (juce::String (parameterTable[(size_t) i].id.data(), parameterTable[(size_t) i].id.size()), row.id);
        // The object found through the enumerator must be the very one the host sees at position
        // i, which ties host order to enumerator order.
        EXPECT_EQ (&parameterObject (*processor, (Param::Index) i), parameter);

        EXPECT_EQ (parameter->paramID, row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        ids.insert (parameter->paramID);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        // The default is stored normalised; converting it back gives plain units comparable with
        // the list, and the next line checks that a fresh processor holds it.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (getParameter (*processor, (Param::Index) i), row.defaultValue);
        EXPECT_EQ (defaultTextOf (*processor, (Param::Index) i), row.defaultText);

        if (row.kind == "float")
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
            EXPECT_EQ (parameter->getLabel(), "");
        }
        else if (row.kind == "choice")
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices, row.choices);
            EXPECT_EQ (choiceNamesFor (i), row.choices);
        }
        else
        {
            EXPECT_EQ (row.kind, "switch");
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
        }
        // Floats and switches must report no choice names.
        if (row.kind != "choice")
        {
            EXPECT_TRUE (choiceNamesFor (i).isEmpty());
        }
    }
    // The set drops duplicates, so reaching numParameters entries shows every ID is distinct.
    EXPECT_EQ (ids.size(), (size_t) numParameters);
}

// Steps and skews are not in the host-side list: the objects carry the table's, and the snapping
// test below pins a few of them by value.
TEST (ParameterLayout, ContinuousParametersTakeTheTablesStepsAndSkews)
{
    auto processor = makeProcessor();
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        if (! isContinuous (info.kind))
            continue;
        SCOPED_TRACE (std::string (info.id));
        const auto& range = parameterObject (*processor, (Param::Index) i).getNormalisableRange();
        EXPECT_FLOAT_EQ (range.interval, info.step);
        EXPECT_FLOAT_EQ (range.skew, info.skew);
        // Every continuous range must use the one-sided skew.
        EXPECT_FALSE (range.symmetricSkew);
    }
}

// The kind decides how a smoothed control moves, so it must agree with what the parameter shows.
TEST (ParameterLayout, KindsAgreeWithTheUnitsShown)
{
    for (const auto& info : parameterTable)
    {
        SCOPED_TRACE (std::string (info.id));
        // The percent suffix appears exactly when the kind is fraction, in both directions; a
        // decibel gain must show dB, though dB alone does not make a kind decibelGain.
        EXPECT_EQ (info.kind == ParameterKind::fraction, info.suffix == "%");
        if (info.kind == ParameterKind::decibelGain)
        {
            EXPECT_EQ (info.suffix, " dB");
        }
        EXPECT_EQ (info.kind == ParameterKind::choice, info.numChoices > 0);
    }
    EXPECT_EQ (parameterTable[Param::inputGain].kind, ParameterKind::decibelGain);
    EXPECT_EQ (parameterTable[Param::outputGain].kind, ParameterKind::decibelGain);
    EXPECT_EQ (parameterTable[Param::toneBody].kind, ParameterKind::plain); // the shelf takes its gain in dB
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
    // Pairs sit near a change of unit: 0.999 s reads 999 ms while 1.0 s switches to seconds with
    // two decimals; the others pin range ends and one-decimal texts.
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
    // 36.5 goes down to the even 36 and 37.5 up to 38; -0.4 rounds to 0% without a sign, while
    // fixed1 keeps the sign of -0.04 as -0.0 dB.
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
        // setParameter takes the plain value; reading it back shows the snap, e.g. 0.2504 s for
        // echo time comes back as 0.250 s.
        setParameter (*processor, c.index, c.value);
        // The tolerance is 1e-4 relative with a floor of 1e-4: 8001 Hz allows about 0.8, and 0.25
        // s allows 1e-4.
        EXPECT_NEAR (getParameter (*processor, c.index), c.expected, 1e-4f * std::max (1.0f, c.expected))
            << parameterTable[(size_t) c.index].id;
    }
}
