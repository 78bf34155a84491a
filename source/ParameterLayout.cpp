#include "ParameterLayout.h"
#include "PluginProcessor.h"

namespace
{
using K = ParameterKind;
using F = TextFormat;

constexpr ParameterSpec percent (std::string_view id, std::string_view name, float defaultValue)
{
    return { id, name, K::continuous, 0.0f, 100.0f, 0.1f, 1.0f, defaultValue, F::integer, "%" };
}

constexpr ParameterSpec toggle (std::string_view id, std::string_view name, bool on)
{
    return { id, name, K::toggle, 0.0f, 1.0f, 1.0f, 1.0f, on ? 1.0f : 0.0f, F::none, "" };
}

constexpr ParameterSpec choice (std::string_view id, std::string_view name, int numChoices, int defaultIndex)
{
    return { id, name, K::choice, 0.0f, (float) (numChoices - 1), 1.0f, 1.0f, (float) defaultIndex, F::none, "" };
}
} // namespace

const std::array<ParameterSpec, numParameters> parameterSpecs { {
    { "pitch", "Pitch", K::continuous, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, F::fixed1, " st" },
    { "formant", "Formant", K::continuous, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, F::fixed1, " st" },
    toggle ("pitchCorrectOn", "Pitch Correct", false),
    percent ("pitchCorrectAmount", "Pitch Correct Amount", 35.0f),
    percent ("pitchCorrectRetuneSpeed", "Pitch Retune Speed", 45.0f),
    percent ("pitchCorrectHumanize", "Pitch Humanize", 35.0f),
    { "pitchCorrectTolerance", "Pitch Tolerance", K::continuous, 0.0f, 100.0f, 0.1f, 1.0f, 18.0f, F::integer, " ct" },
    percent ("pitchCorrectVibratoPreserve", "Pitch Vibrato Preserve", 45.0f),
    choice ("pitchCorrectKey", "Pitch Key", 13, 12),
    choice ("pitchCorrectScale", "Pitch Scale", 4, 3),
    percent ("hardTune", "Hard Tune", 0.0f),
    percent ("robot", "Robot", 0.0f),
    percent ("drive", "Drive", 0.0f),
    percent ("air", "Air", 0.0f),
    percent ("airDetail", "Air Detail", 50.0f),
    percent ("airMix", "Air Mix", 100.0f),
    percent ("airSmooth", "Air Smooth", 35.0f),
    toggle ("airOn", "Air On", true),
    percent ("alterMix", "Alter Mix", 100.0f),
    toggle ("alterOn", "Alter On", true),
    { "echoTime", "Echo Time", K::continuous, 0.01f, 2.0f, 0.001f, 0.4f, 0.25f, F::time, "" },
    percent ("echoFeedback", "Echo Feedback", 30.0f),
    choice ("echoStyle", "Echo Style", 7, 0),
    choice ("echoStereo", "Stereo Mode", 3, 0),
    { "echoLowCut", "Echo Low Cut", K::continuous, 20.0f, 2000.0f, 1.0f, 0.3f, 100.0f, F::integer, " Hz" },
    { "echoHighCut", "Echo High Cut", K::continuous, 1000.0f, 20000.0f, 1.0f, 0.3f, 8000.0f, F::frequency, "" },
    percent ("echoSaturation", "Echo Saturation", 0.0f),
    percent ("echoMix", "Echo Mix", 30.0f),
    toggle ("echoSyncOn", "Echo Sync", false),
    choice ("echoSyncDivision", "Echo Sync Division", 7, 0),
    percent ("echoDucking", "Echo Ducking", 0.0f),
    toggle ("echoOn", "Echo On", true),
    choice ("reverbType", "Reverb Type", 3, 1),
    { "reverbPreDelay", "Reverb Pre-Delay", K::continuous, 0.0f, 120.0f, 0.1f, 1.0f, 20.0f, F::integer, " ms" },
    { "reverbDecay", "Reverb Decay", K::continuous, 0.2f, 12.0f, 0.01f, 0.4f, 2.2f, F::fixed2, " s" },
    percent ("reverbSize", "Reverb Size", 55.0f),
    percent ("reverbDamp", "Reverb Damp", 45.0f),
    { "reverbLowCut", "Reverb Low Cut", K::continuous, 20.0f, 1200.0f, 1.0f, 0.35f, 180.0f, F::integer, " Hz" },
    percent ("reverbMix", "Reverb Mix", 18.0f),
    toggle ("reverbOn", "Reverb On", true),
    { "deEsserFreq", "De-Esser Frequency", K::continuous, 2500.0f, 12000.0f, 1.0f, 0.33f, 6500.0f, F::frequency, "" },
    { "deEsserThreshold", "De-Esser Threshold", K::continuous, -40.0f, 0.0f, 0.1f, 1.0f, -20.0f, F::fixed1, " dB" },
    percent ("deEsserAmount", "De-Esser Amount", 50.0f),
    percent ("deEsserMix", "De-Esser Mix", 100.0f),
    toggle ("deEsserOn", "De-Esser On", true),
    toggle ("deEsserListen", "De-Esser Listen", false),
    { "vocalCompThreshold", "Vocal Comp Threshold", K::continuous, -48.0f, 0.0f, 0.1f, 1.0f, -18.0f, F::fixed1, " dB" },
    { "vocalCompRatio", "Vocal Comp Ratio", K::continuous, 1.0f, 12.0f, 0.01f, 0.45f, 2.4f, F::fixed2, ":1" },
    { "vocalCompAttack", "Vocal Comp Attack", K::continuous, 0.5f, 120.0f, 0.1f, 0.4f, 14.0f, F::fixed1, " ms" },
    { "vocalCompRelease", "Vocal Comp Release", K::continuous, 5.0f, 600.0f, 0.1f, 0.4f, 120.0f, F::fixed1, " ms" },
    percent ("vocalCompMix", "Vocal Comp Mix", 65.0f),
    toggle ("vocalCompOn", "Vocal Comp On", true),
    { "toneHighPass", "Tone High Pass", K::continuous, 20.0f, 300.0f, 1.0f, 0.5f, 70.0f, F::integer, " Hz" },
    { "toneBody", "Tone Body", K::continuous, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, F::fixed1, " dB" },
    { "tonePresence", "Tone Presence", K::continuous, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, F::fixed1, " dB" },
    toggle ("toneOn", "Tone On", true),
    { "inputGain", "Input", K::continuous, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, F::fixed1, " dB" },
    { "outputGain", "Output", K::continuous, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, F::fixed1, " dB" },
} };

