// Properties shared by the voice stages (pitch shift, formant, pitch correction, robot): silence
// stays silent, a stage below its threshold is bit-transparent, and its memory stays frozen. The
// silence table also holds the drive, air and alter settings.
#include "VoiceBranchTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

// Selects which stage memory memoryOf copies; the correction entry stands for two memories at
// once, the pitch tracker's and the correction stage's.
enum class VoiceStage
{
    pitchShift,
    formant,
    correction,
    robot
};

struct VoiceStagesTag;
// Reads the processor's stage memories directly for these tests and flattens each into raw bytes,
// so two snapshots of a stage can be compared with a single equality check instead of field by
// field.
template <>
struct ProcessorInspector<VoiceStagesTag>
{
    // Copies the object's bytes as they lie in memory, so any stored bit that changes in any
    // member shows up as a difference between two snapshots.
    template <typename Memory>
    static void append (std::vector<unsigned char>& bytes, const Memory& memory)
    {
        const auto* begin = reinterpret_cast<const unsigned char*> (&memory);
        bytes.insert (bytes.end(), begin, begin + sizeof (Memory));
    }

    // Every byte of a stage's memory.
    static std::vector<unsigned char> memoryOf (const OrvellaAudioProcessor& p, VoiceStage stage)
    {
        std::vector<unsigned char> bytes;
        // Correction appends the tracker's bytes first and then the correction stage's, so a
        // change in either memory makes the snapshot differ.
        switch (stage)
        {
            case VoiceStage::pitchShift:
                append (bytes, p.pitchShiftMemory);
                break;
            case VoiceStage::formant:
                append (bytes, p.formantMemory);
                break;
            case VoiceStage::correction:
                append (bytes, p.trackerMemory);
                append (bytes, p.correctionMemory);
                break;
            case VoiceStage::robot:
                append (bytes, p.robotMemory);
                break;
        }
        return bytes;
    }
};

namespace
{
using Inspect = ProcessorInspector<VoiceStagesTag>;
using P = Param::Index;

// A sung-like test signal: a pitched tone with a little noise.
juce::AudioBuffer<float> makeVoiceLike (double sampleRate, int numSamples)
{
    // The sine sits at 196 Hz and 0.4, with noise at 0.05 added on top; the noise is added to
    // channels 0 and 1 only, so callers use the stereo default of makeSine.
    auto buffer = makeSine (196.0, sampleRate, numSamples, 0.4f);
    const auto noise = makeNoise (numSamples, 9, 0.05f);
    for (int ch = 0; ch < 2; ++ch)
        buffer.addFrom (ch, 0, noise, ch, 0, numSamples);
    return buffer;
}

// Writes a value straight into a parameter's cell, as a learned controller does; this reaches values
// between the parameter's steps, such as a pitch of 0.005 semitones.
void storeRaw (OrvellaAudioProcessor& processor, P index, float value)
{
    // Writes the atomic value behind the parameter tree rather than going through the parameter,
    // so values between the 0.1-semitone steps reach the processor; callers re-prepare afterwards
    // so the smoothed control starts at this value instead of ramping toward it.
    const auto id = parameterTable[(size_t) index].id;
    processor.getParameterTree().getRawParameterValue (juce::String (id.data(), id.size()))->store (value);
}

// An exact comparison with 0.0f: any residue, however small, counts as sound, while -0.0f compares
// equal to zero and counts as silence.
bool outputIsSilent (const juce::AudioBuffer<float>& output)
{
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (output.getSample (ch, i) != 0.0f)
                return false;
    return true;
}

// One entry per voice stage, used by the memory tests: a setting that turns the stage on well past
// its threshold, and one that takes it back below it.
struct StageCase
{
    VoiceStage stage;
    const char* name;
    voice::Settings on;  // well past the threshold
    voice::Settings off; // the stage's off position, other controls of the stage left as they are
};

// Built once, on first use, and shared by both memory tests.
const std::vector<StageCase>& stageCases()
{
    static const std::vector<StageCase> cases {
        { VoiceStage::pitchShift, "pitch shift", { { P::pitch, 12.0f } }, { { P::pitch, 0.0f } } },
        { VoiceStage::formant, "formant", { { P::formant, -7.0f } }, { { P::formant, 0.0f } } },
        { VoiceStage::correction,
          "pitch correction",
          { { P::pitchCorrectOn, 1.0f }, { P::pitchCorrectAmount, 100.0f }, { P::pitchCorrectScale, 0.0f } },
          { { P::pitchCorrectOn, 0.0f } } },
        { VoiceStage::robot, "robot", { { P::robot, 100.0f } }, { { P::robot, 0.0f } } },
    };
    return cases;
}
} // namespace

