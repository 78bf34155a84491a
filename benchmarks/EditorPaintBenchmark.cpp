// Cost of one full repaint of the editor (the editor and all its visible controls) into an image
// of the window's size, for the main page on its first tab and for the settings page.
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

void runFullRepaint (benchmark::State& state, bool settingsPage)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    if (settingsPage)
        if (auto* gear = findButton (*editor, "settings-button"))
            dynamic_cast<juce::Button::Listener&> (*editor).buttonClicked (gear);

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        // The first paint makes the panel's grain and loads the fonts; later ones reuse them.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void editorFullRepaintMainPage (benchmark::State& state) { runFullRepaint (state, false); }
void editorFullRepaintSettingsPage (benchmark::State& state) { runFullRepaint (state, true); }
} // namespace

BENCHMARK (editorFullRepaintMainPage)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFullRepaintSettingsPage)->Unit (benchmark::kMillisecond);
