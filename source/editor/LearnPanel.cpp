// The settings face: the MIDI learn table, its scrolling and its protocol with the processor.
#include "PluginEditor.h"
#include "editor/LearnScrollGeometry.h"

#include <algorithm>

using namespace EditorTables;

namespace
{
// Rows sit three to a line, 24 pixels high, under an 18-pixel group header; each group ends
// with 24 pixels of space.
constexpr int headerHeight = 18;
constexpr int rowHeight = 24;
constexpr int columnsPerGroup = 3;
constexpr int buttonWidth = 58;
constexpr int buttonHeight = 20;

constexpr int groupHeight (int rows) { return rowHeight * ((rows + columnsPerGroup - 1) / columnsPerGroup) + 24; }

// The table height that the scroll geometry assumes, recounted from the rows themselves. The
// rows must come group by group in display order for the layout's single walk to place them.
constexpr int learnTableHeightOfRows()
{
    int height = 0;
    size_t next = 0;
    for (int group = 0; group < numLearnGroups; ++group)
    {
        int rows = 0;
        for (; next < learnRows.size() && learnRows[next].group == group; ++next)
            ++rows;
        height += groupHeight (rows);
    }
    return next == learnRows.size() ? height : -1;
}

static_assert (learnTableHeightOfRows() == learnTableHeight, "the learn rows and the scroll geometry disagree");

// Rows outside the viewport keep their visibility and are moved out of sight instead, so that
// scrolling changes bounds only.
const juce::Rectangle<int> parkedBounds { -10000, -10000, 1, 1 };

// How far the thumb can travel along the track; never below 1, so that it can divide.
int thumbTravel (juce::Rectangle<int> track, juce::Rectangle<int> thumb)
{
    const int travel = track.getHeight() - thumb.getHeight();
    return travel < 2 ? 1 : travel;
}
} // namespace

void OrvellaAudioProcessorEditor::layoutBackPanel()
{
    if (! showingSettings)
        return;

    // Held to the range of the previous pass; a range that changed with the size is caught below.
    learnScrollOffset = juce::jlimit (0, maxLearnScroll, learnScrollOffset);

    const auto geometry = computeLearnScrollGeometry (getWidth(), getHeight(), learnScrollOffset);
    learnRowsArea = geometry.rowsArea;
    learnScrollTrack = geometry.track;

    const int viewTop = geometry.viewTop();
    const int viewBottom = viewTop + geometry.viewHeight();
    const bool viewportOpen = geometry.rowsArea.getWidth() > 0 && geometry.viewHeight() > 0;
    const auto inViewport = [&] (juce::Rectangle<int> r)
    { return viewportOpen && r.getBottom() > viewTop && r.getY() < viewBottom; };

    // The rectangles below are the editor's; the rows sit in learnTable, which covers the viewport.
    learnTable.setBounds (learnRowsArea);
    const auto place = [origin = learnRowsArea.getPosition()] (juce::Component& component, juce::Rectangle<int> r)
    { component.setBounds (r - origin); };

    int groupTop = viewTop - learnScrollOffset;
    size_t next = 0;
    for (int group = 0; group < numLearnGroups; ++group)
    {
        const juce::Rectangle<int> header { 44, groupTop, geometry.rowsArea.getWidth(), headerHeight };
        place (learnGroupLabels[(size_t) group], inViewport (header) ? header : parkedBounds);

        int rowInGroup = 0;
        for (; next < learnRows.size() && learnRows[next].group == group; ++next, ++rowInGroup)
        {
            const int x = geometry.columnX (rowInGroup % columnsPerGroup);
            const int y = groupTop + headerHeight + rowHeight * (rowInGroup / columnsPerGroup);
            const juce::Rectangle<int> label { x, y, geometry.labelWidth, rowHeight };
            const juce::Rectangle<int> button { x + geometry.labelWidth + geometry.buttonPad, y + 2, buttonWidth,
                                                buttonHeight };
            const bool shown = inViewport (label) || inViewport (button);

            const auto slot = (size_t) learnRows[next].slot;
            place (learnLabels[slot], shown ? label : parkedBounds);
            place (learnButtons[slot], shown ? button : parkedBounds);
        }
        groupTop += groupHeight (rowInGroup);
    }

    maxLearnScroll = geometry.maxOffset;
    learnScrollThumb = geometry.thumb;

    if (learnScrollOffset != geometry.offset)
    {
        learnScrollOffset = geometry.offset;
        layoutBackPanel();
    }
}

void OrvellaAudioProcessorEditor::scrollLearnTableTo (int offset)
{
    const int limited = juce::jlimit (0, maxLearnScroll, offset);
    if (limited == learnScrollOffset)
        return;

    learnScrollOffset = limited;
    resized();
    repaint();
}

void OrvellaAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! showingSettings)
    {
        AudioProcessorEditor::mouseWheelMove (event, wheel);
        return;
    }

    // One unit of wheel movement is 56 pixels; moving the wheel up shows rows nearer the top.
    const int delta = juce::roundToInt (wheel.deltaY * -56.0f);
    if (delta != 0)
        scrollLearnTableTo (learnScrollOffset + delta);
}

void OrvellaAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! showingSettings)
        return;

    const auto position = event.getPosition();
    const bool scrollable = maxLearnScroll > 0;

    if (scrollable && learnScrollThumb.contains (position))
    {
        draggingLearnThumb = true;
    }
    else if (scrollable && learnScrollTrack.contains (position))
    {
        // A click on the track jumps so that the thumb centres on the click, then drags from there.
        const int travel = thumbTravel (learnScrollTrack, learnScrollThumb);
        const int thumbTop = juce::jlimit (learnScrollTrack.getY(), learnScrollTrack.getY() + travel,
                                           position.y - learnScrollThumb.getHeight() / 2);
        scrollLearnTableTo (juce::roundToInt ((double) (thumbTop - learnScrollTrack.getY()) / travel * maxLearnScroll));
        draggingLearnThumb = true;
    }
    else if (learnRowsArea.contains (position))
    {
        draggingLearnRows = true;
    }
    else
    {
        return;
    }

    learnDragStartY = position.y;
    learnDragStartOffset = learnScrollOffset;
}

void OrvellaAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    const int moved = event.getPosition().y - learnDragStartY;

    if (draggingLearnThumb && maxLearnScroll > 0)
    {
        // The thumb follows the mouse: its travel along the track spans the whole offset range.
        const int travel = thumbTravel (learnScrollTrack, learnScrollThumb);
        scrollLearnTableTo (learnDragStartOffset + juce::roundToInt ((double) maxLearnScroll / travel * moved));
    }
    else if (draggingLearnRows)
    {
        // The content follows the mouse.
        scrollLearnTableTo (learnDragStartOffset - moved);
    }
}

void OrvellaAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    draggingLearnRows = false;
    draggingLearnThumb = false;
}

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

// Runs at the end of every timer tick; does nothing while no row is armed.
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
