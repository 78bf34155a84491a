#pragma once

// Shared by the tests of the tone, vocal compressor and de-esser stages: an isolated processor and a
// look at the stage memories. The DC blocker, one-pole and DFT models are in support/SignalModels.h.
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cmath>
#include <utility>
#include <vector>

struct DynamicsTag;
template <>
struct ProcessorInspector<DynamicsTag>
{
    // Each stage's signal memory for both channels, without the remembered function results.
    static std::vector<float> toneState (const OrvellaAudioProcessor& p)
    {
        const auto& m = p.toneMemory;
        return { m.toneHighPassLowpass[0], m.toneHighPassLowpass[1], m.toneBodyLowpass[0],
                 m.toneBodyLowpass[1],     m.tonePresenceLowpass[0], m.tonePresenceLowpass[1] };
    }
    static std::vector<float> compressorState (const OrvellaAudioProcessor& p)
    {
        return { p.compressorMemory.compEnvelope[0], p.compressorMemory.compEnvelope[1] };
    }
    static std::vector<float> deEsserState (const OrvellaAudioProcessor& p)
    {
        const auto& m = p.deEsserMemory;
        return { m.deEsserLowpass[0], m.deEsserLowpass[1], m.deEsserEnvelope[0], m.deEsserEnvelope[1] };
    }
};

namespace dynamics
{
using Settings = ParameterValues;

constexpr double pi = juce::MathConstants<double>::pi;

// Every stage off, then the given settings, then prepared so that no smoothing ramp follows.
inline std::unique_ptr<OrvellaAudioProcessor> makeIsolated (const Settings& settings, double sampleRate = 48000.0,
                                                            int blockSize = 512, int channels = 2)
{
    return makeIsolatedProcessor (settings, sampleRate, blockSize, channels);
}

} // namespace dynamics
