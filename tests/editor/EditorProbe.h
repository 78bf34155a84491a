/*
 * Gives tests one way into the editor's inner parts and one way to open an editor over a processor
 * that outlives it. EditorInspector, specialised for the declared-only tag EditorAccess, forwards
 * each call straight to an editor member, so tests reach rows, controls and flags and drive the
 * timer and button handler directly. OpenEditor owns both objects and hands out the editor through
 * * and ->. pumpMessages runs the message loop so updates posted from other threads arrive.
 */
#pragma once

// Opens an editor on a processor of its own and reaches its controls and state for the tests.
#include "PluginEditor.h"
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"

#include <memory>

struct EditorAccess;
template <>
struct EditorInspector<EditorAccess>
{
    using Editor = OrvellaAudioProcessorEditor;
    using Row = EditorTables::ControlRow;

    static const auto& controlRows() { return Editor::controlRows; }
    static const auto& sectionRows() { return Editor::sectionRows; }
    static const Row& rowFor (Param::Index parameter) { return Editor::rowFor (parameter); }
    static bool isOnSwitch (const Row& row) { return Editor::isOnSwitch (row); }

    static juce::Component& control (Editor& e, const Row& row) { return e.controlOf (row); }
    static juce::Component& control (Editor& e, Param::Index parameter) { return e.controlOf (rowFor (parameter)); }
    static juce::Label* caption (Editor& e, const Row& row) { return e.captionOf (row); }
    static juce::Label* caption (Editor& e, Param::Index parameter) { return e.captionOf (rowFor (parameter)); }
    // Each row holds a pointer to a ComboBox member of the editor; .* applies it to this editor to
    // get that box.
    static juce::ComboBox& box (Editor& e, Param::Index parameter) { return e.*rowFor (parameter).box; }
    static SwitchKnobSlider& onSwitch (Editor& e, int section) { return e.onSwitchOf (section); }

    static juce::TextButton& tab (Editor& e, int i) { return e.tabButtons[(size_t) i]; }
    static juce::TextButton& collapseButton (Editor& e, int i) { return e.collapseButtons[(size_t) i]; }
    static juce::TextButton& settingsButton (Editor& e) { return e.settingsButton; }
    static juce::TextButton& listenButton (Editor& e) { return e.deEsserListenButton; }
    static juce::TextButton& learnButton (Editor& e, int slot) { return e.learnButtons[(size_t) slot]; }
    static juce::Label& learnLabel (Editor& e, int slot) { return e.learnLabels[(size_t) slot]; }
    static juce::Label& learnGroupLabel (Editor& e, int group) { return e.learnGroupLabels[(size_t) group]; }
    static LevelMeterComponent& levelMeter (Editor& e) { return e.levelMeter; }

    static int selectedTab (const Editor& e) { return e.selectedTab; }
    static bool showingSettings (const Editor& e) { return e.showingSettings; }
    static int armedLearnSlot (const Editor& e) { return e.armedLearnSlot; }
    // Returned by reference so a test can set a section's collapsed flag itself.
    static bool& sectionCollapsed (Editor& e, int i) { return e.sectionCollapsed[(size_t) i]; }
    static float sectionExpansion (const Editor& e, int i) { return e.sectionExpansion[(size_t) i]; }

    // Runs one timer callback at once, so timer-driven state updates without waiting for a real
    // timer.
    static void tick (Editor& e) { e.timerCallback(); }
    // Calls the editor's handler directly, not through the button, so the button's own toggle
    // state is not changed by it.
    static void click (Editor& e, juce::Button& button) { e.buttonClicked (&button); }
};
using Inspect = EditorInspector<EditorAccess>;

// A processor and an editor opened on it, the editor destroyed first.
struct OpenEditor
{
    // The default argument makes a fresh processor on each construction; the dynamic_cast gives
    // null if the created editor is of another type.
    explicit OpenEditor (std::unique_ptr<OrvellaAudioProcessor> p = makeProcessor())
        : processor (std::move (p)),
          editor (dynamic_cast<OrvellaAudioProcessorEditor*> (processor->createEditorIfNeeded()))
    {
    }

    OrvellaAudioProcessorEditor& operator*() const { return *editor; }
    OrvellaAudioProcessorEditor* operator->() const { return editor.get(); }

    // Declared before editor, so it is destroyed after it: members go in reverse order of
    // declaration.
    std::unique_ptr<OrvellaAudioProcessor> processor;
    std::unique_ptr<OrvellaAudioProcessorEditor, EditorCloser> editor;
};

// Lets parameter changes made on other threads reach the controls, as a host's automation does.
inline void pumpMessages (int milliseconds = 60)
{
    runMessageLoopFor (milliseconds);
}
