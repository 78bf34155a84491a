#pragma once

// Shared by the drive, air and alter tests: a processor with only the voice-branch stages under
// test acting, the memories those stages keep, and the few pieces of filter theory the tests
// derive their expectations from.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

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

namespace branchtest
{
constexpr double sampleRate = 48000.0;

using Settings = ParameterValues;

// Every other stage off and the alter mix at 100 %, so the output is the voice branch through
// the output DC blocker. Prepared after setting, so the controls start at their targets.
inline std::unique_ptr<OrvellaAudioProcessor> makeBranchProcessor (const Settings& settings, int channels = 2,
                                                                   int blockSize = 512)
{
    Settings values { { Param::alterMix, 100.0f } };
    values.insert (values.end(), settings.begin(), settings.end());
    return makeIsolatedProcessor (values, sampleRate, blockSize, channels);
}

// The output DC blocker on its own, at the tests' sample rate.
inline juce::AudioBuffer<float> dcBlocked (const juce::AudioBuffer<float>& input)
{
    return ::dcBlocked (input, sampleRate);
}

inline std::complex<double> unitDelay (double frequency)
{
    return std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
}

// One-pole low-pass y = a y + (1 - a) x at cutoff fc, at one frequency.
inline std::complex<double> lowpassResponse (double cutoff, double frequency)
{
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / sampleRate);
    return (1.0 - a) / (1.0 - a * unitDelay (frequency));
}

inline std::complex<double> highpassResponse (double cutoff, double frequency)
{
    return 1.0 - lowpassResponse (cutoff, frequency);
}

// The output DC blocker's gain, pole 1 - 20 / sr.
inline double dcBlockerGain (double frequency)
{
    const double pole = 1.0 - 20.0 / sampleRate;
    const auto z1 = unitDelay (frequency);
    return std::abs ((1.0 - z1) / (1.0 - pole * z1));
}

// Amplitude of the component at `frequency` in [start, start + length): a DFT at that one
// frequency, exact when the window holds a whole number of its periods.
inline double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length, double frequency)
{
    std::complex<double> sum;
    for (int i = 0; i < length; ++i)
        sum += (double) buffer.getSample (channel, start + i) *
               std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
    return 2.0 * std::abs (sum) / length;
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

inline bool allZero (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (ch, i) != 0.0f)
                return false;
    return true;
}

inline juce::String describe (const Settings& settings)
{
    juce::String text;
    for (const auto& [index, value] : settings)
        text << juce::String (parameterTable[(size_t) index].id.data(), parameterTable[(size_t) index].id.size()) << "="
             << value << " ";
    return text;
}
} // namespace branchtest
