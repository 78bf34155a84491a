/*
 * Builds the plug-in window and routes its events. The constructor reads the static control and
 * section tables to style each knob, switch and choice box, fills the boxes with their items, and
 * only then binds each control to its parameter. The global strip's controls are set up and
 * attached straight after. A timer then drives section enablement, the expand and collapse
 * animation and MIDI learn polling. buttonClicked sends the settings, tab, collapse and learn
 * buttons to their handlers, and the destructor unhooks every listener the constructor added.
 */
#include "PluginEditor.h"
#include "editor/Palette.h"
#include "editor/UpdateCheck.h"

using namespace EditorTables;

namespace
{
// 1000 / 33 gives about 30 timer ticks a second, and each tick runs timerCallback.
constexpr int editorTimerPeriodMs = 33;
constexpr int tooltipDelayMs = 450;
// The value bubble shows both while dragging and on hover, and a hovered bubble disappears after
// this many milliseconds.
constexpr int popupHoverTimeoutMs = 2000;

const juce::Colour popupTextColour { 0xffd8c39a };
const juce::Colour popupBackgroundColour { 0xfa2f3338 };

// The parameter's ID as the attachments need it. The processor adds its parameters in Param order.
juce::String parameterId (juce::AudioProcessor& processor, Param::Index parameter)
{
    // Indexes the processor's parameter list by the Param value. A parameter without an ID trips
    // the assertion in debug builds and yields an empty ID in release builds.
    auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[parameter]);
    jassert (withId != nullptr);
    return withId != nullptr ? withId->paramID : juce::String();
}

// The knob and switch set-up shared by setupKnob and setupSwitch.
void styleRotary (juce::Slider& slider, juce::Component* popupParent, const juce::String& tooltip)
{
    slider.setColour (juce::TooltipWindow::textColourId, popupTextColour);
    slider.setColour (juce::BubbleComponent::backgroundColourId, popupBackgroundColour);
    slider.setColour (juce::BubbleComponent::outlineColourId, juce::Colours::transparentBlack);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The bubble is drawn inside popupParent rather than in its own window.
    slider.setPopupDisplayEnabled (true, true, popupParent, popupHoverTimeoutMs);
    slider.setTooltip (tooltip);
}

void styleCaption (juce::Label& label, const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::labelTone);
}
} // namespace

