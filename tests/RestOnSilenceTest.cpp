// Stages at rest on silence pass it on without running: the output and every later output must be
// the same bits as running them. Each case plays the same input through two processors, one with
// the shortcuts and one without, in blocks of changing sizes, and compares every sample's bits:
// silence from the start, sound, silence until every stage the case switches on has come to rest,
// controls moved while resting, then sound again that begins with -0 and values too small to count,
// and sound broken by short gaps of silence.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

struct RestTag;
template <>
struct ProcessorInspector<RestTag>
{
    static void skipStagesAtRest (OrvellaAudioProcessor& p, bool skip) { p.skipStagesAtRest = skip; }
    static std::uint32_t stagesAtRest (const OrvellaAudioProcessor& p) { return p.stagesAtRest; }
    using Stage = OrvellaAudioProcessor::RestingStage;
};
using Inspect = ProcessorInspector<RestTag>;
using P = Param::Index;
using Stage = Inspect::Stage;

namespace
{
struct RestCase
{
    const char* name;
    ParameterValues values;
    std::uint32_t resting; // the stages that must come to rest
    ParameterValues movedWhileResting;
    double sampleRate = 8000.0; // a low rate keeps the lines, and so the wait for rest, short
};

// Runs both processors over one stretch of input in blocks of changing sizes and compares the
// bits. Returns false (after reporting) at the first difference.
class TwoWays
{
public:
    explicit TwoWays (const RestCase& c)
        : shortcut (makeIsolatedProcessor (c.values, c.sampleRate, 512)),
          plain (makeIsolatedProcessor (c.values, c.sampleRate, 512))
    {
        Inspect::skipStagesAtRest (*plain, false);
    }

    bool play (const juce::AudioBuffer<float>& input, const char* stretch)
    {
        constexpr std::array<int, 6> sizes { 256, 37, 64, 1, 500, 128 };
        for (int start = 0; start < input.getNumSamples();)
        {
            const int n = std::min (sizes[(size_t) blockIndex++ % sizes.size()], input.getNumSamples() - start);
            if (! playBlock (input, start, n, stretch))
                return false;
            start += n;
        }
        return true;
    }

    // Silence until the shortcut processor rests in every stage of `stages` at the end of a block,
    // for at most `seconds`. Returns whether it came to rest.
    bool silenceUntilResting (std::uint32_t stages, double seconds, double sampleRate)
    {
        const auto silence = makeConstant (0.0f, 512);
        for (int played = 0; played < (int) (seconds * sampleRate); played += 512)
        {
            if (! playBlock (silence, 0, 512, "silence before rest"))
                return false;
            if ((Inspect::stagesAtRest (*shortcut) & stages) == stages)
                return true;
        }
        ADD_FAILURE() << "still not at rest after " << seconds << " s of silence; resting: " << std::hex
                      << Inspect::stagesAtRest (*shortcut) << ", expected " << stages;
        return false;
    }

    void set (const ParameterValues& values)
    {
        for (const auto& [index, value] : values)
        {
            setParameter (*shortcut, index, value);
            setParameter (*plain, index, value);
        }
    }

    std::uint32_t resting() const { return Inspect::stagesAtRest (*shortcut); }

private:
    bool playBlock (const juce::AudioBuffer<float>& input, int start, int n, const char* stretch)
    {
        juce::AudioBuffer<float> a (2, n), b (2, n);
        for (int ch = 0; ch < 2; ++ch)
        {
            a.copyFrom (ch, 0, input, ch, start, n);
            b.copyFrom (ch, 0, input, ch, start, n);
        }
        juce::MidiBuffer midi;
        shortcut->processBlock (a, midi);
        plain->processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) n) != 0)
            {
                ADD_FAILURE() << "outputs differ in " << stretch << ", block " << blockIndex << ", channel " << ch;
                return false;
            }
        return true;
    }

    std::unique_ptr<OrvellaAudioProcessor> shortcut, plain;
    int blockIndex = 0;
};

