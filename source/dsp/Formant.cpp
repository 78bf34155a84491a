#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processFormant (float x, int) noexcept { return x; }
