// The editor's controls: size, what each control is bound to, its texts, the boxes' items, the
// knobs' defaults and the listen button.
#include "editor/EditorProbe.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
using Kind = EditorTables::ControlKind;
using P = Param::Index;

// Moves a control as a user would, to the far end of its range from where it is.
void moveControlAcross (OrvellaAudioProcessorEditor& editor, const EditorTables::ControlRow& row)
{
    auto& control = Inspect::control (editor, row);
    switch (row.kind)
    {
        case Kind::knob:
        case Kind::switchKnob:
        {
            auto& slider = dynamic_cast<juce::Slider&> (control);
            // Goes to whichever end it is not at: a knob at 0 on a 0..100 range goes to 100, one
            // at 100 goes back to 0. sendNotificationSync lets the value reach the parameter
            // before the call returns.
            const bool atTop = slider.getValue() >= slider.getMaximum();
            slider.setValue (atTop ? slider.getMinimum() : slider.getMaximum(), juce::sendNotificationSync);
            break;
        }
        case Kind::box:
        {
            auto& box = dynamic_cast<juce::ComboBox&> (control);
            // With three items, index 2 goes to 0 while index 0 or 1 goes to 2, so with two or
            // more items the choice changes.
            const int last = box.getNumItems() - 1;
            box.setSelectedItemIndex (box.getSelectedItemIndex() == last ? 0 : last, juce::sendNotificationSync);
            break;
        }
        case Kind::button:
        {
            auto& button = dynamic_cast<juce::Button&> (control);
            // Flips the toggle with a synchronous notification, so its parameter follows before
            // the function returns.
            button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
            break;
        }
    }
}

juce::MouseEvent doubleClickOn (juce::Component& component)
{
    // Builds the event in the component's own coordinates at its centre, with the component as
    // both event target and originator, a click count of 2 and no drag.
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             centre,
             {},
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             centre,
             now,
             2,
             false };
}
} // namespace

TEST (Editor, OpensAtItsFixedSizeAndCannotBeResized)
{
    OpenEditor editor;
    ASSERT_NE (editor.editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_FALSE (editor->isResizable());
}

TEST (Editor, EveryParameterHasExactlyOneControlBoundToIt)
{
    OpenEditor editor;
    std::set<int> parameters;
    // One count per ControlKind, indexed by the kind's integer value; four slots cover the four
    // kinds moveControlAcross handles.
    int counts[4] {};

    for (const auto& row : Inspect::controlRows())
    {
        const auto& info = parameterObject (*editor.processor, row.parameter);
        SCOPED_TRACE (info.paramID.toStdString());
        // The set ignores repeats; its size is compared with numParameters at the end, so each
        // parameter must appear in some row.
        parameters.insert (row.parameter);
        ++counts[(int) row.kind];

        auto& control = Inspect::control (*editor, row);
        // Each control must sit directly on the editor, not inside a nested panel.
        EXPECT_EQ (control.getParentComponent(), editor.editor.get());

        // Texts: a knob and its caption share the tooltip; boxes have none; switches have an ID.
        auto* caption = Inspect::caption (*editor, row);
        const juce::String tooltip (row.tooltip);
        EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (control).getTooltip(), tooltip);
        // Tooltip is empty exactly for boxes: a box with a tooltip, or a knob, switch or button
        // without one, fails here.
        EXPECT_EQ (row.kind == Kind::box, tooltip.isEmpty());
        EXPECT_EQ (control.getComponentID(), juce::String (row.componentId));
        // Knobs and boxes carry a caption label sharing the row's tooltip; switch knobs and
        // buttons must have none.
        if (row.kind == Kind::knob || row.kind == Kind::box)
        {
            ASSERT_NE (caption, nullptr);
            EXPECT_EQ (caption->getText(), juce::String (row.captionText));
            EXPECT_FALSE (caption->getText().isEmpty());
            EXPECT_EQ (caption->getTooltip(), tooltip);
            EXPECT_EQ (caption->getParentComponent(), editor.editor.get());
        }
        else
        {
            EXPECT_EQ (caption, nullptr);
        }

        // Binding: moving the control moves this parameter, and only this one.
        std::vector<float> before;
        // The snapshot is retaken for each row, so earlier rows' moves, left in place, do not
        // count against this one.
        for (int i = 0; i < numParameters; ++i)
            before.push_back (getParameter (*editor.processor, (P) i));
        moveControlAcross (*editor, row);
        for (int i = 0; i < numParameters; ++i)
        {
            const float now = getParameter (*editor.processor, (P) i);
            // Only this row's parameter may change, and it must change.
            if (i == row.parameter)
                EXPECT_NE (now, before[(size_t) i]);
            else
                EXPECT_EQ (now, before[(size_t) i]) << "moved parameter " << i;
        }
    }

    // With the counts below, 42 + 9 + 6 + 1 gives 58 rows in all.
    EXPECT_EQ ((int) parameters.size(), numParameters);
    EXPECT_EQ (counts[(int) Kind::knob], 42);
    EXPECT_EQ (counts[(int) Kind::switchKnob], 9);
    EXPECT_EQ (counts[(int) Kind::box], 6);
    EXPECT_EQ (counts[(int) Kind::button], 1);
}

