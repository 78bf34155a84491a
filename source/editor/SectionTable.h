#pragma once

#include "MidiLearnSlots.h"
#include "ParameterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OrvellaAudioProcessorEditor;
class SwitchKnobSlider;

// The editor's controls as data: which member shows which parameter, in which section, with
// which caption and tooltip, and where each row of a section sits. Construction, layout,
// enablement and the tests all walk these tables.
namespace EditorTables
{
using Editor = OrvellaAudioProcessorEditor;

constexpr int numSections = 8;
constexpr int globalStrip = -1; // the section of the input and output knobs
constexpr int numControls = numParameters;
constexpr int numLearnGroups = 9;

// Alphas of a control whose section is switched off.
constexpr float fadedControlAlpha = 0.34f;
constexpr float fadedButtonAlpha = 0.45f; // the echo sync switch and the listen button
constexpr float fadedCaptionAlpha = 0.4f;

enum class ControlKind
{
    knob,       // a rotary slider with its caption below
    switchKnob, // a section on-switch or the echo sync switch, no caption
    box,        // a choice box with its caption above
    button      // the de-esser's LISTEN toggle
};

// One control bound to one parameter. Exactly one of the four member pointers is set, matching kind.
struct ControlRow
{
    int section; // tab index 0-7, or globalStrip
    Param::Index parameter;
    ControlKind kind;
    juce::Slider Editor::*knob;
    SwitchKnobSlider Editor::*switchKnob;
    juce::ComboBox Editor::*box;
    juce::TextButton Editor::*button;
    juce::Label Editor::*caption; // nullptr for switches and the button
    const char* captionText;
    const char* tooltip;     // empty for boxes
    const char* componentId; // empty unless the look and feel picks a variant by it
    float fadedAlpha;        // when the section is off; 1 for the section's own on-switch
};

constexpr ControlRow knobRow (int section, Param::Index parameter, juce::Slider Editor::*knob,
                              juce::Label Editor::*caption, const char* captionText, const char* tooltip)
{
    return { section, parameter, ControlKind::knob, knob,    nullptr, nullptr,
             nullptr, caption,   captionText,       tooltip, "",      fadedControlAlpha };
}

constexpr ControlRow switchRow (int section, Param::Index parameter, SwitchKnobSlider Editor::*switchKnob,
                                const char* componentId, const char* tooltip, float fadedAlpha)
{
    return { section, parameter,   ControlKind::switchKnob,
             nullptr, switchKnob,  nullptr,
             nullptr, nullptr,     "",
             tooltip, componentId, fadedAlpha };
}

constexpr ControlRow boxRow (int section, Param::Index parameter, juce::ComboBox Editor::*box,
                             juce::Label Editor::*caption, const char* captionText)
{
    return { section, parameter, ControlKind::box, nullptr, nullptr, box,
             nullptr, caption,   captionText,      "",      "",      fadedControlAlpha };
}

constexpr ControlRow buttonRow (int section, Param::Index parameter, juce::TextButton Editor::*button,
                                const char* tooltip)
{
    return { section, parameter, ControlKind::button, nullptr, nullptr, nullptr, button, nullptr, "",
             tooltip, "",        fadedButtonAlpha };
}

// One effect section: its tab, the hidden collapse button's tooltip and the switch that turns it on.
struct SectionRow
{
    const char* tabText;
    const char* collapseTooltip;
    SwitchKnobSlider Editor::*onSwitch;
};

// The items of a choice box, added with IDs counting from 1. They are the box's own texts, not
// the parameter's choice names.
struct BoxItems
{
    Param::Index parameter;
    const char* const* items;
    int count;
};

inline constexpr const char* keyItems[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "AUTO" };
inline constexpr const char* scaleItems[] = { "Chromatic", "Major", "Minor", "AUTO" };
inline constexpr const char* echoStyleItems[] = { "Studio Tape", "Plex",    "Space",      "Cheap Tape",
                                                  "Memory",      "Ambient", "Transmitter" };
inline constexpr const char* echoStereoItems[] = { "Normal", "Wide", "Ping-Pong" };
inline constexpr const char* syncDivisionItems[] = { "1/16", "1/8", "1/4", "1/2", "Dotted 1/2", "1/1" };
inline constexpr const char* reverbTypeItems[] = { "Room", "Plate", "Hall" };

inline constexpr std::array<BoxItems, 6> boxItems { {
    { Param::pitchCorrectKey, keyItems, (int) std::size (keyItems) },
    { Param::pitchCorrectScale, scaleItems, (int) std::size (scaleItems) },
    { Param::echoStyle, echoStyleItems, (int) std::size (echoStyleItems) },
    { Param::echoStereo, echoStereoItems, (int) std::size (echoStereoItems) },
    { Param::echoSyncDivision, syncDivisionItems, (int) std::size (syncDivisionItems) },
    { Param::reverbType, reverbTypeItems, (int) std::size (reverbTypeItems) },
} };

// The sync division box lists six note values for a parameter of seven choices, 0 "Free (ms)"
// and then 1/16 up to 1/1. With sync on the echo plays choice c (below 6) as the c-th note value
// and choice 6 as a whole note, so item j selects choice j and both 5 and 6 show "1/1". Choice 0
// is "Free (ms)" while sync is off and shows no item then; with sync on it plays, and shows, 1/16.
// Returns the item index, or -1 for no item.
constexpr int syncDivisionItemForChoice (int choice, bool syncOn)
{
    if (choice <= 0)
        return syncOn ? 0 : -1;
    return choice < 6 ? choice : 5;
}

constexpr int syncDivisionChoiceForItem (int item) { return item; }

// One row of a section as the layout places it: cells at dx (and dy) from the row's first x,
// which centres a span s: X(s) = 154 + max((M - s) / 2, 0) with M = max(w - 48, 162).
struct LayoutCell
{
    Param::Index parameter;
    int dx, dy;
};

struct LayoutRow
{
    int tab;
    int y; // top of the row's knobs; a combo cell's caption
    int span;
    int numCells;
    std::array<LayoutCell, 6> cells;
};

// A knob cell is a 100 x 100 knob with its 100 x 14 caption at y + 85; a combo cell a 132 x 14
// caption with its 132 x 30 box at y + 14; the echo sync switch fills a knob cell without caption;
// the listen button is 76 x 22.
inline constexpr std::array<LayoutRow, 12> layoutRows { {
    { 0,
      145,
      410,
      3,
      { { { Param::pitchCorrectAmount, 0, 0 },
          { Param::pitchCorrectKey, 116, 0 },
          { Param::pitchCorrectScale, 116, 48 } } } },
    { 0,
      237,
      592,
      4,
      { { { Param::pitchCorrectRetuneSpeed, 0, 0 },
          { Param::pitchCorrectTolerance, 110, 0 },
          { Param::pitchCorrectHumanize, 220, 0 },
          { Param::pitchCorrectVibratoPreserve, 330, 0 } } } },
    { 1,
      145,
      812,
      6,
      { { { Param::pitch, 0, 0 },
          { Param::formant, 110, 0 },
          { Param::hardTune, 220, 0 },
          { Param::robot, 330, 0 },
          { Param::drive, 440, 0 },
          { Param::alterMix, 550, 0 } } } },
    { 2,
      145,
      482,
      3,
      { { { Param::toneHighPass, 0, 0 }, { Param::toneBody, 110, 0 }, { Param::tonePresence, 220, 0 } } } },
    { 3,
      145,
      702,
      5,
      { { { Param::vocalCompThreshold, 0, 0 },
          { Param::vocalCompRatio, 110, 0 },
          { Param::vocalCompMix, 220, 0 },
          { Param::vocalCompAttack, 330, 0 },
          { Param::vocalCompRelease, 440, 0 } } } },
    { 4,
      145,
      592,
      4,
      { { { Param::air, 0, 0 },
          { Param::airDetail, 110, 0 },
          { Param::airMix, 220, 0 },
          { Param::airSmooth, 330, 0 } } } },
    { 5,
      145,
      812,
      6,
      { { { Param::echoTime, 0, 0 },
          { Param::echoFeedback, 110, 0 },
          { Param::echoLowCut, 220, 0 },
          { Param::echoHighCut, 330, 0 },
          { Param::echoSaturation, 440, 0 },
          { Param::echoMix, 550, 0 } } } },
    // The three boxes, then the sync switch and DUCK, all on one row so that every cell and its
    // caption ends inside the section frame (bottom at y = 369 at a height of 400). The boxes are
    // centred on the knob beside them.
    { 5,
      245,
      802,
      5,
      { { { Param::echoStyle, 0, 28 },
          { Param::echoStereo, 144, 28 },
          { Param::echoSyncDivision, 288, 28 },
          { Param::echoSyncOn, 430, 0 },
          { Param::echoDucking, 540, 0 } } } },
    { 6,
      145,
      624,
      4,
      { { { Param::reverbPreDelay, 0, 0 },
          { Param::reverbDecay, 110, 0 },
          { Param::reverbType, 220, 0 },
          { Param::reverbSize, 362, 0 } } } },
    { 6,
      239,
      482,
      3,
      { { { Param::reverbDamp, 0, 0 }, { Param::reverbLowCut, 110, 0 }, { Param::reverbMix, 220, 0 } } } },
    { 7,
      145,
      592,
      4,
      { { { Param::deEsserFreq, 0, 0 },
          { Param::deEsserThreshold, 110, 0 },
          { Param::deEsserAmount, 220, 0 },
          { Param::deEsserMix, 330, 0 } } } },
    { 7, 260, 238, 1, { { { Param::deEsserListen, 0, 0 } } } },
} };

// The MIDI learn table in display order: nine groups, each a header and its rows. A row names
// its learn slot; the slot says which parameter it drives (MidiLearnSlots.h).
inline constexpr std::array<const char*, numLearnGroups> learnGroupNames { "PITCH", "ALTER",  "TONE",   "COMP",  "AIR",
                                                                           "ECHO",  "REVERB", "DE-ESS", "GLOBAL" };

struct LearnRow
{
    int group;
    const char* text;
    int slot;
};

inline constexpr std::array<LearnRow, numMidiLearnSlots> learnRows { {
    { 0, "PITCH CORRECT ON", 42 },
    { 0, "PITCH CORRECT AMOUNT", 1 },
    { 0, "PITCH RETUNE SPEED", 22 },
    { 0, "PITCH TOLERANCE", 23 },
    { 0, "PITCH HUMANIZE", 24 },
    { 0, "PITCH VIBRATO PRESERVE", 25 },
    { 0, "PITCH KEY", 43 },
    { 0, "PITCH SCALE", 44 },
    { 1, "ALTER ON", 45 },
    { 1, "PITCH", 0 },
    { 1, "FORMANT", 2 },
    { 1, "HARD TUNE", 3 },
    { 1, "ROBOT", 4 },
    { 1, "DRIVE", 5 },
    { 1, "ALTER MIX", 8 },
    { 2, "TONE ON", 47 },
    { 2, "TONE HIGH PASS", 28 },
    { 2, "TONE BODY", 29 },
    { 2, "TONE PRESENCE", 30 },
    { 3, "COMP ON", 48 },
    { 3, "COMP THRESHOLD", 31 },
    { 3, "COMP RATIO", 32 },
    { 3, "COMP MIX", 33 },
    { 3, "COMP ATTACK", 34 },
    { 3, "COMP RELEASE", 35 },
    { 4, "AIR ON", 46 },
    { 4, "AIR", 6 },
    { 4, "AIR DETAIL", 7 },
    { 4, "AIR MIX", 26 },
    { 4, "AIR SMOOTH", 27 },
    { 5, "ECHO ON", 53 },
    { 5, "ECHO TIME", 9 },
    { 5, "ECHO FEEDBACK", 10 },
    { 5, "ECHO STYLE", 49 },
    { 5, "ECHO STEREO", 50 },
    { 5, "ECHO LOW CUT", 11 },
    { 5, "ECHO HIGH CUT", 12 },
    { 5, "ECHO SATURATION", 13 },
    { 5, "ECHO MIX", 14 },
    { 5, "ECHO SYNC ON", 51 },
    { 5, "ECHO SYNC DIVISION", 52 },
    { 5, "ECHO DUCKING", 36 },
    { 6, "REVERB ON", 55 },
    { 6, "REVERB TYPE", 54 },
    { 6, "REVERB PRE-DELAY", 15 },
    { 6, "REVERB DECAY", 16 },
    { 6, "REVERB SIZE", 17 },
    { 6, "REVERB DAMP", 18 },
    { 6, "REVERB LOW CUT", 19 },
    { 6, "REVERB MIX", 20 },
    { 7, "DE-ESSER ON", 56 },
    { 7, "DE-ESSER LISTEN", 57 },
    { 7, "DE-ESSER FREQ", 37 },
    { 7, "DE-ESSER THRESHOLD", 38 },
    { 7, "DE-ESSER AMOUNT", 39 },
    { 7, "DE-ESSER MIX", 40 },
    { 8, "INPUT", 41 },
    { 8, "OUTPUT", 21 },
} };

} // namespace EditorTables
