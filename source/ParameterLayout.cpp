/*
 * Turns the constexpr parameterTable into the framework's parameter objects and supplies the text
 * the host and editor show for values. createParameterLayout walks the table row by row and picks
 * a float, choice or bool parameter by each row's kind. Choice rows get their names from
 * choiceNamesFor. Continuous rows get a string-from-value function that calls formatParameterValue
 * with that row's format and suffix.
 */
#include "ParameterLayout.h"
#include "PluginProcessor.h"

juce::StringArray choiceNamesFor (int parameterIndex)
{
    juce::StringArray names;
    const auto& info = parameterTable[(size_t) parameterIndex];
    // numChoices is 0 for every row that is not a choice, so those rows give an empty list.
    for (int i = 0; i < info.numChoices; ++i)
        names.add (juce::String (info.choiceNames[i].data(), info.choiceNames[i].size()));
    return names;
}

juce::String formatParameterValue (TextFormat format, std::string_view suffix, float value)
{
    const auto withSuffix = [suffix] (juce::String text) { return text + juce::String (suffix.data(), suffix.size()); };

    switch (format)
    {
        case TextFormat::fixed1:
            return withSuffix (juce::String ((double) value, 1));
        case TextFormat::integer:
            return withSuffix (juce::String (juce::roundToInt (value)));
        case TextFormat::fixed2:
            return withSuffix (juce::String ((double) value, 2));
        // The value is in seconds and the suffix is not used: 0.25 gives "250 ms" and 1.5 gives
        // "1.50 s".
        case TextFormat::time:
            if (value < 1.0f)
                return juce::String (juce::roundToInt (value * 1000.0f)) + " ms";
            return juce::String ((double) value, 2) + " s";
        case TextFormat::frequency:
            // The test comes before any rounding, so 999.6 reads "1000 Hz" rather than "1.0 kHz",
            // while 6500 reads "6.5 kHz".
            if (value >= 1000.0f)
                return juce::String ((double) (value / 1000.0f), 1) + " kHz";
            return juce::String (juce::roundToInt (value)) + " Hz";
        case TextFormat::none:
            break;
    }
    return juce::String (value);
}

// Parameters are created in table order, so the host's order is the order of Param::Index.
juce::AudioProcessorValueTreeState::ParameterLayout OrvellaAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        const juce::ParameterID id { juce::String (info.id.data(), info.id.size()) };
        const juce::String name (info.name.data(), info.name.size());

        switch (info.kind)
        {
            case ParameterKind::plain:
            case ParameterKind::fraction:
            case ParameterKind::decibelGain:
            {
                const auto format = info.format;
                const auto suffix = info.suffix;
                // The int argument, a maximum text length, is ignored.
                auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                    [format, suffix] (float value, int) { return formatParameterValue (format, suffix, value); });
                // The row's step and skew shape the normalised range. For example, echoTime's skew
                // of 0.4 gives shorter times more of the control's travel.
                parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
                    id, name, juce::NormalisableRange<float> (info.minimum, info.maximum, info.step, info.skew, false),
                    info.defaultValue, attributes));
                break;
            }
            case ParameterKind::choice:
                // The default index is stored as a float in the table, so it is cast back here;
                // for example, Pitch Key's 12 is "Auto".
                parameters.push_back (std::make_unique<juce::AudioParameterChoice> (id, name, choiceNamesFor (i),
                                                                                    (int) info.defaultValue));
                break;
            case ParameterKind::toggle:
                // A switch's default of 0 or 1 becomes a bool through the 0.5 threshold.
                parameters.push_back (std::make_unique<juce::AudioParameterBool> (id, name, info.defaultValue > 0.5f));
                break;
        }
    }

    return { parameters.begin(), parameters.end() };
}
