// The reverb: pre-delay, four damped feedback combs in parallel, two all-passes in series and a
// low cut, mixed with the dry signal. Channel 1's combs are 0.37 ms longer to decorrelate the tails.
#include "../PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float combBaseSeconds[ReverbMemory::numCombs] { 0.0297f, 0.0371f, 0.0411f, 0.0437f };
constexpr float allpassBaseSeconds[ReverbMemory::numAllpasses] { 0.005f, 0.0017f };
constexpr float allpassGain = 0.5f;
constexpr float channelCombOffsetSeconds = 0.00037f;
constexpr float gateThreshold = 0.0001f;

struct TypeFactors
{
    float decay, size;
};

// 0 "Room", 1 "Plate", 2 "Hall"; any other value behaves like "Plate".
TypeFactors typeFactors (int type) noexcept
{
    switch (type)
    {
        case 0: return { 0.82f, 0.82f };
        case 2: return { 1.35f, 1.18f };
        default: return { 1.0f, 1.0f };
    }
}

// v rounded to the nearest integer (halves to even, the default rounding mode) and limited to
// [low, high]; a NaN gives low, so an index computed from it stays inside its line.
int nearestClamped (float v, int low, int high) noexcept
{
    const float r = std::nearbyint (v);
    if (! (r >= (float) low))
        return low;
    return r >= (float) high ? high : (int) r;
}

float clampFloat (float v, float low, float high) noexcept { return v < low ? low : (high < v ? high : v); }

// One-pole low-pass coefficient for a cutoff in Hz.
float onePoleCoefficient (float cutoffHz, float sampleRate) noexcept
{
    return std::exp (-juce::MathConstants<float>::twoPi * cutoffHz / sampleRate);
}

// Stores value in remembered and tells whether its bits differ from what was there.
bool changed (float& remembered, float value) noexcept
{
    std::uint32_t a, b;
    std::memcpy (&a, &remembered, sizeof (a));
    std::memcpy (&b, &value, sizeof (b));
    remembered = value;
    return a != b;
}

// Brings one channel's lengths and coefficients up to date with the current controls,
// recomputing only the groups whose inputs changed.
void updateDerived (ReverbMemory::Derived& d, int ch, float sr, float preDelayMs, float sizeFactor,
                    float decaySeconds, float damp, float lowCutHz) noexcept
{
    const bool all = ! d.valid;
    d.valid = true;
    const bool rate = changed (d.sampleRate, sr) || all;
    const bool preDelay = changed (d.preDelayMs, preDelayMs) || rate;
    const bool size = changed (d.sizeFactor, sizeFactor) || rate;
    const bool decay = changed (d.decaySeconds, decaySeconds) || size;
    const bool damping = changed (d.damp, damp) || rate;
    const bool lowCut = changed (d.lowCutHz, lowCutHz) || rate;

    if (preDelay)
        d.preDelay = nearestClamped (preDelayMs * 0.001f * sr, 1, ReverbMemory::preDelaySize - 2);

    if (size)
    {
        for (int k = 0; k < ReverbMemory::numCombs; ++k)
        {
            const float seconds = combBaseSeconds[k] * sizeFactor + (float) ch * channelCombOffsetSeconds;
            d.combLength[k] = nearestClamped (seconds * sr, 8, ReverbMemory::lineSize - 2);
        }
        for (int j = 0; j < ReverbMemory::numAllpasses; ++j)
            d.allpassLength[j] =
                nearestClamped (allpassBaseSeconds[j] * sizeFactor * sr, 6, ReverbMemory::lineSize - 2);
    }

    // Each comb loses e^-3 (26 dB) over the decay time, whatever its length.
    if (decay)
        for (int k = 0; k < ReverbMemory::numCombs; ++k)
            d.combGain[k] = clampFloat (std::exp (-3.0f * (float) d.combLength[k] / (decaySeconds * sr)), 0.2f, 0.95f);

    if (damping)
        d.dampingCoefficient = onePoleCoefficient (18000.0f - 15500.0f * damp, sr);

    if (lowCut)
        d.lowCutCoefficient = onePoleCoefficient (lowCutHz, sr);
}