TEST (Editor, ControlsCarryTheirCaptionsTooltipsAndIds)
{
    // A sample of every kind, checked against the texts the user reads.
    struct Case
    {
        P parameter;
        const char* caption;
        const char* tooltip;
        const char* componentId;
    };
    // An empty caption means no caption label; an empty component ID means none was set.
    const Case cases[] = {
        { P::pitchCorrectRetuneSpeed, "RETUNE", "Set how quickly pitch correction locks to notes", "" },
        { P::hardTune, "HARD TUNE", "Set auto-tune style pitch correction intensity", "" },
        { P::air, "SHEEN", "Main air amount: adds top-end sheen and presence", "" },
        { P::echoDucking, "DUCK", "Duck echo behind the dry vocal", "" },
        { P::reverbPreDelay, "PRE-DELAY", "Delay before reverb tail starts", "" },
        { P::outputGain, "OUTPUT", "Set final plugin output gain", "" },
        { P::echoSyncDivision, "SYNC DIV", "", "" },
        { P::pitchCorrectKey, "KEY", "", "" },
        { P::pitchCorrectOn, "", "Enable key-based pitch correction", "pitch-correct-bypass" },
        { P::echoSyncOn, "", "Enable host-tempo sync for echo time", "echo-sync-bypass" },
        { P::deEsserOn, "", "Enable or bypass the De-Esser section", "de-esser-section-bypass" },
        { P::deEsserListen, "", "Audition only the detected sibilance band", "" },
    };
    OpenEditor editor;
    for (const auto& c : cases)
    {
        auto& control = Inspect::control (*editor, c.parameter);
        auto* caption = Inspect::caption (*editor, c.parameter);
        // A missing caption compares as an empty string, which is what the rows without a caption
        // expect.
        EXPECT_EQ (caption != nullptr ? caption->getText() : juce::String(), juce::String (c.caption));
        EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (control).getTooltip(), juce::String (c.tooltip));
        EXPECT_EQ (control.getComponentID(), juce::String (c.componentId));
    }
    EXPECT_EQ (Inspect::listenButton (*editor).getButtonText(), "LISTEN");
    // The listen button toggles itself on click, unlike the tabs.
    EXPECT_TRUE (Inspect::listenButton (*editor).getClickingTogglesState());

    // Every section's on-switch is the one its tab names.
    for (int s = 0; s < EditorTables::numSections; ++s)
    {
        auto& onSwitch = Inspect::onSwitch (*editor, s);
        // Each section's on-switch is identified by an ID ending in -bypass.
        EXPECT_TRUE (onSwitch.getComponentID().endsWith ("-bypass"));
        EXPECT_EQ (onSwitch.getParentComponent(), editor.editor.get());
    }
}

