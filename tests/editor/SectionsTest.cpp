// Enablement follows the section switches, tabs select one page and light their lamps, and the
// sync division box plays the note value it shows.
#include "editor/EditorProbe.h"
#include "support/StageSettings.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using P = Param::Index;

// The framework keeps a component's alpha in 8 bits.
constexpr float alphaStep = 1.0f / 255.0f;

// Alpha is compared within one 8-bit step, so 0.34 passes even though the framework stores it as
// the nearest of 256 levels.
void expectState (juce::Component& component, bool enabled, float alpha, const std::string& what)
{
    EXPECT_EQ (component.isEnabled(), enabled) << what;
    EXPECT_NEAR (component.getAlpha(), alpha, alphaStep) << what;
}

// Reads the tab's "fxOn" property; true means the section is on, and false is what the test names
// call a red lamp.
bool lampOn (OrvellaAudioProcessorEditor& editor, int tab)
{
    return (bool) Inspect::tab (editor, tab).getProperties()["fxOn"];
}

// Sets a parameter from a thread of its own, as host automation arrives, and lets the attachments
// bring it to the controls on the message thread.
void automate (OrvellaAudioProcessor& processor, P parameter, float value)
{
    // The join waits for the write to finish before messages are pumped, so the lambda's reference
    // to the parameter never outlives this call and the change is already posted when the loop
    // runs.
    auto& object = parameterObject (processor, parameter);
    std::thread ([&object, value] { object.setValueNotifyingHost (object.convertTo0to1 (value)); }).join();
    pumpMessages (20);
}
} // namespace

// Pitch correction is off by default, so tab 0 is both the selected tab and the only section whose
// lamp is off.
TEST (EditorSections, AFreshEditorShowsPitchWithItsControlsFadedAndOnlyItsLampRed)
{
    OpenEditor editor;
    EXPECT_EQ (Inspect::selectedTab (*editor), 0);
    for (int tab = 0; tab < EditorTables::numSections; ++tab)
    {
        // Every other section starts on, so its lamp is lit.
        EXPECT_EQ (lampOn (*editor, tab), tab != 0) << tab;
        EXPECT_EQ (Inspect::tab (*editor, tab).getToggleState(), tab == 0) << tab;
    }
    for (const auto& row : Inspect::controlRows())
    {
        const auto what = parameterObject (*editor.processor, row.parameter).paramID.toStdString();
        // Sync is off by default, so the sync division is faded too.
        const bool faded = (row.section == 0 && ! Inspect::isOnSwitch (row)) || row.parameter == P::echoSyncDivision;
        // Controls fade to 0.34 and captions to 0.4, and both are disabled as well as faded.
        expectState (Inspect::control (*editor, row), ! faded, faded ? 0.34f : 1.0f, what);
        if (auto* caption = Inspect::caption (*editor, row))
            expectState (*caption, ! faded, faded ? 0.4f : 1.0f, what + " caption");
    }
}

// Pitch correction and sync are off by default, so both are set before the editor opens to begin
// with every section on.
TEST (EditorSections, EverySwitchDisablesAndFadesItsOwnSectionWithinOneTick)
{
    // Start with every section on, then turn each off alone and back on.
    auto processor = makeProcessor();
    setParameter (*processor, P::pitchCorrectOn, 1.0f);
    setParameter (*processor, P::echoSyncOn, 1.0f);
    OpenEditor editor (std::move (processor));

    for (int section = 0; section < EditorTables::numSections; ++section)
    {
        // Finds the on-switch row of this section by scanning the control table.
        const auto onParameter = [&]
        {
            for (const auto& row : Inspect::controlRows())
                if (Inspect::isOnSwitch (row) && row.section == section)
                    return row.parameter;
            return P::count;
        }();
        setParameter (*editor.processor, onParameter, 0.0f);
        // One tick must be enough for the editor to catch up, without pumping the message loop.
        Inspect::tick (*editor);

        EXPECT_FALSE (lampOn (*editor, section));
        for (const auto& row : Inspect::controlRows())
        {
            const auto what = "section " + std::to_string (section) +
                              " off: " + parameterObject (*editor.processor, row.parameter).paramID.toStdString();
            // Only the switched-off section's controls change, and its switch stays enabled at
            // full alpha so it can be turned back on.
            const bool follows = row.section == section && ! Inspect::isOnSwitch (row);
            // Each row carries its own faded alpha rather than a shared 0.34.
            expectState (Inspect::control (*editor, row), ! follows, follows ? row.fadedAlpha : 1.0f, what);
            if (auto* caption = Inspect::caption (*editor, row))
                expectState (*caption, ! follows, follows ? 0.4f : 1.0f, what + " caption");
        }

        // The switch is restored before the next section, so each pass tests one section off
        // alone.
        setParameter (*editor.processor, onParameter, 1.0f);
        Inspect::tick (*editor);
        EXPECT_TRUE (lampOn (*editor, section));
    }

    // The faded alphas that differ from 0.34: the sync switch and LISTEN.
    EXPECT_EQ (Inspect::rowFor (P::echoSyncOn).fadedAlpha, 0.45f);
    EXPECT_EQ (Inspect::rowFor (P::deEsserListen).fadedAlpha, 0.45f);
}

