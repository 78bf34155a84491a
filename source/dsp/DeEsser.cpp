#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processDeEsser (float x, int) noexcept { return x; }
