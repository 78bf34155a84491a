#pragma once

// Models that the tests derive their expectations from, each written once: the output stage's DC
// blocker, the one-pole filter every stage builds on, and a single-frequency DFT.
#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>
#include <vector>

// The output DC blocker: out[n] = y[n] - y[n-1] + R out[n-1], R = 1 - 20 / sr (about 3.2 Hz),
// in float as the processor runs it.
float dcBlockerPole (double sampleRate);
juce::AudioBuffer<float> dcBlocked (const juce::AudioBuffer<float>& input, double sampleRate);
std::vector<float> dcBlocked (const std::vector<float>& input, double sampleRate);

// The blocker run backwards in double: recovers y, the signal that reached the output stage (at
// 0 dB output gain). Every rounding of the forward pass stays in the recovered y, which therefore
// wanders off like a random walk of float steps of the output: about 2e-8 times the level times
// the square root of the sample count (measured: 1e-6 after 24000 samples of noise at 0.5, 5e-6
// after 96000 at 0.9). Fine for impulses, decays and short signals; for long loud ones compare the
// outputs of two processors instead.
std::vector<double> beforeDcBlocker (const juce::AudioBuffer<float>& output, int channel, double sampleRate);

// The blocker's magnitude response: slightly above 1 (by 10 / sr) well above its corner.
double dcBlockerGain (double frequency, double sampleRate);

// e^(-j 2 pi f / sr): one sample's delay at frequency f.
std::complex<double> unitDelay (double frequency, double sampleRate);

// The one-pole low-pass y <- a y + (1 - a) x with a = e^(-2 pi fc / sr), and its high-pass
// complement x - y.
double onePoleCoefficient (double cutoff, double sampleRate);
std::complex<double> onePoleLowpassResponse (double a, double frequency, double sampleRate);
std::complex<double> onePoleHighpassResponse (double a, double frequency, double sampleRate);
// Impulse response of the high-pass: 1 - (1 - a) at n = 0, then -(1 - a) a^n.
double onePoleHighpassImpulse (double a, int n);

// The complex amplitude of the component at f in y[start, start + length): exact for a sine when
// the window holds whole periods. The phase is relative to a sine starting at sample 0.
std::complex<double> componentAt (const std::vector<double>& y, double frequency, double sampleRate, int start,
                                  int length);
// Its magnitude, on one channel of a buffer.
double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length, double frequency,
                    double sampleRate);

std::vector<double> channelOf (const juce::AudioBuffer<float>& buffer, int channel);
