#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstddef>
#include <string_view>

// What a parameter's value means, and so how its smoothed control moves.
enum class ParameterKind
{
    plain,       // continuous, in its own units (semitones, hertz, seconds, dB levels...)
    fraction,    // continuous 0-100 %, moves as 0-1
    decibelGain, // continuous gain in dB, moves as the linear factor
    toggle,      // a switch: 0 or 1
    choice       // an index into its choice names
};

constexpr bool isContinuous (ParameterKind kind) noexcept
{
    return kind == ParameterKind::plain || kind == ParameterKind::fraction || kind == ParameterKind::decibelGain;
}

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

// The names of a choice parameter's choices, in index order.
namespace ChoiceNames
{
inline constexpr std::array<std::string_view, 13> key { "C", "C#", "D", "D#", "E", "F",   "F#",
                                                        "G", "G#", "A", "A#", "B", "Auto" };
inline constexpr std::array<std::string_view, 4> scale { "Chromatic", "Major", "Minor", "Auto" };
inline constexpr std::array<std::string_view, 7> echoStyle { "Studio Tape", "Plex",    "Space",      "Cheap Tape",
                                                             "Memory",      "Ambient", "Transmitter" };
inline constexpr std::array<std::string_view, 3> echoStereo { "Normal", "Wide", "Ping-Pong" };
inline constexpr std::array<std::string_view, 7> syncDivision { "Free (ms)", "1/16",       "1/8", "1/4",
                                                                "1/2",       "Dotted 1/2", "1/1" };
inline constexpr std::array<std::string_view, 3> reverbType { "Room", "Plate", "Hall" };
} // namespace ChoiceNames

struct ParameterInfo
{
    std::string_view id;
    std::string_view name;
    ParameterKind kind;
    float minimum, maximum, step, skew;
    float defaultValue; // in the parameter's own units; the choice index; 0 or 1 for a switch
    TextFormat format;
    std::string_view suffix;
    const std::string_view* choiceNames; // choices only: numChoices names, else nullptr
    int numChoices;

    constexpr ParameterInfo withId (std::string_view parameterId) const noexcept
    {
        auto copy = *this;
        copy.id = parameterId;
        return copy;
    }
};

// The rows the parameter list below is written with.
namespace ParameterRows
{
constexpr ParameterInfo plain (std::string_view name, float minimum, float maximum, float step, float skew,
                               float defaultValue, TextFormat format, std::string_view suffix)
{
    return { {}, name, ParameterKind::plain, minimum, maximum, step, skew, defaultValue, format, suffix, nullptr, 0 };
}

constexpr ParameterInfo percent (std::string_view name, float defaultValue)
{
    return { {},   name,         ParameterKind::fraction, 0.0f, 100.0f,  0.1f,
             1.0f, defaultValue, TextFormat::integer,     "%",  nullptr, 0 };
}

constexpr ParameterInfo gain (std::string_view name)
{
    return { {},   name, ParameterKind::decibelGain, -24.0f, 24.0f,   0.1f,
             1.0f, 0.0f, TextFormat::fixed1,         " dB",  nullptr, 0 };
}

constexpr ParameterInfo toggle (std::string_view name, bool on)
{
    return {
        {}, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, on ? 1.0f : 0.0f, TextFormat::none, "", nullptr, 0
    };
}

template <size_t numNames>
constexpr ParameterInfo choice (std::string_view name, const std::array<std::string_view, numNames>& names,
                                int defaultIndex)
{
    return { {},
             name,
             ParameterKind::choice,
             0.0f,
             (float) (numNames - 1),
             1.0f,
             1.0f,
             (float) defaultIndex,
             TextFormat::none,
             "",
             names.data(),
             (int) numNames };
}
} // namespace ParameterRows