// Each case renders 20000 samples of exact zero through a freshly prepared processor at 44.1, 48
// and 96 kHz, and every output sample must be exactly zero.
TEST (VoiceStages, SilenceStaysSilentAfterAResetAtAnySetting)
{
    struct Case
    {
        const char* name;
        voice::Settings settings;
        // Copied into midiTargetNote before rendering; only the robot-with-a-note case and the
        // all-four case give a note (84 and 60), the others -1.
        int note;
    };
    const std::vector<Case> cases {
        { "pitch +24", { { P::pitch, 24.0f } }, -1 },
        { "pitch -24", { { P::pitch, -24.0f } }, -1 },
        { "pitch +0.1", { { P::pitch, 0.1f } }, -1 },
        { "formant +24", { { P::formant, 24.0f } }, -1 },
        { "formant -24", { { P::formant, -24.0f } }, -1 },
        { "hard tune", { { P::hardTune, 100.0f }, { P::pitchCorrectScale, 1.0f }, { P::pitchCorrectKey, 5.0f } }, -1 },
        { "correction",
          { { P::pitchCorrectOn, 1.0f },
            { P::pitchCorrectAmount, 100.0f },
            { P::pitchCorrectScale, 0.0f },
            { P::pitchCorrectRetuneSpeed, 100.0f },
            { P::pitchCorrectTolerance, 0.0f } },
          -1 },
        { "robot", { { P::robot, 100.0f } }, -1 },
        { "robot 50 % with a note", { { P::robot, 50.0f } }, 84 },
        { "all four",
          { { P::pitch, -7.0f }, { P::formant, 5.0f }, { P::hardTune, 100.0f }, { P::robot, 100.0f } },
          60 },
        { "drive 1 %", { { P::drive, 1.0f } }, -1 },
        { "drive 23.7 %", { { P::drive, 23.7f } }, -1 },
        { "drive 64.2 %", { { P::drive, 64.2f } }, -1 },
        { "drive 100 %", { { P::drive, 100.0f } }, -1 },
        { "air 0.1 %", { { P::air, 0.1f } }, -1 },
        { "air, detail and smooth 0 %", { { P::air, 100.0f }, { P::airDetail, 0.0f }, { P::airSmooth, 0.0f } }, -1 },
        { "air, detail and smooth 100 %",
          { { P::air, 100.0f }, { P::airDetail, 100.0f }, { P::airSmooth, 100.0f } },
          -1 },
        { "air part mixed",
          { { P::air, 37.3f }, { P::airDetail, 71.0f }, { P::airSmooth, 12.0f }, { P::airMix, 45.0f } },
          -1 },
        { "alter mix 0 % on a busy branch", { { P::drive, 90.0f }, { P::air, 100.0f }, { P::alterMix, 0.0f } }, -1 },
        { "alter mix 50 % on a busy branch", { { P::drive, 90.0f }, { P::air, 100.0f }, { P::alterMix, 50.0f } }, -1 },
        { "alter mix 100 % on a busy branch",
          { { P::drive, 90.0f }, { P::air, 100.0f }, { P::alterMix, 100.0f } },
          -1 },
        { "alter off on a busy branch",
          { { P::drive, 90.0f }, { P::air, 100.0f }, { P::alterMix, 100.0f }, { P::alterOn, 0.0f } },
          -1 },
    };
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            auto processor = voice::makeVoiceProcessor (sampleRate, c.settings);
            processor->midiTargetNote = c.note;
            const auto output = render (*processor, makeConstant (0.0f, 20000));
            EXPECT_TRUE (outputIsSilent (output)) << c.name << " at " << sampleRate << " Hz";
        }

    // And at random positions of every voice control.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial)
    {
        voice::Settings settings;
        for (auto index : { P::pitch, P::formant, P::pitchCorrectOn, P::pitchCorrectAmount, P::pitchCorrectRetuneSpeed,
                            P::pitchCorrectHumanize, P::pitchCorrectTolerance, P::pitchCorrectVibratoPreserve,
                            P::pitchCorrectKey, P::pitchCorrectScale, P::hardTune, P::robot })
        {
            const auto& info = parameterTable[(size_t) index];
            // Each control is drawn uniformly across its table range; for example, a range of -24
            // to 24 with a draw of 0.25 gives -24 + 0.25 * 48 = -12.
            settings.push_back ({ index, info.minimum + unit (random) * (info.maximum - info.minimum) });
        }
        auto processor = voice::makeVoiceProcessor (48000.0, settings);
        EXPECT_TRUE (outputIsSilent (render (*processor, makeConstant (0.0f, 12000)))) << "trial " << trial;
    }
}

