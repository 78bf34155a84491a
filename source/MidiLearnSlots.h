#pragma once

#include "ParameterLayout.h"

#include <array>

// One learn slot: the parameter a bound controller drives and the straight line that maps the
// controller position x (value / 127, at most 1) onto the parameter's own units: scale * x + offset.
// Switches and choices receive the unrounded line; the per-block read turns them into a state.
struct MidiLearnSlot
{
    Param::Index parameter;
    float scale;
    float offset;
};

constexpr int numMidiLearnSlots = 58;

// Slot numbers are fixed: the editor's learn rows refer to them.
inline constexpr std::array<MidiLearnSlot, numMidiLearnSlots> midiLearnSlots { {
    { Param::pitch, 48.0f, -24.0f }, // 0
    { Param::pitchCorrectAmount, 100.0f, 0.0f },
    { Param::formant, 48.0f, -24.0f },
    { Param::hardTune, 100.0f, 0.0f },
    { Param::robot, 100.0f, 0.0f },
    { Param::drive, 100.0f, 0.0f }, // 5
    { Param::air, 100.0f, 0.0f },
    { Param::airDetail, 100.0f, 0.0f },
    { Param::alterMix, 100.0f, 0.0f },
    { Param::echoTime, 1.99f, 0.01f },
    { Param::echoFeedback, 100.0f, 0.0f }, // 10
    { Param::echoLowCut, 1980.0f, 20.0f },
    { Param::echoHighCut, 19000.0f, 1000.0f },
    { Param::echoSaturation, 100.0f, 0.0f },
    { Param::echoMix, 100.0f, 0.0f },
    { Param::reverbPreDelay, 120.0f, 0.0f }, // 15
    { Param::reverbDecay, 11.8f, 0.2f },
    { Param::reverbSize, 100.0f, 0.0f },
    { Param::reverbDamp, 100.0f, 0.0f },
    { Param::reverbLowCut, 1180.0f, 20.0f },
    { Param::reverbMix, 100.0f, 0.0f }, // 20
    { Param::outputGain, 48.0f, -24.0f },
    { Param::pitchCorrectRetuneSpeed, 100.0f, 0.0f },
    { Param::pitchCorrectTolerance, 100.0f, 0.0f },
    { Param::pitchCorrectHumanize, 100.0f, 0.0f },
    { Param::pitchCorrectVibratoPreserve, 100.0f, 0.0f }, // 25
    { Param::airMix, 100.0f, 0.0f },
    { Param::airSmooth, 100.0f, 0.0f },
    { Param::toneHighPass, 280.0f, 20.0f },
    { Param::toneBody, 24.0f, -12.0f },
    { Param::tonePresence, 24.0f, -12.0f }, // 30
    { Param::vocalCompThreshold, 48.0f, -48.0f },
    { Param::vocalCompRatio, 11.0f, 1.0f },
    { Param::vocalCompMix, 100.0f, 0.0f },
    { Param::vocalCompAttack, 119.5f, 0.5f },
    { Param::vocalCompRelease, 595.0f, 5.0f }, // 35
    { Param::echoDucking, 100.0f, 0.0f },
    { Param::deEsserFreq, 9500.0f, 2500.0f },
    { Param::deEsserThreshold, 40.0f, -40.0f },
    { Param::deEsserAmount, 100.0f, 0.0f },
    { Param::deEsserMix, 100.0f, 0.0f }, // 40
    { Param::inputGain, 48.0f, -24.0f },
    { Param::pitchCorrectOn, 1.0f, 0.0f },
    { Param::pitchCorrectKey, 12.0f, 0.0f },
    { Param::pitchCorrectScale, 3.0f, 0.0f },
    { Param::alterOn, 1.0f, 0.0f }, // 45
    { Param::airOn, 1.0f, 0.0f },
    { Param::toneOn, 1.0f, 0.0f },
    { Param::vocalCompOn, 1.0f, 0.0f },
    { Param::echoStyle, 6.0f, 0.0f },
    { Param::echoStereo, 2.0f, 0.0f }, // 50
    { Param::echoSyncOn, 1.0f, 0.0f },
    { Param::echoSyncDivision, 6.0f, 0.0f },
    { Param::echoOn, 1.0f, 0.0f },
    { Param::reverbType, 2.0f, 0.0f },
    { Param::reverbOn, 1.0f, 0.0f }, // 55
    { Param::deEsserOn, 1.0f, 0.0f },
    { Param::deEsserListen, 1.0f, 0.0f },
} };
