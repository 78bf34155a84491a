// Pitch correction through processBlock: the blend formula on the output, and the glide toward the
// chosen note (read from the stage's memory, since the glide frequency has no read-out of its own).
#include "VoiceBranchTestSupport.h"

#include <gtest/gtest.h>

struct CorrectionTag;
template <>
struct ProcessorInspector<CorrectionTag>
{
    static float glide (const OrvellaAudioProcessor& p, int ch = 0)
    {
        return p.correctionMemory.correctionGlideFrequency[ch];
    }
};

namespace
{
using Inspect = ProcessorInspector<CorrectionTag>;
using P = Param::Index;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// A sine whose frequency sweeps from f0 to f1 over its length, like a sung glissando.
juce::AudioBuffer<float> makeSweep (double f0, double f1, double sampleRate, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    double phase = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = amplitude * (float) std::sin (phase);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
        phase += juce::MathConstants<double>::twoPi * (f0 + (f1 - f0) * i / numSamples) / sampleRate;
    }
    return buffer;
}

// Settings under which the glide moves at every estimate that is off its note at all.
const voice::Settings fastGlide {
    { P::pitchCorrectOn, 1.0f },       { P::pitchCorrectAmount, 100.0f },        { P::pitchCorrectRetuneSpeed, 100.0f },
    { P::pitchCorrectHumanize, 0.0f }, { P::pitchCorrectVibratoPreserve, 0.0f }, { P::pitchCorrectTolerance, 0.0f }
};

voice::Settings with (voice::Settings settings, const voice::Settings& more)
{
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}
} // namespace

TEST (PitchCorrection, WithAutoScaleTheOscillatorStaysAt440HzAndBlendsByStrength)
{
    const double sampleRate = 44100.0;
    const int numSamples = 22050;
    const float amplitude = 0.5f;
    struct Case
    {
        voice::Settings settings;
        float strength;
    };
    const Case cases[] = {
        { { { P::pitchCorrectOn, 1.0f } }, 0.35f }, // defaults otherwise
        { { { P::hardTune, 60.0f } }, 0.6f },       // hard tune alone
        { { { P::pitchCorrectOn, 1.0f }, { P::pitchCorrectAmount, 80.0f }, { P::hardTune, 30.0f } }, 0.8f },
    };
    const auto input = makeSweep (120.0, 700.0, sampleRate, numSamples, amplitude);

    for (const auto& c : cases)
    {
        auto processor = voice::makeVoiceProcessor (sampleRate, c.settings);
        const auto output = render (*processor, input);

        // y = (1 - s) x + s |x| sin (2 pi phase), the phase advanced by 440 / sr before each sample.
        std::vector<float> branch ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const double phase = std::fmod (440.0 * (i + 1) / sampleRate, 1.0);
            const double x = input.getSample (0, i);
            branch[(size_t) i] =
                (float) ((1.0 - c.strength) * x + c.strength * std::abs (x) * std::sin (twoPi * phase));
        }
        const auto expected = dcBlocked (branch, sampleRate);

        // The float phase drifts by at most half an ulp below 1 (2^-25) plus the increment's rounding
        // per sample: 3.1e-8 cycles; its sine error, weighted by s |x|, at most doubles through the DC
        // blocker (the sum of its impulse response magnitudes is 2), plus a little rounding.
        const float tolerance = 2.0f * (c.strength * amplitude * (float) twoPi * numSamples * 3.1e-8f + 1e-6f);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto [difference, where] = voice::largestDifference (voice::channelOf (output, ch), expected);
            EXPECT_LE (difference, tolerance) << "strength " << c.strength << ", sample " << where;
        }
        EXPECT_EQ (Inspect::glide (*processor, 0), 440.0f);
        EXPECT_EQ (Inspect::glide (*processor, 1), 440.0f);
    }
}

