#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processEcho (float x, int) noexcept { return x; }
