/*
 * Builds the parameter setups that tests use to isolate stages. switchEveryStageOff zeroes the
 * voice controls on top of switchEffectsOff, and singleStageSettings lists one setting per stage.
 * switchEveryStageOn applies all of those settings, and makeIsolatedProcessor starts from
 * everything off before applying its own values.
 */
#include "StageSettings.h"
#include "ProcessorHarness.h"

void applySetting (OrvellaAudioProcessor& processor, const StageSetting& setting)
{
    // Pairs are applied in order, so a later pair for the same index wins.
    for (const auto& [index, value] : setting.values)
        setParameter (processor, index, value);
}

void switchEveryStageOff (OrvellaAudioProcessor& processor)
{
    switchEffectsOff (processor);
    for (auto index : { Param::pitch, Param::formant, Param::pitchCorrectOn, Param::hardTune, Param::robot,
                        Param::drive, Param::air })
        setParameter (processor, index, 0.0f);
}

const std::vector<StageSetting>& singleStageSettings()
{
    using P = Param::Index;
    // The list is built once, on the first call. The voice-stage entries also set alterMix to 100,
    // since the off state leaves it at 0. Choice parameters take indices, so echoStyle 3 is the
    // fourth choice.
    static const std::vector<StageSetting> settings {
        { "pitch shift", { { P::alterMix, 100.0f }, { P::pitch, 7.0f } } },
        { "formant", { { P::alterMix, 100.0f }, { P::formant, -5.0f } } },
        { "pitch correction",
          { { P::alterMix, 100.0f },
            { P::pitchCorrectOn, 1.0f },
            { P::pitchCorrectScale, 1.0f },
            { P::pitchCorrectKey, 0.0f } } },
        { "robot", { { P::alterMix, 100.0f }, { P::robot, 30.0f } } },
        { "drive", { { P::alterMix, 100.0f }, { P::drive, 60.0f } } },
        { "air", { { P::alterMix, 100.0f }, { P::air, 70.0f } } },
        { "tone", { { P::toneOn, 1.0f }, { P::toneBody, 4.0f }, { P::tonePresence, 3.0f } } },
        { "vocal compressor", { { P::vocalCompOn, 1.0f } } },
        { "de-esser", { { P::deEsserOn, 1.0f } } },
        { "echo",
          { { P::echoOn, 1.0f },
            { P::echoStyle, 3.0f },
            { P::echoStereo, 2.0f },
            { P::echoSaturation, 50.0f },
            { P::echoDucking, 40.0f } } },
        { "reverb", { { P::reverbOn, 1.0f }, { P::reverbType, 2.0f } } },
    };
    return settings;
}

void switchEveryStageOn (OrvellaAudioProcessor& processor)
{
    for (const auto& setting : singleStageSettings())
        applySetting (processor, setting);
    // These three values go beyond what any single-stage entry sets.
    setParameter (processor, Param::hardTune, 40.0f);
    setParameter (processor, Param::echoSyncOn, 1.0f);
    setParameter (processor, Param::echoSyncDivision, 3.0f);
}

std::unique_ptr<OrvellaAudioProcessor> makeIsolatedProcessor (const ParameterValues& values, double sampleRate,
                                                              int blockSize, int numChannels)
{
    auto processor = makeProcessor (sampleRate, blockSize, numChannels);
    switchEveryStageOff (*processor);
    for (const auto& [index, value] : values)
        setParameter (*processor, index, value);
    // makeProcessor has already prepared once; this second prepare comes after the values, so it
    // takes them as its starting state.
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}