// The 58 parameters in host order, each written once: the first column is both the parameter's
// ID and the name of its Param enumerator, so the two cannot drift apart.
// clang-format off
#define ORVELLA_PARAMETERS(X) \
    X (pitch,                       plain ("Pitch", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, TextFormat::fixed1, " st")) \
    X (formant,                     plain ("Formant", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, TextFormat::fixed1, " st")) \
    X (pitchCorrectOn,              toggle ("Pitch Correct", false)) \
    X (pitchCorrectAmount,          percent ("Pitch Correct Amount", 35.0f)) \
    X (pitchCorrectRetuneSpeed,     percent ("Pitch Retune Speed", 45.0f)) \
    X (pitchCorrectHumanize,        percent ("Pitch Humanize", 35.0f)) \
    X (pitchCorrectTolerance,       plain ("Pitch Tolerance", 0.0f, 100.0f, 0.1f, 1.0f, 18.0f, TextFormat::integer, " ct")) \
    X (pitchCorrectVibratoPreserve, percent ("Pitch Vibrato Preserve", 45.0f)) \
    X (pitchCorrectKey,             choice ("Pitch Key", ChoiceNames::key, 12)) \
    X (pitchCorrectScale,           choice ("Pitch Scale", ChoiceNames::scale, 3)) \
    X (hardTune,                    percent ("Hard Tune", 0.0f)) \
    X (robot,                       percent ("Robot", 0.0f)) \
    X (drive,                       percent ("Drive", 0.0f)) \
    X (air,                         percent ("Air", 0.0f)) \
    X (airDetail,                   percent ("Air Detail", 50.0f)) \
    X (airMix,                      percent ("Air Mix", 100.0f)) \
    X (airSmooth,                   percent ("Air Smooth", 35.0f)) \
    X (airOn,                       toggle ("Air On", true)) \
    X (alterMix,                    percent ("Alter Mix", 100.0f)) \
    X (alterOn,                     toggle ("Alter On", true)) \
    X (echoTime,                    plain ("Echo Time", 0.01f, 2.0f, 0.001f, 0.4f, 0.25f, TextFormat::time, "")) \
    X (echoFeedback,                percent ("Echo Feedback", 30.0f)) \
    X (echoStyle,                   choice ("Echo Style", ChoiceNames::echoStyle, 0)) \
    X (echoStereo,                  choice ("Stereo Mode", ChoiceNames::echoStereo, 0)) \
    X (echoLowCut,                  plain ("Echo Low Cut", 20.0f, 2000.0f, 1.0f, 0.3f, 100.0f, TextFormat::integer, " Hz")) \
    X (echoHighCut,                 plain ("Echo High Cut", 1000.0f, 20000.0f, 1.0f, 0.3f, 8000.0f, TextFormat::frequency, "")) \
    X (echoSaturation,              percent ("Echo Saturation", 0.0f)) \
    X (echoMix,                     percent ("Echo Mix", 30.0f)) \
    X (echoSyncOn,                  toggle ("Echo Sync", false)) \
    X (echoSyncDivision,            choice ("Echo Sync Division", ChoiceNames::syncDivision, 0)) \
    X (echoDucking,                 percent ("Echo Ducking", 0.0f)) \
    X (echoOn,                      toggle ("Echo On", true)) \
    X (reverbType,                  choice ("Reverb Type", ChoiceNames::reverbType, 1)) \
    X (reverbPreDelay,              plain ("Reverb Pre-Delay", 0.0f, 120.0f, 0.1f, 1.0f, 20.0f, TextFormat::integer, " ms")) \
    X (reverbDecay,                 plain ("Reverb Decay", 0.2f, 12.0f, 0.01f, 0.4f, 2.2f, TextFormat::fixed2, " s")) \
    X (reverbSize,                  percent ("Reverb Size", 55.0f)) \
    X (reverbDamp,                  percent ("Reverb Damp", 45.0f)) \
    X (reverbLowCut,                plain ("Reverb Low Cut", 20.0f, 1200.0f, 1.0f, 0.35f, 180.0f, TextFormat::integer, " Hz")) \
    X (reverbMix,                   percent ("Reverb Mix", 18.0f)) \
    X (reverbOn,                    toggle ("Reverb On", true)) \
    X (deEsserFreq,                 plain ("De-Esser Frequency", 2500.0f, 12000.0f, 1.0f, 0.33f, 6500.0f, TextFormat::frequency, "")) \
    X (deEsserThreshold,            plain ("De-Esser Threshold", -40.0f, 0.0f, 0.1f, 1.0f, -20.0f, TextFormat::fixed1, " dB")) \
    X (deEsserAmount,               percent ("De-Esser Amount", 50.0f)) \
    X (deEsserMix,                  percent ("De-Esser Mix", 100.0f)) \
    X (deEsserOn,                   toggle ("De-Esser On", true)) \
    X (deEsserListen,               toggle ("De-Esser Listen", false)) \
    X (vocalCompThreshold,          plain ("Vocal Comp Threshold", -48.0f, 0.0f, 0.1f, 1.0f, -18.0f, TextFormat::fixed1, " dB")) \
    X (vocalCompRatio,              plain ("Vocal Comp Ratio", 1.0f, 12.0f, 0.01f, 0.45f, 2.4f, TextFormat::fixed2, ":1")) \
    X (vocalCompAttack,             plain ("Vocal Comp Attack", 0.5f, 120.0f, 0.1f, 0.4f, 14.0f, TextFormat::fixed1, " ms")) \
    X (vocalCompRelease,            plain ("Vocal Comp Release", 5.0f, 600.0f, 0.1f, 0.4f, 120.0f, TextFormat::fixed1, " ms")) \
    X (vocalCompMix,                percent ("Vocal Comp Mix", 65.0f)) \
    X (vocalCompOn,                 toggle ("Vocal Comp On", true)) \
    X (toneHighPass,                plain ("Tone High Pass", 20.0f, 300.0f, 1.0f, 0.5f, 70.0f, TextFormat::integer, " Hz")) \
    X (toneBody,                    plain ("Tone Body", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, TextFormat::fixed1, " dB")) \
    X (tonePresence,                plain ("Tone Presence", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, TextFormat::fixed1, " dB")) \
    X (toneOn,                      toggle ("Tone On", true)) \
    X (inputGain,                   gain ("Input")) \
    X (outputGain,                  gain ("Output"))
// clang-format on

namespace Param
{
#define ORVELLA_PARAMETER_ENUMERATOR(identifier, row) identifier,
enum Index : int
{
    ORVELLA_PARAMETERS (ORVELLA_PARAMETER_ENUMERATOR) count
};
#undef ORVELLA_PARAMETER_ENUMERATOR
} // namespace Param

constexpr int numParameters = Param::count;

// Indexed by Param::Index.
#define ORVELLA_PARAMETER_ROW(identifier, row) ParameterRows::row.withId (#identifier),
inline constexpr std::array<ParameterInfo, numParameters> parameterTable { { ORVELLA_PARAMETERS (
    ORVELLA_PARAMETER_ROW) } };
#undef ORVELLA_PARAMETER_ROW

// The choice names of a choice parameter, empty for the others.
juce::StringArray choiceNamesFor (int parameterIndex);

// The text that the host and the editor show for a continuous parameter's value.
juce::String formatParameterValue (TextFormat format, std::string_view suffix, float value);
