#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the MIDI learn table of the settings face scrolls, and its scroll bar, for an editor of a
// given size scrolled by a given offset. Both the layout of the settings face and its painting
// use this one computation, so the rows, the bar and the mouse handlers always agree.

// Height of the whole learn table: nine groups, each an 18-pixel header over rows of three
// 24-pixel cells, plus 24 pixels of spacing (group sizes 8, 7, 4, 6, 5, 12, 8, 6 and 2 rows).
constexpr int learnTableHeight = 744;

struct LearnScrollGeometry
{
    juce::Rectangle<int> rowsArea; // the visible window (viewport) of the table
    juce::Rectangle<int> track;    // the scroll bar track, right of the rows
    juce::Rectangle<int> thumb;    // the whole track when the table fits in the viewport
    int maxOffset = 0;             // largest scroll offset, learnTableHeight - viewport height
    int offset = 0;                // the requested offset limited to 0 .. maxOffset
    int columnWidth = 0;           // one of the three columns of rows
    int labelWidth = 0;            // a row's name label within its column
    int buttonPad = 0;             // space between a row's label and its button

    bool tableFitsViewport() const noexcept { return maxOffset == 0; }
    int viewTop() const noexcept { return rowsArea.getY(); }
    int viewHeight() const noexcept { return rowsArea.getHeight(); }
    int columnX (int column) const noexcept { return 44 + column * (columnWidth + 12); }
};

// width and height: the editor's size; scrollOffset: the current learn scroll offset (it may be
// out of range, for example after a size change; the result holds the limited value).
LearnScrollGeometry computeLearnScrollGeometry (int width, int height, int scrollOffset);

// The text boxes of the settings face at the same size.
struct SettingsTextBoxes
{
    juce::Rectangle<int> heading; // "SETTINGS"
    juce::Rectangle<int> title;   // "MIDI LEARN"
    juce::Rectangle<int> hint;    // how to learn and scroll
    juce::Rectangle<int> version; // bottom line of the footer
    juce::Rectangle<int> notice;  // footer line above the version
    juce::Rectangle<int> web;     // footer line above the notice
};

SettingsTextBoxes computeSettingsTextBoxes (int width, int height);
