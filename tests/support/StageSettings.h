#pragma once

// Named settings that switch single stages on, shared by tests and benchmarks.
#include "PluginProcessor.h"

#include <string>
#include <utility>
#include <vector>

struct StageSetting
{
    std::string name;
    std::vector<std::pair<Param::Index, float>> values;  // in each parameter's own units
};

// Every stage after the voice branch off, alter mix at 0 %, voice stages at their off positions.
void switchEveryStageOff (OrvellaAudioProcessor& processor);

// The settings that turn one stage on, one entry per stage in chain order.
const std::vector<StageSetting>& singleStageSettings();

// Every stage on and well past its gate.
void switchEveryStageOn (OrvellaAudioProcessor& processor);

void applySetting (OrvellaAudioProcessor& processor, const StageSetting& setting);
