#pragma once

// The renderer's command line: what it asks for, parsed into plain values.
#include <juce_core/juce_core.h>

#include <optional>

enum class SampleFormat
{
    int24,
    float32
};

struct RenderOptions
{
    juce::StringArray inputs;
    juce::String outputFile;   // -o: exactly one input
    juce::String outputFolder; // --out-dir: any number of inputs, each keeping its file name
    SampleFormat sampleFormat = SampleFormat::int24;
    juce::StringArray assignments; // "id=value" texts, applied in order after the state
    juce::String stateFile;
    juce::String saveStateFile;
    juce::String midiFile;
    std::optional<double> bpm;
    int blockSize = 512;
    bool force = false; // -f: replace write-protected outputs, as cp -f does
    bool showHelp = false;
    bool listParameters = false;
};

constexpr int minimumBlockSize = 1;
constexpr int maximumBlockSize = 65536;

// Throws UsageError with a one-line message for anything it cannot take.
RenderOptions parseArguments (const juce::StringArray& arguments);

juce::String helpText();

// The whole text as a finite decimal number, or nothing ("12abc", "", "nan" are not numbers).
std::optional<double> parseNumber (const juce::String& text);
