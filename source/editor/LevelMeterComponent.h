#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvellaAudioProcessor;

// Interim: the input and output level bars land with the editor's painting.
class LevelMeterComponent : public juce::Component
{
public:
    explicit LevelMeterComponent (OrvellaAudioProcessor& processor);
};
