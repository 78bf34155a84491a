// The settings face: the MIDI learn table and its protocol with the processor.
// Interim: the panel's geometry and scrolling are still to come; the rows are shown exactly
// while the settings face is, and arming and learning already work.
#include "PluginEditor.h"

#include <algorithm>

void OrvellaAudioProcessorEditor::layoutBackPanel()
{
    if (! showingSettings)
        return;
}

void OrvellaAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void OrvellaAudioProcessorEditor::mouseDrag (const juce::MouseEvent&) {}
void OrvellaAudioProcessorEditor::mouseUp (const juce::MouseEvent&) {}
void OrvellaAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

juce::TextButton& OrvellaAudioProcessorEditor::learnButtonForSlot (int slot) { return learnButtons[(size_t) slot]; }

// "CC" and the bound controller, or "LEARN" while the slot is unbound.
juce::String OrvellaAudioProcessorEditor::restingLearnText (int slot) const
{
    const int controller = processorRef.midiLearnCC[(size_t) slot].load();
    return controller >= 0 ? "CC" + juce::String (controller) : juce::String ("LEARN");
}

void OrvellaAudioProcessorEditor::setLearnButtonText (int slot, const juce::String& text)
{
    auto& button = learnButtonForSlot (slot);
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

void OrvellaAudioProcessorEditor::learnButtonClicked (int slot)
{
    if (slot == armedLearnSlot)
    {
        armedLearnSlot = -1;
        setLearnButtonText (slot, restingLearnText (slot));
    }
    else
    {
        if (armedLearnSlot >= 0)
            setLearnButtonText (armedLearnSlot, restingLearnText (armedLearnSlot));
        armedLearnSlot = slot;
        // Only a controller that moves after the click is learned.
        processorRef.lastMidiCC.store (-1);
        setLearnButtonText (slot, "...");
    }
    repaint();
}

bool OrvellaAudioProcessorEditor::pollMidiLearn()
{
    if (armedLearnSlot < 0)
        return false;

    const int controller = processorRef.lastMidiCC.exchange (-1);
    if (controller < 0)
        return false;

    const int bound = std::min (controller, 127);
    processorRef.midiLearnCC[(size_t) armedLearnSlot].store (bound);
    setLearnButtonText (armedLearnSlot, "CC" + juce::String (bound));
    armedLearnSlot = -1;
    repaint();
    return true;
}