juce::StringArray choiceNamesFor (int parameterIndex)
{
    switch (parameterIndex)
    {
        case Param::pitchCorrectKey:
            return { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "Auto" };
        case Param::pitchCorrectScale:
            return { "Chromatic", "Major", "Minor", "Auto" };
        case Param::echoStyle:
            return { "Studio Tape", "Plex", "Space", "Cheap Tape", "Memory", "Ambient", "Transmitter" };
        case Param::echoStereo:
            return { "Normal", "Wide", "Ping-Pong" };
        case Param::echoSyncDivision:
            return { "Free (ms)", "1/16", "1/8", "1/4", "1/2", "Dotted 1/2", "1/1" };
        case Param::reverbType:
            return { "Room", "Plate", "Hall" };
        default:
            return {};
    }
}

juce::String formatParameterValue (TextFormat format, std::string_view suffix, float value)
{
    const auto withSuffix = [suffix] (juce::String text) { return text + juce::String (suffix.data(), suffix.size()); };

    switch (format)
    {
        case TextFormat::fixed1:
            return withSuffix (juce::String ((double) value, 1));
        case TextFormat::integer:
            return withSuffix (juce::String (juce::roundToInt (value)));
        case TextFormat::fixed2:
            return withSuffix (juce::String ((double) value, 2));
        case TextFormat::time:
            if (value < 1.0f)
                return juce::String (juce::roundToInt (value * 1000.0f)) + " ms";
            return juce::String ((double) value, 2) + " s";
        case TextFormat::frequency:
            if (value >= 1000.0f)
                return juce::String ((double) (value / 1000.0f), 1) + " kHz";
            return juce::String (juce::roundToInt (value)) + " Hz";
        case TextFormat::none:
            break;
    }
    return juce::String (value);
}

juce::AudioProcessorValueTreeState::ParameterLayout OrvellaAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterSpecs[(size_t) i];
        const juce::ParameterID id { juce::String (spec.id.data(), spec.id.size()) };
        const juce::String name (spec.name.data(), spec.name.size());

        switch (spec.kind)
        {
            case ParameterKind::continuous:
            {
                const auto format = spec.format;
                const auto suffix = spec.suffix;
                auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                    [format, suffix] (float value, int) { return formatParameterValue (format, suffix, value); });
                parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
                    id, name, juce::NormalisableRange<float> (spec.minimum, spec.maximum, spec.step, spec.skew, false),
                    spec.defaultValue, attributes));
                break;
            }
            case ParameterKind::choice:
                parameters.push_back (std::make_unique<juce::AudioParameterChoice> (id, name, choiceNamesFor (i),
                                                                                    (int) spec.defaultValue));
                break;
            case ParameterKind::toggle:
                parameters.push_back (std::make_unique<juce::AudioParameterBool> (id, name, spec.defaultValue > 0.5f));
                break;
        }
    }

    return { parameters.begin(), parameters.end() };
}