// Read position of a delay of length samples behind the write position pos in a line of size.
int delayedIndex (int pos, int length, int size) noexcept
{
    const int index = pos - length;
    return index < 0 ? index + size : index;
}

void advance (int& pos, int size) noexcept
{
    if (++pos == size)
        pos = 0;
}
} // namespace

void ReverbMemory::reset() noexcept
{
    std::memset (reverbPreDelayLine, 0, sizeof (reverbPreDelayLine));
    std::memset (reverbCombLine, 0, sizeof (reverbCombLine));
    std::memset (reverbAllpassLine, 0, sizeof (reverbAllpassLine));
    std::memset (reverbPreDelayPos, 0, sizeof (reverbPreDelayPos));
    std::memset (reverbCombPos, 0, sizeof (reverbCombPos));
    std::memset (reverbCombDamping, 0, sizeof (reverbCombDamping));
    std::memset (reverbAllpassPos, 0, sizeof (reverbAllpassPos));
    std::memset (reverbLowCutLowpass, 0, sizeof (reverbLowCutLowpass));
    for (auto& d : derived)
        d = {};
}

float OrvellaAudioProcessor::processReverb (float x, int ch) noexcept
{
    // Switched off (after the 20 ms fade): the tail stops and every line keeps its contents.
    const float on = smoothed[Param::reverbOn];
    if (on <= gateThreshold)
        return x;

    auto& m = reverbMemory;
    auto& d = m.derived[ch];
    const float sr = block.sampleRate;
    const auto factors = typeFactors (reverbTypeIndex);
    const float sizeFactor = (0.6f + 0.85f * smoothed[Param::reverbSize]) * factors.size;
    const float decaySeconds = clampFloat (smoothed[Param::reverbDecay] * factors.decay, 0.2f, 12.0f);
    updateDerived (d, ch, sr, smoothed[Param::reverbPreDelay], sizeFactor, decaySeconds, smoothed[Param::reverbDamp],
                   smoothed[Param::reverbLowCut]);

    // Pre-delay: at least one sample, even at 0 ms.
    auto& preDelayPos = m.reverbPreDelayPos[ch];
    const float r = m.reverbPreDelayLine[ch][(preDelayPos - d.preDelay + ReverbMemory::preDelaySize)
                                             & (ReverbMemory::preDelaySize - 1)];
    m.reverbPreDelayLine[ch][preDelayPos] = x;
    preDelayPos = (preDelayPos + 1) & (ReverbMemory::preDelaySize - 1);

    // Combs: the damping low-pass sits in the feedback path; their average takes the undamped reads.
    const float cd = d.dampingCoefficient;
    float y[ReverbMemory::numCombs];
    for (int k = 0; k < ReverbMemory::numCombs; ++k)
    {
        float* line = m.reverbCombLine[ch][k];
        int& pos = m.reverbCombPos[ch][k];
        float& damping = m.reverbCombDamping[ch][k];
        y[k] = line[delayedIndex (pos, d.combLength[k], ReverbMemory::lineSize)];
        damping = cd * damping + (1.0f - cd) * y[k];
        line[pos] = r + d.combGain[k] * damping;
        advance (pos, ReverbMemory::lineSize);
    }
    float s = 0.25f * (y[0] + y[1] + y[2] + y[3]);

    for (int j = 0; j < ReverbMemory::numAllpasses; ++j)
    {
        float* line = m.reverbAllpassLine[ch][j];
        int& pos = m.reverbAllpassPos[ch][j];
        const float v = line[delayedIndex (pos, d.allpassLength[j], ReverbMemory::lineSize)];
        line[pos] = s + allpassGain * v;
        advance (pos, ReverbMemory::lineSize);
        s = v - allpassGain * s;
    }

    const float c = d.lowCutCoefficient;
    float& lowpass = m.reverbLowCutLowpass[ch];
    lowpass = c * lowpass + (1.0f - c) * s;
    const float wet = s - lowpass;

    const float mix = smoothed[Param::reverbMix] * on;
    return x * (1.0f - mix) + wet * mix;
}