TEST (EditorSections, TheSyncDivisionBoxFollowsEchoAndSync)
{
    OpenEditor editor;
    auto& division = Inspect::control (*editor, P::echoSyncDivision);
    auto& caption = *Inspect::caption (*editor, P::echoSyncDivision);
    struct Case
    {
        float echoOn, syncOn;
        bool enabled;
    };
    // The division is enabled only when echo and sync are both on; the last case repeats { 1, 1 }
    // to show it comes back after both were off.
    const Case cases[] = { { 1, 0, false }, { 1, 1, true }, { 0, 1, false }, { 0, 0, false }, { 1, 1, true } };
    for (const auto& c : cases)
    {
        setParameter (*editor.processor, P::echoOn, c.echoOn);
        setParameter (*editor.processor, P::echoSyncOn, c.syncOn);
        Inspect::tick (*editor);
        const auto what = "echo " + std::to_string (c.echoOn) + ", sync " + std::to_string (c.syncOn);
        expectState (division, c.enabled, c.enabled ? 1.0f : 0.34f, what);
        expectState (caption, c.enabled, c.enabled ? 1.0f : 0.4f, what);
        // The sync switch follows the echo switch alone.
        expectState (Inspect::control (*editor, P::echoSyncOn), c.echoOn > 0.5f, c.echoOn > 0.5f ? 1.0f : 0.45f, what);
    }
}

// Tab 6 is reverb and tab 7 the de-esser, matching the switches automated below; reverb is not the
// selected tab 0.
TEST (EditorSections, HostAutomationOfAnUnselectedSectionFadesItAndTurnsItsLampRed)
{
    OpenEditor editor;
    ASSERT_EQ (Inspect::selectedTab (*editor), 0);
    // The lamp must start on, or the check after turning reverb off would prove nothing.
    ASSERT_TRUE (lampOn (*editor, 6));

    automate (*editor.processor, P::reverbOn, 0.0f);
    Inspect::tick (*editor);
    EXPECT_FALSE (lampOn (*editor, 6));
    for (auto parameter : { P::reverbType, P::reverbPreDelay, P::reverbDecay, P::reverbSize, P::reverbDamp,
                            P::reverbLowCut, P::reverbMix })
        expectState (Inspect::control (*editor, parameter), false, 0.34f, "reverb control");
    // The reverb switch itself stays enabled at full alpha while its section fades.
    expectState (Inspect::control (*editor, P::reverbOn), true, 1.0f, "reverb switch");

    automate (*editor.processor, P::reverbOn, 1.0f);
    Inspect::tick (*editor);
    EXPECT_TRUE (lampOn (*editor, 6));
    expectState (Inspect::control (*editor, P::reverbMix), true, 1.0f, "reverb mix");

    // The editor's own timer does the same without help within a few periods.
    automate (*editor.processor, P::deEsserOn, 0.0f);
    // No tick is called here, so only the editor's timer, driven by the pumped messages, can
    // update the lamp and the LISTEN button.
    pumpMessages (120);
    EXPECT_FALSE (lampOn (*editor, 7));
    expectState (Inspect::listenButton (*editor), false, 0.45f, "listen");
}

TEST (EditorSections, AMidiLearnedSwitchMovesNeitherTheKnobNorTheLamp)
{
    // The learn path writes the processor's working value without telling the parameter's listeners.
    OpenEditor editor;
    // Maps controller 20 to learn slot 53 before any audio is rendered.
    editor.processor->midiLearnCC[(size_t) 53].store (20); // slot 53: echoOn
    juce::MidiBuffer midi;
    // Controller 20 arrives on channel 1 with value 0, which would switch echo off if it reached
    // the parameter.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 0), 0);
    render (*editor.processor, makeConstant (0.0f, 64), midi, 64);
    pumpMessages();
    Inspect::tick (*editor);
    // The processor has taken the CC, yet the lamp and the knob still show echo on at 1.0.
    EXPECT_TRUE (lampOn (*editor, 5));
    EXPECT_EQ (dynamic_cast<juce::Slider&> (Inspect::control (*editor, P::echoOn)).getValue(), 1.0);
}

