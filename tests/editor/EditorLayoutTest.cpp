// Where every control sits at 900 x 400, and which controls each page shows.
#include "editor/EditorProbe.h"

#include <gtest/gtest.h>

namespace
{
using P = Param::Index;
using R = juce::Rectangle<int>;

// Knob cells: a 100 x 100 knob over its caption at y + 85. Combo cells: a 132 x 14 caption over
// the 132 x 30 box. Rows are centred in the section area from x = 154 to 844.
R knob (int x, int y) { return { x, y, 100, 100 }; }
R knobCaption (int x, int y) { return { x, y + 85, 100, 14 }; }
R boxCaption (int x, int y) { return { x, y, 132, 14 }; }
R box (int x, int y) { return { x, y + 14, 132, 30 }; }

struct Placement
{
    P parameter;
    R control;
    R caption; // empty when the control has none
};

const Placement placements[] = {
    // PITCH: AMOUNT with the KEY and SCALE boxes beside it, then four knobs.
    { P::pitchCorrectAmount, knob (375, 145), knobCaption (375, 145) },
    { P::pitchCorrectKey, box (491, 145), boxCaption (491, 145) },
    { P::pitchCorrectScale, box (491, 193), boxCaption (491, 193) },
    { P::pitchCorrectRetuneSpeed, knob (284, 237), knobCaption (284, 237) },
    { P::pitchCorrectTolerance, knob (394, 237), knobCaption (394, 237) },
    { P::pitchCorrectHumanize, knob (504, 237), knobCaption (504, 237) },
    { P::pitchCorrectVibratoPreserve, knob (614, 237), knobCaption (614, 237) },
    // ALTER
    { P::pitch, knob (174, 145), knobCaption (174, 145) },
    { P::formant, knob (284, 145), knobCaption (284, 145) },
    { P::hardTune, knob (394, 145), knobCaption (394, 145) },
    { P::robot, knob (504, 145), knobCaption (504, 145) },
    { P::drive, knob (614, 145), knobCaption (614, 145) },
    { P::alterMix, knob (724, 145), knobCaption (724, 145) },
    // TONE
    { P::toneHighPass, knob (339, 145), knobCaption (339, 145) },
    { P::toneBody, knob (449, 145), knobCaption (449, 145) },
    { P::tonePresence, knob (559, 145), knobCaption (559, 145) },
    // COMP
    { P::vocalCompThreshold, knob (229, 145), knobCaption (229, 145) },
    { P::vocalCompRatio, knob (339, 145), knobCaption (339, 145) },
    { P::vocalCompMix, knob (449, 145), knobCaption (449, 145) },
    { P::vocalCompAttack, knob (559, 145), knobCaption (559, 145) },
    { P::vocalCompRelease, knob (669, 145), knobCaption (669, 145) },
    // AIR
    { P::air, knob (284, 145), knobCaption (284, 145) },
    { P::airDetail, knob (394, 145), knobCaption (394, 145) },
    { P::airMix, knob (504, 145), knobCaption (504, 145) },
    { P::airSmooth, knob (614, 145), knobCaption (614, 145) },
    // ECHO: six knobs; then three boxes 144 apart, the sync switch and DUCK in one row that ends
    // inside the section frame, the boxes centred on the knobs.
    { P::echoTime, knob (174, 145), knobCaption (174, 145) },
    { P::echoFeedback, knob (284, 145), knobCaption (284, 145) },
    { P::echoLowCut, knob (394, 145), knobCaption (394, 145) },
    { P::echoHighCut, knob (504, 145), knobCaption (504, 145) },
    { P::echoSaturation, knob (614, 145), knobCaption (614, 145) },
    { P::echoMix, knob (724, 145), knobCaption (724, 145) },
    { P::echoStyle, box (179, 273), boxCaption (179, 273) },
    { P::echoStereo, box (323, 273), boxCaption (323, 273) },
    { P::echoSyncDivision, box (467, 273), boxCaption (467, 273) },
    { P::echoSyncOn, knob (609, 245), {} },
    { P::echoDucking, knob (719, 245), knobCaption (719, 245) },
    // REVERB: two knobs, the TYPE box, SIZE; then three knobs.
    { P::reverbPreDelay, knob (268, 145), knobCaption (268, 145) },
    { P::reverbDecay, knob (378, 145), knobCaption (378, 145) },
    { P::reverbType, box (488, 145), boxCaption (488, 145) },
    { P::reverbSize, knob (630, 145), knobCaption (630, 145) },
    { P::reverbDamp, knob (339, 239), knobCaption (339, 239) },
    { P::reverbLowCut, knob (449, 239), knobCaption (449, 239) },
    { P::reverbMix, knob (559, 239), knobCaption (559, 239) },
    // DE-ESS
    { P::deEsserFreq, knob (284, 145), knobCaption (284, 145) },
    { P::deEsserThreshold, knob (394, 145), knobCaption (394, 145) },
    { P::deEsserAmount, knob (504, 145), knobCaption (504, 145) },
    { P::deEsserMix, knob (614, 145), knobCaption (614, 145) },
    { P::deEsserListen, { 461, 260, 76, 22 }, {} },
    // The global strip and the section switches.
    { P::inputGain, { 710, 9, 67, 67 }, { 710, 61, 67, 14 } },
    { P::outputGain, { 789, 9, 67, 67 }, { 789, 61, 67, 14 } },
    { P::pitchCorrectOn, { 64, 165, 60, 60 }, {} },
    { P::alterOn, { 64, 165, 60, 60 }, {} },
    { P::toneOn, { 64, 165, 60, 60 }, {} },
    { P::vocalCompOn, { 64, 165, 60, 60 }, {} },
    { P::airOn, { 64, 165, 60, 60 }, {} },
    { P::echoOn, { 64, 165, 60, 60 }, {} },
    { P::reverbOn, { 64, 165, 60, 60 }, {} },
    { P::deEsserOn, { 64, 165, 60, 60 }, {} },
};

// Every component that belongs to the effect face, with the section it belongs to (-1: global).
std::vector<std::pair<juce::Component*, int>> effectFaceComponents (OrvellaAudioProcessorEditor& editor)
{
    std::vector<std::pair<juce::Component*, int>> components;
    for (const auto& row : Inspect::controlRows())
    {
        components.emplace_back (&Inspect::control (editor, row), row.section);
        if (auto* caption = Inspect::caption (editor, row))
            components.emplace_back (caption, row.section);
    }
    components.emplace_back (&Inspect::levelMeter (editor), -1);
    for (int i = 0; i < EditorTables::numSections; ++i)
        components.emplace_back (&Inspect::tab (editor, i), -1);
    return components;
}
} // namespace

