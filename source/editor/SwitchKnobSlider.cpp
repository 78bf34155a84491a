#include "editor/SwitchKnobSlider.h"

SwitchKnobSlider::SwitchKnobSlider() = default;
