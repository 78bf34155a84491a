#include "../PluginProcessor.h"

bool OrvellaAudioProcessor::trackPitch (float, int, float&) noexcept { return false; }
