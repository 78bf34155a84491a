#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processPitchCorrection (float x, int) noexcept { return x; }
