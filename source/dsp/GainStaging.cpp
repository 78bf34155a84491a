// Input gain at the head of the chain, output gain and DC blocker at its end, and the meter holds.
#include "../PluginProcessor.h"

#include <cmath>

float OrvellaAudioProcessor::applyInputGain (float x) noexcept
{
    x *= smoothed[Param::inputGain];
    gainStaging.blockInputPeak = std::max (gainStaging.blockInputPeak, std::abs (x));
    return x;
}

float OrvellaAudioProcessor::applyOutputGain (float x, int ch) noexcept
{
    const float y = x * smoothed[Param::outputGain];
    const float out = y - gainStaging.outputDcInput[ch] + block.dcPole * gainStaging.outputDcOutput[ch];
    gainStaging.outputDcInput[ch] = y;
    gainStaging.outputDcOutput[ch] = out;
    gainStaging.blockOutputPeak = std::max (gainStaging.blockOutputPeak, std::abs (out));
    return out;
}

// Peaks jump up at once and fall with a 0.3 s time constant, whatever the block size.
void OrvellaAudioProcessor::publishLevels (int numSamples) noexcept
{
    const float decay = std::exp (-(float) numSamples / (0.3f * block.sampleRate));
    gainStaging.inputLevelHold = std::max (gainStaging.blockInputPeak, gainStaging.inputLevelHold * decay);
    gainStaging.outputLevelHold = std::max (gainStaging.blockOutputPeak, gainStaging.outputLevelHold * decay);
    inputLevel.store (gainStaging.inputLevelHold);
    outputLevel.store (gainStaging.outputLevelHold);
}
