/*
 * Helpers shared by the persistence tests. wrapStateText builds a blob by hand, and saveState and
 * loadState pass blobs through the processor's getStateInformation and setStateInformation.
 * parameterValues reads every parameter in index order, and setValuesAwayFromDefaults moves each
 * parameter off its default so that a load which silently resets values shows up.
 */
#pragma once

// Builds and takes apart state blobs in the plug-in XML wrapper for the persistence tests.
#include "support/ProcessorHarness.h"

#include <array>
#include <optional>
#include <string>

// "VC2!", a 32-bit little-endian length (the text's byte count unless given), the text, a zero byte.
inline juce::MemoryBlock wrapStateText (const std::string& text, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.write ("VC2!", 4);
    // An explicit lengthField lets a test write a length that disagrees with the text; the cast to
    // int keeps the bit pattern, so 0xffffffff is written as four 0xff bytes.
    out.writeInt ((int) lengthField.value_or ((juce::uint32) text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return blob;
}

inline juce::MemoryBlock saveState (OrvellaAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline void loadState (OrvellaAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

inline std::string repeated (const std::string& piece, int count)
{
    std::string result;
    result.reserve (piece.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

inline std::array<float, numParameters> parameterValues (OrvellaAudioProcessor& processor)
{
    std::array<float, numParameters> values {};
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = getParameter (processor, (Param::Index) i);
    return values;
}

// A value for every parameter that differs from its default, spread over the ranges.
inline void setValuesAwayFromDefaults (OrvellaAudioProcessor& processor)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        float value = 0.0f;
        switch (info.kind)
        {
            case ParameterKind::toggle:
                value = 1.0f - info.defaultValue;
                break;
            case ParameterKind::choice:
                // Choices are taken as indices 0 to maximum and step to the next one, wrapping:
                // default 2 with maximum 3 gives 3, and default 3 gives fmod (4, 4) = 0.
                value = std::fmod (info.defaultValue + 1.0f, info.maximum + 1.0f);
                break;
            case ParameterKind::plain:
            case ParameterKind::fraction:
            case ParameterKind::decibelGain:
                // The fraction 0.07 + 0.86 * i / numParameters keeps each value between 7 % and 93
                // % of the range and puts different parameters at different positions; a value
                // that lands within two steps of the default moves ten steps on.
                value = info.minimum + (info.maximum - info.minimum) * (0.07f + 0.86f * (float) i / numParameters);
                if (std::abs (value - info.defaultValue) < 2.0f * info.step)
                    value += 10.0f * info.step;
                break;
        }
        setParameter (processor, (Param::Index) i, value);
    }
}
