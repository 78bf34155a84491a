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
#include <functional>

struct RestTag;
template <>
struct ProcessorInspector<RestTag>
{
    static void skipStagesAtRest (OrvellaAudioProcessor& p, bool skip) { p.skipStagesAtRest = skip; }
    static std::uint32_t stagesAtRest (const OrvellaAudioProcessor& p) { return p.stagesAtRest; }
    using Stage = OrvellaAudioProcessor::RestingStage;
};
using Inspect = ProcessorInspector<RestTag>;

// The reverb's write positions and filter states: the outputs do not show the positions while
// every row a read can reach holds +0, nor a filter state at -0 or below the smallest normal float.
struct ReverbRestTag;
template <>
struct ProcessorInspector<ReverbRestTag>
{
    static ReverbMemory& memory (OrvellaAudioProcessor& p) { return p.reverbMemory; }

    static std::vector<std::uint32_t> positionsAndStates (OrvellaAudioProcessor& p)
    {
        const auto& m = p.reverbMemory;
        std::vector<std::uint32_t> bits;
        const auto add = [&bits] (const auto& value)
        {
            std::uint32_t b;
            static_assert (sizeof (value) == sizeof (b));
            std::memcpy (&b, &value, sizeof (b));
            bits.push_back (b);
        };
        for (int ch = 0; ch < ReverbMemory::numChannels; ++ch)
        {
            add (m.reverbPreDelayPos[ch]);
            add (m.reverbLinePos[ch]);
            add (m.reverbLowCutLowpass[ch]);
            for (const float d : m.reverbCombDamping[ch])
                add (d);
        }
        return bits;
    }
};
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