juce::AudioBuffer<float> voiceLike (double sampleRate, double seconds, unsigned seed)
{
    const int n = (int) (sampleRate * seconds);
    auto sound = makeSine (220.0, sampleRate, n, 0.4f);
    const auto noise = makeNoise (n, seed, 0.05f);
    for (int ch = 0; ch < 2; ++ch)
        sound.addFrom (ch, 0, noise, ch, 0, n);
    return sound;
}

// Sound that begins with what is not silence but makes no sound: -0, and values that the chain's
// flush to zero takes as 0.
juce::AudioBuffer<float> soundAfterNearSilence (double sampleRate)
{
    auto sound = voiceLike (sampleRate, 0.1, 9);
    const int quiet = 200;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < quiet; ++i)
            sound.setSample (ch, i, i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 1.0e-40f : 0.0f));
    return sound;
}

// Sound broken by gaps of silence short enough for the pitch tracker to take the interval across
// one as a period (under 1/60 s), and long enough to hold whole chunks of silence.
juce::AudioBuffer<float> soundWithShortGaps (double sampleRate)
{
    auto sound = voiceLike (sampleRate, 0.6, 11);
    const int piece = (int) (0.05 * sampleRate);
    int gap = (int) (0.009 * sampleRate);
    for (int start = piece; start + gap < sound.getNumSamples(); start += gap + piece, gap += gap / 8)
        for (int ch = 0; ch < 2; ++ch)
            sound.clear (ch, start, gap);
    return sound;
}

const std::vector<RestCase>& restCases()
{
    static const std::vector<RestCase> cases {
        { "every stage off", {}, Stage::outputGainRests, { { P::outputGain, -6.0f } } },

        // The voice branch, heard through the alter mix. The controls moved while resting glide over
        // many frames of one chunk, so the per-frame recursions run with moving controls.
        { "pitch shift up",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::pitch, 7.0f } },
          Stage::pitchShiftRests | Stage::outputGainRests,
          { { P::pitch, -3.5f } } },
        { "pitch shift down",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::pitch, -12.0f } },
          Stage::pitchShiftRests | Stage::outputGainRests,
          { { P::pitch, -0.5f } } },
        // Switched on while resting: the first frames of the glide are below the stage's gate, and
        // what they must not move on is heard in the sound that follows.
        { "pitch shift switched on while resting",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f } },
          Stage::outputGainRests,
          { { P::pitch, 5.0f } } },
        // At 8 kHz a quarter of the rate is 2 kHz: +20 st puts the centre near 3.2 kHz (cos w0 < 0),
        // -5 st near 750 Hz (cos w0 > 0), +24 st at its limit of 0.45 times the rate.
        { "formant above a quarter of the rate, moved below",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::formant, 20.0f } },
          Stage::formantRests | Stage::outputGainRests,
          { { P::formant, -5.0f } } },
        { "formant below a quarter of the rate, moved to its limit",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::formant, -5.0f } },
          Stage::formantRests | Stage::outputGainRests,
          { { P::formant, 24.0f } } },
        // At +18 st (a1 just above 1) this sound leaves the band-pass circling just above the
        // smallest normal value for good under flush to zero: it never rests, and what comes after
        // silence must still hear its memory.
        { "formant that never rests",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::formant, 18.0f } },
          Stage::outputGainRests,
          {} },
        { "pitch correction, hard tune",
          { { P::alterMix, 100.0f },
            { P::alterOn, 1.0f },
            { P::hardTune, 100.0f },
            { P::pitchCorrectScale, 1.0f },
            { P::pitchCorrectKey, 2.0f } },
          Stage::pitchCorrectionRests | Stage::outputGainRests,
          { { P::hardTune, 40.0f } } },
        { "pitch correction switched on while resting",
          { { P::alterMix, 100.0f },
            { P::alterOn, 1.0f },
            { P::pitchCorrectAmount, 80.0f },
            { P::pitchCorrectRetuneSpeed, 100.0f },
            { P::pitchCorrectHumanize, 0.0f } },
          Stage::outputGainRests,
          { { P::pitchCorrectOn, 1.0f } } },
        { "robot at full, default target",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::robot, 100.0f } },
          Stage::robotRests | Stage::outputGainRests,
          { { P::robot, 30.0f } } },
        { "robot switched on while resting",
          { { P::alterMix, 100.0f }, { P::alterOn, 1.0f } },
          Stage::outputGainRests,
          { { P::robot, 30.0f } } },
        { "voice stages together",
          { { P::alterMix, 100.0f },
            { P::alterOn, 1.0f },
            { P::pitch, 5.0f },
            { P::formant, 9.0f },
            { P::pitchCorrectOn, 1.0f },
            { P::hardTune, 60.0f },
            { P::robot, 50.0f } },
          Stage::pitchShiftRests | Stage::formantRests | Stage::pitchCorrectionRests | Stage::robotRests |
              Stage::outputGainRests,
          { { P::pitch, -7.0f }, { P::formant, -9.0f }, { P::robot, 80.0f } },
          48000.0 },
    };
    return cases;
}

