// The reverb: pre-delay, four damped feedback combs in parallel, two all-passes in series and a
// low cut, mixed with the dry signal. Channel 1's combs are 0.37 ms longer to decorrelate the tails.
#include "../PluginProcessor.h"
#include "SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert (ChoiceNames::reverbType.size() == ReverbType::hall + 1 &&
               ChoiceNames::reverbType[ReverbType::room] == "Room" &&
               ChoiceNames::reverbType[ReverbType::hall] == "Hall");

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

// Any value that names no type behaves like the plate.
TypeFactors typeFactors (int type) noexcept
{
    switch (type)
    {
        case ReverbType::room:
            return { 0.82f, 0.82f };
        case ReverbType::hall:
            return { 1.35f, 1.18f };
        case ReverbType::plate:
        default:
            return { 1.0f, 1.0f };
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
    const bool differs = ! sameBits (remembered, value);
    remembered = value;
    return differs;
}

// Brings one channel's lengths and coefficients up to date with the current controls,
// recomputing only the groups whose inputs changed.
void updateDerived (ReverbMemory::Derived& d, int ch, float sr, float preDelayMs, float sizeFactor, float decaySeconds,
                    float damp, float lowCutHz) noexcept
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

        for (int k = 0; k < ReverbMemory::numCombs; ++k)
            d.combReadOffset[k] = k - d.combLength[k] * ReverbMemory::numCombs;
        for (int j = 0; j < ReverbMemory::numAllpasses; ++j)
            d.allpassReadOffset[j] = j - d.allpassLength[j] * ReverbMemory::numAllpasses;

        d.longestLength = 0;
        for (const int length : d.combLength)
            d.longestLength = std::max (d.longestLength, length);
        for (const int length : d.allpassLength)
            d.longestLength = std::max (d.longestLength, length);
    }

    // Each comb loses e^-3 (26 dB) over the decay time, whatever its length.
    if (decay)
        for (int k = 0; k < ReverbMemory::numCombs; ++k)
            d.combGain[k] = clampFloat (std::exp (-3.0f * (float) d.combLength[k] / (decaySeconds * sr)), 0.2f, 0.95f);

    if (damping)
    {
        d.dampingCoefficient = onePoleCoefficient (18000.0f - 15500.0f * damp, sr);
        d.oneMinusDamping = 1.0f - d.dampingCoefficient;
    }

    if (lowCut)
    {
        d.lowCutCoefficient = onePoleCoefficient (lowCutHz, sr);
        d.oneMinusLowCut = 1.0f - d.lowCutCoefficient;
    }
}

// The pre-delay, decay, size, damp and low cut controls follow each other in the smoothed array.
static_assert (Param::reverbDecay == Param::reverbPreDelay + 1 && Param::reverbSize == Param::reverbPreDelay + 2 &&
               Param::reverbDamp == Param::reverbPreDelay + 3 && Param::reverbLowCut == Param::reverbPreDelay + 4);

// Takes a changed set of controls: remembers it and recomputes whatever follows from it. Kept out
// of line, as it runs only while a control moves, so the per-sample path stays small.
[[gnu::noinline, gnu::cold]] void takeControls (ReverbMemory::Derived& d, int ch, float sr, int type,
                                                const float* controls) noexcept
{
    d.controlsValid = true;
    std::memcpy (d.controlValues, controls, sizeof (d.controlValues));
    d.controlSampleRate = sr;
    d.controlType = type;

    const float preDelayMs = controls[0], decay = controls[1], size = controls[2], damp = controls[3],
                lowCutHz = controls[4];
    const auto factors = typeFactors (type);
    const float sizeFactor = (0.6f + 0.85f * size) * factors.size;
    const float decaySeconds = clampFloat (decay * factors.decay, 0.2f, 12.0f);
    updateDerived (d, ch, sr, preDelayMs, sizeFactor, decaySeconds, damp, lowCutHz);
}

// Brings one channel's lengths and coefficients up to date when any control they follow changed
// bit for bit since the last sample; the usual case, all settled, costs a few compares.
void refreshDerived (ReverbMemory::Derived& d, int ch, float sr, int type, const float* controls) noexcept
{
    static_assert (sizeof (d.controlValues) == 5 * sizeof (float));
    float values[5];
    std::memcpy (values, controls, sizeof (values));
    if (! d.controlsValid || ! sameBits (d.controlValues, values) || ! sameBits (d.controlSampleRate, sr) ||
        d.controlType != type)
        takeControls (d, ch, sr, type, controls);
}

// The sample of line `line` delayed by length behind the write position pos, in interleaved lines
// of `width` rows. While pos is at least the longest length of its channel no read wraps, and the
// precomputed offset from the row being written gives the sample directly.
template <bool mayWrap, int width>
float delayedSample (const float* lines, const float* row, int pos, int line, int length, int offset) noexcept
{
    if constexpr (mayWrap)
    {
        const int index = pos - length;
        return lines[(index < 0 ? index + ReverbMemory::lineSize : index) * width + line];
    }
    else
    {
        return row[offset];
    }
}

