// Vocal compressor: a feed-forward peak compressor with a hard knee, no make-up gain and a parallel mix.
#include "../PluginProcessor.h"

#include <cmath>

float OrvellaAudioProcessor::processVocalCompressor (float x, int ch) noexcept
{
    // A hard switch on the smoothed value: on at the next sample, off once it has decayed below 1e-4
    // (about 0.184 s, 20 ms times ln 10000). While off the envelope keeps its value.
    if (controls[Param::vocalCompOn] <= 0.0001f)
        return x;

    auto& m = compressorMemory;
    const float sampleRate = block.sampleRate;
    float& envelope = m.compEnvelope[ch];

    // Attack while the level rises above the envelope, release otherwise. Times below 0.5 ms and
    // 2 ms act as those; only the coefficient in use is evaluated.
    const float level = std::max (std::abs (x), 1.0e-7f);
    float c;
    if (level > envelope)
    {
        const float ms = controls[Param::vocalCompAttack];
        auto& p = m.attackPole;
        if (! p.holds (ms, sampleRate))
            p = { ms, sampleRate, m.attackCoefficient (-1.0f / (sampleRate * std::max (ms * 0.001f, 0.0005f))) };
        c = p.pole;
    }
    else
    {
        const float ms = controls[Param::vocalCompRelease];
        auto& p = m.releasePole;
        if (! p.holds (ms, sampleRate))
            p = { ms, sampleRate, m.releaseCoefficient (-1.0f / (sampleRate * std::max (ms * 0.001f, 0.002f))) };
        c = p.pole;
    }
    envelope = c * envelope + (1.0f - c) * level;

    // Hard knee; a ratio below 1 acts as 1, so the stage never expands.
    // A steady envelope (a held level, or silence resting on the floor) reuses the last logarithm,
    // and an envelope clearly below the threshold needs none: 0.01 dB is thousands of times the
    // rounding of the logarithm, so there the level in dB could only have come out below the
    // threshold, and the result is the same 0 dB of reduction bit for bit.
    const float floored = std::max (envelope, 1.0e-7f);
    const float threshold = controls[Param::vocalCompThreshold];
    float over = 0.0f;
    if (floored >= m.belowThreshold ((threshold - 0.01f) / 20.0f))
        over = std::max (20.0f * m.envelopeLog[ch](floored) - threshold, 0.0f);
    const float reductionDb = over - over / std::max (controls[Param::vocalCompRatio], 1.0f);
    // 10^(-0/20) is exactly 1, so the call is skipped below the threshold.
    const float gain = reductionDb == 0.0f ? 1.0f : m.gain[ch](-reductionDb / 20.0f);

    const float mix = juce::jlimit (0.0f, 1.0f, controls[Param::vocalCompMix]);
    return x * (1.0f - mix) + (x * gain) * mix;
}
