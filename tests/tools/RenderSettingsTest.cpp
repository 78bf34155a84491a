// Parameters from the command line and saved states: values in the parameters' own units, states
// that move both ways between the renderer and the processor.
#include "RenderTestSupport.h"
#include "render/ParameterSettings.h"
#include "render/RenderError.h"
#include "support/ProcessorHarness.h"

namespace
{
// Uses EXPECT rather than ASSERT, so a failed read is reported and an empty block is returned.
juce::MemoryBlock loadFile (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data));
    return data;
}

// A default processor with the given state loaded into it, used to check what a saved state holds.
std::unique_ptr<OrvellaAudioProcessor> processorWithState (const juce::MemoryBlock& state)
{
    auto processor = makeProcessor();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    return processor;
}
} // namespace

TEST (RenderSettings, TakesValuesInEachParametersOwnUnits)
{
    struct Case
    {
        const char* text;
        Param::Index index;
        float value;
    };
    // Values are in the parameters' own units, not 0 to 1. Choices follow the order Room, Plate,
    // Hall, so Hall is 2, and spaces around the id and the value are allowed.
    const Case cases[] {
        { "echoMix=45", Param::echoMix, 45.0f },
        { "echoTime=0.25", Param::echoTime, 0.25f },
        { "pitch=-24", Param::pitch, -24.0f }, // range ends are inside
        { "echoHighCut=20000", Param::echoHighCut, 20000.0f },
        { "reverbType=Hall", Param::reverbType, 2.0f }, // choice by name
        { "reverbType=room", Param::reverbType, 0.0f }, // names ignore case
        { "echoSyncDivision=Dotted 1/2", Param::echoSyncDivision, 5.0f },
        { "pitchCorrectKey=12", Param::pitchCorrectKey, 12.0f }, // choice by index
        { "echoOn=off", Param::echoOn, 0.0f },
        { "echoOn=1", Param::echoOn, 1.0f },
        { " toneOn = On ", Param::toneOn, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto assignment = parseAssignment (c.text);
        EXPECT_EQ (assignment.index, c.index);
        // The value is compared exactly, so the parser must not round or normalise it.
        EXPECT_EQ (assignment.value, c.value);
    }
}

TEST (RenderSettings, RejectsWhatNoParameterCanTake)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Each message is compared word for word, including the range text and the suggested id.
    const Case cases[] {
        { "echomix=45", "unknown parameter id 'echomix' (did you mean 'echoMix'?)" },
        { "wobble=3", "unknown parameter id 'wobble' (see --list-parameters)" },
        { "echoMix=100.1", "echoMix=100.1: out of range (0 to 100%)" },
        { "echoTime=0.009", "echoTime=0.009: out of range (0.01 to 2 s)" },
        { "deEsserThreshold=1", "deEsserThreshold=1: out of range (-40 to 0 dB)" },
        { "echoMix=45%", "echoMix=45%: not a number (the range is 0 to 100%)" },
        { "echoMix=nan", "echoMix=nan: not a number (the range is 0 to 100%)" },
        { "reverbType=Cathedral",
          "reverbType=Cathedral: choose one of \"Room\", \"Plate\", \"Hall\" (or an index from 0 to 2)" },
        { "reverbType=3", "reverbType=3: choose one of \"Room\", \"Plate\", \"Hall\" (or an index from 0 to 2)" },
        { "echoOn=maybe", "echoOn=maybe: a switch takes on, off, 1 or 0" },
        { "echoMix", "--set takes ID=VALUE, not 'echoMix'" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        try
        {
            // A case passes only if this throws UsageError. If it returns, the ADD_FAILURE below
            // records the case as accepted.
            parseAssignment (c.text);
            ADD_FAILURE() << "accepted";
        }
        catch (const UsageError& error)
        {
            EXPECT_EQ (std::string (error.what()), c.message);
        }
    }
}

TEST_F (RenderTest, AStateSavedByTheRendererLoadsInTheProcessor)
{
    // There is no input file: the renderer only applies the settings and saves the state, and it
    // must still exit with 0.
    const auto result = runRenderer ({ "--set", "echoMix=45", "--set", "reverbType=Hall", "--set", "echoOn=off",
                                       "--set", "pitch=-3.5", "--save-state", pathOf (file ("saved.state")) });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto loaded = processorWithState (loadFile (file ("saved.state")));
    const auto defaults = makeProcessor();
    // Every parameter is checked. Any parameter other than the four that were set must still hold
    // the default of a fresh processor.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto index = (Param::Index) i;
        if (index == Param::echoMix)
            EXPECT_EQ (getParameter (*loaded, index), 45.0f);
        else if (index == Param::reverbType)
            EXPECT_EQ (getParameter (*loaded, index), 2.0f);
        else if (index == Param::echoOn)
            EXPECT_EQ (getParameter (*loaded, index), 0.0f);
        else if (index == Param::pitch)
            EXPECT_FLOAT_EQ (getParameter (*loaded, index), -3.5f);
        else
            EXPECT_EQ (getParameter (*loaded, index), getParameter (*defaults, index)) << parameterTable[(size_t) i].id;
    }
}

TEST_F (RenderTest, AStateSavedByTheProcessorLoadsInTheRendererAndSetOverridesIt)
{
    auto source = makeProcessor();
    // Covers a mix, a time, a choice, a switch and a ratio, so the state carries each kind of
    // value.
    const std::pair<Param::Index, float> values[] { { Param::echoMix, 12.0f },
                                                    { Param::reverbDecay, 4.5f },
                                                    { Param::echoStyle, 5.0f },
                                                    { Param::toneOn, 0.0f },
                                                    { Param::vocalCompRatio, 6.0f } };
    for (const auto& [index, value] : values)
        setParameter (*source, index, value);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_TRUE (file ("daw.state").replaceWithData (state.getData(), state.getSize()));

    // --set comes after --state and must win for echoMix, while every other value comes from the
    // state.
    const auto result = runRenderer ({ "--state", pathOf (file ("daw.state")), "--set", "echoMix=80", "--save-state",
                                       pathOf (file ("again.state")) });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto loaded = processorWithState (loadFile (file ("again.state")));
    for (int i = 0; i < numParameters; ++i)
    {
        const auto index = (Param::Index) i;
        // Only echoMix may differ from the source processor.
        const float expected = index == Param::echoMix ? 80.0f : getParameter (*source, index);
        EXPECT_EQ (getParameter (*loaded, index), expected) << parameterTable[(size_t) i].id;
    }
}

TEST_F (RenderTest, RefusesStateFilesTheProcessorWouldIgnore)
{
    // Four bytes too short to be a saved state, and plain XML without the binary wrapper. Both
    // must be rejected with RenderError.
    const std::pair<const char*, juce::MemoryBlock> files[] {
        { "short.state", juce::MemoryBlock ("VC2!", 4) },
        { "text.state", juce::MemoryBlock ("<PARAMETERS/>", 13) },
    };
    for (const auto& [name, data] : files)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file (name).replaceWithData (data.getData(), data.getSize()));
        EXPECT_THROW (readStateFile (file (name)), RenderError);
    }

    // A blob in the right wrapper with some other document.
    juce::MemoryBlock foreign;
    // The JUCE binary wrapper around an XML element whose tag is PRESET, so only the document
    // inside is wrong.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PRESET"), foreign);
    ASSERT_TRUE (file ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize()));
    EXPECT_THROW (readStateFile (file ("foreign.state")), RenderError);
}