TEST (PitchCorrection, GlideSettlesOnTheNearestNoteOfKeyAndScale)
{
    struct Case
    {
        double sampleRate;
        int halfPeriod;
        int key;
        int scale;
        int note;
        const char* why;
    };
    const Case cases[] = {
        { 44100.0, 93, 12, 0, 70, "474.2 Hz is note 70.30, chromatic: 70" },
        { 44100.0, 93, 0, 1, 71, "C major lacks 70; 71 (0.70) is nearer than 69 (1.30)" },
        { 44100.0, 93, 12, 1, 70, "an automatic root is the nearest note itself" },
        { 44100.0, 93, 12, 2, 70, "likewise in minor" },
        { 44100.0, 93, 2, 2, 70, "D minor holds A#" },
        { 44100.0, 93, 4, 2, 71, "E minor lacks A#; B is nearer than A" },
        { 44100.0, 101, 1, 1, 68, "436.6 Hz is note 68.87; C# major lacks 69; 68 is nearer than 70" },
        { 44000.0, 200, 8, 1, 56, "220 Hz is note 57 exactly; G# major lacks it; 56 and 58 tie, the lower wins" },
        { 44000.0, 200, 8, 2, 56, "the same tie in G# minor" },
        { 39855.1875, 148, 12, 0, 60, "this rate makes the estimate note 60.5 exactly: halves go to even" },
        { 36519.0, 128, 12, 0, 62, "and this one note 61.5 exactly" },
    };
    for (const auto& c : cases)
    {
        // The estimate's note number in single precision, as the stage forms it: the tie and the two
        // halves above rest on these rates giving 57, 60.5 and 61.5 to the last bit.
        const float estimate = (float) c.sampleRate / (float) c.halfPeriod;
        const float noteF = 69.0f + 12.0f * std::log2 (estimate / 440.0f);
        if (c.halfPeriod == 200 || c.halfPeriod == 148 || c.halfPeriod == 128)
        {
            ASSERT_EQ (noteF, std::round (noteF * 2.0f) / 2.0f) << c.why;
        }

        const auto settings =
            with (fastGlide, { { P::pitchCorrectKey, (float) c.key }, { P::pitchCorrectScale, (float) c.scale } });
        auto processor = voice::makeVoiceProcessor (c.sampleRate, settings);
        render (*processor, voice::makeToneWithHalfPeriod (c.halfPeriod, (int) c.sampleRate));
        // Hundreds of estimates at alpha of 0.3 or more leave only float rounding of the glide around
        // its target: a few ulps (3e-5 Hz each at 440 Hz).
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (Inspect::glide (*processor, ch), noteFrequency (c.note), 3e-4) << c.why;
    }

    // Scale "Auto" targets the estimate itself: the distance is 0 and the glide never leaves 440 Hz.
    auto processor = voice::makeVoiceProcessor (
        44100.0, with (fastGlide, { { P::pitchCorrectScale, 3.0f }, { P::pitchCorrectKey, 0.0f } }));
    render (*processor, voice::makeToneWithHalfPeriod (93, 44100));
    EXPECT_EQ (Inspect::glide (*processor), 440.0f);
}

