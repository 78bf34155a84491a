// Pitch correction: a sine gliding toward the nearest note of the chosen key and scale, given the
// magnitude of each incoming sample and blended in by the correction strength.
#include "../PluginProcessor.h"
#include "LaneMath.h"
#include "NoteFrequency.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
enum ScaleIndex
{
    chromatic = 0,
    major = 1,
    minor = 2,
    automatic = 3
};
constexpr int automaticKey = 12;

// Degrees above the root, in semitones.
using Scale = std::array<int, 7>;
constexpr Scale majorScale { 0, 2, 4, 5, 7, 9, 11 };
constexpr Scale minorScale { 0, 2, 3, 5, 7, 8, 10 };

constexpr float glideTolerance = 100.0f; // cents, upper limit of the tolerance control
constexpr float gateRamp = 40.0f;        // cents over which the glide gate opens past the tolerance
constexpr float humanizeWindow = 60.0f;  // cents within which humanize slows the glide
constexpr float jitterScale = 14.0f;     // Hz of tracker jitter that counts as full vibrato

int pitchClassOf (int note) noexcept { return ((note % 12) + 12) % 12; }

bool contains (const Scale& scale, int degree) noexcept
{
    return std::find (scale.begin(), scale.end(), degree) != scale.end();
}

// The frequency the glide heads for, given an estimate f (Hz, above 60).
float targetFrequencyFor (float f, int keyIndex, int scaleIndex) noexcept
{
    if (scaleIndex == automatic)
        return f;

    const float noteF = noteNumberOf (f);
    const int nearest = (int) std::nearbyint (noteF); // halves to even
    int note = nearest;

    if (scaleIndex == major || scaleIndex == minor)
    {
        const auto& scale = scaleIndex == major ? majorScale : minorScale;
        const int root = keyIndex < automaticKey ? keyIndex : pitchClassOf (nearest);
        float bestDistance = 1.0e9f;
        for (int n = nearest - 12; n <= nearest + 12; ++n)
        {
            if (! contains (scale, pitchClassOf (n - root)))
                continue;
            const float distance = std::abs ((float) n - noteF);
            if (distance < bestDistance) // on a tie the lower note, found first, stays
            {
                bestDistance = distance;
                note = n;
            }
        }
    }

    return frequencyOfNote (note);
}

float limited (float value, float lowest, float highest) noexcept
{
    return std::min (std::max (value, lowest), highest);
}

// The correction's strength from a frame's controls, and the strength below which it is off.
float correctionStrength (const float* c) noexcept
{
    return std::max (c[Param::hardTune], c[Param::pitchCorrectAmount] * c[Param::pitchCorrectOn]);
}
constexpr float strengthGate = 0.01f;

// The oscillator's phase one sample on.
void advancePhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}
} // namespace

// The tracker, the glide and the phase recursion run first and gather the sine's arguments of the
// chunk, both channels, for one array call; the blend follows.
void OrvellaAudioProcessor::processPitchCorrection() noexcept
{
    auto& m = correctionMemory;
    const int numChannels = chunk.numChannels;

    if (heldOverChunk (Param::hardTune) && heldOverChunk (Param::pitchCorrectAmount) &&
        heldOverChunk (Param::pitchCorrectOn) && correctionStrength (chunkControls[0].smoothed.data()) < strengthGate)
        return;

    // On +0 the blend x (1 - s) + s |x| sin gives +0 whatever the sine: x (1 - s) is +0 for s <= 1,
    // s |x| is +0, so the sum is +0 + (+-0) = +0. The sine and the blend can go; the tracker sees no
    // crossing (its last samples are not negative), so the glide holds, and only the trackers'
    // counts and the phases move on, frame by frame as running them would.
    if (trackerMemory.noCrossingOnSilence (numChannels) && restsOnSilence())
    {
        int frames = 0;
        bool atMostOne = true;
        for (int i = 0; i < chunk.length; ++i)
        {
            const float strength = correctionStrength (chunkControls[(size_t) i].smoothed.data());
            if (strength < strengthGate)
                continue;
            ++frames;
            atMostOne = atMostOne && strength <= 1.0f;
        }
        // Fractions of at most 100 % smooth to at most 1, so this always holds; beyond 1, x (1 - s)
        // would be -0 and the sum -0 where the sine is negative.
        if (atMostOne)
        {
            // Both channels side by side in locals; only the chunk's channels are kept.
            float phase[2] { m.correctionPhase[0], m.correctionPhase[1] };
            const float increment[2] { m.correctionGlideFrequency[0] / block.sampleRate,
                                       m.correctionGlideFrequency[1] / block.sampleRate };
            for (int i = 0; i < frames; ++i)
            {
                advancePhase (phase[0], increment[0]);
                advancePhase (phase[1], increment[1]);
            }
            for (int ch = 0; ch < numChannels; ++ch)
            {
                trackerMemory.passSilence (ch, frames);
                m.correctionPhase[ch] = phase[ch];
            }
            markResting (pitchCorrectionRests);
            return;
        }
    }

    // The running frames' slots in order, each frame's channels together.
    std::array<bool, chunkLength> running {};
    std::array<float, 2 * chunkLength> sine;
    int count = 0;

    for (int i = 0; i < chunk.length; ++i)
    {
        const float* const c = chunkControls[(size_t) i].smoothed.data();
        const float strength = correctionStrength (c);
        if (strength < strengthGate)
            continue;
        running[(size_t) i] = true;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& glide = m.correctionGlideFrequency[ch];

            float f = 0.0f;
            if (trackPitch (chunk.signal[(size_t) ch][(size_t) i], ch, f))
            {
                const float target = targetFrequencyFor (f, block.keyIndex, block.scaleIndex);

                // How far the estimate is from its target; the glide itself plays no part.
                const float cents =
                    100.0f * std::abs (noteNumberOf (std::max (target, 1.0f)) - noteNumberOf (std::max (f, 1.0f)));
                const float tolerance = limited (c[Param::pitchCorrectTolerance], 0.0f, glideTolerance);
                const float gate = cents <= tolerance ? 0.0f : limited ((cents - tolerance) / gateRamp, 0.0f, 1.0f);
                const float rate = 0.03f + 0.39f * limited (c[Param::pitchCorrectRetuneSpeed], 0.0f, 1.0f);
                const float vibratoFactor =
                    1.0f - limited (c[Param::pitchCorrectVibratoPreserve], 0.0f, 1.0f) *
                               limited (trackerMemory.trackerJitter[ch] / jitterScale, 0.0f, 1.0f);
                const float humanizeFactor = 1.0f - limited (c[Param::pitchCorrectHumanize], 0.0f, 1.0f) *
                                                        limited (1.0f - cents / humanizeWindow, 0.0f, 1.0f);
                const float alpha = rate * gate * vibratoFactor * humanizeFactor;
                glide = glide * (1.0f - alpha) + target * alpha;
            }

            float& phase = m.correctionPhase[ch];
            advancePhase (phase, glide / block.sampleRate);
            sine[(size_t) count++] = juce::MathConstants<float>::twoPi * phase;
        }
    }
    if (count == 0)
        return;
    laneMath::sin (sine.data(), sine.data(), count);

    int k = 0;
    for (int i = 0; i < chunk.length; ++i)
    {
        if (! running[(size_t) i])
            continue;
        const float strength = correctionStrength (chunkControls[(size_t) i].smoothed.data());
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float& x = chunk.signal[(size_t) ch][(size_t) i];
            x = x * (1.0f - strength) + strength * std::abs (x) * sine[(size_t) k++];
        }
    }
}