TEST (EditorLayout, EveryControlSitsWhereTheLayoutPutsItAt900By400)
{
    OpenEditor editor;
    ASSERT_EQ (std::size (placements), (size_t) numParameters);
    for (const auto& p : placements)
    {
        SCOPED_TRACE (parameterObject (*editor.processor, p.parameter).paramID.toStdString());
        EXPECT_EQ (Inspect::control (*editor, p.parameter).getBounds(), p.control);
        auto* caption = Inspect::caption (*editor, p.parameter);
        EXPECT_EQ (caption != nullptr ? caption->getBounds() : R(), p.caption);
    }

    // Tabs 101 pixels wide from x = 44; the last takes the remainder and ends at 856.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (Inspect::tab (*editor, i).getBounds(), R (44 + 101 * i, 102, 101, 28));
    EXPECT_EQ (Inspect::tab (*editor, 7).getBounds(), R (751, 102, 105, 28));
    for (int i = 0; i < EditorTables::numSections; ++i)
    {
        EXPECT_EQ (Inspect::collapseButton (*editor, i).getBounds(), R (818, 146, 40, 40));
        EXPECT_EQ ((double) Inspect::collapseButton (*editor, i).getProperties()["chevronAnim"], 1.0);
    }
    EXPECT_EQ (Inspect::levelMeter (*editor).getBounds(), R (42, 12, 186, 88));
    EXPECT_EQ (Inspect::settingsButton (*editor).getBounds(), R (879, 12, 18, 18));
}

TEST (EditorLayout, EverySectionControlAndCaptionLiesInsideTheSectionFrame)
{
    // The frame is painted from y = 127 down to h - 31 = 369; the rows are centred between
    // x = 154 and 844, right of the on-switch column. A cell that reaches past either is cut off
    // by the frame or the window.
    OpenEditor editor;
    const R sectionArea { 154, 127, 844 - 154, 369 - 127 };
    for (const auto& row : Inspect::controlRows())
    {
        if (row.section == EditorTables::globalStrip || Inspect::isOnSwitch (row))
            continue;
        const auto& control = Inspect::control (*editor, row);
        SCOPED_TRACE (parameterObject (*editor.processor, row.parameter).paramID.toStdString());
        EXPECT_TRUE (sectionArea.contains (control.getBounds())) << control.getBounds().toString();
        if (auto* caption = Inspect::caption (*editor, row))
        {
            EXPECT_TRUE (sectionArea.contains (caption->getBounds())) << caption->getBounds().toString();
        }
    }
}

