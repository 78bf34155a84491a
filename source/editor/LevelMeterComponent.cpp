#include "editor/LevelMeterComponent.h"

// Interim: draws nothing yet.
LevelMeterComponent::LevelMeterComponent (OrvellaAudioProcessor&) {}
