// Drive: a tube-style soft saturator that thickens the low harmonics and darkens as it rises.
#include "../PluginProcessor.h"

#include <cmath>

float OrvellaAudioProcessor::processDrive (float x, int ch) noexcept
{
    const float d = controls[Param::drive];
    if (d < 0.01f)
        return x;

    // Small-signal gain 1 + 10 d; the square term makes the curve asymmetric (even harmonics),
    // the cube term thickens the third.
    const float y = 2.0f * driveMemory.saturator[ch](0.5f * (1.0f + 10.0f * d) * x);
    const float s = y + 0.1f * d * y * y + 0.025f * d * y * y * y;

    // The low-pass falls from 18 kHz at no drive to 6 kHz at full drive.
    const float cutoff = 18000.0f - 12000.0f * d;
    const float a = driveMemory.lowpassCoefficient (-juce::MathConstants<float>::twoPi * cutoff / block.sampleRate);

    float& lowpass = driveMemory.driveLowpass[ch];
    lowpass = a * lowpass + (1.0f - a) * s;
    return lowpass;
}
