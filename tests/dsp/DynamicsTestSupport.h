#pragma once

// Shared by the tests of the tone, vocal compressor and de-esser stages: an isolated processor, the
// signal that left the effect stages (recovered from the output), the responses of one-pole filters,
// and a look at the stage memories.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

struct DynamicsTag;
template <>
struct ProcessorInspector<DynamicsTag>
{
    // Each stage's signal memory for both channels, without the remembered function results.
    static std::vector<float> toneState (const OrvellaAudioProcessor& p)
    {
        const auto& m = p.toneMemory;
        return { m.toneHighPassLowpass[0], m.toneHighPassLowpass[1], m.toneBodyLowpass[0],
                 m.toneBodyLowpass[1],     m.tonePresenceLowpass[0], m.tonePresenceLowpass[1] };
    }
    static std::vector<float> compressorState (const OrvellaAudioProcessor& p)
    {
        return { p.compressorMemory.compEnvelope[0], p.compressorMemory.compEnvelope[1] };
    }
    static std::vector<float> deEsserState (const OrvellaAudioProcessor& p)
    {
        const auto& m = p.deEsserMemory;
        return { m.deEsserLowpass[0], m.deEsserLowpass[1], m.deEsserEnvelope[0], m.deEsserEnvelope[1] };
    }
};

namespace dynamics
{
using Settings = ParameterValues;

constexpr double pi = juce::MathConstants<double>::pi;

// Every stage off, then the given settings, then prepared so that no smoothing ramp follows.
inline std::unique_ptr<OrvellaAudioProcessor> makeIsolated (const Settings& settings, double sampleRate = 48000.0,
                                                            int blockSize = 512, int channels = 2)
{
    return makeIsolatedProcessor (settings, sampleRate, blockSize, channels);
}

// The output stage ends in a DC blocker, out[n] = y[n] - y[n-1] + R out[n-1] with R = 1 - 20/sr.
// Running it backwards recovers y, the signal that left the effect stages (output gain 0 dB). Every
// rounding of the forward pass stays in the recovered y, which therefore wanders off like a random walk
// of float steps of the output: about 2e-8 times the level times the square root of the sample count
// (measured: 1e-6 after 24000 samples of noise at 0.5, 5e-6 after 96000 at 0.9). Fine for impulses,
// decays and short signals; for long loud ones compare the outputs of two processors instead.
inline std::vector<double> beforeDcBlocker (const juce::AudioBuffer<float>& output, int ch, double sampleRate)
{
    const double pole = (double) (1.0f - 20.0f / (float) sampleRate);
    std::vector<double> y ((size_t) output.getNumSamples());
    double previousY = 0.0, previousOut = 0.0;
    for (int n = 0; n < output.getNumSamples(); ++n)
    {
        const double out = output.getSample (ch, n);
        previousY = previousY + out - pole * previousOut;
        previousOut = out;
        y[(size_t) n] = previousY;
    }
    return y;
}

// Coefficient of a one-pole low-pass at f Hz: y <- a y + (1 - a) x.
inline double onePoleCoefficient (double frequency, double sampleRate)
{
    return std::exp (-2.0 * pi * frequency / sampleRate);
}

// Frequency response of that low-pass: (1 - a) / (1 - a e^-jw).
inline std::complex<double> onePoleLowpassResponse (double a, double frequency, double sampleRate)
{
    const auto delay = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    return (1.0 - a) / (1.0 - a * delay);
}

// Impulse response of the matching high-pass x - y: 1 - (1 - a) at n = 0, then -(1 - a) a^n.
inline double onePoleHighpassImpulse (double a, int n) { return (n == 0 ? 1.0 : 0.0) - (1.0 - a) * std::pow (a, n); }

// The complex amplitude of the component at f in y[start, start + length); exact for a sine when the
// window holds whole periods. The phase is relative to a sine starting at sample 0.
inline std::complex<double> componentAt (const std::vector<double>& y, double frequency, double sampleRate, int start,
                                         int length)
{
    std::complex<double> sum;
    for (int n = start; n < start + length; ++n)
        sum += y[(size_t) n] * std::polar (1.0, -2.0 * pi * frequency * n / sampleRate);
    // A sine A sin(wn) = A (e^jwn - e^-jwn) / 2j correlates to A / 2j per sample.
    return sum * std::complex<double> (0.0, 2.0) / (double) length;
}

inline std::vector<double> channelOf (const juce::AudioBuffer<float>& buffer, int ch)
{
    return { buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples() };
}
} // namespace dynamics
