/*
 * Turns the editor's size into the settings face's rectangles through one private vertical plan,
 * which both the learn table's viewport and scroll bar and the face's text boxes read, so the
 * heading, title and hint sit where the viewport expects them.
 */
#include "editor/LearnScrollGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
// The plan in editor pixels; viewTop is always 50 below top, even when a short editor shrinks the
// title and hint heights.
struct PanelBand
{
    int avail, inner, right, top, title, hint, viewTop, viewHeight;
};

// The settings face's vertical plan: heading, then the title line, the hint line and an 8-pixel
// gap, then the viewport down to 48 pixels above the editor's bottom (the footer).
PanelBand panelBand (int width, int height)
{
    PanelBand b {};
    b.avail = std::max (height - 32, 0);
    b.inner = std::max (width - 88, 0);
    b.right = std::max (width - 48, 40);
    b.top = 16 + std::min (b.avail, 44);
    // For a 600-pixel editor: avail 568, top 60, bottom 520, area 460, so title 22, hint 20, an
    // 8-pixel gap, viewHeight 410 and viewTop 110.
    const auto bottom = b.avail >= 56 ? b.avail - 48 : 8;
    auto area = std::max (std::max (b.top, bottom) - b.top, 0);
    b.title = std::min (area, 22);
    area -= b.title;
    b.hint = std::min (area, 20);
    area -= b.hint;
    area -= std::min (area, 8);
    b.viewHeight = area;
    b.viewTop = b.top + 22 + 20 + 8;
    return b;
}
} // namespace

LearnScrollGeometry computeLearnScrollGeometry (int width, int height, int scrollOffset)
{
    const auto b = panelBand (width, height);
    LearnScrollGeometry geo;

    const auto barWidth = std::min (b.inner, 8);
    geo.track = { b.right + 4 - barWidth, b.viewTop, barWidth, b.viewHeight };
    const auto tableWidth = b.inner - barWidth - std::min (b.inner - barWidth, 8);
    geo.rowsArea = { 44, b.viewTop, tableWidth, b.viewHeight };

    geo.maxOffset = std::max (learnTableHeight - b.viewHeight, 0);
    geo.offset = juce::jlimit (0, geo.maxOffset, scrollOffset);

    // The 24 pixels are the two 12-pixel gaps that columnX leaves between the three columns.
    geo.columnWidth = std::max ((tableWidth - 24) / 3, 120);
    geo.labelWidth = std::max (geo.columnWidth - 66, 80);
    geo.buttonPad = std::min (geo.columnWidth - geo.labelWidth, 8);

    geo.thumb = geo.track;
    const auto trackHeight = geo.track.getHeight();
    // Inside this branch maxOffset is positive, so the division below is by a nonzero value; with
    // viewHeight 410 the 744-pixel table gives maxOffset 334, a 226-pixel thumb and 184 pixels of
    // travel, so offset 167 puts the thumb 92 below the track's top.
    if (b.viewHeight < learnTableHeight && trackHeight > 0)
    {
        // The thumb's share of the track is the viewport's share of the table, kept grabbable.
        const auto share = juce::jlimit (0.08, 1.0, static_cast<double> (b.viewHeight) / learnTableHeight);
        const auto length = std::min (std::max (juce::roundToInt (share * trackHeight), 24), trackHeight);
        const auto travel = std::max (trackHeight - length, 1);
        const auto y = geo.track.getY() + juce::roundToInt (static_cast<double> (geo.offset) / geo.maxOffset * travel);
        geo.thumb = { geo.track.getX(), y, geo.track.getWidth(), length };
    }
    return geo;
}

SettingsTextBoxes computeSettingsTextBoxes (int width, int height)
{
    const auto b = panelBand (width, height);
    SettingsTextBoxes boxes;
    boxes.heading = { 44, 16, b.inner, std::min (b.avail, 28) };
    boxes.title = { 44, b.top, b.inner, b.title };
    boxes.hint = { 44, b.top + b.title, b.inner, b.hint };
    boxes.version = { 44, height - 30, b.inner, 14 };
    boxes.notice = { 44, height - 44, b.inner, 14 };
    boxes.web = { 44, height - 58, b.inner, 14 };
    return boxes;
}
