#pragma once

// Shared by the voice-branch tests: a processor with only the voice branch audible, tones whose
// zero crossings fall at known samples, and the output stage's DC blocker as a reference.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cmath>
#include <utility>
#include <vector>

namespace voice
{
using Settings = ParameterValues;
constexpr double pi = juce::MathConstants<double>::pi;

// Every stage off except the voice branch, which the alter mix passes at 100 %, then the given
// settings. The prepare at the end lets the smoothed controls start at their targets.
inline std::unique_ptr<OrvellaAudioProcessor> makeVoiceProcessor (double sampleRate, const Settings& settings = {},
                                                                  int numChannels = 2)
{
    Settings values { { Param::alterMix, 100.0f } };
    values.insert (values.end(), settings.begin(), settings.end());
    return makeIsolatedProcessor (values, sampleRate, 512, numChannels);
}

// A pure tone of period 2 * halfPeriod samples whose sign changes exactly every halfPeriod samples:
// positive on samples 0 .. halfPeriod - 1, negative on the next halfPeriod, and so on.
inline juce::AudioBuffer<float> makeToneWithHalfPeriod (int halfPeriod, int numSamples, float amplitude = 0.5f,
                                                        int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (pi * (i + 0.5) / halfPeriod));
    return buffer;
}

// Half-sine lobes of alternating sign, one per entry of lengths (in samples), starting positive.
inline juce::AudioBuffer<float> makeLobes (const std::vector<int>& lengths, float amplitude = 0.5f, int numChannels = 2)
{
    int total = 0;
    for (int length : lengths)
        total += length;
    juce::AudioBuffer<float> buffer (numChannels, total);
    int start = 0;
    float sign = 1.0f;
    for (int length : lengths)
    {
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.setSample (ch, start + i, sign * amplitude * (float) std::sin (pi * (i + 0.5) / length));
        start += length;
        sign = -sign;
    }
    return buffer;
}

// The output stage at unity gain: the DC blocker y - previous y + (1 - 20 / sr) * previous output.
inline std::vector<float> throughOutputStage (const std::vector<float>& branch, double sampleRate)
{
    std::vector<float> out (branch.size());
    const float pole = 1.0f - 20.0f / (float) sampleRate;
    float previousIn = 0.0f, previousOut = 0.0f;
    for (size_t i = 0; i < branch.size(); ++i)
    {
        out[i] = branch[i] - previousIn + pole * previousOut;
        previousIn = branch[i];
        previousOut = out[i];
    }
    return out;
}

inline std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int ch)
{
    return { buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples() };
}

// The largest difference between two equally long signals, and where it happens.
inline std::pair<float, size_t> largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::pair<float, size_t> worst { 0.0f, 0 };
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::abs (a[i] - b[i]) > worst.first)
            worst = { std::abs (a[i] - b[i]), i };
    return worst;
}
} // namespace voice
