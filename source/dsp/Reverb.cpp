#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processReverb (float x, int) noexcept { return x; }
