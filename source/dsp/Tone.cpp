#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processTone (float x, int) noexcept { return x; }
