#pragma once

#include "PluginProcessor.h"
#include "editor/LevelMeterComponent.h"
#include "editor/OrvellaLookAndFeel.h"
#include "editor/SectionTable.h"
#include "editor/SwitchKnobSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// Specialised with a tag type in a test file to reach the editor's controls and state.
template <typename Tag>
struct EditorInspector;

// The plug-in window: a fixed 900 x 400 editor bound to its processor. One effect section at a
// time is shown under a strip of eight tabs; the gear button turns the panel to the settings face
// with the MIDI learn table. Every control is a member; the tables of editor/SectionTable.h say
// which parameter, caption, tooltip and section each one has.
class OrvellaAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer, public juce::Button::Listener
{
public:
    explicit OrvellaAudioProcessorEditor (OrvellaAudioProcessor& owner);
    ~OrvellaAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    // Lets the test suite reach the controls and the editor state.
    template <typename>
    friend struct EditorInspector;

    // The tables name the members below, so they are defined in the class's scope.
    static const std::array<EditorTables::ControlRow, EditorTables::numControls> controlRows;
    static const std::array<EditorTables::SectionRow, EditorTables::numSections> sectionRows;

    // Construction helpers (PluginEditor.cpp).
    void setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& caption, const juce::String& tooltip);
    void setupSwitch (SwitchKnobSlider& switchKnob, const juce::String& componentId, const juce::String& tooltip);
    void setupCombo (juce::ComboBox& box, juce::Label& label, const juce::String& caption);
    void setupTabButton (juce::TextButton& button);
    void setupCollapseButton (juce::TextButton& button, const juce::String& tooltip);
    void setupLearnRow (juce::TextButton& button, juce::Label& label, const juce::String& rowText);
    void setupControlRow (const EditorTables::ControlRow& row);
    void attachControlRow (const EditorTables::ControlRow& row);

    // The row of a parameter, the component of a row (knob, switch, box or button) and its caption.
    static const EditorTables::ControlRow& rowFor (Param::Index parameter);
    static bool isOnSwitch (const EditorTables::ControlRow& row);
    juce::Component& controlOf (const EditorTables::ControlRow& row);
    juce::Label* captionOf (const EditorTables::ControlRow& row);
    SwitchKnobSlider& onSwitchOf (int section);

    // Layout of the section rows (editor/EditorLayout.cpp).
    void layoutSectionRows();
    void applyVisibility();

    // Tabs, enablement and collapse (editor/Sections.cpp).
    void updateSectionEnablement();
    bool stepSectionExpansion();
    void selectTab (int tab);
    void toggleSectionCollapsed (int section);

    // The sync division box shows the note value the echo plays while sync is on (editor/Sections.cpp).
    void showSyncDivision();

    // Settings face and MIDI learn (editor/LearnPanel.cpp).
    void layoutBackPanel();
    void scrollLearnTableTo (int offset);
    juce::TextButton& learnButtonForSlot (int slot);
    juce::String restingLearnText (int slot) const;
    void setLearnButtonText (int slot, const juce::String& text);
    void learnButtonClicked (int slot);
    bool pollMidiLearn();

    // Painting (editor/EditorPainting.cpp).
    static void drawWoodCheek (juce::Graphics& g, juce::Rectangle<int> area, bool isLeft);

    // Asks the maker's update service for a newer release (editor/UpdateCheck.cpp).
    void beginUpdateCheck();

    OrvellaAudioProcessor& processorRef;
    OrvellaLookAndFeel lookAndFeel;

    // Rotary knobs, one per continuous parameter, each with its caption.
    juce::Slider pitchSlider, formantSlider, hardTuneSlider, robotSlider, driveSlider, alterMixSlider;
    juce::Label pitchLabel, formantLabel, hardTuneLabel, robotLabel, driveLabel, alterMixLabel;
    juce::Slider pitchCorrectAmountSlider, pitchCorrectRetuneSpeedSlider, pitchCorrectHumanizeSlider,
        pitchCorrectToleranceSlider, pitchCorrectVibratoPreserveSlider;
    juce::Label pitchCorrectAmountLabel, pitchCorrectRetuneSpeedLabel, pitchCorrectHumanizeLabel,
        pitchCorrectToleranceLabel, pitchCorrectVibratoPreserveLabel;
    juce::Slider airSlider, airDetailSlider, airMixSlider, airSmoothSlider;
    juce::Label airLabel, airDetailLabel, airMixLabel, airSmoothLabel;
    juce::Slider toneHighPassSlider, toneBodySlider, tonePresenceSlider;
    juce::Label toneHighPassLabel, toneBodyLabel, tonePresenceLabel;
    juce::Slider vocalCompThresholdSlider, vocalCompRatioSlider, vocalCompMixSlider, vocalCompAttackSlider,
        vocalCompReleaseSlider;
    juce::Label vocalCompThresholdLabel, vocalCompRatioLabel, vocalCompMixLabel, vocalCompAttackLabel,
        vocalCompReleaseLabel;
    juce::Slider echoTimeSlider, echoFeedbackSlider, echoLowCutSlider, echoHighCutSlider, echoSaturationSlider,
        echoMixSlider, echoDuckingSlider;
    juce::Label echoTimeLabel, echoFeedbackLabel, echoLowCutLabel, echoHighCutLabel, echoSaturationLabel, echoMixLabel,
        echoDuckingLabel;
    juce::Slider reverbPreDelaySlider, reverbDecaySlider, reverbSizeSlider, reverbDampSlider, reverbLowCutSlider,
        reverbMixSlider;
    juce::Label reverbPreDelayLabel, reverbDecayLabel, reverbSizeLabel, reverbDampLabel, reverbLowCutLabel,
        reverbMixLabel;
    juce::Slider deEsserFreqSlider, deEsserThresholdSlider, deEsserAmountSlider, deEsserMixSlider;
    juce::Label deEsserFreqLabel, deEsserThresholdLabel, deEsserAmountLabel, deEsserMixLabel;
    juce::Slider inputGainSlider, outputGainSlider;
    juce::Label inputGainLabel, outputGainLabel;

    // Switch knobs: the eight section on-switches and echo sync.
    SwitchKnobSlider pitchCorrectOnSwitch, alterOnSwitch, toneOnSwitch, vocalCompOnSwitch, airOnSwitch, echoOnSwitch,
        reverbOnSwitch, deEsserOnSwitch, echoSyncOnSwitch;

    // Choice boxes with their captions.
    juce::ComboBox pitchCorrectKeyBox, pitchCorrectScaleBox, echoStyleBox, echoStereoBox, echoSyncDivisionBox,
        reverbTypeBox;
    juce::Label pitchCorrectKeyLabel, pitchCorrectScaleLabel, echoStyleLabel, echoStereoLabel, echoSyncDivisionLabel,
        reverbTypeLabel;

    juce::TextButton deEsserListenButton { "LISTEN" };
    LevelMeterComponent levelMeter;
    juce::TextButton settingsButton;

    std::array<juce::TextButton, EditorTables::numSections> tabButtons;
    std::array<juce::TextButton, EditorTables::numSections> collapseButtons;

    // Holds the learn rows and group headers, placed over the viewport (learnRowsArea) so that a
    // row that only partly reaches into it is clipped there. Presses on its empty space fall
    // through to the editor, which drags the content. Declared before the rows, so that they
    // leave it before it goes.
    juce::Component learnTable;
    std::array<juce::Label, EditorTables::numLearnGroups> learnGroupLabels;

    // Indexed by learn slot (0-57), not by display order.
    std::array<juce::TextButton, numMidiLearnSlots> learnButtons;
    std::array<juce::Label, numMidiLearnSlots> learnLabels;

    // Declared after the controls, so they are destroyed before the controls they bind. Indexed by
    // parameter; the sync division box maps its items itself, the listen button has its own.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numParameters> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, numParameters>
        comboBoxAttachments;
    std::unique_ptr<juce::ParameterAttachment> echoSyncDivisionAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> deEsserListenAttachment;

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    // Tabs and collapse.
    int selectedTab = 0;
    bool showingSettings = false;
    std::array<bool, EditorTables::numSections> sectionCollapsed {};
    std::array<float, EditorTables::numSections> sectionExpansion {};

    // The echo sync division choice (0-6) as the box last heard it from the parameter.
    int echoSyncDivisionChoice = 0;

    // MIDI learn table and its scrolling.
    int armedLearnSlot = -1;
    int learnScrollOffset = 0;
    int maxLearnScroll = 0;
    juce::Rectangle<int> learnRowsArea, learnScrollTrack, learnScrollThumb;
    bool draggingLearnRows = false, draggingLearnThumb = false;
    int learnDragStartY = 0, learnDragStartOffset = 0;

    // Filled by the update check.
    bool hasUpdate = false;
    juce::String updateVersion;

    // The panel's grain, made once for the size it was drawn at.
    juce::Image grainImage;
    int grainWidth = 0, grainHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvellaAudioProcessorEditor)
};
