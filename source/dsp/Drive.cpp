// Drive: a tube-style soft saturator that thickens the low harmonics and darkens as it rises.
#include "../PluginProcessor.h"
#include "ChunkSaturation.h"
#include "LaneMath.h"
#include "SameBits.h"

#include <cmath>

namespace
{
constexpr float gate = 0.01f; // below this drive the stage passes the sample and its memory stays
}

// In two passes over the chunk: the saturator's arguments of every frame and channel the stage
// runs on go to the vector math in one call, then the curve and the low-pass run frame by frame.
void OrvellaAudioProcessor::processDrive() noexcept
{
    if (heldOverChunk (Param::drive) && controlAt (0, Param::drive) < gate)
        return;

    // Silence: the saturator gives tanh (+0) = +0, the curve +0, and a low-pass at +0 stays there.
    if (restsOnSilence() && allPositiveZero (driveMemory.driveLowpass, chunk.numChannels))
    {
        markResting (driveRests);
        return;
    }

    const int channels = chunk.numChannels;
    float* const values = saturatorValues.data();

    // Small-signal gain 1 + 10 d.
    int count = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        const float d = controlAt (i, Param::drive);
        if (d < gate)
            continue;
        for (int ch = 0; ch < channels; ++ch)
            values[count++] = 0.5f * (1.0f + 10.0f * d) * chunk.signal[(size_t) ch][(size_t) i];
    }
    saturateInPlace (values, count);

    auto& m = driveMemory;
    count = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        const float d = controlAt (i, Param::drive);
        if (d < gate)
            continue;

        // The low-pass falls from 18 kHz at no drive to 6 kHz at full drive.
        const float cutoff = 18000.0f - 12000.0f * d;
        const float exponent = -juce::MathConstants<float>::twoPi * cutoff / block.sampleRate;
        if (! sameBits (exponent, m.lowpassExponent))
        {
            m.lowpassExponent = exponent;
            m.lowpassCoefficient = laneMath::exp (exponent);
        }
        const float a = m.lowpassCoefficient;

        for (int ch = 0; ch < channels; ++ch)
        {
            // The square term makes the curve asymmetric (even harmonics), the cube term thickens
            // the third.
            const float y = 2.0f * values[count++];
            const float s = y + 0.1f * d * y * y + 0.025f * d * y * y * y;

            float& lowpass = m.driveLowpass[ch];
            lowpass = a * lowpass + (1.0f - a) * s;
            chunk.signal[(size_t) ch][(size_t) i] = lowpass;
        }
    }
}
