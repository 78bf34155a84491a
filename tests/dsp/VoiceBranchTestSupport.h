#pragma once

// Shared by the voice-branch tests (pitch, formant, correction, robot, drive, air, alter): a
// processor with only the voice branch audible, the memories its stages keep, and tones whose
// zero crossings fall at known samples.
#include "support/ProcessorHarness.h"
#include "support/SignalModels.h"
#include "support/StageSettings.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

struct VoiceBranchTag;
template <>
struct ProcessorInspector<VoiceBranchTag>
{
    static const DriveMemory& drive (const OrvellaAudioProcessor& p) { return p.driveMemory; }
    static const AirMemory& air (const OrvellaAudioProcessor& p) { return p.airMemory; }
    static float smoothed (const OrvellaAudioProcessor& p, Param::Index i) { return p.smoothed[(size_t) i]; }
};
using InspectBranch = ProcessorInspector<VoiceBranchTag>;

namespace voice
{
using Settings = ParameterValues;
constexpr double pi = juce::MathConstants<double>::pi;

// Every stage off except the voice branch, which the alter mix passes at 100 %, then the given
// settings, so the output is the voice branch through the output DC blocker. The prepare at the
// end lets the smoothed controls start at their targets.
inline std::unique_ptr<OrvellaAudioProcessor> makeVoiceProcessor (double sampleRate, const Settings& settings = {},
                                                                  int numChannels = 2, int blockSize = 512)
{
    Settings values { { Param::alterMix, 100.0f } };
    values.insert (values.end(), settings.begin(), settings.end());
    return makeIsolatedProcessor (values, sampleRate, blockSize, numChannels);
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

// One channel as the float samples the processor wrote.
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

inline juce::String describe (const Settings& settings)
{
    juce::String text;
    for (const auto& [index, value] : settings)
        text << juce::String (parameterTable[(size_t) index].id.data(), parameterTable[(size_t) index].id.size()) << "="
             << value << " ";
    return text;
}
} // namespace voice

// The drive, air and alter tests run at one rate: the shared models with that rate filled in.
namespace branchtest
{
using namespace voice;
constexpr double sampleRate = 48000.0;

inline std::unique_ptr<OrvellaAudioProcessor> makeBranchProcessor (const Settings& settings, int channels = 2,
                                                                   int blockSize = 512)
{
    return makeVoiceProcessor (sampleRate, settings, channels, blockSize);
}

inline juce::AudioBuffer<float> dcBlocked (const juce::AudioBuffer<float>& input)
{
    return ::dcBlocked (input, sampleRate);
}

inline double dcBlockerGain (double frequency) { return ::dcBlockerGain (frequency, sampleRate); }

// One-pole low-pass and high-pass at cutoff fc, at one frequency.
inline std::complex<double> lowpassResponse (double cutoff, double frequency)
{
    return onePoleLowpassResponse (onePoleCoefficient (cutoff, sampleRate), frequency, sampleRate);
}

inline std::complex<double> highpassResponse (double cutoff, double frequency)
{
    return onePoleHighpassResponse (onePoleCoefficient (cutoff, sampleRate), frequency, sampleRate);
}

inline double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length, double frequency)
{
    return ::amplitudeAt (buffer, channel, start, length, frequency, sampleRate);
}

// A sum of sines with the given frequencies, each at the same amplitude, on every channel.
inline juce::AudioBuffer<float> makeTones (const std::vector<double>& frequencies, float amplitude, int numSamples,
                                           int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();
    for (double frequency : frequencies)
    {
        const auto tone = makeSine (frequency, sampleRate, numSamples, amplitude, channels);
        for (int ch = 0; ch < channels; ++ch)
            buffer.addFrom (ch, 0, tone, ch, 0, numSamples);
    }
    return buffer;
}
} // namespace branchtest
