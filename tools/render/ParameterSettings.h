#pragma once

// Parameter values from the command line and saved states, applied to a processor the way a
// host applies them: a state blob first, then single parameters through their parameter objects.
#include "PluginProcessor.h"

#include <optional>
#include <vector>

struct ParameterAssignment
{
    Param::Index index;
    float value; // in the parameter's own units; a choice's index; 0 or 1 for a switch
};

struct ProcessorSettings
{
    std::optional<juce::MemoryBlock> state;
    std::vector<ParameterAssignment> assignments;
};

// "echoMix=45", "reverbType=Hall", "echoOn=off". Throws UsageError for an unknown id, a value
// that is not a number, a choice or a switch state, or a number outside the parameter's range.
ParameterAssignment parseAssignment (const juce::String& text);

// Reads a state file and checks that it holds Orvella parameters. Throws RenderError.
juce::MemoryBlock readStateFile (const juce::File& file);

// The state blob, then every assignment in order.
void applySettings (OrvellaAudioProcessor& processor, const ProcessorSettings& settings);

// One line per parameter: id, range or choices, default.
juce::String parameterListText();
