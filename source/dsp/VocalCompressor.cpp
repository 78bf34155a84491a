#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processVocalCompressor (float x, int) noexcept { return x; }
