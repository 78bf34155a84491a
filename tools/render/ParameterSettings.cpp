/*
 * Turns --set ID=VALUE text into checked parameter assignments, reads and validates saved state
 * files, applies both to a processor, and prints the parameter list. Parsing looks the id up in
 * parameterTable, then works by its kind: a toggle takes on/off words, a choice a name or an
 * index, the rest a number within the limits. applySettings loads the state first and the
 * assignments after it, so a --set value wins over the state file. Mistakes in the command-line
 * text throw UsageError; problems with files throw RenderError.
 */
#include "ParameterSettings.h"
#include "Arguments.h"
#include "RenderError.h"
#include "StatePersistence.h"

#include <cmath>
#include <limits>

namespace
{
// Built from the data and the size, so the id needs no terminating zero.
juce::String idOf (int index)
{
    const auto id = parameterTable[(size_t) index].id;
    return juce::String (id.data(), id.size());
}

// Exact, case-sensitive match by a linear search through the table.
std::optional<int> findParameter (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (idOf (i) == id)
            return i;
    return std::nullopt;
}

// Suggests the first id that differs only in case; otherwise points to the list.
std::string unknownIdMessage (const juce::String& id)
{
    std::string message = "unknown parameter id '" + id.toStdString() + "'";
    for (int i = 0; i < numParameters; ++i)
        if (idOf (i).equalsIgnoreCase (id))
            return message + " (did you mean '" + idOf (i).toStdString() + "'?)";
    return message + " (see --list-parameters)";
}

// The unit a continuous parameter's number is given in, as its value text shows it.
juce::String unitOf (const ParameterInfo& info)
{
    if (info.format == TextFormat::time)
        return " s";
    if (info.format == TextFormat::frequency)
        return " Hz";
    if (info.suffix == ":1")
        return "";
    return juce::String (info.suffix.data(), info.suffix.size());
}

// Three decimals, then trailing zeros and the point trimmed: 0.5 gives "0.500" and then "0.5", 20
// gives "20.000" and then "20".
juce::String numberText (double value)
{
    return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::String rangeText (const ParameterInfo& info)
{
    return numberText (info.minimum) + " to " + numberText (info.maximum) + unitOf (info);
}

// Case-insensitive; any other word is an error rather than off.
float parseSwitch (const juce::String& text, const std::string& context)
{
    for (auto on : { "on", "1", "true", "yes" })
        if (text.equalsIgnoreCase (on))
            return 1.0f;
    for (auto off : { "off", "0", "false", "no" })
        if (text.equalsIgnoreCase (off))
            return 0.0f;
    throw UsageError (context + ": a switch takes on, off, 1 or 0");
}

// Names are tried first, then an index: with three names "2" gives 2, while "2.5" and "3" are
// refused.
float parseChoice (int index, const juce::String& text, const std::string& context)
{
    const auto names = choiceNamesFor (index);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (text))
            return (float) i;

    if (const auto number = parseNumber (text))
        if (*number == std::floor (*number) && *number >= 0.0 && *number < names.size())
            return (float) *number;

    throw UsageError (context + ": choose one of " + ("\"" + names.joinIntoString ("\", \"") + "\"").toStdString() +
                      " (or an index from 0 to " + std::to_string (names.size() - 1) + ")");
}

// A magnitude of 1e30 or more becomes positive infinity, so huge values of either sign fail the
// range test without the float cast overflowing.
float parseContinuous (const ParameterInfo& info, const juce::String& text, const std::string& context)
{
    const auto number = parseNumber (text);
    if (! number)
        throw UsageError (context + ": not a number (the range is " + rangeText (info).toStdString() + ")");
    // The limits are floats: compared as a double, "0.2" would fall below a minimum of 0.2f.
    const auto value = std::abs (*number) < 1.0e30 ? (float) *number : std::numeric_limits<float>::infinity();
    if (value < info.minimum || value > info.maximum)
        throw UsageError (context + ": out of range (" + rangeText (info).toStdString() + ")");
    return value;
}
} // namespace