OrvellaAudioProcessorEditor::OrvellaAudioProcessorEditor (OrvellaAudioProcessor& owner)
    : AudioProcessorEditor (owner), processorRef (owner), levelMeter (owner)
{
    // The header value-initialises these fractions to 0, so without this line every section would
    // start closed.
    sectionExpansion.fill (1.0f); // every section fully open

    setLookAndFeel (&lookAndFeel);
    // The tooltip window is created with the editor as its parent and is given the editor's
    // look-and-feel explicitly.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
    tooltipWindow->setLookAndFeel (&lookAndFeel);

    // Section controls: set up, given their items, then attached, so that each box's first
    // update selects the item of the parameter's current value.
    for (const auto& row : controlRows)
        if (row.section != globalStrip && row.kind != ControlKind::button)
            setupControlRow (row);

    // ComboBox reserves ID 0 for "nothing selected", so item i gets ID i + 1. For example, the
    // third item (i = 2) gets ID 3.
    for (const auto& items : boxItems)
    {
        // rowFor returns the row whose box member pointer names this parameter's ComboBox.
        auto& box = this->*rowFor (items.parameter).box;
        for (int i = 0; i < items.count; ++i)
            box.addItem (items.items[i], i + 1);
    }

    // This runs after the items are added, so a ComboBoxAttachment finds the item for the current
    // value. This loop also attaches the listen button row.
    for (const auto& row : controlRows)
        if (row.section != globalStrip)
            attachControlRow (row);

    // The listen button talks to its parameter through its attachment alone.
    const auto& listenRow = rowFor (Param::deEsserListen);
    // The button must toggle on click, because its ButtonAttachment follows its toggle state.
    deEsserListenButton.setClickingTogglesState (true);
    deEsserListenButton.setTooltip (listenRow.tooltip);
    addAndMakeVisible (deEsserListenButton);

    // Global strip controls need no items, so each is set up and attached at once. They are added
    // after the section controls, so they sit above them in child order.
    for (const auto& row : controlRows)
        if (row.section == globalStrip)
        {
            setupControlRow (row);
            attachControlRow (row);
        }
    addAndMakeVisible (levelMeter);

    settingsButton.setComponentID ("settings-button");
    settingsButton.setTooltip ("Open settings panel");
    settingsButton.addListener (this);
    addAndMakeVisible (settingsButton);

    for (int i = 0; i < numSections; ++i)
    {
        tabButtons[(size_t) i].setButtonText (sectionRows[(size_t) i].tabText);
        setupTabButton (tabButtons[(size_t) i]);
    }
    // These properties mark the two ends of the tab strip. The buttons carry them for whatever
    // draws them.
    tabButtons.front().getProperties().set ("tabFirst", true);
    tabButtons.back().getProperties().set ("tabLast", true);

    for (int i = 0; i < numSections; ++i)
    {
        collapseButtons[(size_t) i].setButtonText ("-");
        setupCollapseButton (collapseButtons[(size_t) i], sectionRows[(size_t) i].collapseTooltip);
    }

    // The table itself ignores clicks but its children still receive them. addChildComponent keeps
    // the table hidden until it is made visible.
    learnTable.setInterceptsMouseClicks (false, true);
    addChildComponent (learnTable);
    // The arrays are indexed by slot, so each row writes to the button and label of its own slot,
    // whatever its place in the table.
    for (const auto& row : learnRows)
        setupLearnRow (learnButtons[(size_t) row.slot], learnLabels[(size_t) row.slot], row.text);

    for (size_t i = 0; i < learnGroupLabels.size(); ++i)
    {
        auto& label = learnGroupLabels[i];
        label.setText (learnGroupNames[i], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colour (0xf2f1d34a));
        learnTable.addChildComponent (label);
    }

    // Every learn button starts with its slot's resting text rather than the "LEARN" set in
    // setupLearnRow.
    for (int slot = 0; slot < numMidiLearnSlots; ++slot)
        setLearnButtonText (slot, restingLearnText (slot));
    // This runs once here, so enablement is right before the first timer tick.
    updateSectionEnablement();

    // A fixed size: the editor sets no resize limits, so neither host nor user can resize it.
    setSize (900, 400);

    beginUpdateCheck();
    startTimer (editorTimerPeriodMs);
}

void OrvellaAudioProcessorEditor::beginUpdateCheck()
{
    // The answer is handed back only while this editor exists (a weak reference guards it).
    startUpdateCheck (*this,
                      [this] (const UpdateCheckResult& result)
                      {
                          // Only the result is stored; the repaint lets the new state show.
                          hasUpdate = result.hasUpdate;
                          updateVersion = result.version;
                          repaint();
                      });
}

OrvellaAudioProcessorEditor::~OrvellaAudioProcessorEditor()
{
    // The timer is stopped first, so no timerCallback runs while the editor is torn down.
    stopTimer();
    settingsButton.removeListener (this);
    for (auto& button : tabButtons)
        button.removeListener (this);
    for (auto& button : collapseButtons)
        button.removeListener (this);
    for (auto& button : learnButtons)
        button.removeListener (this);
    // This detaches the member look-and-feel from the editor before that member is destroyed.
    // tooltipWindow is declared after lookAndFeel, so it is destroyed first.
    setLookAndFeel (nullptr);
}

void OrvellaAudioProcessorEditor::setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& caption,
                                             const juce::String& tooltip)
{
    // Passing this as the popup parent keeps the value bubble inside the editor. The caption gets
    // the same tooltip as the knob.
    styleRotary (slider, this, tooltip);
    addAndMakeVisible (slider);
    styleCaption (label, caption);
    label.setTooltip (tooltip);
    addAndMakeVisible (label);
}

void OrvellaAudioProcessorEditor::setupSwitch (SwitchKnobSlider& switchKnob, const juce::String& componentId,
                                               const juce::String& tooltip)
{
    styleRotary (switchKnob, this, tooltip);
    switchKnob.setComponentID (componentId);
    addAndMakeVisible (switchKnob);
}

