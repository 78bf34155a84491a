#include "PluginEditor.h"
#include "compat/FontOptions.h"

OrvellaAudioProcessorEditor::OrvellaAudioProcessorEditor (OrvellaAudioProcessor& owner)
    : AudioProcessorEditor (owner), processorRef (owner)
{
    setSize (900, 400);
}

OrvellaAudioProcessorEditor::~OrvellaAudioProcessorEditor() = default;

void OrvellaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1a19));
    g.setColour (juce::Colour (0xffd8c39a));
    g.setFont (juce::FontOptions (28.0f, juce::Font::bold));
    g.drawText ("ORVELLA", getLocalBounds().removeFromTop (80), juce::Justification::centred);
}