TEST (PitchCorrection, GlideRateAtEachEstimate)
{
    // 277.4 Hz (intervals of 159 samples) is note 61.01: in C major its target is D (62), 98.9 cents
    // away. 474.2 Hz (93 samples), chromatic, is 29.6 cents above A# (70).
    struct Case
    {
        int halfPeriod, scale;
        float retune, humanize, vibrato, tolerance;
        double alpha;
        const char* why;
    };
    const double cents159 = 1200.0 * std::log2 (noteFrequency (62) / (44100.0 / 159.0));
    const double cents93 = 1200.0 * std::log2 ((44100.0 / 93.0) / noteFrequency (70));
    const double firstJitter159 = 0.08 * 44100.0 / 159.0; // the first estimate after a reset, against 0 Hz
    const Case cases[] = {
        { 159, 1, 100.0f, 0.0f, 0.0f, 18.0f, 0.42, "full speed, far outside the tolerance" },
        { 159, 1, 0.0f, 0.0f, 0.0f, 18.0f, 0.03, "slowest speed" },
        { 159, 1, 100.0f, 0.0f, 0.0f, 80.0f, 0.42 * (cents159 - 80.0) / 40.0, "gate opens over 40 cents" },
        { 159, 1, 100.0f, 0.0f, 0.0f, 100.0f, 0.0, "within the tolerance: no move" },
        { 159, 1, 100.0f, 100.0f, 0.0f, 18.0f, 0.42, "humanize spares only estimates within 60 cents" },
        { 93, 0, 100.0f, 100.0f, 0.0f, 0.0f, 0.42 * (cents93 / 40.0) * (cents93 / 60.0), "humanize within 60 cents" },
        { 159, 1, 100.0f, 0.0f, 50.0f, 18.0f, 0.42 * (1.0 - 0.5 * std::min (firstJitter159 / 14.0, 1.0)), "vibrato" },
    };
    for (const auto& c : cases)
    {
        auto processor = voice::makeVoiceProcessor (44100.0, { { P::pitchCorrectOn, 1.0f },
                                                               { P::pitchCorrectKey, 0.0f },
                                                               { P::pitchCorrectScale, (float) c.scale },
                                                               { P::pitchCorrectRetuneSpeed, c.retune },
                                                               { P::pitchCorrectHumanize, c.humanize },
                                                               { P::pitchCorrectVibratoPreserve, c.vibrato },
                                                               { P::pitchCorrectTolerance, c.tolerance } });
        const double target = noteFrequency (c.scale == 1 ? 62 : 70);
        auto input = voice::makeToneWithHalfPeriod (c.halfPeriod, 6 * c.halfPeriod + 1);

        // The first crossing, at sample halfPeriod, brings the first estimate.
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> first (input.getArrayOfWritePointers(), 2, 0, c.halfPeriod + 1);
        processor->processBlock (first, midi);
        const double alpha = (Inspect::glide (*processor) - 440.0) / (target - 440.0);
        // The cents distance is a difference of two float note numbers near 62 (ulp 3.8e-6 notes), so
        // the gate and humanize factors carry errors of a few 1e-5.
        EXPECT_NEAR (alpha, c.alpha, 1e-4) << c.why;

        // Without vibrato preserve alpha is the same at every estimate: the distance to the target
        // shrinks by 1 - alpha per crossing.
        if (c.vibrato == 0.0f)
        {
            juce::AudioBuffer<float> rest (input.getArrayOfWritePointers(), 2, c.halfPeriod + 1, 5 * c.halfPeriod);
            processor->processBlock (rest, midi);
            const double expected = target + (440.0 - target) * std::pow (1.0 - c.alpha, 6.0);
            EXPECT_NEAR (Inspect::glide (*processor), expected, 1e-3) << c.why;
        }
    }
}

TEST (PitchCorrection, WithinTheToleranceTheGlideHolds)
{
    const double sampleRate = 44100.0;
    auto processor = voice::makeVoiceProcessor (
        sampleRate, with (fastGlide, { { P::pitchCorrectScale, 0.0f }, { P::pitchCorrectTolerance, 18.0f } }));
    // 474.2 Hz is 29.6 cents off A#: past the tolerance, the glide heads there. Each tone below
    // ends after a negative half period, so the crossing into the next one is a regular interval.
    render (*processor, voice::makeToneWithHalfPeriod (93, 236 * 93));
    const float held = Inspect::glide (*processor);
    EXPECT_NEAR (held, noteFrequency (70), 0.01);

    // 441 Hz is 3.9 cents off A (440 Hz), within 18 cents: the glide does not move toward A.
    render (*processor, voice::makeToneWithHalfPeriod (100, 22000));
    EXPECT_EQ (Inspect::glide (*processor), held);

    // With no tolerance the same estimates pull it to A.
    setParameter (*processor, P::pitchCorrectTolerance, 0.0f);
    render (*processor, voice::makeToneWithHalfPeriod (100, 44100));
    EXPECT_NEAR (Inspect::glide (*processor), 440.0, 0.01);
}

TEST (PitchCorrection, PrepareRestartsTheGlideAt440Hz)
{
    auto processor = voice::makeVoiceProcessor (44100.0, with (fastGlide, { { P::pitchCorrectScale, 0.0f } }));
    render (*processor, voice::makeToneWithHalfPeriod (93, 22050));
    ASSERT_NE (Inspect::glide (*processor), 440.0f);
    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (Inspect::glide (*processor, 0), 440.0f);
    EXPECT_EQ (Inspect::glide (*processor, 1), 440.0f);
}