TEST (Editor, TabsCollapseButtonsAndSettingsButtonAreSetUp)
{
    OpenEditor editor;
    const char* texts[] = { "PITCH", "ALTER", "TONE", "COMP", "AIR", "ECHO", "REVERB", "DE-ESS" };
    for (int i = 0; i < EditorTables::numSections; ++i)
    {
        auto& tab = Inspect::tab (*editor, i);
        EXPECT_EQ (tab.getButtonText(), texts[i]);
        EXPECT_EQ (tab.getComponentID(), "fx-tab-button");
        // Tabs do not toggle themselves on click.
        EXPECT_FALSE (tab.getClickingTogglesState());
        // The first-tab and last-tab properties are present only on tab 0 and tab 7; the checks
        // after the loop also read their values as true.
        EXPECT_EQ (tab.getProperties().contains ("tabFirst"), i == 0) << i;
        EXPECT_EQ (tab.getProperties().contains ("tabLast"), i == 7) << i;

        auto& collapse = Inspect::collapseButton (*editor, i);
        EXPECT_EQ (collapse.getComponentID(), "section-collapse-button");
        EXPECT_TRUE (collapse.getButtonText().isEmpty());
        // Every collapse tooltip starts the same; for index 3 the full text names the Compressor
        // section.
        EXPECT_TRUE (collapse.getTooltip().startsWith ("Collapse/expand "));
    }
    EXPECT_TRUE ((bool) Inspect::tab (*editor, 0).getProperties()["tabFirst"]);
    EXPECT_TRUE ((bool) Inspect::tab (*editor, 7).getProperties()["tabLast"]);
    EXPECT_EQ (Inspect::collapseButton (*editor, 3).getTooltip(), "Collapse/expand Compressor section");
    EXPECT_EQ (Inspect::settingsButton (*editor).getComponentID(), "settings-button");
    EXPECT_EQ (Inspect::settingsButton (*editor).getTooltip(), "Open settings panel");
}

TEST (Editor, BoxesListTheirItemsAndShowTheCurrentChoiceAtOnce)
{
    struct Case
    {
        P parameter;
        int choice; // -1: leave the default
        int numItems;
        const char* shown;
    };
    const Case cases[] = {
        { P::pitchCorrectKey, -1, 13, "AUTO" },  { P::pitchCorrectKey, 2, 13, "D" },
        { P::pitchCorrectKey, 11, 13, "B" },     { P::pitchCorrectScale, -1, 4, "AUTO" },
        { P::pitchCorrectScale, 2, 4, "Minor" }, { P::echoStyle, 6, 7, "Transmitter" },
        { P::echoStereo, 2, 3, "Ping-Pong" },    { P::reverbType, 0, 3, "Room" },
        { P::echoSyncDivision, 6, 6, "1/1" },
    };
    for (const auto& c : cases)
    {
        // A fresh processor per case, with the choice set before the editor opens, so the box must
        // show it on construction with no timer tick or message pump.
        auto processor = makeProcessor();
        // The choice is a plain item index: pitchCorrectKey 2 shows D and 11 shows B, while the
        // untouched default shows AUTO.
        if (c.choice >= 0)
            setParameter (*processor, c.parameter, (float) c.choice);
        if (c.parameter == P::echoSyncDivision)
            setParameter (*processor, P::echoSyncOn, 1.0f);
        OpenEditor editor (std::move (processor));
        auto& box = Inspect::box (*editor, c.parameter);
        EXPECT_EQ (box.getNumItems(), c.numItems);
        EXPECT_EQ (box.getText(), c.shown) << "parameter " << c.parameter << ", choice " << c.choice;
        // Item IDs start at 1, since a JUCE ComboBox keeps ID 0 for no selection.
        EXPECT_EQ (box.getItemId (0), 1);
    }
}

