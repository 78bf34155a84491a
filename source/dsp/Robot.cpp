#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processRobot (float x, int) noexcept { return x; }
