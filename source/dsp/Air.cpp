#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processAir (float x, int) noexcept { return x; }
