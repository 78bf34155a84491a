#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "dsp/SameBits.h"

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace
{
// A parameter's raw value in the units its smoothed control moves in.
float smoothingTargetFor (int index, float raw) noexcept
{
    switch (parameterTable[(size_t) index].kind)
    {
        case ParameterKind::decibelGain:
            return std::pow (10.0f, raw / 20.0f);
        case ParameterKind::toggle:
            return raw > 0.5f ? 1.0f : 0.0f;
        case ParameterKind::fraction:
            return raw / 100.0f;
        case ParameterKind::plain:
        case ParameterKind::choice:
            break;
    }
    return raw;
}

// What a parameter reads when its ID is missing from the tree.
float fallbackValueFor (int index) noexcept
{
    const auto& info = parameterTable[(size_t) index];
    if (info.kind == ParameterKind::toggle)
        return 0.0f;
    if (info.kind == ParameterKind::choice)
        return index == Param::reverbType ? (float) ReverbType::plate : 0.0f;
    return info.defaultValue;
}
} // namespace

OrvellaAudioProcessor::OrvellaAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        fallbackValues[(size_t) i] = fallbackValueFor (i);
        auto* cell = parameters.getRawParameterValue (juce::String (info.id.data(), info.id.size()));
        rawValues[(size_t) i] = cell != nullptr ? cell : &fallbackValues[(size_t) i];
        smoothed[(size_t) i] = smoothingTargetFor (i, info.defaultValue);
        smoothedTarget[(size_t) i] = smoothed[(size_t) i];
    }

    for (auto& slot : midiLearnCC)
        slot = -1;
}

OrvellaAudioProcessor::~OrvellaAudioProcessor() = default;

bool OrvellaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void OrvellaAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    maximumBlockSize = maximumExpectedSamplesPerBlock;

    resetStageMemories();
    readParameters();
    setSmoothedControlsToTargets();

    midiTargetNote = -1;
    echoLfoSlow = 0.0f;
    echoLfoFast = 0.0f;
}

void OrvellaAudioProcessor::resetStageMemories() noexcept
{
    gainStaging.reset();
    pitchShiftMemory.reset();
    formantMemory.reset();
    trackerMemory.reset();
    correctionMemory.reset();
    robotMemory.reset();
    driveMemory.reset();
    airMemory.reset();
    toneMemory.reset();
    compressorMemory.reset();
    deEsserMemory.reset();
    echoMemory.reset();
    reverbMemory.reset();
}

// Everything that carries signal, including what prepareToPlay keeps (the echo's style memories),
// so that not one non-finite value survives. The meter holds, the smoothed controls and the MIDI
// state carry on.
void OrvellaAudioProcessor::clearSignalMemories() noexcept
{
    const auto levels = std::make_pair (gainStaging.inputLevelHold, gainStaging.outputLevelHold);
    const auto peaks = std::make_pair (gainStaging.blockInputPeak, gainStaging.blockOutputPeak);
    resetStageMemories();
    std::tie (gainStaging.inputLevelHold, gainStaging.outputLevelHold) = levels;
    std::tie (gainStaging.blockInputPeak, gainStaging.blockOutputPeak) = peaks;
    echoMemory.echoAmbientSmoother = {};
    echoMemory.echoTransmitterHighPass = {};
    echoMemory.echoTransmitterLowpass = {};
}

void OrvellaAudioProcessor::readParameters() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        smoothedTarget[(size_t) i] = smoothingTargetFor (i, rawValues[(size_t) i]->load());

    const auto raw = [this] (int index) { return rawValues[(size_t) index]->load(); };
    block.keyIndex = juce::roundToInt (raw (Param::pitchCorrectKey));
    block.scaleIndex = juce::roundToInt (raw (Param::pitchCorrectScale));
    block.echoStyle = (int) raw (Param::echoStyle);
    block.echoStereo = (int) raw (Param::echoStereo);
    block.reverbType = (int) raw (Param::reverbType);
    block.deEsserListen = raw (Param::deEsserListen) > 0.5f;

    block.sampleRate = (float) currentSampleRate;
    block.smoothingCoefficient = std::exp (-1.0f / (0.02f * block.sampleRate));
    block.dcPole = 1.0f - 20.0f / block.sampleRate;
    echoLfoSlowIncrement = 0.5f / block.sampleRate;
    echoLfoFastIncrement = 5.0f / block.sampleRate;
    readTempo();
}

void OrvellaAudioProcessor::readTempo() noexcept
{
    double bpm = 120.0;
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto hostBpm = position->getBpm())
                bpm = std::isnan (*hostBpm) ? 120.0 : *hostBpm; // a tempo that is no number is none

    bpm = std::min (bpm, 260.0);
    block.secondsPerBeat = bpm < 30.0 ? 2.0f : (float) (60.0 / bpm);
}

void OrvellaAudioProcessor::setSmoothedControlsToTargets() noexcept { smoothed = smoothedTarget; }

