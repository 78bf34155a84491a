// The reverb: pre-delay, four damped feedback combs in parallel, two all-passes in series and a
// low cut, mixed with the dry signal. Channel 1's combs are 0.37 ms longer to decorrelate the tails.
#include "../PluginProcessor.h"
#include "SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The pre-delay in samples for a time in ms: at least one sample, even at 0 ms.
int preDelayLength (float preDelayMs, float sr) noexcept
{
    return nearestClamped (preDelayMs * 0.001f * sr, 1, ReverbMemory::preDelaySize - 2);
}

// The length of comb k of channel ch, and of all-pass j, for a size factor.
int combLength (int k, int ch, float sizeFactor, float sr) noexcept
{
    const float seconds = combBaseSeconds[k] * sizeFactor + (float) ch * channelCombOffsetSeconds;
    return nearestClamped (seconds * sr, 8, ReverbMemory::lineSize - 2);
}

int allpassLength (int j, float sizeFactor, float sr) noexcept
{
    return nearestClamped (allpassBaseSeconds[j] * sizeFactor * sr, 6, ReverbMemory::lineSize - 2);
}

// The factor the base lengths are scaled by, for the size control (a fraction) and the type.
float sizeFactorOf (float size, int type) noexcept { return (0.6f + 0.85f * size) * typeFactors (type).size; }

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
        d.preDelay = preDelayLength (preDelayMs, sr);

    if (size)
    {
        for (int k = 0; k < ReverbMemory::numCombs; ++k)
            d.combLength[k] = combLength (k, ch, sizeFactor, sr);
        for (int j = 0; j < ReverbMemory::numAllpasses; ++j)
            d.allpassLength[j] = allpassLength (j, sizeFactor, sr);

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
    const float sizeFactor = sizeFactorOf (size, type);
    const float decaySeconds = clampFloat (decay * typeFactors (type).decay, 0.2f, 12.0f);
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

// How far back behind its write position any read of the pre-delay, and of the combs and the
// all-passes, can reach at sample rate sr, whatever the controls. Every length grows with the
// controls it follows (products and sums of positive floats, rounding to the nearest integer and
// clamping never decrease as an operand grows), so the lengths at the largest pre-delay, the
// largest size and the largest type factor bound every length the controls can ask for. A
// parameter never leaves its range, and its smoothed value stays between its old value and its
// target up to the rounding of the smoothing step; a hundredth more than the top of the range
// covers that with room to spare, and costs at most a hundredth more rows to wait for. Each reach
// is limited by its line, as the lengths are.
void updateReach (ReverbMemory& m, float sr) noexcept
{
    if (sameBits (m.reachSampleRate, sr))
        return;
    m.reachSampleRate = sr;

    constexpr float headroom = 1.01f;
    m.preDelayReach = preDelayLength (parameterTable[(size_t) Param::reverbPreDelay].maximum * headroom, sr);

    const float largestSize = parameterTable[(size_t) Param::reverbSize].maximum / 100.0f * headroom;
    float largestSizeFactor = 0.0f;
    for (const int type : { ReverbType::room, ReverbType::plate, ReverbType::hall })
        largestSizeFactor = std::max (largestSizeFactor, sizeFactorOf (largestSize, type));

    int reach = 0;
    for (int ch = 0; ch < ReverbMemory::numChannels; ++ch)
        for (int k = 0; k < ReverbMemory::numCombs; ++k)
            reach = std::max (reach, combLength (k, ch, largestSizeFactor, sr));
    for (int j = 0; j < ReverbMemory::numAllpasses; ++j)
        reach = std::max (reach, allpassLength (j, largestSizeFactor, sr));
    m.lineReach = reach;
}

// Whether the reverb of every channel is at rest: silence through it gives +0 and leaves every
// memory as it is but the write positions. The counts tell that every row a read can reach holds
// +0, in the pre-delay and in the lines (a row written in the same chunk is +0 too). With +0 read
// back each step gives +0 again: the damping (c * 0 + (1 - c) * 0 with c = e^-x >= 0), each comb
// row (+0 plus a gain times +0), the all-passes (+0 plus half of +0, +0 less half of +0), the low
// cut and its high-pass output, and the mix (+0 times a factor plus +0 times a factor; a sum of
// two zeros of which one is +0 is +0). That holds for any coefficients, so the controls may move
// while the reverb rests. A damping or low-cut state at -0 is not at rest: the next step turns it
// into +0.
bool atRest (const ReverbMemory& m, int numChannels) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        if (m.reverbPreDelayQuietRows[ch] < m.preDelayReach || m.reverbLineQuietRows[ch] < m.lineReach ||
            ! allPositiveZero (m.reverbCombDamping[ch], ReverbMemory::numCombs) ||
            ! sameBits (m.reverbLowCutLowpass[ch], 0.0f))
            return false;
    return true;
}

// The bits of n floats ORed together: 0 when every one is +0. No early exit, so it vectorises.
std::uint32_t bitsOf (const float* values, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t b;
        std::memcpy (&b, values + i, sizeof (b));
        bits |= b;
    }
    return bits;
}

// Whether the count rows of width floats from row start on, in a ring of size rows, all hold +0.
bool rowsPositiveZero (const float* lines, int width, int size, int start, int count) noexcept
{
    const int first = std::min (count, size - start);
    return (bitsOf (lines + start * width, first * width) | bitsOf (lines, (count - first) * width)) == 0;
}