TEST (Editor, DoubleClickReturnsEveryKnobToItsDefault)
{
    // A switched-off section's knobs are disabled and ignore the mouse: switch every section on.
    auto processor = makeProcessor();
    for (auto onSwitch :
         { P::pitchCorrectOn, P::alterOn, P::toneOn, P::vocalCompOn, P::airOn, P::echoOn, P::reverbOn, P::deEsserOn })
        setParameter (*processor, onSwitch, 1.0f);
    OpenEditor editor (std::move (processor));
    for (const auto& row : Inspect::controlRows())
    {
        if (row.kind != Kind::knob)
            continue;
        auto& parameter = parameterObject (*editor.processor, row.parameter);
        auto& knob = dynamic_cast<juce::Slider&> (Inspect::control (*editor, row));
        // Moves each knob to 90% of its range, e.g. 90 on 0..100; the ASSERT stops the test if
        // that already equals the default, since the double-click would then prove nothing.
        knob.setValue (knob.getMinimum() + 0.9 * (knob.getMaximum() - knob.getMinimum()), juce::sendNotificationSync);
        ASSERT_NE (parameter.getValue(), parameter.getDefaultValue()) << parameter.paramID;

        // The event is handed straight to the knob, with no real mouse input, and the knob's own
        // double-click handling must return it to its default.
        knob.mouseDoubleClick (doubleClickOn (knob));
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue()) << parameter.paramID;
    }
    // Echo mix is back at 30, the value the popup test reads as 30%.
    EXPECT_FLOAT_EQ (getParameter (*editor.processor, P::echoMix), 30.0f);
}

TEST (Editor, ListenButtonAndParameterFollowEachOther)
{
    OpenEditor editor;
    auto& listen = Inspect::listenButton (*editor);
    auto& parameter = parameterObject (*editor.processor, P::deEsserListen);
    ASSERT_FALSE (listen.getToggleState());

    // Host automation arrives on another thread; the button follows on the message thread.
    std::thread ([&parameter] { parameter.setValueNotifyingHost (1.0f); }).join();
    // join makes sure the value is set before pumping; the button changes only once the pump
    // delivers the update on the message thread.
    pumpMessages();
    EXPECT_TRUE (listen.getToggleState());
    std::thread ([&parameter] { parameter.setValueNotifyingHost (0.0f); }).join();
    pumpMessages();
    EXPECT_FALSE (listen.getToggleState());

    // A click toggles the parameter.
    listen.triggerClick();
    // triggerClick posts the click as a message in JUCE, so the pump is needed before the
    // parameter is read.
    pumpMessages();
    EXPECT_EQ (getParameter (*editor.processor, P::deEsserListen), 1.0f);
}

TEST (Editor, KnobsShowTheirValuePopupAndUseRotaryDrag)
{
    OpenEditor editor;
    for (const auto& row : Inspect::controlRows())
    {
        if (row.kind != Kind::knob && row.kind != Kind::switchKnob)
            continue;
        auto& slider = dynamic_cast<juce::Slider&> (Inspect::control (*editor, row));
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        // The value bubble colour is set to the same value on every knob and switch knob.
        EXPECT_EQ (slider.findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xfa2f3338));
    }
    // The popup text is the parameter's own value text.
    auto& mix = dynamic_cast<juce::Slider&> (Inspect::control (*editor, P::echoMix));
    // Echo mix's default of 30 comes back as the parameter's own text, 30%, rather than the
    // slider's plain number.
    EXPECT_EQ (mix.getTextFromValue (mix.getValue()), "30%");
}

TEST (Editor, EditorsComeAndGoWhileTheHostAutomates)
{
    // Attachments go before the controls they bind; updates still in flight die with them.
    auto processor = makeProcessor();
    // The reference stays good across the loop: only the owning pointer moves between OpenEditor
    // and this local, never the processor itself.
    auto& mix = parameterObject (*processor, P::echoMix);
    for (int i = 0; i < 5; ++i)
    {
        OpenEditor editor (std::move (processor));
        // join sets the value while the editor is open, leaving its update for the controls still
        // queued.
        std::thread ([&mix, i] { mix.setValueNotifyingHost ((float) i / 10.0f); }).join();
        // The processor is taken back first, so the editor is destroyed while its processor still
        // lives, and the emptied OpenEditor owns nothing at scope end.
        processor = std::move (editor.processor);
        editor.editor.reset();
        // Lets the updates queued for the editor just destroyed run with no editor to reach.
        pumpMessages (10);
    }
    OpenEditor reopened (std::move (processor));
    // The last value set is 0.4 at i = 4, read back on a freshly opened knob as 40.
    EXPECT_FLOAT_EQ ((float) dynamic_cast<juce::Slider&> (Inspect::control (*reopened, P::echoMix)).getValue(), 40.0f);
}