// The reference is the input passed through the same DC blocker as the output, so a transparent
// stage has to match it to the last bit rather than within a tolerance.
TEST (VoiceStages, BelowItsThresholdAStageLeavesTheSignalBitIdentical)
{
    const double sampleRate = 48000.0;
    const auto input = makeVoiceLike (sampleRate, 24000);
    const auto unchanged = [&] (const juce::AudioBuffer<float>& output)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto reference = dcBlocked (voice::channelOf (input, ch), sampleRate);
            // .first is the largest absolute difference on the channel, so a single differing
            // sample anywhere makes the case fail.
            if (voice::largestDifference (voice::channelOf (output, ch), reference).first != 0.0f)
                return false;
        }
        return true;
    };

    // Off positions, with the stage's other controls far from their defaults.
    struct Case
    {
        const char* name;
        voice::Settings settings;
    };
    // Each case stays just below its stage's threshold: 0.9 % where 1 % already acts, as the last
    // loop checks, and correction with its switch off even though amount, scale, key and speed are
    // set.
    const Case cases[] = {
        { "defaults", {} },
        { "robot 0.9 %", { { P::robot, 0.9f } } },
        { "correction off at full amount",
          { { P::pitchCorrectAmount, 100.0f },
            { P::pitchCorrectScale, 1.0f },
            { P::pitchCorrectKey, 2.0f },
            { P::pitchCorrectRetuneSpeed, 100.0f } } },
        { "correction amount 0.9 %", { { P::pitchCorrectOn, 1.0f }, { P::pitchCorrectAmount, 0.9f } } },
        { "hard tune 0.9 %", { { P::hardTune, 0.9f } } },
    };
    for (const auto& c : cases)
    {
        auto processor = voice::makeVoiceProcessor (sampleRate, c.settings);
        processor->midiTargetNote = 57;
        EXPECT_TRUE (unchanged (render (*processor, input))) << c.name;
    }

    // Pitch and formant step by 0.1 semitone; a controller can leave them inside the band.
    for (const auto index : { P::pitch, P::formant })
        for (const float value : { 0.005f, -0.009f })
        {
            auto processor = voice::makeVoiceProcessor (sampleRate);
            // The raw store reaches 0.005 and -0.009, inside the band; the prepare that follows
            // makes the smoothed control start at that value instead of ramping up from 0.
            storeRaw (*processor, index, value);
            processor->prepareToPlay (sampleRate, 512);
            EXPECT_TRUE (unchanged (render (*processor, input))) << parameterTable[(size_t) index].id << " " << value;
        }

    // Just past the thresholds the stages act.
    for (const auto& settings : { voice::Settings { { P::robot, 1.0f } }, voice::Settings { { P::hardTune, 1.0f } } })
    {
        auto processor = voice::makeVoiceProcessor (sampleRate, settings);
        // Robot and hard tune at 1 % must change at least one sample, which pins each of their
        // thresholds between 0.9 and 1.
        EXPECT_FALSE (unchanged (render (*processor, input)));
    }
    for (const auto index : { P::pitch, P::formant })
    {
        auto processor = voice::makeVoiceProcessor (sampleRate);
        // At 0.01 semitone the stage must act, so the pitch and formant band ends somewhere
        // between a magnitude of 0.009 and 0.01.
        storeRaw (*processor, index, 0.01f);
        processor->prepareToPlay (sampleRate, 512);
        EXPECT_FALSE (unchanged (render (*processor, input))) << parameterTable[(size_t) index].id;
    }
}

// Three renders of 0.3 s each: one with the stage on, one through the fade after switching off,
// and one with the stage fully off. Memory must move during the second and stay byte-identical
// during the third.
TEST (VoiceStages, ASkippedStageFreezesItsMemory)
{
    const double sampleRate = 48000.0;
    const auto input = makeVoiceLike (sampleRate, 14400); // 0.3 s
    for (const auto& c : stageCases())
    {
        auto processor = voice::makeVoiceProcessor (sampleRate, c.on);
        processor->midiTargetNote = 64;
        render (*processor, input);
        const auto whileOn = Inspect::memoryOf (*processor, c.stage);

        // Switched off, the 20 ms smoothing takes the control below its threshold well within 0.3 s
        // (from 12 semitones to 0.01 in ln (1200) * 20 ms = 142 ms).
        for (const auto& [index, value] : c.off)
            setParameter (*processor, index, value);
        render (*processor, input);
        const auto frozen = Inspect::memoryOf (*processor, c.stage);
        // The fade still runs the stage, so its memory has to have moved; an equal snapshot would
        // mean the stage stopped at once instead of fading out.
        EXPECT_NE (frozen, whileOn) << c.name << " kept running during the fade";

        render (*processor, input);
        // Once the control is below its threshold, the stage must not touch a single byte of its
        // memory.
        EXPECT_EQ (Inspect::memoryOf (*processor, c.stage), frozen) << c.name;
    }
}

// A processor built with the same settings but never run gives the reference state; a second one
// is run and then re-prepared, and its memory must return to exactly those bytes.
TEST (VoiceStages, PrepareClearsEveryMemory)
{
    const double sampleRate = 48000.0;
    for (const auto& c : stageCases())
    {
        auto fresh = voice::makeVoiceProcessor (sampleRate, c.on);
        const auto afterConstruction = Inspect::memoryOf (*fresh, c.stage);

        auto used = voice::makeVoiceProcessor (sampleRate, c.on);
        used->midiTargetNote = 64;
        render (*used, makeVoiceLike (sampleRate, 9600));
        // An ASSERT, because if rendering left the memory unchanged the reset check below would
        // prove nothing; a failure here stops the test.
        ASSERT_NE (Inspect::memoryOf (*used, c.stage), afterConstruction) << c.name;
        used->prepareToPlay (sampleRate, 512);
        EXPECT_EQ (Inspect::memoryOf (*used, c.stage), afterConstruction) << c.name;
    }
}
