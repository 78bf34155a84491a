#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processPitchShift (float x, int) noexcept { return x; }
