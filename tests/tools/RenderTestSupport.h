#pragma once

// Helpers for the renderer's tests: a scratch folder, audio files made in the test, running the
// renderer in-process and as the built program.
#include "render/Arguments.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

// Every test gets an empty folder of its own, removed afterwards.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    // Names in the folder other than the listed ones, hidden ones included.
    juce::StringArray strayFiles (const juce::StringArray& expected) const;

    juce::File folder;
};

struct AudioFileContents
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

// Writes with the format of the file's extension: 24-bit, or 32-bit float (WAV only).
void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                     SampleFormat sampleFormat);
AudioFileContents readAudioFile (const juce::File& file);

struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// runCommandLine in this process, with captured streams.
ProgramResult runRenderer (const std::vector<std::string>& arguments);
// The built orvella-render program, with captured streams.
ProgramResult runRenderProgram (const std::vector<std::string>& arguments);

std::string pathOf (const juce::File& file);
