#pragma once

// Named settings that switch single stages on, shared by tests and benchmarks.
#include "PluginProcessor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using ParameterValues = std::vector<std::pair<Param::Index, float>>; // in each parameter's own units

struct StageSetting
{
    std::string name;
    ParameterValues values;
};

// Every stage after the voice branch off, alter mix at 0 %, voice stages at their off positions.
void switchEveryStageOff (OrvellaAudioProcessor& processor);

// The settings that turn one stage on, one entry per stage in chain order.
const std::vector<StageSetting>& singleStageSettings();

// Every stage on and well past its gate.
void switchEveryStageOn (OrvellaAudioProcessor& processor);

void applySetting (OrvellaAudioProcessor& processor, const StageSetting& setting);

// A processor with every stage off, then the given values, then prepared so that the smoothed
// controls start at their targets (no ramp). Later values win over earlier ones.
std::unique_ptr<OrvellaAudioProcessor> makeIsolatedProcessor (const ParameterValues& values,
                                                              double sampleRate = 48000.0, int blockSize = 512,
                                                              int numChannels = 2);