void OrvellaAudioProcessorEditor::setupCombo (juce::ComboBox& box, juce::Label& label, const juce::String& caption)
{
    // The box background is panelInner moved 60% toward a dark tone. The outline is that
    // background moved a further 45% toward black.
    const auto background = Palette::panelInner.interpolatedWith (juce::Colour (0xff232117), 0.6f);
    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xffece7dd));
    box.setColour (juce::ComboBox::outlineColourId, background.interpolatedWith (juce::Colours::black, 0.45f));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffd8c39a));
    box.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (box);
    styleCaption (label, caption);
    addAndMakeVisible (label);
}

void OrvellaAudioProcessorEditor::setupTabButton (juce::TextButton& button)
{
    // Tabs never toggle themselves. A click reaches buttonClicked, which calls selectTab.
    button.setClickingTogglesState (false);
    button.setComponentID ("fx-tab-button");
    button.addListener (this);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xeb1f242a));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xfa2c323a));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xe6b8c0cc));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfaf0e4c6));
    addAndMakeVisible (button);
}

void OrvellaAudioProcessorEditor::setupCollapseButton (juce::TextButton& button, const juce::String& tooltip)
{
    button.setComponentID ("section-collapse-button");
    button.setTooltip (tooltip);
    button.setClickingTogglesState (false);
    // This clears the text, so the button shows no text. The chevronAnim property starts at 0.0.
    button.setButtonText ({});
    button.getProperties().set ("chevronAnim", 0.0);
    button.addListener (this);
    button.setColour (juce::TextButton::textColourOffId, Palette::labelTone.withAlpha ((juce::uint8) 0xf2));
    button.setColour (juce::TextButton::textColourOnId, Palette::labelTone.withAlpha ((juce::uint8) 0xf2));
    addAndMakeVisible (button);
}

void OrvellaAudioProcessorEditor::setupLearnRow (juce::TextButton& button, juce::Label& label,
                                                 const juce::String& rowText)
{
    button.setButtonText ("LEARN");
    // The ID is derived from the row text. For example, "Echo Mix" becomes
    // "midi-learn-button-echo-mix". Only spaces are replaced.
    button.setComponentID ("midi-learn-button-" + rowText.toLowerCase().replaceCharacter (' ', '-'));
    button.setTooltip ("Click to learn MIDI CC for " + rowText);
    button.addListener (this);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xe69aa2ad));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfa9aa2ad));
    // The button is added to learnTable, not to the editor, and starts hidden.
    learnTable.addChildComponent (button);

    label.setText (rowText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colour (0xe69aa2ad));
    learnTable.addChildComponent (label);
}

void OrvellaAudioProcessorEditor::setupControlRow (const ControlRow& row)
{
    switch (row.kind)
    {
        case ControlKind::knob:
            setupKnob (this->*row.knob, this->*row.caption, row.captionText, row.tooltip);
            break;
        case ControlKind::switchKnob:
            setupSwitch (this->*row.switchKnob, row.componentId, row.tooltip);
            break;
        case ControlKind::box:
            setupCombo (this->*row.box, this->*row.caption, row.captionText);
            break;
        // Nothing is done for the button kind; the constructor sets up the listen button by hand.
        case ControlKind::button:
            break;
    }
}

