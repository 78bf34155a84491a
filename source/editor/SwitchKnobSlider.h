#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Interim: a plain rotary slider until the click-to-toggle behaviour lands.
class SwitchKnobSlider : public juce::Slider
{
public:
    SwitchKnobSlider();
};
