// Vocal compressor: a feed-forward peak compressor with a hard knee, no make-up gain and a parallel mix.
#include "../PluginProcessor.h"
#include "DetectorGains.h"
#include "LaneMath.h"

#include <cmath>
#include <type_traits>

namespace
{
// The detector's poles from the smoothed times; times below 0.5 ms and 2 ms act as those.
float attackPoleOf (VocalCompressorMemory::Derived& attack, float attackMs, float sampleRate) noexcept
{
    if (! attack.holds (attackMs, sampleRate))
        attack = { attackMs, sampleRate, std::exp (-1.0f / (sampleRate * std::max (attackMs * 0.001f, 0.0005f))) };
    return attack.value;
}

float releasePoleOf (VocalCompressorMemory::Derived& release, float releaseMs, float sampleRate) noexcept
{
    if (! release.holds (releaseMs, sampleRate))
        release = { releaseMs, sampleRate, std::exp (-1.0f / (sampleRate * std::max (releaseMs * 0.001f, 0.002f))) };
    return release.value;
}

// The level of a silent sample: the detector's floor.
constexpr float levelFloor = 1.0e-7f;

// One step of the envelope: attack while the level rises above it, release otherwise.
float envelopeStep (float envelope, float level, const float (&poles)[2]) noexcept
{
    const float pole = poles[level > envelope ? 1 : 0];
    return pole * envelope + (1.0f - pole) * level;
}
} // namespace

