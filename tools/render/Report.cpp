/*
 * Turns a render's summary into text for the user. The summary line gives the durations, rate and
 * channels, the input and output peaks in dBFS, notes on NaN or infinite samples and 24-bit
 * clipping, and speed as a multiple of realtime. ProgressBar redraws one terminal line in place
 * with a carriage return and an erase-to-end-of-line code. It throttles its draws by time and
 * erases its line on destruction if it ever drew.
 */
#include "Report.h"

#include <cmath>

namespace
{
juce::String secondsText (juce::int64 samples, double sampleRate)
{
    return juce::String ((double) samples / sampleRate, 2) + " s";
}
} // namespace

juce::String decibelsText (float linearPeak)
{
    // Zero, and any negative value, would have no logarithm. Example: 0.5 gives 20·log10(0.5) ≈
    // -6.02, shown as "-6.0 dBFS".
    if (linearPeak <= 0.0f)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 ((double) linearPeak), 1) + " dBFS";
}

juce::String summaryLine (const RenderJob& job, const RenderSummary& summary, SampleFormat sampleFormat)
{
    const auto tailSamples = summary.outputSamples - summary.inputSamples;
    const auto renderedSeconds = (double) summary.renderedSamples / summary.sampleRate;
    // Guards against dividing by a zero time. Example: 10 s rendered in 0.125 s gives 80x.
    const auto realtime = summary.wallSeconds > 0.0 ? renderedSeconds / summary.wallSeconds : 0.0;

    juce::String line;
    line << job.input.getFileName() << " -> " << job.output.getFullPathName() << ": "
         << secondsText (summary.inputSamples, summary.sampleRate) << " + "
         << secondsText (tailSamples, summary.sampleRate) << " tail, "
         << juce::String (juce::roundToInt (summary.sampleRate)) << " Hz "
         << (summary.numChannels == 1 ? "mono" : "stereo") << ", peak in " << decibelsText (summary.inputPeak);
    if (summary.nonFiniteInputSamples > 0)
        line << " (" << juce::String (summary.nonFiniteInputSamples) << " NaN or infinite samples, taken as silence)";
    line << ", out " << decibelsText (summary.outputPeak);
    if (summary.nonFiniteOutputSamples > 0)
        line << " (and " << juce::String (summary.nonFiniteOutputSamples) << " NaN or infinite samples)";
    // Only int24 output can clip, and only when the peak is above 1.0.
    if (sampleFormat == SampleFormat::int24 && summary.outputPeak > 1.0f)
        line << " (clipped at 0 dBFS in 24-bit; --format float keeps it)";
    line << ", " << juce::String (juce::roundToInt (realtime)) << "x realtime";
    return line;
}

ProgressBar::ProgressBar (std::ostream& out, const juce::String& fileName)
    : stream (out), name (fileName), lastDrawn (juce::Time::getMillisecondCounterHiRes())
{
}

ProgressBar::~ProgressBar()
{
    if (drawn)
        stream << "\r\033[K" << std::flush; // leave the line clean for the summary
}

void ProgressBar::update (juce::int64 renderedSamples, juce::int64 inputSamples, double sampleRate)
{
    // Files that take less than a third of a second never show a bar; longer ones redraw ten times a second.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The first draw waits 300 ms from construction, and later draws wait 100 ms after the
    // previous one.
    if (now - lastDrawn < (drawn ? 100.0 : 300.0))
        return;
    lastDrawn = now;
    drawn = true;

    constexpr int width = 30;
    // Example: 24000 of 48000 samples gives 0.5, which fills 15 of the 30 cells and shows 50%.
    // During the tail the fraction is capped at 1, and an empty input shows a full bar.
    const double fraction = inputSamples > 0 ? std::min (1.0, (double) renderedSamples / (double) inputSamples) : 1.0;
    const int filled = (int) std::round (fraction * width);

    juce::String line;
    line << "\r" << name << " [" << juce::String::repeatedString ("#", filled)
         << juce::String::repeatedString (".", width - filled) << "] "
         << juce::String (juce::roundToInt (fraction * 100)) << "%";
    if (renderedSamples > inputSamples)
        line << " tail " << secondsText (renderedSamples - inputSamples, sampleRate);
    // The erase code clears characters left over from a longer earlier line.
    stream << line << "\033[K" << std::flush;
}
