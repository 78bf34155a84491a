/*
 * Reference models that tests compare the processor against: the output DC blocker run forwards in
 * float and inverted in double, and closed-form responses of that blocker and of the one-pole
 * filter, both built on unitDelay. A single-frequency DFT reads amplitudes out of rendered
 * buffers.
 */
#include "SignalModels.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
}

// At 48000 Hz the pole is 1 - 20/48000, about 0.999583, rounded to float.
float dcBlockerPole (double sampleRate) { return 1.0f - 20.0f / (float) sampleRate; }

std::vector<float> dcBlocked (const std::vector<float>& input, double sampleRate)
{
    const float pole = dcBlockerPole (sampleRate);
    std::vector<float> out (input.size());
    float previousIn = 0.0f, previousOut = 0.0f;
    for (size_t i = 0; i < input.size(); ++i)
    {
        // The state starts at zero, so the first output equals the first input.
        out[i] = input[i] - previousIn + pole * previousOut;
        previousIn = input[i];
        previousOut = out[i];
    }
    return out;
}

juce::AudioBuffer<float> dcBlocked (const juce::AudioBuffer<float>& input, double sampleRate)
{
    juce::AudioBuffer<float> out (input);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        const auto* in = input.getReadPointer (ch);
        const auto blocked = dcBlocked (std::vector<float> (in, in + input.getNumSamples()), sampleRate);
        out.copyFrom (ch, 0, blocked.data(), (int) blocked.size());
    }
    return out;
}

std::vector<double> beforeDcBlocker (const juce::AudioBuffer<float>& output, int channel, double sampleRate)
{
    // The float pole is cast to double, so the inverse undoes exactly the coefficient the forward
    // pass used. dcBlockerGain instead uses the unrounded double pole.
    const double pole = (double) dcBlockerPole (sampleRate);
    std::vector<double> y ((size_t) output.getNumSamples());
    double previousY = 0.0, previousOut = 0.0;
    for (int n = 0; n < output.getNumSamples(); ++n)
    {
        const double out = output.getSample (channel, n);
        // Solving out[n] = y[n] - y[n-1] + R out[n-1] for y[n] gives y[n] = y[n-1] + out[n] - R
        // out[n-1].
        previousY = previousY + out - pole * previousOut;
        previousOut = out;
        y[(size_t) n] = previousY;
    }
    return y;
}

std::complex<double> unitDelay (double frequency, double sampleRate)
{
    return std::polar (1.0, -twoPi * frequency / sampleRate);
}

double dcBlockerGain (double frequency, double sampleRate)
{
    const double pole = 1.0 - 20.0 / sampleRate;
    const auto z1 = unitDelay (frequency, sampleRate);
    // H = (1 - z^-1) / (1 - R z^-1), which is 0 at DC, where z^-1 is 1.
    return std::abs ((1.0 - z1) / (1.0 - pole * z1));
}

// For example, 1000 Hz at 48000 Hz gives e^-0.1309, about 0.877.
double onePoleCoefficient (double cutoff, double sampleRate) { return std::exp (-twoPi * cutoff / sampleRate); }

std::complex<double> onePoleLowpassResponse (double a, double frequency, double sampleRate)
{
    return (1.0 - a) / (1.0 - a * unitDelay (frequency, sampleRate));
}

std::complex<double> onePoleHighpassResponse (double a, double frequency, double sampleRate)
{
    return 1.0 - onePoleLowpassResponse (a, frequency, sampleRate);
}

// At n = 0 this gives a, which is 1 - (1 - a).
double onePoleHighpassImpulse (double a, int n) { return (n == 0 ? 1.0 : 0.0) - (1.0 - a) * std::pow (a, n); }

std::complex<double> componentAt (const std::vector<double>& y, double frequency, double sampleRate, int start,
                                  int length)
{
    // n counts from sample 0, not from start, so y must hold at least start + length samples.
    std::complex<double> sum;
    for (int n = start; n < start + length; ++n)
        sum += y[(size_t) n] * std::polar (1.0, -twoPi * frequency * n / sampleRate);
    // A sine A sin(wn) = A (e^jwn - e^-jwn) / 2j correlates to A / 2j per sample.
    return sum * std::complex<double> (0.0, 2.0) / (double) length;
}

double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length, double frequency,
                    double sampleRate)
{
    return std::abs (componentAt (channelOf (buffer, channel), frequency, sampleRate, start, length));
}

std::vector<double> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples() };
}
