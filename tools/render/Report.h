#pragma once

// What the renderer tells the user: a progress bar on a terminal and one summary line per file.
#include "Renderer.h"

#include <ostream>

// "-6.0 dBFS", or "-inf dBFS" for silence.
juce::String decibelsText (float linearPeak);

// in.wav -> out.wav: 2.50 s + 1.20 s tail, 48000 Hz stereo, peak in -6.0 dBFS, out -3.2 dBFS, 85x realtime
juce::String summaryLine (const RenderJob& job, const RenderSummary& summary, SampleFormat sampleFormat);

// A one-line bar redrawn in place, for renders that take a while. Only for terminals: the caller
// decides whether the stream is one.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, const juce::String& name);
    ~ProgressBar();

    void update (juce::int64 renderedSamples, juce::int64 inputSamples, double sampleRate);

private:
    std::ostream& stream;
    juce::String name;
    double lastDrawn; // milliseconds; the start until the first draw
    bool drawn = false;
};