// Sets the count rows of width floats just behind row pos, in a ring of size rows, to +0.
void clearRowsBehind (float* lines, int width, int size, int pos, int count) noexcept
{
    const int start = pos - count;
    if (start >= 0)
    {
        std::fill_n (lines + start * width, count * width, 0.0f);
        return;
    }
    std::fill_n (lines, pos * width, 0.0f);
    std::fill_n (lines + (start + size) * width, -start * width, 0.0f);
}

// Before a channel's lines run again after resting: the rows the resting chunks passed over hold
// what they held a ring earlier, where running would have left +0. Of those, the ones a read can
// reach are cleared; the older ones are written again before any read reaches them.
void clearSkippedRows (ReverbMemory& m, int ch) noexcept
{
    const int skipped = m.reverbSkippedRows[ch];
    if (skipped == 0)
        return;
    m.reverbSkippedRows[ch] = 0;
    clearRowsBehind (m.reverbPreDelayLine[ch], 1, ReverbMemory::preDelaySize, m.reverbPreDelayPos[ch],
                     std::min (skipped, m.preDelayReach));
    const int rows = std::min (skipped, m.lineReach);
    clearRowsBehind (m.reverbCombLine[ch], ReverbMemory::numCombs, ReverbMemory::lineSize, m.reverbLinePos[ch], rows);
    clearRowsBehind (m.reverbAllpassLine[ch], ReverbMemory::numAllpasses, ReverbMemory::lineSize, m.reverbLinePos[ch],
                     rows);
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

    // Cleared lines are at rest however far a read reaches.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        reverbPreDelayQuietRows[ch] = preDelaySize;
        reverbLineQuietRows[ch] = lineSize;
        reverbSkippedRows[ch] = 0;
    }
}

void OrvellaAudioProcessor::processReverb() noexcept
{
    // Switched off (after the 20 ms fade): the tail stops and every line keeps its contents.
    if (heldOverChunk (Param::reverbOn) && controlAt (0, Param::reverbOn) <= gateThreshold)
        return;

    // Silence through a reverb at rest: only the write positions move on. The lengths and
    // coefficients are left as they are; they follow the controls bit for bit when it next runs.
    // (This is restsOnSilence, with the silence kept for the counts after running.)
    auto& m = reverbMemory;
    updateReach (m, block.sampleRate);
    const bool silent = chunkIsSilent();
    if (silent && skipStagesAtRest && atRest (m, chunk.numChannels))
    {
        // Only the frames past the gate move the positions on, as when running.
        int frames = chunk.length;
        if (! heldOverChunk (Param::reverbOn))
        {
            frames = 0;
            for (int i = 0; i < chunk.length; ++i)
                frames += controlAt (i, Param::reverbOn) <= gateThreshold ? 0 : 1;
        }
        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            m.reverbPreDelayPos[ch] = (m.reverbPreDelayPos[ch] + frames) & (ReverbMemory::preDelaySize - 1);
            m.reverbLinePos[ch] += frames;
            if (m.reverbLinePos[ch] >= ReverbMemory::lineSize)
                m.reverbLinePos[ch] -= ReverbMemory::lineSize;
            m.reverbPreDelayQuietRows[ch] =
                std::min (m.reverbPreDelayQuietRows[ch] + frames, ReverbMemory::preDelaySize);
            m.reverbLineQuietRows[ch] = std::min (m.reverbLineQuietRows[ch] + frames, ReverbMemory::lineSize);
            m.reverbSkippedRows[ch] = std::min (m.reverbSkippedRows[ch] + frames, ReverbMemory::lineSize);
        }
        markResting (reverbRests);
        return;
    }

    // The two channels' networks share nothing, so each runs through the whole chunk in turn.
    // While the controls the lengths and coefficients follow hold over the chunk, they are looked
    // at on the first frame the stage runs, not on every frame.
    bool controlsHeld = true;
    for (int k = Param::reverbPreDelay; k <= Param::reverbLowCut; ++k)
        controlsHeld = controlsHeld && heldOverChunk (k);

    for (int ch = 0; ch < chunk.numChannels; ++ch)
    {
        auto& d = m.derived[ch];
        bool derivedFresh = false;

        clearSkippedRows (m, ch);

        float* const preDelayLine = m.reverbPreDelayLine[ch];
        int preDelayPos = m.reverbPreDelayPos[ch];
        const int firstPos = m.reverbLinePos[ch];
        int pos = firstPos;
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

        // Count the rows just written that hold +0: on silence the pre-delay's always do, the
        // lines' once the tail has died away. Sound starts the count afresh.
        const int written = pos >= firstPos ? pos - firstPos : pos + ReverbMemory::lineSize - firstPos;
        if (silent &&
            rowsPositiveZero (m.reverbCombLine[ch], ReverbMemory::numCombs, ReverbMemory::lineSize, firstPos,
                              written) &&
            rowsPositiveZero (m.reverbAllpassLine[ch], ReverbMemory::numAllpasses, ReverbMemory::lineSize, firstPos,
                              written))
            m.reverbLineQuietRows[ch] = std::min (m.reverbLineQuietRows[ch] + written, ReverbMemory::lineSize);
        else
            m.reverbLineQuietRows[ch] = 0;
        m.reverbPreDelayQuietRows[ch] =
            silent ? std::min (m.reverbPreDelayQuietRows[ch] + written, ReverbMemory::preDelaySize) : 0;
    }
}
