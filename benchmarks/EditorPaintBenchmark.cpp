// Cost of one full repaint of the editor (the editor and all its visible controls) into an image
// of the window's size, for the main page on its first tab and for the settings page; and of one
// idle tick of the editor's timer.
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Button* findButton (juce::Component& parent, const juce::String& componentId)
{
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == componentId)
            if (auto* button = dynamic_cast<juce::Button*> (child))
                return button;
    return nullptr;
}

void runRepaint (benchmark::State& state, bool settingsPage, juce::Rectangle<int> dirty)
{
    auto processor = makeProcessor();
    HostedEditor editor (processor->createEditorIfNeeded());
    if (settingsPage)
        if (auto* gear = findButton (*editor, "settings-button"))
            dynamic_cast<juce::Button::Listener&> (*editor).buttonClicked (gear);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        // The first paint makes the panel's grain and loads the fonts; later ones reuse them.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    if (dirty.isEmpty())
        dirty = editor->getLocalBounds();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (dirty);
        editor->paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

// One tick of the editor's own 33 ms timer with nothing changing: the enablement pass over every
// section, the collapse step and the learn poll.
void editorIdleTimerTick (benchmark::State& state)
{
    auto processor = makeProcessor();
    HostedEditor editor (processor->createEditorIfNeeded());
    auto& timer = dynamic_cast<juce::Timer&> (*editor);
    for (auto _ : state)
        timer.timerCallback();
}

void editorFullRepaintMainPage (benchmark::State& state) { runRepaint (state, false, {}); }
void editorFullRepaintSettingsPage (benchmark::State& state) { runRepaint (state, true, {}); }

// What each tick of a moving level meter costs: the meter's area (42, 12, 186, 88) repainted,
// the editor's painting underneath included.
void editorMeterRepaint (benchmark::State& state) { runRepaint (state, false, { 42, 12, 186, 88 }); }
} // namespace

BENCHMARK (editorIdleTimerTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorFullRepaintMainPage)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullRepaintSettingsPage)->Unit (benchmark::kMillisecond);
BENCHMARK (editorMeterRepaint)->Unit (benchmark::kMillisecond);