void PrintTo (const RestCase& c, std::ostream* os) { *os << c.name; }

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
    OrvellaAudioProcessor& withShortcut() { return *shortcut; }
    OrvellaAudioProcessor& withoutShortcut() { return *plain; }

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
        { "drive",
          { { P::alterMix, 100.0f }, { P::drive, 60.0f } },
          Stage::driveRests | Stage::outputGainRests,
          { { P::drive, 30.0f } } },
        { "air",
          { { P::alterMix, 100.0f }, { P::air, 70.0f }, { P::airSmooth, 80.0f } },
          Stage::airRests | Stage::outputGainRests,
          { { P::airDetail, 20.0f }, { P::air, 40.0f } } },
        { "tone",
          { { P::toneOn, 1.0f }, { P::toneBody, -4.0f }, { P::tonePresence, 3.0f } },
          Stage::toneRests | Stage::outputGainRests,
          { { P::toneHighPass, 200.0f }, { P::toneBody, 6.0f } } },
        { "vocal compressor",
          { { P::vocalCompOn, 1.0f }, { P::vocalCompThreshold, -30.0f }, { P::vocalCompRatio, 6.0f } },
          Stage::vocalCompressorRests | Stage::outputGainRests,
          { { P::vocalCompAttack, 1.0f }, { P::vocalCompRelease, 300.0f } } },
        { "de-esser",
          { { P::deEsserOn, 1.0f }, { P::deEsserThreshold, -40.0f }, { P::deEsserFreq, 3000.0f } },
          Stage::deEsserRests | Stage::outputGainRests,
          { { P::deEsserFreq, 5000.0f }, { P::deEsserAmount, 100.0f } } },
        { "de-esser, listen",
          { { P::deEsserOn, 1.0f }, { P::deEsserListen, 1.0f } },
          Stage::deEsserRests | Stage::outputGainRests,
          { { P::deEsserListen, 0.0f } } },
        { "dynamics and colour at 48 kHz",
          { { P::alterMix, 100.0f },
            { P::drive, 40.0f },
            { P::air, 50.0f },
            { P::toneOn, 1.0f },
            { P::tonePresence, -3.0f },
            { P::vocalCompOn, 1.0f },
            { P::deEsserOn, 1.0f } },
          Stage::driveRests | Stage::airRests | Stage::toneRests | Stage::vocalCompressorRests | Stage::deEsserRests |
              Stage::outputGainRests,
          { { P::vocalCompMix, 30.0f }, { P::airMix, 50.0f } },
          48000.0 },
        // The reverb's tail must die away to exact zeros (flush to zero) within the wait: a short
        // decay and a small size, and while it rests every control it follows moves to its far end.
        { "reverb short decay",
          { { P::reverbOn, 1.0f }, { P::reverbDecay, 0.2f }, { P::reverbSize, 0.0f } },
          Stage::reverbRests | Stage::outputGainRests,
          { { P::reverbPreDelay, 120.0f },
            { P::reverbDecay, 12.0f },
            { P::reverbSize, 100.0f },
            { P::reverbDamp, 100.0f },
            { P::reverbLowCut, 1200.0f },
            { P::reverbMix, 100.0f } } },
        // At the default decay only the smallest room with the most damping dies away in time.
        { "reverb default decay",
          { { P::reverbOn, 1.0f }, { P::reverbType, 0.0f }, { P::reverbSize, 0.0f }, { P::reverbDamp, 100.0f } },
          Stage::reverbRests | Stage::outputGainRests,
          { { P::reverbPreDelay, 0.0f }, { P::reverbSize, 55.0f } } },
        { "reverb type changed while resting",
          { { P::reverbOn, 1.0f }, { P::reverbType, 0.0f }, { P::reverbDecay, 0.2f }, { P::reverbSize, 20.0f } },
          Stage::reverbRests | Stage::outputGainRests,
          { { P::reverbType, 2.0f } } },
        { "reverb switched off while resting",
          { { P::reverbOn, 1.0f }, { P::reverbDecay, 0.2f }, { P::reverbSize, 0.0f } },
          Stage::reverbRests | Stage::outputGainRests,
          { { P::reverbOn, 0.0f } } },
        // At 48 kHz the comb and all-pass rings hold only 4 s: resting passes over rows that still
        // hold the tail.
        { "reverb at 48 kHz",
          { { P::reverbOn, 1.0f }, { P::reverbDecay, 0.2f }, { P::reverbSize, 0.0f }, { P::reverbPreDelay, 0.0f } },
          Stage::reverbRests | Stage::outputGainRests,
          { { P::reverbPreDelay, 120.0f }, { P::reverbSize, 100.0f }, { P::reverbType, 2.0f } },
          48000.0 },
        // The echo's tails die (flush to zero) within seconds at these feedbacks and times; the lines
        // then rest 3 s later (a line of 3 s at 8 kHz), at 192 kHz only once all of the line is quiet.
        { "echo Studio Tape",
          { { P::echoOn, 1.0f }, { P::echoStyle, 0.0f }, { P::echoTime, 0.1f }, { P::echoFeedback, 30.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoTime, 0.03f },
            { P::echoFeedback, 70.0f },
            { P::echoLowCut, 600.0f },
            { P::echoHighCut, 2500.0f },
            { P::echoMix, 90.0f } } },
        { "echo Plex wide synced",
          { { P::echoOn, 1.0f },
            { P::echoStyle, 1.0f },
            { P::echoStereo, 1.0f },
            { P::echoSyncOn, 1.0f },
            { P::echoSyncDivision, 1.0f },
            { P::echoFeedback, 20.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoSyncOn, 0.0f }, { P::echoTime, 0.02f } } },
        { "echo Space saturated",
          { { P::echoOn, 1.0f },
            { P::echoStyle, 2.0f },
            { P::echoTime, 0.05f },
            { P::echoFeedback, 40.0f },
            { P::echoSaturation, 60.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoSaturation, 0.0f }, { P::echoDucking, 80.0f } } },
        { "echo Cheap Tape ping-pong with ducking",
          { { P::echoOn, 1.0f },
            { P::echoStyle, 3.0f },
            { P::echoStereo, 2.0f },
            { P::echoTime, 0.05f },
            { P::echoFeedback, 30.0f },
            { P::echoDucking, 40.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoTime, 0.015f }, { P::echoMix, 100.0f } } },
        { "echo Memory",
          { { P::echoOn, 1.0f }, { P::echoStyle, 4.0f }, { P::echoTime, 0.1f }, { P::echoFeedback, 50.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoStyle, 3.0f }, { P::echoOn, 0.0f } } },
        { "echo Ambient ping-pong",
          { { P::echoOn, 1.0f },
            { P::echoStyle, 5.0f },
            { P::echoStereo, 2.0f },
            { P::echoTime, 0.1f },
            { P::echoFeedback, 30.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoStyle, 6.0f }, { P::echoFeedback, 100.0f } } },
        { "echo Transmitter wide saturated",
          { { P::echoOn, 1.0f },
            { P::echoStyle, 6.0f },
            { P::echoStereo, 1.0f },
            { P::echoTime, 0.08f },
            { P::echoFeedback, 40.0f },
            { P::echoSaturation, 50.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoStyle, 5.0f }, { P::echoHighCut, 3000.0f } } },
        { "echo at its longest free time, no feedback",
          { { P::echoOn, 1.0f }, { P::echoTime, 2.0f }, { P::echoFeedback, 0.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoTime, 0.01f } } },
        { "echo ping-pong at 192 kHz",
          { { P::echoOn, 1.0f }, { P::echoStereo, 2.0f }, { P::echoTime, 0.05f }, { P::echoFeedback, 30.0f } },
          Stage::echoRests | Stage::outputGainRests,
          { { P::echoTime, 0.5f } },
          192000.0 },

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

