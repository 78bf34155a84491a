// The alter mix: the voice branch blended with the dry voice, a linear crossfade with no delay
// on the dry side. The branch keeps running whatever the mix, so turning alter on is seamless.
#include "../PluginProcessor.h"

float OrvellaAudioProcessor::processAlter (float branch, float dry, int) noexcept
{
    const float m = controls[Param::alterMix] * controls[Param::alterOn];
    return dry * (1.0f - m) + branch * m;
}
