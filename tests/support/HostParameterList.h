#pragma once

// The parameters as a host sees them, read from tests/host/parameters.tsv: a list written apart
// from the plug-in's own table, so that a wrong entry in either one shows.
#include <juce_core/juce_core.h>

#include <vector>

struct ExpectedParameter
{
    juce::String id, name, kind; // kind: "float", "choice" or "switch"
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f;
    juce::String defaultText;
    juce::StringArray choices;
};

inline std::vector<ExpectedParameter> readHostParameterList (const juce::File& file)
{
    std::vector<ExpectedParameter> rows;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith ("#"))
            continue;
        auto fields = juce::StringArray::fromTokens (line, "\t", "");
        while (fields.size() < 8)
            fields.add ({});
        ExpectedParameter row { fields[0],
                                fields[1],
                                fields[2],
                                fields[3].getFloatValue(),
                                fields[4].getFloatValue(),
                                fields[5].getFloatValue(),
                                fields[6],
                                {} };
        if (fields[7].isNotEmpty())
            row.choices = juce::StringArray::fromTokens (fields[7], "|", "");
        rows.push_back (row);
    }
    return rows;
}