// The reverb alone, with a short tail, played both ways at 8 kHz (the pre-delay's ring holds 4 s)
// and at 48 kHz (the lines' rings hold 4 s). Besides the outputs, the write positions and the
// filter states must agree.
class ReverbRest : public ::testing::TestWithParam<double>
{
protected:
    using Reverb = ProcessorInspector<ReverbRestTag>;

    const double sr = GetParam();
    TwoWays chain { RestCase { "reverb",
                               { { P::reverbOn, 1.0f }, { P::reverbDecay, 0.2f }, { P::reverbSize, 0.0f } },
                               Stage::reverbRests,
                               {},
                               sr } };

    juce::AudioBuffer<float> silence (double seconds) const { return makeConstant (0.0f, (int) (seconds * sr)); }

    bool sameStates()
    {
        return Reverb::positionsAndStates (chain.withShortcut()) ==
               Reverb::positionsAndStates (chain.withoutShortcut());
    }

    bool untilResting() { return chain.silenceUntilResting (Stage::reverbRests, 40.0, sr); }
};

// Resting while the write positions pass over rows that still hold an earlier sound (a quiet one,
// whose tail dies away soon), switched off and on again while resting (frames behind the gate
// move nothing), then sound that begins with near silence, where any stale row read back shows.
TEST_P (ReverbRest, PassesOverOldRowsAndTheGate)
{
    auto quietSound = voiceLike (sr, 2.0, 3);
    quietSound.applyGain (1.0e-30f);
    ASSERT_TRUE (chain.play (silence (0.05), "silence from the start"));
    ASSERT_TRUE (chain.play (quietSound, "a quiet sound"));
    ASSERT_TRUE (untilResting());
    ASSERT_TRUE (chain.play (silence (2.0), "resting"));
    EXPECT_TRUE (sameStates());

    chain.set ({ { P::reverbOn, 0.0f } });
    ASSERT_TRUE (chain.play (silence (2.5), "switched off while resting"));
    chain.set ({ { P::reverbOn, 1.0f } });
    ASSERT_TRUE (chain.play (silence (0.05), "switched on while resting"));
    EXPECT_EQ (chain.resting() & Stage::reverbRests, Stage::reverbRests);
    EXPECT_TRUE (sameStates());

    ASSERT_TRUE (chain.play (soundAfterNearSilence (sr), "sound after resting"));
    ASSERT_TRUE (chain.play (silence (0.2), "the last silence"));
    EXPECT_TRUE (sameStates());
}

// One sample of sound after resting, through the longest pre-delay: the lines are silent for
// longer than any comb or all-pass reaches back before the sample comes out of the pre-delay.
TEST_P (ReverbRest, HoldsAClickInTheLongestPreDelay)
{
    ASSERT_TRUE (chain.play (silence (0.05), "silence from the start"));
    chain.set ({ { P::reverbPreDelay, 120.0f } });
    ASSERT_TRUE (chain.play (silence (0.5), "the pre-delay moving while resting"));
    EXPECT_EQ (chain.resting() & Stage::reverbRests, Stage::reverbRests);

    auto click = silence (0.5);
    click.setSample (0, 0, 0.5f);
    click.setSample (1, 0, -0.25f);
    ASSERT_TRUE (chain.play (click, "a click"));
    ASSERT_TRUE (untilResting());
    EXPECT_TRUE (sameStates());
}

// A filter state at any other bits than +0 keeps the reverb running: a value is heard, -0 turns
// into +0 on the next silent step.
TEST_P (ReverbRest, RunsWhileAFilterStateIsNotAtRest)
{
    const std::vector<std::pair<const char*, std::function<void (ReverbMemory&)>>> states {
        { "low cut at a value", [] (ReverbMemory& m) { m.reverbLowCutLowpass[0] = 1.0e-3f; } },
        { "low cut at -0", [] (ReverbMemory& m) { m.reverbLowCutLowpass[1] = -0.0f; } },
        { "damping at a value", [] (ReverbMemory& m) { m.reverbCombDamping[1][2] = 1.0e-20f; } },
        { "damping at -0", [] (ReverbMemory& m) { m.reverbCombDamping[0][3] = -0.0f; } },
    };
    ASSERT_TRUE (chain.play (silence (0.05), "silence from the start"));
    for (const auto& [name, change] : states)
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (chain.resting() & Stage::reverbRests, Stage::reverbRests);
        change (Reverb::memory (chain.withShortcut()));
        change (Reverb::memory (chain.withoutShortcut()));
        ASSERT_TRUE (chain.play (silence (0.01), name));
        EXPECT_TRUE (sameStates());
        ASSERT_TRUE (untilResting());
        EXPECT_TRUE (sameStates());
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, ReverbRest, ::testing::Values (8000.0, 48000.0),
                          [] (const auto& testCase) { return std::to_string ((int) testCase.param) + "Hz"; });
} // namespace
