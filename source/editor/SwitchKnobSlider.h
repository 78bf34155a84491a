#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary slider with the range 0 to 1 that acts as a two-position switch: a plain left click
// flips it, while a drag still turns it like any rotary knob.
class SwitchKnobSlider : public juce::Slider
{
public:
    SwitchKnobSlider() = default;

    void mouseUp (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchKnobSlider)
};
