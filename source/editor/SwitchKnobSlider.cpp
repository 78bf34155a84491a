#include "editor/SwitchKnobSlider.h"

void SwitchKnobSlider::mouseUp (const juce::MouseEvent& e)
{
    const auto wasDragged = e.mouseWasDraggedSinceMouseDown();
    juce::Slider::mouseUp (e);

    if (wasDragged || e.mods.isRightButtonDown())
        return;

    // Synchronous, so the attached parameter has the new value when the click returns.
    setValue (getValue() >= 0.5 ? 0.0 : 1.0, juce::sendNotificationSync);
}
