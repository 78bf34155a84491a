// The 58 MIDI learn rows the editor creates hidden: their order, names, IDs and texts, and the
// learn protocol with the processor.
#include "editor/EditorProbe.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using P = Param::Index;

// Sends one controller message through processBlock, as a host does.
void moveController (OrvellaAudioProcessor& processor, int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    render (processor, makeConstant (0.0f, 64), midi, 64);
}
} // namespace

TEST (EditorLearnRows, EveryParameterHasOneRowInTheGroupOfItsSection)
{
    const int groupSizes[] = { 8, 7, 4, 6, 5, 12, 8, 6, 2 };
    int counted[EditorTables::numLearnGroups] {};
    std::set<int> slots;
    int previousGroup = 0;
    for (const auto& row : EditorTables::learnRows)
    {
        EXPECT_GE (row.group, previousGroup) << row.text; // groups in display order
        previousGroup = row.group;
        ++counted[row.group];
        slots.insert (row.slot);

        // A row's slot drives a parameter of the section its group heads (the last group: the gains).
        const auto parameter = midiLearnSlots[(size_t) row.slot].parameter;
        const int section = Inspect::rowFor (parameter).section;
        EXPECT_EQ (section, row.group < EditorTables::numSections ? row.group : EditorTables::globalStrip) << row.text;
    }
    EXPECT_EQ ((int) slots.size(), numMidiLearnSlots);
    for (int g = 0; g < EditorTables::numLearnGroups; ++g)
        EXPECT_EQ (counted[g], groupSizes[g]) << EditorTables::learnGroupNames[(size_t) g];

    // Spot checks against the names the user reads.
    EXPECT_EQ (midiLearnSlots[(size_t) EditorTables::learnRows[1].slot].parameter, P::pitchCorrectAmount);
    EXPECT_STREQ (EditorTables::learnRows[1].text, "PITCH CORRECT AMOUNT");
    EXPECT_EQ (midiLearnSlots[(size_t) EditorTables::learnRows[57].slot].parameter, P::outputGain);
}

TEST (EditorLearnRows, RowsAndHeadersAreCreatedHiddenWithTheirTexts)
{
    auto processor = makeProcessor();
    processor->midiLearnCC[1].store (74); // a binding made with an earlier editor
    OpenEditor editor (std::move (processor));

    for (const auto& row : EditorTables::learnRows)
    {
        auto& button = Inspect::learnButton (*editor, row.slot);
        auto& label = Inspect::learnLabel (*editor, row.slot);
        EXPECT_EQ (button.getButtonText(), row.slot == 1 ? "CC74" : "LEARN");
        EXPECT_EQ (label.getText(), row.text);
        EXPECT_EQ (button.getTooltip(), "Click to learn MIDI CC for " + juce::String (row.text));
        EXPECT_TRUE (button.getComponentID().startsWith ("midi-learn-button-"));
        EXPECT_FALSE (button.isVisible());
        EXPECT_FALSE (label.isVisible());
        EXPECT_TRUE (editor->isParentOf (&button));
        EXPECT_TRUE (editor->isParentOf (&label));
    }
    EXPECT_EQ (Inspect::learnButton (*editor, 1).getComponentID(), "midi-learn-button-pitch-correct-amount");
    EXPECT_EQ (Inspect::learnButton (*editor, 15).getComponentID(), "midi-learn-button-reverb-pre-delay");

    for (int g = 0; g < EditorTables::numLearnGroups; ++g)
    {
        auto& header = Inspect::learnGroupLabel (*editor, g);
        EXPECT_EQ (header.getText(), EditorTables::learnGroupNames[(size_t) g]);
        EXPECT_EQ (header.findColour (juce::Label::textColourId), juce::Colour (0xf2f1d34a));
        EXPECT_FALSE (header.isVisible());
    }
}

TEST (EditorLearnRows, AnArmedRowLearnsTheNextControllerOnly)
{
    OpenEditor editor;
    auto& processor = *editor.processor;
    auto& amount = Inspect::learnButton (*editor, 1);
    auto& drive = Inspect::learnButton (*editor, 5);
    const auto knobBefore = dynamic_cast<juce::Slider&> (Inspect::control (*editor, P::pitchCorrectAmount)).getValue();

    moveController (processor, 30, 64); // before arming: never learned
    Inspect::click (*editor, amount);
    EXPECT_EQ (amount.getButtonText(), "...");
    EXPECT_EQ (processor.lastMidiCC.load(), -1);
    Inspect::tick (*editor);
    EXPECT_EQ (amount.getButtonText(), "...");

    // Arming another row gives the first its resting text back; clicking it again disarms.
    Inspect::click (*editor, drive);
    EXPECT_EQ (amount.getButtonText(), "LEARN");
    EXPECT_EQ (drive.getButtonText(), "...");
    Inspect::click (*editor, drive);
    EXPECT_EQ (drive.getButtonText(), "LEARN");
    EXPECT_EQ (Inspect::armedLearnSlot (*editor), -1);

    Inspect::click (*editor, amount);
    moveController (processor, 74, 127);
    Inspect::tick (*editor);
    EXPECT_EQ (amount.getButtonText(), "CC74");
    EXPECT_EQ (processor.midiLearnCC[1].load(), 74);
    EXPECT_EQ (Inspect::armedLearnSlot (*editor), -1);

    // From now on controller 74 drives the working value; the editor's knob stays where it was.
    moveController (processor, 74, 0);
    pumpMessages (20);
    EXPECT_EQ (dynamic_cast<juce::Slider&> (Inspect::control (*editor, P::pitchCorrectAmount)).getValue(), knobBefore);
}
