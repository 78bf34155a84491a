// De-esser: splits off the band above a chosen frequency, follows its level and turns only that band
// down by the amount it exceeds the threshold, scaled by the amount control. Listen plays the band alone.
#include "../PluginProcessor.h"
#include "DetectorGains.h"
#include "LaneMath.h"

#include <cmath>
#include <type_traits>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

// The band split and the envelope are serial recursions, but the logarithm and the power of ten that
// turn the envelope into a gain are not: the chunk runs the recursions first and gathers those
// arguments for both channels, so each function is called once per chunk over an array.
void OrvellaAudioProcessor::processDeEsser() noexcept
{
    auto& m = deEsserMemory;
    const float sampleRate = block.sampleRate;
    const bool listen = block.deEsserListen;
    const int numChannels = chunk.numChannels;

    // Silence with the split and the envelope at +0: the band is +0 - +0 = +0, the envelope stays,
    // and both the band heard alone and the low part plus the band times any gain are +0.
    if (restsOnSilence() && allPositiveZero (m.deEsserLowpass, numChannels) &&
        allPositiveZero (m.deEsserEnvelope, numChannels))
    {
        markResting (deEsserRests);
        return;
    }

    // Frame i, channel ch sits at slot 2 i + ch.
    std::array<bool, chunkLength> running {};
    std::array<float, chunkLength> splitPole, belowThreshold;
    std::array<float, 2 * chunkLength> low;
    std::array<float, 2 * chunkLength> excessDb {};
    std::array<float, 2 * chunkLength> gain;
    std::array<float, 2 * chunkLength> arguments;
    std::array<int, 2 * chunkLength> slotOf;
    int count = 0;
    bool anyRunning = false;

    // Settled controls give every frame the same split pole and threshold level: one look at them
    // fills the chunk's rows.
    const bool controlsHeld = heldOverChunk (Param::deEsserAmount) && heldOverChunk (Param::deEsserOn) &&
                              heldOverChunk (Param::deEsserMix) && heldOverChunk (Param::deEsserFreq) &&
                              heldOverChunk (Param::deEsserThreshold);
    for (int i = 0; i < (controlsHeld ? std::min (chunk.length, 1) : chunk.length); ++i)
    {
        const float* const c = chunkControls[(size_t) i].smoothed.data();
        // The on-switch fades the amount, so switching off fades the reduction out over the 20 ms
        // smoothing before the stage stops. Listen, read once per block, keeps the stage running.
        const float amount = c[Param::deEsserAmount] * c[Param::deEsserOn];
        const float mix = c[Param::deEsserMix];
        if (! listen && (amount < 0.001f || mix < 0.001f))
            continue;
        running[(size_t) i] = anyRunning = true;

        const float splitControl = c[Param::deEsserFreq];
        if (! m.splitPole.holds (splitControl, sampleRate))
        {
            const float split = juce::jlimit (2500.0f, 12000.0f, splitControl);
            m.splitPole = { splitControl, sampleRate, std::exp (-twoPi * split / sampleRate) };
        }
        splitPole[(size_t) i] = m.splitPole.value;

        // An envelope clearly below the threshold needs no logarithm: 0.01 dB is thousands of times
        // the logarithm's rounding, so there the excess could only have come out as 0, bit for bit.
        const float threshold = c[Param::deEsserThreshold];
        auto& below = m.belowThreshold;
        if (! listen && ! below.holds (threshold, 0.0f))
            below = { threshold, 0.0f, std::pow (10.0f, (threshold - 0.01f) / 20.0f) };
        belowThreshold[(size_t) i] = below.value;
    }
    if (controlsHeld && anyRunning)
    {
        const auto n = (size_t) chunk.length;
        std::fill_n (running.begin(), n, true);
        std::fill_n (splitPole.begin(), n, splitPole[0]);
        std::fill_n (belowThreshold.begin(), n, belowThreshold[0]);
    }
    if (! anyRunning)
        return;

    // 2 ms attack, 60 ms release.
    if (! m.attackPole.holds (sampleRate, 0.0f))
    {
        m.attackPole = { sampleRate, 0.0f, std::exp (-1.0f / (0.002f * sampleRate)) };
        m.releasePole = { sampleRate, 0.0f, std::exp (-1.0f / (0.06f * sampleRate)) };
    }
    const float poles[2] = { m.releasePole.value, m.attackPole.value };

    // The band split and the envelopes, each channel in its own registers so that the two
    // recursions overlap. The pole is picked by index, as which way the band level goes is noise to
    // the branch predictor.
    const auto followBands = [&] (auto channels)
    {
        constexpr int n = decltype (channels)::value;
        float lowpass[(size_t) n], envelope[(size_t) n];
        for (int ch = 0; ch < n; ++ch)
        {
            lowpass[ch] = m.deEsserLowpass[ch];
            envelope[ch] = m.deEsserEnvelope[ch];
        }
        for (int i = 0; i < chunk.length; ++i)
        {
            if (! running[(size_t) i])
                continue;
            const float split = splitPole[(size_t) i];
            for (int ch = 0; ch < n; ++ch)
            {
                float& x = chunk.signal[(size_t) ch][(size_t) i];
                lowpass[ch] = split * lowpass[ch] + (1.0f - split) * x;
                const float band = x - lowpass[ch];

                const float level = std::abs (band);
                const float k = poles[level > envelope[ch] ? 1 : 0];
                envelope[ch] = k * envelope[ch] + (1.0f - k) * level;

                if (listen)
                {
                    x = band;
                    continue;
                }

                // Every slot is gathered; only those at or above the threshold level are kept.
                const int slot = 2 * i + ch;
                low[(size_t) slot] = lowpass[ch];
                const float floored = std::max (envelope[ch], 1.0e-6f);
                arguments[(size_t) count] = floored;
                slotOf[(size_t) count] = slot;
                count += floored >= belowThreshold[(size_t) i] ? 1 : 0;
            }
        }
        for (int ch = 0; ch < n; ++ch)
        {
            m.deEsserLowpass[ch] = lowpass[ch];
            m.deEsserEnvelope[ch] = envelope[ch];
        }
    };
    if (numChannels == 2)
        followBands (std::integral_constant<int, 2> {});
    else
        followBands (std::integral_constant<int, 1> {});
    if (listen)
        return;

    // Each dB of band level over the threshold is removed in proportion to the amount: at 100 % the
    // band is held at the threshold. The low part is never changed.
    decibelsOverThreshold (
        arguments, slotOf, count,
        [this] (int i) { return chunkControls[(size_t) i].smoothed[Param::deEsserThreshold]; }, excessDb);
    // Every slot's reduction, in one plain pass while the amount holds; the slots of frames that do
    // not run have no excess.
    std::array<float, 2 * chunkLength> reductionDb;
    const int slots = 2 * chunk.length;
    const auto strength = [this] (int i)
    { return juce::jlimit (0.0f, 1.0f, controlAt (i, Param::deEsserAmount) * controlAt (i, Param::deEsserOn)); };
    if (heldOverChunk (Param::deEsserAmount) && heldOverChunk (Param::deEsserOn))
    {
        const float s = strength (0);
        for (int slot = 0; slot < slots; ++slot)
            reductionDb[(size_t) slot] = s * excessDb[(size_t) slot];
    }
    else
    {
        for (int slot = 0; slot < slots; ++slot)
            reductionDb[(size_t) slot] = strength (slot / 2) * excessDb[(size_t) slot];
    }
    gainsFromReductions (running, chunk.length, numChannels, reductionDb, arguments, slotOf, gain);

    for (int i = 0; i < chunk.length; ++i)
    {
        if (! running[(size_t) i])
            continue;
        const float wet = juce::jlimit (0.0f, 1.0f, chunkControls[(size_t) i].smoothed[Param::deEsserMix]);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const int slot = 2 * i + ch;
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            const float lowPart = low[(size_t) slot];
            const float processed = lowPart + (x - lowPart) * gain[(size_t) slot];
            x = x * (1.0f - wet) + processed * wet;
        }
    }
}