// The envelope is a serial recursion, but the logarithm and the power of ten that turn it into a
// gain are not: the chunk runs the envelopes first and gathers those arguments for both channels,
// so each function is called once per chunk over an array.
void OrvellaAudioProcessor::processVocalCompressor() noexcept
{
    auto& m = compressorMemory;
    const float sampleRate = block.sampleRate;
    const int numChannels = chunk.numChannels;

    // Silence: every level is the floor, and the output x (1 - mix) + x g mix is +0 whatever the gain.
    // While the poles hold, an envelope that one step leaves as it is stays so on every running
    // frame, and nothing changes at all.
    if (restsOnSilence() && heldOverChunk (Param::vocalCompAttack) && heldOverChunk (Param::vocalCompRelease))
    {
        const float poles[2] = { releasePoleOf (m.releasePole, controlAt (0, Param::vocalCompRelease), sampleRate),
                                 attackPoleOf (m.attackPole, controlAt (0, Param::vocalCompAttack), sampleRate) };
        bool settled = true;
        for (int ch = 0; ch < numChannels; ++ch)
            settled = settled && sameBits (envelopeStep (m.compEnvelope[ch], levelFloor, poles), m.compEnvelope[ch]);
        if (settled)
        {
            markResting (vocalCompressorRests);
            return;
        }
    }

    // Frame i, channel ch sits at slot 2 i + ch.
    std::array<bool, chunkLength> running {};
    std::array<float, chunkLength> attackPole, releasePole, belowThreshold;
    std::array<float, 2 * chunkLength> overDb {};
    std::array<float, 2 * chunkLength> gain;
    std::array<float, 2 * chunkLength> arguments;
    std::array<int, 2 * chunkLength> slotOf;
    int count = 0;
    bool anyRunning = false;

    // Settled controls give every frame the same poles and threshold level: one look at them fills
    // the chunk's rows.
    const bool controlsHeld = heldOverChunk (Param::vocalCompOn) && heldOverChunk (Param::vocalCompAttack) &&
                              heldOverChunk (Param::vocalCompRelease) && heldOverChunk (Param::vocalCompThreshold);
    for (int i = 0; i < (controlsHeld ? std::min (chunk.length, 1) : chunk.length); ++i)
    {
        const float* const c = chunkControls[(size_t) i].smoothed.data();
        // A hard switch on the smoothed value: on at the next sample, off once it has decayed below
        // 1e-4 (about 0.184 s, 20 ms times ln 10000). While off the envelope keeps its value.
        if (c[Param::vocalCompOn] <= 0.0001f)
            continue;
        running[(size_t) i] = anyRunning = true;

        attackPole[(size_t) i] = attackPoleOf (m.attackPole, c[Param::vocalCompAttack], sampleRate);
        releasePole[(size_t) i] = releasePoleOf (m.releasePole, c[Param::vocalCompRelease], sampleRate);

        // An envelope clearly below the threshold needs no logarithm: 0.01 dB is thousands of times
        // the logarithm's rounding, so there the level in dB could only have come out below the
        // threshold, and the result is the same 0 dB over it bit for bit.
        const float threshold = c[Param::vocalCompThreshold];
        auto& below = m.belowThreshold;
        if (! below.holds (threshold, 0.0f))
            below = { threshold, 0.0f, std::pow (10.0f, (threshold - 0.01f) / 20.0f) };
        belowThreshold[(size_t) i] = below.value;
    }
    if (controlsHeld && anyRunning)
    {
        const auto n = (size_t) chunk.length;
        std::fill_n (running.begin(), n, true);
        std::fill_n (attackPole.begin(), n, attackPole[0]);
        std::fill_n (releasePole.begin(), n, releasePole[0]);
        std::fill_n (belowThreshold.begin(), n, belowThreshold[0]);
    }

    // The envelopes, each channel in its own register so that the two recursions overlap. Attack
    // while the level rises above the envelope, release otherwise; the pole is picked by index, as
    // which way the level goes is noise to the branch predictor.
    const auto followEnvelopes = [&] (auto channels)
    {
        constexpr int n = decltype (channels)::value;
        float envelope[(size_t) n];
        for (int ch = 0; ch < n; ++ch)
            envelope[ch] = m.compEnvelope[ch];
        for (int i = 0; i < chunk.length; ++i)
        {
            if (! running[(size_t) i])
                continue;
            const float poles[2] = { releasePole[(size_t) i], attackPole[(size_t) i] };
            for (int ch = 0; ch < n; ++ch)
            {
                const float level = std::max (std::abs (chunk.signal[(size_t) ch][(size_t) i]), levelFloor);
                envelope[ch] = envelopeStep (envelope[ch], level, poles);

                // Every slot is gathered; only those at or above the threshold level are kept.
                const int slot = 2 * i + ch;
                const float floored = std::max (envelope[ch], levelFloor);
                arguments[(size_t) count] = floored;
                slotOf[(size_t) count] = slot;
                count += floored >= belowThreshold[(size_t) i] ? 1 : 0;
            }
        }
        for (int ch = 0; ch < n; ++ch)
            m.compEnvelope[ch] = envelope[ch];
    };
    if (! anyRunning)
        return;
    if (numChannels == 2)
        followEnvelopes (std::integral_constant<int, 2> {});
    else
        followEnvelopes (std::integral_constant<int, 1> {});

    // Hard knee: the level in dB over the threshold.
    decibelsOverThreshold (
        arguments, slotOf, count,
        [this] (int i) { return chunkControls[(size_t) i].smoothed[Param::vocalCompThreshold]; }, overDb);

    // A ratio below 1 acts as 1, so the stage never expands. Every slot's reduction, in one plain
    // pass while the ratio holds; the slots of frames that do not run are 0 dB over.
    std::array<float, 2 * chunkLength> reductionDb;
    const int slots = 2 * chunk.length;
    if (heldOverChunk (Param::vocalCompRatio))
    {
        const float ratio = std::max (controlAt (0, Param::vocalCompRatio), 1.0f);
        for (int slot = 0; slot < slots; ++slot)
        {
            const float over = overDb[(size_t) slot];
            reductionDb[(size_t) slot] = over - over / ratio;
        }
    }
    else
    {
        for (int slot = 0; slot < slots; ++slot)
        {
            const float ratio = std::max (controlAt (slot / 2, Param::vocalCompRatio), 1.0f);
            const float over = overDb[(size_t) slot];
            reductionDb[(size_t) slot] = over - over / ratio;
        }
    }
    gainsFromReductions (running, chunk.length, numChannels, reductionDb, arguments, slotOf, gain);

    for (int i = 0; i < chunk.length; ++i)
    {
        if (! running[(size_t) i])
            continue;
        const float mix = juce::jlimit (0.0f, 1.0f, controlAt (i, Param::vocalCompMix));
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            x = x * (1.0f - mix) + (x * gain[(size_t) (2 * i + ch)]) * mix;
        }
    }
}
