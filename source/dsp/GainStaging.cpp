// Input gain at the head of the chain, output gain and DC blocker at its end, and the meter holds.
#include "../PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <type_traits>

namespace
{
// A sample beyond +96 dBFS is no signal but a fault of whatever wrote it; limiting the input there
// keeps every sum and product of the chain far from the float range, so no stage can overflow.
constexpr float largestInput = 65536.0f;

// The largest magnitude among n finite values (0 for none), four at a time: the maximum of
// magnitudes is the same whichever order they come in.
float largestMagnitude (const float* x, int n) noexcept
{
    const __m128 magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 largest = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
        largest = _mm_max_ps (largest, _mm_and_ps (_mm_loadu_ps (x + i), magnitudeBits));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, largest);
    float result = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    for (; i < n; ++i)
        result = std::max (result, std::abs (x[i]));
    return result;
}
} // namespace

// A NaN or an infinity in the input is taken as silence: one such sample must not poison every
// memory of the chain. The input meter shows it as a full-scale peak, never as silence.
float OrvellaAudioProcessor::applyInputGain (float input, float gain) noexcept
{
    // One comparison for every ordinary sample: it fails for NaN as well as for large values.
    if (! (std::abs (input) <= largestInput))
    {
        if (! std::isfinite (input))
        {
            gainStaging.blockInputPeak = std::max (gainStaging.blockInputPeak, nonFiniteInputLevel);
            return 0.0f;
        }
        input = std::copysign (largestInput, input);
    }
    const float x = input * gain;
    gainStaging.blockInputPeak = std::max (gainStaging.blockInputPeak, std::abs (x));
    return x;
}

// The input gain over the chunk; its result is also the dry voice that the alter mix takes. A chunk
// of ordinary samples (the usual case) is scaled in one plain pass and its peak taken at once.
void OrvellaAudioProcessor::applyInputGain() noexcept
{
    const int n = chunk.length;
    for (int ch = 0; ch < chunk.numChannels; ++ch)
    {
        float* const x = chunk.signal[(size_t) ch].data();
        float* const dry = chunk.dry[(size_t) ch].data();

        int outOfRange = 0;
        for (int i = 0; i < n; ++i)
            outOfRange += ! (std::abs (x[i]) <= largestInput) ? 1 : 0;

        if (outOfRange != 0)
        {
            for (int i = 0; i < n; ++i)
                x[i] = dry[i] = applyInputGain (x[i], controlAt (i, Param::inputGain));
            continue;
        }

        if (heldOverChunk (Param::inputGain))
        {
            const float gain = controlAt (0, Param::inputGain);
            for (int i = 0; i < n; ++i)
                x[i] = dry[i] = x[i] * gain;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                x[i] = dry[i] = x[i] * controlAt (i, Param::inputGain);
        }
        gainStaging.blockInputPeak = std::max (gainStaging.blockInputPeak, largestMagnitude (x, n));
    }
}

float OrvellaAudioProcessor::applyOutputGain (float x, float gain, int ch) noexcept
{
    const float y = x * gain;
    const float out = y - gainStaging.outputDcInput[ch] + block.dcPole * gainStaging.outputDcOutput[ch];

    // With a finite, limited input no stage makes a NaN or an infinity. Should one ever appear, it
    // would stay in the memories until the next prepareToPlay: the chain starts afresh instead,
    // and this sample is silent.
    if (! std::isfinite (out))
    {
        clearSignalMemories();
        return 0.0f;
    }
    gainStaging.outputDcInput[ch] = y;
    gainStaging.outputDcOutput[ch] = out;
    gainStaging.blockOutputPeak = std::max (gainStaging.blockOutputPeak, std::abs (out));
    return out;
}

// The output gain and DC blocker over the chunk. The chunk is first run on copies of the blocker's
// memories; a non-finite value there stays non-finite up to the chunk's last result (every later
// result adds the pole times the one before), so the last results tell whether any appeared. Only then
// is the chunk run again frame by frame with the guard above, which starts the chain afresh.
void OrvellaAudioProcessor::applyOutputGain() noexcept
{
    // Silence through a blocker at rest gives +0 (a gain times +0, less +0, plus the pole times +0),
    // and the blocker stays at rest.
    if (restsOnSilence() && gainStaging.blockerAtRest (chunk.numChannels))
    {
        markResting (outputGainRests);
        return;
    }

    const int n = chunk.length;
    const float pole = block.dcPole;
    float dcInput[2] { gainStaging.outputDcInput[0], gainStaging.outputDcInput[1] };
    float dcOutput[2] { gainStaging.outputDcOutput[0], gainStaging.outputDcOutput[1] };

    // Both channels in one loop, so that their blockers' serial chains run side by side.
    const auto run = [&] (auto channelCount)
    {
        constexpr int channels = decltype (channelCount)::value;
        for (int i = 0; i < n; ++i)
        {
            const float gain = controlAt (i, Param::outputGain);
            for (int ch = 0; ch < channels; ++ch)
            {
                const float y = chunk.signal[(size_t) ch][(size_t) i] * gain;
                dcOutput[ch] = outputValues[(size_t) ch][(size_t) i] = y - dcInput[ch] + pole * dcOutput[ch];
                dcInput[ch] = y;
            }
        }
    };
    if (chunk.numChannels == 2)
        run (std::integral_constant<int, 2> {});
    else
        run (std::integral_constant<int, 1> {});

    bool allFinite = true;
    for (int ch = 0; ch < chunk.numChannels; ++ch)
        allFinite = allFinite && std::isfinite (dcOutput[ch]) && std::isfinite (dcInput[ch]);

    if (! allFinite)
    {
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < chunk.numChannels; ++ch)
            {
                auto& x = chunk.signal[(size_t) ch][(size_t) i];
                x = applyOutputGain (x, controlAt (i, Param::outputGain), ch);
            }
        return;
    }

    for (int ch = 0; ch < chunk.numChannels; ++ch)
    {
        const float* const out = outputValues[(size_t) ch].data();
        gainStaging.outputDcInput[ch] = dcInput[ch];
        gainStaging.outputDcOutput[ch] = dcOutput[ch];
        gainStaging.blockOutputPeak = std::max (gainStaging.blockOutputPeak, largestMagnitude (out, n));
        std::copy_n (out, n, chunk.signal[(size_t) ch].begin());
    }
}

// Peaks jump up at once and fall with a 0.3 s time constant, whatever the block size.
void OrvellaAudioProcessor::publishLevels (int numSamples) noexcept
{
    const float decay = std::exp (-(float) numSamples / (0.3f * block.sampleRate));
    gainStaging.inputLevelHold = std::max (gainStaging.blockInputPeak, gainStaging.inputLevelHold * decay);
    gainStaging.outputLevelHold = std::max (gainStaging.blockOutputPeak, gainStaging.outputLevelHold * decay);
    inputLevel.store (gainStaging.inputLevelHold);
    outputLevel.store (gainStaging.outputLevelHold);
}
