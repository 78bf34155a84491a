#include "editor/LearnScrollGeometry.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

TEST (LearnScrollGeometry, AtTheEditorsSize)
{
    // 900 x 400: a 210-pixel viewport over the 744-pixel table, so offsets run 0 to 534 and the
    // thumb is round(210 / 744 * 210) = 59 pixels long with 151 pixels of travel.
    struct Case
    {
        int offset, limited, thumbY;
    };
    const Case cases[] = {
        { 0, 0, 110 }, { 267, 267, 186 }, { 534, 534, 261 }, { -5, 0, 110 }, { 1000, 534, 261 }, { 1, 1, 110 },
    };
    for (const auto& c : cases)
    {
        const auto geo = computeLearnScrollGeometry (900, 400, c.offset);
        EXPECT_EQ (geo.rowsArea, Rect (44, 110, 796, 210));
        EXPECT_EQ (geo.track, Rect (848, 110, 8, 210));
        EXPECT_EQ (geo.maxOffset, 534);
        EXPECT_EQ (geo.offset, c.limited) << c.offset;
        EXPECT_EQ (geo.thumb, Rect (848, c.thumbY, 8, 59)) << c.offset;
        EXPECT_EQ (geo.columnWidth, 257);
        EXPECT_EQ (geo.labelWidth, 191);
        EXPECT_EQ (geo.buttonPad, 8);
        EXPECT_EQ (geo.columnX (2), 582);
    }

    const auto boxes = computeSettingsTextBoxes (900, 400);
    EXPECT_EQ (boxes.heading, Rect (44, 16, 812, 28));
    EXPECT_EQ (boxes.title, Rect (44, 60, 812, 22));
    EXPECT_EQ (boxes.hint, Rect (44, 82, 812, 20));
    EXPECT_EQ (boxes.version, Rect (44, 370, 812, 14));
}

TEST (LearnScrollGeometry, OtherSizes)
{
    struct Case
    {
        int width, height, offset;
        Rect rowsArea, track, thumb;
        int maxOffset;
    };
    const Case cases[] = {
        // Viewport 80: the thumb would be 9 pixels long and is held at 24.
        { 900, 270, 686, Rect (44, 110, 796, 80), Rect (848, 110, 8, 80), Rect (848, 166, 8, 24), 664 },
        // Viewport 710, still shorter than the table: a 678-pixel thumb, offsets 0 to 34.
        { 900, 900, 17, Rect (44, 110, 796, 710), Rect (848, 110, 8, 710), Rect (848, 126, 8, 678), 34 },
        // Viewport 810: the table fits, the thumb is the whole track and nothing scrolls.
        { 900, 1000, 50, Rect (44, 110, 796, 810), Rect (848, 110, 8, 810), Rect (848, 110, 8, 810), 0 },
        // Too short for any viewport: empty track and thumb.
        { 900, 100, 10, Rect (44, 110, 796, 0), Rect (848, 110, 8, 0), Rect (848, 110, 8, 0), 744 },
        // Narrow: no room for the bar or the table.
        { 60, 400, 0, Rect (44, 110, 0, 210), Rect (44, 110, 0, 210), Rect (44, 110, 0, 59), 534 },
    };
    for (const auto& c : cases)
    {
        const auto geo = computeLearnScrollGeometry (c.width, c.height, c.offset);
        EXPECT_EQ (geo.rowsArea, c.rowsArea) << c.width << " x " << c.height;
        EXPECT_EQ (geo.track, c.track) << c.width << " x " << c.height;
        EXPECT_EQ (geo.thumb, c.thumb) << c.width << " x " << c.height;
        EXPECT_EQ (geo.maxOffset, c.maxOffset) << c.width << " x " << c.height;
    }
}
