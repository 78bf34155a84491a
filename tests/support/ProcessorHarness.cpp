/*
 * Test helpers around the processor: makeProcessor returns an instance that is already prepared,
 * and setParameter and getParameter work in each parameter's plain units through the tree entry
 * that parameterTable names. render feeds a buffer through processBlock in fixed-size slices, with
 * MIDI moved to block-relative positions. The remaining functions build test signals or measure
 * and compare buffers.
 */
#include "ProcessorHarness.h"

#include <cmath>
#include <cstring>
#include <random>

// Any channel count other than 1 gets stereo, so 3 becomes stereo. The layout is set before
// prepareToPlay so that preparation sees the final channel count.
std::unique_ptr<OrvellaAudioProcessor> makeProcessor (double sampleRate, int blockSize, int numChannels)
{
    auto processor = std::make_unique<OrvellaAudioProcessor>();
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor->setBusesLayout (layout);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

juce::RangedAudioParameter& parameterObject (OrvellaAudioProcessor& processor, Param::Index index)
{
    // The id is passed with its length, so it need not end in a null character.
    const auto id = parameterTable[(size_t) index].id;
    auto* parameter = processor.getParameterTree().getParameter (juce::String (id.data(), id.size()));
    jassert (parameter != nullptr);
    return *parameter;
}

void setParameter (OrvellaAudioProcessor& processor, Param::Index index, float value)
{
    auto& parameter = parameterObject (processor, index);
    // convertTo0to1 maps the plain value through the parameter's range and clamps it to 0..1. For
    // a choice of three entries, index 2 becomes 1.0.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

float getParameter (OrvellaAudioProcessor& processor, Param::Index index)
{
    const auto id = parameterTable[(size_t) index].id;
    // The raw value is the plain, unnormalised one, so what setParameter wrote comes back in the
    // same units.
    return processor.getParameterTree().getRawParameterValue (juce::String (id.data(), id.size()))->load();
}

void switchEffectsOff (OrvellaAudioProcessor& processor)
{
    setParameter (processor, Param::alterMix, 0.0f);
    for (auto index :
         { Param::toneOn, Param::vocalCompOn, Param::deEsserOn, Param::deEsserListen, Param::echoOn, Param::reverbOn })
        setParameter (processor, index, 0.0f);
}

juce::AudioBuffer<float> render (OrvellaAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    return render (processor, input, juce::MidiBuffer(), blockSize);
}

juce::AudioBuffer<float> render (OrvellaAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                 const juce::MidiBuffer& midi, int blockSize)
{
    // Processing runs in place on a copy, so the caller's input stays untouched.
    juce::AudioBuffer<float> output (input);
    const int numChannels = output.getNumChannels();
    juce::MidiBuffer blockMidi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, output.getNumSamples() - start);
        // The view points into output's channels at offset start without copying. A last partial
        // block is shorter: 1000 samples at 512 give blocks of 512 and 488.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), numChannels, start, length);
        blockMidi.clear();
        // Events in [start, start + length) are shifted by -start. With blockSize 512, an event at
        // sample 600 lands at 88 in the second block. Clearing first keeps earlier blocks' events
        // out.
        blockMidi.addEvents (midi, start, length, -start);
        processor.processBlock (view, blockMidi);
    }
    return output;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    // A position is always returned; only the tempo is left out when bpm is empty.
    if (bpm)
        info.setBpm (*bpm);
    return info;
}

juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude,
                                   int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Every channel gets the same sine, starting at phase 0 on sample 0.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (
                ch, i,
                amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> makeConstant (float value, int numSamples, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);
    return buffer;
}

juce::AudioBuffer<float> makeImpulse (int numSamples, int position, float amplitude, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The AudioBuffer constructor leaves samples undefined, so this buffer is cleared first.
    // makeSine and makeNoise write every sample instead.
    buffer.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.setSample (ch, position, amplitude);
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int numSamples, unsigned seed, float amplitude, int numChannels)
{
    // With one standard library, a fixed seed repeats the same noise on every run. The channels
    // draw in turn from one generator, so they hold different noise.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, distribution (generator));
    return buffer;
}

int firstNonZero (const juce::AudioBuffer<float>& buffer, int channel)
{
    // The comparison is exact, so -0.0f counts as zero.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    if (end < 0)
        end = buffer.getNumSamples();
    float peak = 0.0f;
    for (int i = start; i < end; ++i)
        peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
    return peak;
}

float rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    if (end < 0)
        end = buffer.getNumSamples();
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    // An empty range returns 0 rather than dividing by zero; a constant 0.5 gives 0.5.
    return end > start ? (float) std::sqrt (sum / (end - start)) : 0.0f;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // memcmp compares bits, so 0.0f and -0.0f differ and NaNs with identical bits match, which ==
    // would not give.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) !=
            0)
            return false;
    return true;
}
