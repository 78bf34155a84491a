// The alter mix: the voice branch blended with the dry voice, a linear crossfade with no delay
// on the dry side. The branch keeps running whatever the mix, so turning alter on is seamless.
#include "../PluginProcessor.h"

void OrvellaAudioProcessor::processAlter() noexcept
{
    // A held mix is one number for the whole chunk, and the crossfade runs as one plain pass.
    if (heldOverChunk (Param::alterMix) && heldOverChunk (Param::alterOn))
    {
        const float m = controlAt (0, Param::alterMix) * controlAt (0, Param::alterOn);
        for (int ch = 0; ch < chunk.numChannels; ++ch)
        {
            float* const branch = chunk.signal[(size_t) ch].data();
            const float* const dry = chunk.dry[(size_t) ch].data();
            for (int i = 0; i < chunk.length; ++i)
                branch[i] = dry[i] * (1.0f - m) + branch[i] * m;
        }
        return;
    }

    for (int ch = 0; ch < chunk.numChannels; ++ch)
    {
        float* const branch = chunk.signal[(size_t) ch].data();
        const float* const dry = chunk.dry[(size_t) ch].data();
        for (int i = 0; i < chunk.length; ++i)
        {
            const float m = controlAt (i, Param::alterMix) * controlAt (i, Param::alterOn);
            branch[i] = dry[i] * (1.0f - m) + branch[i] * m;
        }
    }
}
