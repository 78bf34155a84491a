#pragma once

#include "ParameterLayout.h"

#include <array>

// One learn slot: the parameter a bound controller drives and the straight line that maps the
// controller position x (value / 127, at most 1) onto the parameter's own units: scale * x + offset,
// which runs over the parameter's whole range. Switches and choices receive the unrounded line;
// the per-block read turns them into a state.
struct MidiLearnSlot
{
    Param::Index parameter;
    float scale;  // the range's width, maximum - minimum
    float offset; // its minimum
};

constexpr MidiLearnSlot learnSlotFor (Param::Index parameter)
{
    const auto& info = parameterTable[(size_t) parameter];
    return { parameter, info.maximum - info.minimum, info.minimum };
}

constexpr int numMidiLearnSlots = 58;

// Slot numbers are fixed: the editor's learn rows refer to them.
inline constexpr std::array<MidiLearnSlot, numMidiLearnSlots> midiLearnSlots { {
    learnSlotFor (Param::pitch), // 0
    learnSlotFor (Param::pitchCorrectAmount),
    learnSlotFor (Param::formant),
    learnSlotFor (Param::hardTune),
    learnSlotFor (Param::robot),
    learnSlotFor (Param::drive), // 5
    learnSlotFor (Param::air),
    learnSlotFor (Param::airDetail),
    learnSlotFor (Param::alterMix),
    learnSlotFor (Param::echoTime),
    learnSlotFor (Param::echoFeedback), // 10
    learnSlotFor (Param::echoLowCut),
    learnSlotFor (Param::echoHighCut),
    learnSlotFor (Param::echoSaturation),
    learnSlotFor (Param::echoMix),
    learnSlotFor (Param::reverbPreDelay), // 15
    learnSlotFor (Param::reverbDecay),
    learnSlotFor (Param::reverbSize),
    learnSlotFor (Param::reverbDamp),
    learnSlotFor (Param::reverbLowCut),
    learnSlotFor (Param::reverbMix), // 20
    learnSlotFor (Param::outputGain),
    learnSlotFor (Param::pitchCorrectRetuneSpeed),
    learnSlotFor (Param::pitchCorrectTolerance),
    learnSlotFor (Param::pitchCorrectHumanize),
    learnSlotFor (Param::pitchCorrectVibratoPreserve), // 25
    learnSlotFor (Param::airMix),
    learnSlotFor (Param::airSmooth),
    learnSlotFor (Param::toneHighPass),
    learnSlotFor (Param::toneBody),
    learnSlotFor (Param::tonePresence), // 30
    learnSlotFor (Param::vocalCompThreshold),
    learnSlotFor (Param::vocalCompRatio),
    learnSlotFor (Param::vocalCompMix),
    learnSlotFor (Param::vocalCompAttack),
    learnSlotFor (Param::vocalCompRelease), // 35
    learnSlotFor (Param::echoDucking),
    learnSlotFor (Param::deEsserFreq),
    learnSlotFor (Param::deEsserThreshold),
    learnSlotFor (Param::deEsserAmount),
    learnSlotFor (Param::deEsserMix), // 40
    learnSlotFor (Param::inputGain),
    learnSlotFor (Param::pitchCorrectOn),
    learnSlotFor (Param::pitchCorrectKey),
    learnSlotFor (Param::pitchCorrectScale),
    learnSlotFor (Param::alterOn), // 45
    learnSlotFor (Param::airOn),
    learnSlotFor (Param::toneOn),
    learnSlotFor (Param::vocalCompOn),
    learnSlotFor (Param::echoStyle),
    learnSlotFor (Param::echoStereo), // 50
    learnSlotFor (Param::echoSyncOn),
    learnSlotFor (Param::echoSyncDivision),
    learnSlotFor (Param::echoOn),
    learnSlotFor (Param::reverbType),
    learnSlotFor (Param::reverbOn), // 55
    learnSlotFor (Param::deEsserOn),
    learnSlotFor (Param::deEsserListen),
} };