TEST (EditorLayout, EachTabShowsOnlyItsOwnSectionAndSettingsHideEveryPage)
{
    OpenEditor editor;
    const auto components = effectFaceComponents (*editor);

    // Tabs in an order that leaves and revisits them; the pages are shown, the others hidden, never moved.
    for (int tab : { 0, 5, 2, 7, 1, 6, 3, 4, 0 })
    {
        const auto echoTimeBounds = Inspect::control (*editor, Param::echoTime).getBounds();
        Inspect::click (*editor, Inspect::tab (*editor, tab));
        ASSERT_EQ (Inspect::selectedTab (*editor), tab);
        EXPECT_EQ (Inspect::control (*editor, Param::echoTime).getBounds(), echoTimeBounds);
        for (const auto& [component, section] : components)
            EXPECT_EQ (component->isVisible(), section < 0 || section == tab)
                << "tab " << tab << ": " << component->getComponentID() << " of section " << section;
        for (int i = 0; i < EditorTables::numSections; ++i)
            EXPECT_FALSE (Inspect::collapseButton (*editor, i).isVisible());
        for (int slot = 0; slot < numMidiLearnSlots; ++slot)
            EXPECT_FALSE (Inspect::learnButton (*editor, slot).isVisible());
    }

    // The settings face hides every page, tab, knob and the meter; the gear stays.
    Inspect::click (*editor, Inspect::settingsButton (*editor));
    ASSERT_TRUE (Inspect::showingSettings (*editor));
    for (const auto& [component, section] : components)
        EXPECT_FALSE (component->isVisible()) << component->getComponentID() << " of section " << section;
    EXPECT_TRUE (Inspect::settingsButton (*editor).isVisible());
    for (int slot = 0; slot < numMidiLearnSlots; ++slot)
    {
        EXPECT_TRUE (Inspect::learnButton (*editor, slot).isVisible());
        EXPECT_TRUE (Inspect::learnLabel (*editor, slot).isVisible());
    }
    for (int group = 0; group < EditorTables::numLearnGroups; ++group)
        EXPECT_TRUE (Inspect::learnGroupLabel (*editor, group).isVisible());

    // The gear closes it again on the page that was selected.
    Inspect::click (*editor, Inspect::settingsButton (*editor));
    EXPECT_TRUE (Inspect::control (*editor, Param::pitchCorrectAmount).isVisible());
    EXPECT_FALSE (Inspect::learnButton (*editor, 0).isVisible());
}

TEST (EditorLayout, ACollapsedSectionShowsOnlyItsSwitchAndTheChevronFollowsTheExpansion)
{
    // Nothing the user can reach collapses a section; the machinery still runs when asked.
    OpenEditor editor;
    Inspect::click (*editor, Inspect::tab (*editor, 2));
    Inspect::click (*editor, Inspect::collapseButton (*editor, 2));
    EXPECT_TRUE (Inspect::sectionCollapsed (*editor, 2));
    EXPECT_TRUE (Inspect::onSwitch (*editor, 2).isVisible());
    for (auto parameter : { Param::toneHighPass, Param::toneBody, Param::tonePresence })
    {
        EXPECT_FALSE (Inspect::control (*editor, parameter).isVisible());
        EXPECT_FALSE (Inspect::caption (*editor, parameter)->isVisible());
    }

    // Each tick moves the expansion 24 % of the way to 0, until it snaps there.
    float expected = 1.0f;
    for (int tick = 0; tick < 40; ++tick)
    {
        Inspect::tick (*editor);
        expected -= expected * 0.24f;
        if (expected < 0.0015f)
            expected = 0.0f;
        ASSERT_NEAR (Inspect::sectionExpansion (*editor, 2), expected, 1e-6f) << "tick " << tick;
        EXPECT_NEAR ((double) Inspect::collapseButton (*editor, 2).getProperties()["chevronAnim"], expected, 1e-6);
    }
    EXPECT_EQ (Inspect::sectionExpansion (*editor, 2), 0.0f);
    EXPECT_EQ (Inspect::sectionExpansion (*editor, 3), 1.0f);

    Inspect::click (*editor, Inspect::collapseButton (*editor, 2));
    EXPECT_TRUE (Inspect::control (*editor, Param::toneBody).isVisible());
}
