// Input gain at the head of the chain, output gain and DC blocker at its end, and the meter holds.
#include "../PluginProcessor.h"

#include <cmath>

namespace
{
// A sample beyond +96 dBFS is no signal but a fault of whatever wrote it; limiting the input there
// keeps every sum and product of the chain far from the float range, so no stage can overflow.
constexpr float largestInput = 65536.0f;
} // namespace

// A NaN or an infinity in the input is taken as silence: one such sample must not poison every
// memory of the chain. The input meter shows it as a full-scale peak, never as silence.
float OrvellaAudioProcessor::applyInputGain (float input) noexcept
{
    // One comparison for every ordinary sample: it fails for NaN as well as for large values.
    if (! (std::abs (input) <= largestInput))
    {
        if (! std::isfinite (input))
        {
            gainStaging.blockInputPeak = std::max (gainStaging.blockInputPeak, nonFiniteInputLevel);
            return 0.0f;
        }
        input = std::copysign (largestInput, input);
    }
    const float x = input * controls[Param::inputGain];
    gainStaging.blockInputPeak = std::max (gainStaging.blockInputPeak, std::abs (x));
    return x;
}

float OrvellaAudioProcessor::applyOutputGain (float x, int ch) noexcept
{
    const float y = x * controls[Param::outputGain];
    const float out = y - gainStaging.outputDcInput[ch] + block.dcPole * gainStaging.outputDcOutput[ch];

    // With a finite, limited input no stage makes a NaN or an infinity. Should one ever appear, it
    // would stay in the memories until the next prepareToPlay: the chain starts afresh instead,
    // and this sample is silent.
    if (! std::isfinite (out))
    {
        clearSignalMemories();
        return 0.0f;
    }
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
