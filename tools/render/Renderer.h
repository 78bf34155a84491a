#pragma once

// The rendering loop: one audio file through a fresh processor, block by block, then the tail.
#include "Arguments.h"
#include "ParameterSettings.h"

#include <functional>
#include <memory>
#include <optional>

struct RenderSettings
{
    ProcessorSettings processor;
    SampleFormat sampleFormat = SampleFormat::int24;
    int blockSize = 512;
    std::optional<double> bpm;
    std::optional<juce::MidiMessageSequence> midi; // timestamps in seconds
    bool force = false;                            // replace write-protected outputs
};

struct RenderJob
{
    juce::File input;
    juce::File output;
};

struct RenderSummary
{
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 inputSamples = 0;
    juce::int64 outputSamples = 0;          // input plus the kept tail
    juce::int64 renderedSamples = 0;        // everything processBlock ran over, the discarded quiet end included
    float inputPeak = 0.0f;                 // linear, of the file as read
    float outputPeak = 0.0f;                // linear, of what was written, before any 24-bit clipping
    juce::int64 nonFiniteInputSamples = 0;  // NaN or infinite, left out of the peak; silence to the processor
    juce::int64 nonFiniteOutputSamples = 0; // left out of the peak
    double wallSeconds = 0.0;
};

// Called after every block with the summary so far; returning false stops the render (the output
// is then not written).
using BlockCallback = std::function<bool (const RenderSummary& progress)>;

// Renders one file and puts the output in place only when it is complete. Throws RenderError.
RenderSummary renderFile (const RenderJob& job, const RenderSettings& settings, const BlockCallback& onBlock = {});

// Reports a fixed tempo and the render position, as a host's transport would while playing.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double beatsPerMinute, double sampleRate);
    void moveTo (juce::int64 samplePosition) noexcept { position = samplePosition; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm, sampleRate;
    juce::int64 position = 0;
};

// A processor set up as the renderer runs it: the file's channel layout, the settings applied,
// the play head attached (may be null) and prepared, so the controls start at their values.
std::unique_ptr<OrvellaAudioProcessor> makeRenderProcessor (const ProcessorSettings& settings, double sampleRate,
                                                            int numChannels, int blockSize,
                                                            juce::AudioPlayHead* playHead);

// How much of the sound after the input's end is kept. A tail sample is loud when any channel is
// at or above -90 dBFS; the kept tail ends right after the last loud sample. The tail is complete
// once holdSeconds of quiet have followed that sample, or when maximumSeconds have been collected.
class TailRule
{
public:
    static constexpr float quietLevel = 3.16227766e-5f; // -90 dBFS
    // The echo's longest delay is 3 s: a repeat can follow that much quiet output.
    static constexpr double holdSeconds = 3.0;

    TailRule (double sampleRate, int numChannels, double maximumSeconds);

    // Appends output samples that lie after the end of the input.
    void append (const juce::AudioBuffer<float>& block, int start, int numSamples);

    bool isComplete() const noexcept { return collected >= capacity || collected - kept >= hold; }
    int length() const noexcept { return kept; }
    const juce::AudioBuffer<float>& samples() const noexcept { return tail; }

private:
    juce::AudioBuffer<float> tail;
    int capacity = 0;
    int hold = 0;
    int collected = 0;
    int kept = 0;
};