class RestOnSilence : public ::testing::TestWithParam<RestCase>
{
};

TEST_P (RestOnSilence, GivesTheBitsOfRunningEveryStage)
{
    const auto& c = GetParam();
    TwoWays chain (c);
    const double sr = c.sampleRate;

    ASSERT_TRUE (chain.play (makeConstant (0.0f, (int) (0.05 * sr)), "silence from the start"));
    ASSERT_TRUE (chain.play (voiceLike (sr, 0.3, 5), "the first sound"));
    ASSERT_TRUE (chain.silenceUntilResting (c.resting, 40.0, sr));

    chain.set (c.movedWhileResting);
    ASSERT_TRUE (chain.play (makeConstant (0.0f, (int) (0.1 * sr)), "silence while controls move"));
    ASSERT_TRUE (chain.play (soundAfterNearSilence (sr), "the second sound"));
    ASSERT_TRUE (chain.play (soundWithShortGaps (sr), "sound with short gaps"));
    ASSERT_TRUE (chain.play (makeConstant (0.0f, (int) (0.2 * sr)), "the last silence"));
}

// The shift buffer rests only once its whole ring holds +0. At +12 st (a ratio of exactly 2) the
// head, starting with the write index at 0, reads on frame k of each lap of the ring (k >= 1) the
// slot written a lap and k frames earlier. Sound that ends 3 frames into a lap is thus read back on
// frame 1 of the next lap, 2 frames before the ring holds +0 everywhere. Blocks of one frame make
// every frame a chunk of its own, so that a rest that came even 2 frames early would be heard.
TEST (RestOnSilence, PitchShiftRestsOnlyOnceItsWholeRingIsSilent)
{
    constexpr int ring = PitchShiftMemory::bufferLength;
    constexpr int soundEnd = ring + 3;
    const ParameterValues values { { P::alterMix, 100.0f }, { P::alterOn, 1.0f }, { P::pitch, 12.0f } };
    auto shortcut = makeIsolatedProcessor (values, 8000.0, 64);
    auto plain = makeIsolatedProcessor (values, 8000.0, 64);
    Inspect::skipStagesAtRest (*plain, false);

    auto input = makeConstant (0.0f, 2 * ring + 64);
    const auto sound = voiceLike (8000.0, 0.5, 3);
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, soundEnd - sound.getNumSamples(), sound, ch, 0, sound.getNumSamples());

    const auto withShortcut = render (*shortcut, input, 1);
    const auto withoutShortcut = render (*plain, input, 1);
    EXPECT_FALSE (sameBits (withoutShortcut.getSample (0, 2 * ring + 1), 0.0f)) << "the sound is not read back";
    EXPECT_TRUE (bitIdentical (withShortcut, withoutShortcut));
    EXPECT_NE (Inspect::stagesAtRest (*shortcut) & Stage::pitchShiftRests, 0u);
}

INSTANTIATE_TEST_SUITE_P (Stages, RestOnSilence, ::testing::ValuesIn (restCases()),
                          [] (const auto& testCase)
                          {
                              std::string name = testCase.param.name;
                              for (auto& character : name)
                                  if (! std::isalnum ((unsigned char) character))
                                      character = '_';
                              return name;
                          });
} // namespace
