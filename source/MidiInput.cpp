#include "PluginProcessor.h"

void OrvellaAudioProcessor::handleMidi (const juce::MidiBuffer&) noexcept {}
