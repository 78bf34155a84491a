#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processDrive (float x, int) noexcept { return x; }
