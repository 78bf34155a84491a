// Formant emphasis: a constant-peak band-pass (Q 2) around 1 kHz moved by the formant control,
// added to the voice at half gain.
#include "../PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float formantGate = 0.01f; // semitones; below it the stage passes the voice on untouched

bool formantGateOpen (float formant) noexcept { return std::abs (formant) >= formantGate; }
} // namespace

void FormantMemory::setCoefficients (float formant, float sampleRate) noexcept
{
    if (sameBits (formant, cachedFormant) && sameBits (sampleRate, cachedSampleRate))
        return;
    cachedFormant = formant;
    cachedSampleRate = sampleRate;

    // 250 Hz to 4 kHz. At or above half the sample rate the band-pass's damping term turns
    // negative and its poles leave the unit circle, so at the lowest rates (below 8.9 kHz)
    // the centre stays below 0.45 times the rate.
    const float centre = std::min (1000.0f * std::exp2 (formant / 12.0f), 0.45f * sampleRate);
    const float w0 = juce::MathConstants<float>::twoPi * centre / sampleRate;
    const float s = std::sin (w0);
    const float c = std::cos (w0);
    const float alpha = s * 0.25f;
    const float a0 = 1.0f + alpha;
    b0 = alpha / a0;
    b1 = 0.0f;
    b2 = -alpha / a0;
    a1 = -2.0f * c / a0;
    a2 = (1.0f - alpha) / a0;
}

void OrvellaAudioProcessor::processFormant() noexcept
{
    auto& m = formantMemory;
    const float sampleRate = block.sampleRate;

    if (heldOverChunk (Param::formant) && ! formantGateOpen (controlAt (0, Param::formant)))
        return;

    // A band-pass at rest passes silence on as silence and stays at rest, whatever its coefficients
    // (FormantMemory::atRest): nothing of it moves with time, so there is nothing to carry on.
    if (m.atRest (chunk.numChannels) && restsOnSilence())
    {
        markResting (formantRests);
        return;
    }

    for (int i = 0; i < chunk.length; ++i)
    {
        const float formant = controlAt (i, Param::formant); // semitones
        if (! formantGateOpen (formant))
            continue;
        m.setCoefficients (formant, sampleRate);

        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            float& z1 = m.formantZ1[ch];
            float& z2 = m.formantZ2[ch];
            const float bp = m.b0 * x + z1;
            z1 = z2 + m.b1 * x - m.a1 * bp;
            z2 = m.b2 * x - m.a2 * bp;
            x = x + 0.5f * bp;
        }
    }
}