// The combs and the all-passes of one channel for one sample at write position pos: takes the
// pre-delayed input, gives the all-passes' output. Every line is at least 6 samples long, so no
// read touches the row written in the same sample and all reads may come before the writes.
template <bool mayWrap>
float runLines (ReverbMemory& m, const ReverbMemory::Derived& d, int ch, int pos, float r) noexcept
{
    constexpr int numCombs = ReverbMemory::numCombs, numAllpasses = ReverbMemory::numAllpasses;

    float* const combs = m.reverbCombLine[ch];
    float* const combRow = combs + pos * numCombs;
    float y[numCombs];
    for (int k = 0; k < numCombs; ++k)
        y[k] = delayedSample<mayWrap, numCombs> (combs, combRow, pos, k, d.combLength[k], d.combReadOffset[k]);

    float* const allpasses = m.reverbAllpassLine[ch];
    float* const allpassRow = allpasses + pos * numAllpasses;
    float v[numAllpasses];
    for (int j = 0; j < numAllpasses; ++j)
        v[j] = delayedSample<mayWrap, numAllpasses> (allpasses, allpassRow, pos, j, d.allpassLength[j],
                                                     d.allpassReadOffset[j]);

    // The damping low-pass sits in the feedback path; their average takes the undamped reads.
    // Local copies tell the compiler that the lines, the filter states and the gains never overlap.
    float damping[numCombs], gain[numCombs];
    std::memcpy (damping, m.reverbCombDamping[ch], sizeof (damping));
    std::memcpy (gain, d.combGain, sizeof (gain));
    const float cd = d.dampingCoefficient, oneMinusCd = d.oneMinusDamping;
    for (int k = 0; k < numCombs; ++k)
        damping[k] = cd * damping[k] + oneMinusCd * y[k];
    std::memcpy (m.reverbCombDamping[ch], damping, sizeof (damping));
    for (int k = 0; k < numCombs; ++k)
        combRow[k] = r + gain[k] * damping[k];

    float s = 0.25f * (y[0] + y[1] + y[2] + y[3]);
    for (int j = 0; j < numAllpasses; ++j)
    {
        allpassRow[j] = s + allpassGain * v[j];
        s = v[j] - allpassGain * s;
    }
    return s;
}

} // namespace

void ReverbMemory::reset() noexcept
{
    std::memset (reverbPreDelayLine, 0, sizeof (reverbPreDelayLine));
    std::memset (reverbCombLine, 0, sizeof (reverbCombLine));
    std::memset (reverbAllpassLine, 0, sizeof (reverbAllpassLine));
    std::memset (reverbPreDelayPos, 0, sizeof (reverbPreDelayPos));
    std::memset (reverbCombDamping, 0, sizeof (reverbCombDamping));
    std::memset (reverbLinePos, 0, sizeof (reverbLinePos));
    std::memset (reverbLowCutLowpass, 0, sizeof (reverbLowCutLowpass));
    for (auto& d : derived)
        d = {};
}

void OrvellaAudioProcessor::processReverb() noexcept
{
    // Switched off (after the 20 ms fade): the tail stops and every line keeps its contents.
    if (heldOverChunk (Param::reverbOn) && controlAt (0, Param::reverbOn) <= gateThreshold)
        return;

    // The two channels' networks share nothing, so each runs through the whole chunk in turn.
    // While the controls the lengths and coefficients follow hold over the chunk, they are looked
    // at on the first frame the stage runs, not on every frame.
    auto& m = reverbMemory;
    bool controlsHeld = true;
    for (int k = Param::reverbPreDelay; k <= Param::reverbLowCut; ++k)
        controlsHeld = controlsHeld && heldOverChunk (k);

    for (int ch = 0; ch < chunk.numChannels; ++ch)
    {
        auto& d = m.derived[ch];
        bool derivedFresh = false;

        float* const preDelayLine = m.reverbPreDelayLine[ch];
        int preDelayPos = m.reverbPreDelayPos[ch];
        int pos = m.reverbLinePos[ch];
        float lowpass = m.reverbLowCutLowpass[ch];
        float* const signal = chunk.signal[(size_t) ch].data();

        for (int i = 0; i < chunk.length; ++i)
        {
            const float* const frameControls = chunkControls[(size_t) i].smoothed.data();
            const float on = frameControls[Param::reverbOn];
            if (on <= gateThreshold)
                continue;
            if (! (controlsHeld && derivedFresh))
            {
                refreshDerived (d, ch, block.sampleRate, block.reverbType, &frameControls[Param::reverbPreDelay]);
                derivedFresh = true;
            }

            // Pre-delay: at least one sample, even at 0 ms.
            const float x = signal[i];
            const float r = preDelayLine[(preDelayPos - d.preDelay + ReverbMemory::preDelaySize) &
                                         (ReverbMemory::preDelaySize - 1)];
            preDelayLine[preDelayPos] = x;
            preDelayPos = (preDelayPos + 1) & (ReverbMemory::preDelaySize - 1);

            const float s =
                pos >= d.longestLength ? runLines<false> (m, d, ch, pos, r) : runLines<true> (m, d, ch, pos, r);
            if (++pos == ReverbMemory::lineSize)
                pos = 0;

            lowpass = d.lowCutCoefficient * lowpass + d.oneMinusLowCut * s;
            const float wet = s - lowpass;

            const float mix = frameControls[Param::reverbMix] * on;
            signal[i] = x * (1.0f - mix) + wet * mix;
        }

        m.reverbPreDelayPos[ch] = preDelayPos;
        m.reverbLinePos[ch] = pos;
        m.reverbLowCutLowpass[ch] = lowpass;
    }
}
