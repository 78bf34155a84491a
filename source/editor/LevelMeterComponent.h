#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrvellaAudioProcessor;

// Two horizontal bars, "IN" and "OUT", showing the processor's published peak levels on a
// -60 dB to 0 dB scale. It polls the processor on its own 33 ms timer and smooths what it shows
// by a one-pole step per tick; there is no peak hold and no clip lamp.
class LevelMeterComponent : public juce::Component, public juce::Timer
{
public:
    explicit LevelMeterComponent (OrvellaAudioProcessor& processor);
    ~LevelMeterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // One tick's smoothing step. True when the bars moved enough to show, which is when the
    // tick repaints: a meter whose levels have settled costs no drawing.
    bool advanceDisplay() noexcept;

    float getDisplayedInputLevel() const noexcept { return displayIn; }
    float getDisplayedOutputLevel() const noexcept { return displayOut; }

    static constexpr int timerPeriodMs = 33;
    static constexpr float smoothingPerTick = 0.85f; // share of the shown level kept each tick

    // A linear peak level as the filled share of a bar: 0 at -60 dB and below, 1 at 0 dB and above.
    static float barFraction (float level) noexcept;

private:
    OrvellaAudioProcessor& processorRef;
    float displayIn = 0.0f;
    float displayOut = 0.0f;
    float shownInFraction = 0.0f; // what the bars show: the fractions at the last tick that moved them
    float shownOutFraction = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterComponent)
};
