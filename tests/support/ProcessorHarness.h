#pragma once

// Small helpers that keep the tests short: a prepared processor, parameters set in their own
// units, signals, and rendering a buffer through processBlock in blocks of a chosen size.
#include "PluginProcessor.h"
#include "SignalModels.h"

#include <memory>
#include <vector>

// Specialise with a tag type in a test file to reach a private member of the processor.
template <typename Tag>
struct ProcessorInspector;

std::unique_ptr<OrvellaAudioProcessor> makeProcessor (double sampleRate = 48000.0, int blockSize = 512,
                                                      int numChannels = 2);

// Closes an editor as a host does: the processor is told before the editor goes away.
struct EditorCloser
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }
};
using HostedEditor = std::unique_ptr<juce::AudioProcessorEditor, EditorCloser>;

// Sets a parameter as the host would, in the parameter's own units (a choice takes its index).
void setParameter (OrvellaAudioProcessor& processor, Param::Index index, float value);
float getParameter (OrvellaAudioProcessor& processor, Param::Index index);
juce::RangedAudioParameter& parameterObject (OrvellaAudioProcessor& processor, Param::Index index);

// Turns every stage after the voice branch off and the alter mix to 0 %, so only the gains and
// the DC blocker act on the signal.
void switchEffectsOff (OrvellaAudioProcessor& processor);

// Runs the input through processBlock in blocks of blockSize and returns the output.
juce::AudioBuffer<float> render (OrvellaAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                 int blockSize = 512);
// Same, with MIDI messages placed at the sample positions they carry (relative to the whole input).
juce::AudioBuffer<float> render (OrvellaAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                 const juce::MidiBuffer& midi, int blockSize = 512);

// A play head that reports a fixed tempo, or a position without one.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> tempo) : bpm (tempo) {}
    juce::Optional<PositionInfo> getPosition() const override;
    std::optional<double> bpm;
};

juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f,
                                   int numChannels = 2);
juce::AudioBuffer<float> makeConstant (float value, int numSamples, int numChannels = 2);
juce::AudioBuffer<float> makeImpulse (int numSamples, int position = 0, float amplitude = 1.0f, int numChannels = 2);
juce::AudioBuffer<float> makeNoise (int numSamples, unsigned seed = 1, float amplitude = 0.5f, int numChannels = 2);

// Index of the first sample that is not exactly zero, or -1.
int firstNonZero (const juce::AudioBuffer<float>& buffer, int channel);
float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int end = -1);
float rmsOf (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int end = -1);
bool allFinite (const juce::AudioBuffer<float>& buffer);
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
