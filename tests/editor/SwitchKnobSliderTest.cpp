#include "editor/SwitchKnobSlider.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1,
                             wasDragged);
}

// A press at the switch's centre, an optional drag by (dx, dy), and the release there.
void pressAndRelease (SwitchKnobSlider& knob, juce::ModifierKeys button, float dx = 0.0f, float dy = 0.0f)
{
    const juce::Point<float> down (30.0f, 30.0f);
    const auto up = down + juce::Point<float> (dx, dy);
    const bool dragged = dx != 0.0f || dy != 0.0f;

    knob.mouseDown (mouseEvent (knob, down, button, down, false));
    if (dragged)
        knob.mouseDrag (mouseEvent (knob, up, button, down, true));
    knob.mouseUp (mouseEvent (knob, up, button, down, dragged));
}

// The switch as the editor sets it up, bound to the echo's on-switch.
struct BoundSwitch
{
    BoundSwitch()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds (0, 0, 60, 60);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor->getParameterTree(), "echoOn", knob);
    }

    void set (float value)
    {
        setParameter (*processor, Param::echoOn, value);
        knob.setValue (value, juce::dontSendNotification);
    }

    std::unique_ptr<OrvellaAudioProcessor> processor = makeProcessor();
    SwitchKnobSlider knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (SwitchKnob, ClickTogglesAndTheParameterFollowsAtOnce)
{
    BoundSwitch s;
    for (const float start : { 0.0f, 1.0f })
    {
        s.set (start);
        pressAndRelease (s.knob, leftButton);
        EXPECT_EQ (s.knob.getValue(), 1.0 - start);
        EXPECT_EQ (getParameter (*s.processor, Param::echoOn), 1.0f - start);
    }

    // Two clicks in a row come back to where they started.
    s.set (0.0f);
    pressAndRelease (s.knob, leftButton);
    pressAndRelease (s.knob, leftButton);
    EXPECT_EQ (s.knob.getValue(), 0.0);
    EXPECT_EQ (getParameter (*s.processor, Param::echoOn), 0.0f);
}

TEST (SwitchKnob, DragsAndRightClicksDoNotToggle)
{
    struct Case
    {
        const char* name;
        float start;
        juce::ModifierKeys button;
        float dx, dy;
        float expected;
    };
    // A full drag extent is 250 pixels, so 3 pixels stay on the same position and 200 pixels up
    // turn the switch over: the drag decides, and the release adds no toggle of its own.
    const Case cases[] = {
        { "small drag from off", 0.0f, leftButton, 3.0f, 0.0f, 0.0f },
        { "small drag from on", 1.0f, leftButton, 0.0f, -3.0f, 1.0f },
        { "drag up turns it on", 0.0f, leftButton, 0.0f, -200.0f, 1.0f },
        { "drag down turns it off", 1.0f, leftButton, 0.0f, 200.0f, 0.0f },
        { "right click on off", 0.0f, rightButton, 0.0f, 0.0f, 0.0f },
        { "right click on on", 1.0f, rightButton, 0.0f, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        BoundSwitch s;
        s.set (c.start);
        pressAndRelease (s.knob, c.button, c.dx, c.dy);
        EXPECT_EQ (s.knob.getValue(), c.expected) << c.name;
        EXPECT_EQ (getParameter (*s.processor, Param::echoOn), c.expected) << c.name;
    }
}
