// Zero-crossing pitch tracker: an estimate at each accepted sign change, and its jitter.
#include "../PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int minimumInterval = 21;        // samples; shorter intervals are noise or high harmonics
constexpr float lowestEstimate = 60.0f;    // Hz, exclusive
constexpr float highestEstimate = 2000.0f; // Hz, exclusive
constexpr float jitterKeep = 0.92f;
constexpr float jitterTake = 0.08f;
} // namespace

bool OrvellaAudioProcessor::trackPitch (float x, int ch, float& estimate) noexcept
{
    auto& m = trackerMemory;
    const float prev = m.trackerPrevSample[ch];
    m.trackerPrevSample[ch] = x;

    // Zero counts as positive.
    const bool crossed = (prev >= 0.0f && x < 0.0f) || (prev < 0.0f && x >= 0.0f);
    int& count = m.trackerCount[ch];

    if (! crossed)
    {
        if (count < std::numeric_limits<int>::max())
            ++count;
        return false;
    }

    const int interval = count;
    count = 1;

    if (interval < minimumInterval)
        return false;

    const float f = block.sampleRate / (float) interval;
    if (! (f > lowestEstimate && f < highestEstimate))
        return false;

    const float change = std::abs (f - m.trackerLastFrequency[ch]);
    m.trackerLastFrequency[ch] = f;
    m.trackerJitter[ch] = jitterKeep * m.trackerJitter[ch] + jitterTake * change;
    estimate = f;
    return true;
}