// Creates the attachment that matches the row's kind. Slider and box attachments are stored by
// parameter index, so assigning one destroys any attachment already held for that parameter.
void OrvellaAudioProcessorEditor::attachControlRow (const ControlRow& row)
{
    using Tree = juce::AudioProcessorValueTreeState;
    auto& tree = processorRef.getParameterTree();
    const auto id = parameterId (processorRef, row.parameter);
    const auto index = (size_t) row.parameter;

    switch (row.kind)
    {
        case ControlKind::knob:
            sliderAttachments[index] = std::make_unique<Tree::SliderAttachment> (tree, id, this->*row.knob);
            break;
        case ControlKind::switchKnob:
            sliderAttachments[index] = std::make_unique<Tree::SliderAttachment> (tree, id, this->*row.switchKnob);
            break;
        case ControlKind::box:
            // Every box except the sync division gets a plain attachment and leaves the case here.
            // The sync division box falls through to the mapping code below.
            if (row.parameter != Param::echoSyncDivision)
            {
                comboBoxAttachments[index] = std::make_unique<Tree::ComboBoxAttachment> (tree, id, this->*row.box);
                break;
            }
            // The sync division box maps its six note values onto the seven choices itself (SectionTable.h).
            echoSyncDivisionAttachment = std::make_unique<juce::ParameterAttachment> (*tree.getParameter (id),
                                                                                      [this] (float choice)
                                                                                      {
                                                                                          // The callback receives the parameter's choice as a
                                                                                          // float, which is rounded to an index from 0 to 6.
                                                                                          echoSyncDivisionChoice =
                                                                                              juce::roundToInt (choice);
                                                                                          showSyncDivision();
                                                                                      });
            echoSyncDivisionBox.onChange = [this]
            {
                // getSelectedItemIndex returns -1 when nothing is selected, and that case sends
                // nothing.
                const int item = echoSyncDivisionBox.getSelectedItemIndex();
                if (item >= 0)
                    echoSyncDivisionAttachment->setValueAsCompleteGesture ((float) syncDivisionChoiceForItem (item));
            };
            // What "Free (ms)" shows depends on the sync switch.
            echoSyncOnSwitch.onValueChange = [this] { showSyncDivision(); };
            // This pushes the parameter's current value through the callback, so the box shows it
            // before any change.
            echoSyncDivisionAttachment->sendInitialUpdate();
            break;
        case ControlKind::button:
            deEsserListenAttachment = std::make_unique<Tree::ButtonAttachment> (tree, id, this->*row.button);
            break;
    }
}

// Returns the first row whose parameter matches, found by a linear scan. A missing parameter
// asserts in debug builds and falls back to the first row in release builds.
const ControlRow& OrvellaAudioProcessorEditor::rowFor (Param::Index parameter)
{
    for (const auto& row : controlRows)
        if (row.parameter == parameter)
            return row;
    jassertfalse; // every parameter has exactly one control
    return controlRows.front();
}

bool OrvellaAudioProcessorEditor::isOnSwitch (const ControlRow& row)
{
    // Checking globalStrip first means sectionRows is indexed only for section rows. Echo sync is
    // a switch knob but not its section's on-switch, so it gives false.
    return row.kind == ControlKind::switchKnob && row.section != globalStrip &&
           row.switchKnob == sectionRows[(size_t) row.section].onSwitch;
}

juce::Component& OrvellaAudioProcessorEditor::controlOf (const ControlRow& row)
{
    switch (row.kind)
    {
        case ControlKind::knob:
            return this->*row.knob;
        case ControlKind::switchKnob:
            return this->*row.switchKnob;
        case ControlKind::box:
            return this->*row.box;
        case ControlKind::button:
            // The button case leaves the switch so that every path ends in a return.
            break;
    }
    return this->*row.button;
}

juce::Label* OrvellaAudioProcessorEditor::captionOf (const ControlRow& row)
{
    // Rows without a caption, such as switches and the listen button, yield nullptr.
    return row.caption != nullptr ? &(this->*row.caption) : nullptr;
}

SwitchKnobSlider& OrvellaAudioProcessorEditor::onSwitchOf (int section)
{
    return this->*sectionRows[(size_t) section].onSwitch;
}

void OrvellaAudioProcessorEditor::timerCallback()
{
    updateSectionEnablement();
    // Layout and repaint happen only on ticks where stepSectionExpansion reports that something
    // moved.
    if (stepSectionExpansion())
    {
        resized();
        repaint();
    }
    // The returned flag is not used here.
    pollMidiLearn();
}

void OrvellaAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &settingsButton)
    {
        // Each press flips between the two faces. Opening the settings face scrolls the learn
        // table back to its top.
        showingSettings = ! showingSettings;
        if (showingSettings)
            learnScrollOffset = 0;
        resized();
        repaint();
        return;
    }

    // Each section index is checked against both its tab and its collapse button, and the first
    // match handles the click.
    for (int i = 0; i < numSections; ++i)
    {
        if (button == &tabButtons[(size_t) i])
            return selectTab (i);
        if (button == &collapseButtons[(size_t) i])
            return toggleSectionCollapsed (i);
    }

    // A button that matches none of the checks is ignored.
    for (int slot = 0; slot < numMidiLearnSlots; ++slot)
        if (button == &learnButtons[(size_t) slot])
            return learnButtonClicked (slot);
}