void OrvellaAudioProcessor::advance (SharedPhases& phases) const noexcept
{
    phases.slow += echoLfoSlowIncrement;
    if (phases.slow >= 1.0f)
        phases.slow -= 1.0f;
    phases.fast += echoLfoFastIncrement;
    if (phases.fast >= 1.0f)
        phases.fast -= 1.0f;
}

void OrvellaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numChannels == 0 || numSamples == 0)
        return;

    handleMidi (midiMessages);
    readParameters();

    gainStaging.blockInputPeak = 0.0f;
    gainStaging.blockOutputPeak = 0.0f;

    const int processedChannels = std::min (numChannels, 2);
    float* const* channels = buffer.getArrayOfWritePointers();

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        chunk.length = std::min (chunkLength, numSamples - start);
        chunk.numChannels = processedChannels;
        for (int ch = 0; ch < processedChannels; ++ch)
            std::copy_n (channels[ch] + start, chunk.length, chunk.signal[(size_t) ch].begin());

        advanceControlsOverChunk();
        processChunk();

        for (int ch = 0; ch < processedChannels; ++ch)
            std::copy_n (chunk.signal[(size_t) ch].begin(), chunk.length, channels[ch] + start);
    }

    publishLevels (numSamples);
}

// Each frame's controls are one smoothing step on from the frame before: the same arithmetic as
// advancing the running controls sample by sample, written straight into the chunk's rows. A control
// whose next step gives back its own bits stays at that value for good (the step depends only on the
// value, its target and the smoothing coefficient); its rows are filled once and not touched again
// while it holds, and only the controls still moving are stepped frame by frame.
void OrvellaAudioProcessor::advanceControlsOverChunk() noexcept
{
    const float c = block.smoothingCoefficient;
    const float oneMinusC = 1.0f - c;

    numMovingControls = 0;
    for (int k = 0; k < numParameters; ++k)
    {
        const auto index = (size_t) k;
        const float value = smoothed[index];
        if (sameBits (c * value + oneMinusC * smoothedTarget[index], value))
        {
            if (! chunkHeld[index] || ! sameBits (chunkControls[0].smoothed[index], value))
                for (auto& f : chunkControls)
                    f.smoothed[index] = value;
            chunkHeld[index] = true;
        }
        else
        {
            chunkHeld[index] = false;
            movingControls[(size_t) numMovingControls++] = k;
        }
    }

    if (numMovingControls > 0)
        for (int i = 0; i < chunk.length; ++i)
        {
            auto& f = chunkControls[(size_t) i];
            for (int j = 0; j < numMovingControls; ++j)
            {
                const auto index = (size_t) movingControls[(size_t) j];
                smoothed[index] = c * smoothed[index] + oneMinusC * smoothedTarget[index];
                f.smoothed[index] = smoothed[index];
            }
        }

    // The phases run in locals: the rows' stores cannot then make the compiler reload them.
    SharedPhases phases { echoLfoSlow, echoLfoFast };
    for (int i = 0; i < chunk.length; ++i)
    {
        advance (phases);
        auto& f = chunkControls[(size_t) i];
        f.echoLfoSlow = phases.slow;
        f.echoLfoFast = phases.fast;
    }
    echoLfoSlow = phases.slow;
    echoLfoFast = phases.fast;
}

template <typename Stage>
void OrvellaAudioProcessor::forEachFrame (Stage&& stage) noexcept
{
    for (int i = 0; i < chunk.length; ++i)
    {
        enterFrame (i);
        for (int ch = 0; ch < chunk.numChannels; ++ch)
            stage (chunk.signal[(size_t) ch][(size_t) i], ch);
    }
}

bool OrvellaAudioProcessor::chunkIsSilent() const noexcept
{
    // Sound shows at once in the first sample, nearly always; otherwise all the bits of the chunk
    // are ORed together without an early exit, which vectorises.
    if (chunk.length > 0 && ! sameBits (chunk.signal[0][0], 0.0f))
        return false;
    std::uint32_t bits = 0;
    for (int ch = 0; ch < chunk.numChannels; ++ch)
    {
        const float* const x = chunk.signal[(size_t) ch].data();
        for (int i = 0; i < chunk.length; ++i)
        {
            std::uint32_t b;
            std::memcpy (&b, x + i, sizeof (b));
            bits |= b;
        }
    }
    return bits == 0;
}

// The fixed chain over one chunk.
void OrvellaAudioProcessor::processChunk() noexcept
{
    stagesAtRest = 0;
    applyInputGain();
    processPitchShift();
    processFormant();
    processPitchCorrection();
    processRobot();
    processDrive();
    processAir();
    processAlter();
    processTone();
    processVocalCompressor();
    processDeEsser();
    processEcho();
    processReverb();
    applyOutputGain();
}

juce::AudioProcessorEditor* OrvellaAudioProcessor::createEditor() { return new OrvellaAudioProcessorEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrvellaAudioProcessor(); }
