#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <string_view>

// The 58 parameters in host order. Each enumerator is spelt exactly like the parameter's ID,
// so an index and an ID are typed once and can never drift apart.
namespace Param
{
enum Index : int
{
    pitch,
    formant,
    pitchCorrectOn,
    pitchCorrectAmount,
    pitchCorrectRetuneSpeed,
    pitchCorrectHumanize,
    pitchCorrectTolerance,
    pitchCorrectVibratoPreserve,
    pitchCorrectKey,
    pitchCorrectScale,
    hardTune,
    robot,
    drive,
    air,
    airDetail,
    airMix,
    airSmooth,
    airOn,
    alterMix,
    alterOn,
    echoTime,
    echoFeedback,
    echoStyle,
    echoStereo,
    echoLowCut,
    echoHighCut,
    echoSaturation,
    echoMix,
    echoSyncOn,
    echoSyncDivision,
    echoDucking,
    echoOn,
    reverbType,
    reverbPreDelay,
    reverbDecay,
    reverbSize,
    reverbDamp,
    reverbLowCut,
    reverbMix,
    reverbOn,
    deEsserFreq,
    deEsserThreshold,
    deEsserAmount,
    deEsserMix,
    deEsserOn,
    deEsserListen,
    vocalCompThreshold,
    vocalCompRatio,
    vocalCompAttack,
    vocalCompRelease,
    vocalCompMix,
    vocalCompOn,
    toneHighPass,
    toneBody,
    tonePresence,
    toneOn,
    inputGain,
    outputGain,
    count
};
} // namespace Param

constexpr int numParameters = Param::count;

enum class ParameterKind
{
    continuous,
    choice,
    toggle
};

// How a continuous parameter's value reads as text.
enum class TextFormat
{
    fixed1,    // one decimal and a suffix: "-20.0 dB"
    integer,   // rounded half to even and a suffix: "35%"
    fixed2,    // two decimals and a suffix: "2.40:1"
    time,      // seconds: "250 ms" below one second, "1.00 s" from there
    frequency, // hertz: "6.5 kHz" from 1000 Hz, "100 Hz" below
    none
};

struct ParameterSpec
{
    std::string_view id;
    std::string_view name;
    ParameterKind kind;
    float minimum, maximum, step, skew;
    float defaultValue; // in the parameter's own units; the choice index; 0 or 1 for a switch
    TextFormat format;
    std::string_view suffix;
};

extern const std::array<ParameterSpec, numParameters> parameterSpecs;

// The choice names of a choice parameter, empty for the others.
juce::StringArray choiceNamesFor (int parameterIndex);

// The text that the host and the editor show for a continuous parameter's value.
juce::String formatParameterValue (TextFormat format, std::string_view suffix, float value);
