#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in window: a fixed 900 x 400 editor bound to its processor.
class OrvellaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrvellaAudioProcessorEditor (OrvellaAudioProcessor& owner);
    ~OrvellaAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    OrvellaAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessorEditor)
};