TEST (EditorSections, AfterAnySequenceOfTabClicksExactlyTheLastIsToggledOn)
{
    OpenEditor editor;
    // Clicking tab 3 twice checks that clicking the already-selected tab leaves it selected.
    for (int tab : { 3, 3, 7, 0, 6, 1 })
    {
        Inspect::click (*editor, Inspect::tab (*editor, tab));
        Inspect::tick (*editor);
        for (int i = 0; i < EditorTables::numSections; ++i)
            EXPECT_EQ (Inspect::tab (*editor, i).getToggleState(), i == tab) << "after clicking " << tab;
    }

    // A real click goes through the button's listener.
    Inspect::tab (*editor, 4).triggerClick();
    pumpMessages (80);
    EXPECT_EQ (Inspect::selectedTab (*editor), 4);
    EXPECT_TRUE (Inspect::tab (*editor, 4).getToggleState());
}

// The box's six note values against the parameter's seven choices: with sync on, item j selects
// choice j and choice 6 shows "1/1"; "Free (ms)" shows no item while sync is off.
TEST (EditorSections, SyncDivisionItemsAndChoicesMapBothWays)
{
    const char* items[] = { "1/16", "1/8", "1/4", "1/2", "Dotted 1/2", "1/1" };
    struct Shown
    {
        int choice;
        int itemWithSync, itemWithoutSync;
    };
    // Choice 0 is "Free (ms)" without sync, so it shows no item; choices 5 and 6 both show item 5,
    // "1/1".
    const Shown shown[] = {
        { 0, 0, -1 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 }, { 4, 4, 4 }, { 5, 5, 5 }, { 6, 5, 5 }
    };

    OpenEditor editor;
    auto& box = Inspect::box (*editor, P::echoSyncDivision);
    ASSERT_EQ (box.getNumItems(), 6);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ (box.getItemText (j), items[j]);

    for (const auto& s : shown)
        for (bool sync : { true, false })
        {
            // Sync is set before the division, so the box redraws its selection under the new sync
            // state.
            automate (*editor.processor, P::echoSyncOn, sync ? 1.0f : 0.0f);
            automate (*editor.processor, P::echoSyncDivision, (float) s.choice);
            Inspect::tick (*editor);
            const int expected = sync ? s.itemWithSync : s.itemWithoutSync;
            EXPECT_EQ (box.getSelectedItemIndex(), expected) << "choice " << s.choice << ", sync " << sync;
            // When no item is selected, the box's text is empty.
            EXPECT_EQ (box.getText(), expected >= 0 ? juce::String (items[expected]) : juce::String());
        }

    // From here on the mapping is checked in the other direction, box to parameter, in a scrambled
    // order so no step can pass just by keeping the previous value.
    setParameter (*editor.processor, P::echoSyncOn, 1.0f);
    setParameter (*editor.processor, P::echoSyncDivision, 0.0f);
    Inspect::tick (*editor);
    for (int j : { 5, 0, 3, 1, 4, 2 })
    {
        // A synchronous notification writes the parameter before the next line reads it.
        box.setSelectedItemIndex (j, juce::sendNotificationSync);
        EXPECT_EQ (getParameter (*editor.processor, P::echoSyncDivision), (float) j) << "item " << j;
        EXPECT_EQ (box.getSelectedItemIndex(), j);
    }
}

TEST (EditorSections, WithSyncOnEachDivisionItemPlaysTheNoteValueItShows)
{
    // Echo alone, wet only, one repeat, 120 BPM (no play head): a beat is 24000 samples at 48 kHz.
    const float beats[] = { 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f };
    for (int item = 0; item < 6; ++item)
    {
        OpenEditor editor (makeIsolatedProcessor ({ { P::echoOn, 1.0f },
                                                    { P::echoMix, 100.0f },
                                                    { P::echoFeedback, 0.0f },
                                                    { P::echoLowCut, 20.0f },
                                                    { P::echoHighCut, 20000.0f },
                                                    { P::echoSaturation, 0.0f },
                                                    { P::echoDucking, 0.0f },
                                                    { P::echoStyle, 0.0f },
                                                    { P::echoSyncOn, 1.0f },
                                                    { P::echoSyncDivision, item == 0 ? 6.0f : 0.0f } }));
        Inspect::box (*editor, P::echoSyncDivision).setSelectedItemIndex (item, juce::sendNotificationSync);
        // Preparing again after the selection means the delay starts at the new length rather than
        // moving toward it from the old one.
        editor.processor->prepareToPlay (48000.0, 4096); // no ramp from the previous division

        // For example, item 0 gives 0.25 × 24000 = 6000 samples.
        const int delay = (int) (beats[item] * 24000.0f);
        // The input runs 200 samples past the expected echo, so the repeat falls inside the
        // rendered output.
        const auto output = render (*editor.processor, makeImpulse (delay + 200, 0, 0.01f), 4096);
        int peak = 0;
        // Strict comparison keeps the first sample of the largest magnitude; with the mix fully
        // wet, the dry impulse does not compete.
        for (int i = 1; i < output.getNumSamples(); ++i)
            if (std::abs (output.getSample (0, i)) > std::abs (output.getSample (0, peak)))
                peak = i;
        // The single repeat must land exactly on the sample the note value predicts.
        EXPECT_EQ (peak, delay) << "item " << item;
    }
}
