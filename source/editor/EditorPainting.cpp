#include "PluginEditor.h"
#include "editor/Palette.h"

// Interim: the background only, until the panel, cheeks, grain and logo land.
void OrvellaAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (Palette::background); }

void OrvellaAudioProcessorEditor::paintOverChildren (juce::Graphics&) {}

void OrvellaAudioProcessorEditor::drawWoodCheek (juce::Graphics& g, juce::Rectangle<int> area, bool)
{
    g.setColour (Palette::woodDark);
    g.fillRect (area);
}