// The text is split at the first '=', so a value may itself hold '='; both sides are trimmed, so
// "mix = 0.5" works.
ParameterAssignment parseAssignment (const juce::String& text)
{
    if (! text.containsChar ('='))
        throw UsageError ("--set takes ID=VALUE, not '" + text.toStdString() + "'");

    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();
    const auto index = findParameter (id);
    if (! index)
        throw UsageError (unknownIdMessage (id));

    const auto& info = parameterTable[(size_t) *index];
    const auto context = (id + "=" + valueText).toStdString();
    // The three continuous kinds leave the switch and share the number parsing below.
    switch (info.kind)
    {
        case ParameterKind::toggle:
            return { (Param::Index) *index, parseSwitch (valueText, context) };
        case ParameterKind::choice:
            return { (Param::Index) *index, parseChoice (*index, valueText, context) };
        case ParameterKind::plain:
        case ParameterKind::fraction:
        case ParameterKind::decibelGain:
            break;
    }
    return { (Param::Index) *index, parseContinuous (info, valueText, context) };
}

// The buffer holds maximumStateBlobBytes + 1 bytes, so filling it entirely proves the file too
// large; the loop repeats because one read may return fewer bytes than asked.
juce::MemoryBlock readStateFile (const juce::File& file)
{
    const auto name = file.getFullPathName().toStdString();
    if (file.isDirectory())
        throw RenderError ("the state file '" + name + "' is a folder");
    if (! file.exists())
        throw RenderError ("cannot find the state file '" + name + "'");

    // Read at most one byte more than a state can hold, whatever the file claims to be: a device
    // such as /dev/zero or a pipe has no size to look at beforehand.
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        throw RenderError ("cannot read the state file '" + name +
                           "': " + stream.getStatus().getErrorMessage().toStdString());
    juce::MemoryBlock data (maximumStateBlobBytes + 1);
    size_t size = 0;
    while (size < data.getSize())
    {
        const int got = stream.read (static_cast<char*> (data.getData()) + size, (int) (data.getSize() - size));
        if (got <= 0)
            break;
        size += (size_t) got;
    }
    if (size > maximumStateBlobBytes)
        throw RenderError ("'" + name + "' is too large for a saved Orvella state (at most " +
                           std::to_string (maximumStateBlobBytes) + " bytes)");
    // Shrinks the block to the bytes actually read.
    data.setSize (size);

    // The same guarded reading the processor does, but a file that it would quietly ignore is an
    // error here, and so is a document that is not a parameter tree.
    const auto tree = readStateBlob (data.getData(), (int) data.getSize());
    if (! tree || ! tree->hasType ("PARAMETERS"))
        throw RenderError ("'" + name + "' is not a saved Orvella state, or it is damaged");
    return data;
}

// Assignments run in command-line order, so a second --set of one id wins; each value is turned
// into the 0-to-1 range before it is set.
void applySettings (OrvellaAudioProcessor& processor, const ProcessorSettings& settings)
{
    if (settings.state)
        processor.setStateInformation (settings.state->getData(), (int) settings.state->getSize());

    for (const auto& assignment : settings.assignments)
    {
        auto* parameter = processor.getParameterTree().getParameter (idOf (assignment.index));
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (assignment.value));
    }
}

// One line per parameter, its id padded to 30 characters; a choice's default is found by using
// defaultValue as an index into its names.
juce::String parameterListText()
{
    juce::String text;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        auto line = idOf (i).paddedRight (' ', 30);
        switch (info.kind)
        {
            case ParameterKind::toggle:
                line << "on/off, default " << (info.defaultValue > 0.5f ? "on" : "off");
                break;
            case ParameterKind::choice:
            {
                const auto names = choiceNamesFor (i);
                line << "\"" << names.joinIntoString ("\", \"") << "\", default \"" << names[(int) info.defaultValue]
                     << "\"";
                break;
            }
            case ParameterKind::plain:
            case ParameterKind::fraction:
            case ParameterKind::decibelGain:
                line << rangeText (info) << ", default " << numberText (info.defaultValue) << unitOf (info);
                break;
        }
        text << line << "\n";
    }
    return text;
}
