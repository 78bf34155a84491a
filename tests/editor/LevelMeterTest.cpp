#include "editor/LevelMeterComponent.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The editor's meter size; its bars run from x = 30 to x = 182, the IN bar centred on y = 24.25
// and the OUT bar on y = 53.75.
constexpr int meterWidth = 186, meterHeight = 88;
constexpr float barLeft = 30.0f, barWidth = 152.0f;
constexpr int inBarY = 24, outBarY = 53;

juce::Image paintMeter (LevelMeterComponent& meter, int width = meterWidth, int height = meterHeight)
{
    meter.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);
    return image;
}

// Settles the shown levels on the published ones (0.85^300 is far below float resolution).
void settle (LevelMeterComponent& meter)
{
    for (int i = 0; i < 300; ++i)
        meter.timerCallback();
}

bool isLit (juce::Colour c) { return c.getRed() > 0x90 && c.getGreen() < 0x60; }
} // namespace

TEST (LevelMeter, SmoothsThePublishedLevelsByPointEightFivePerTick)
{
    auto processor = makeProcessor();
    LevelMeterComponent meter (*processor);
    EXPECT_EQ (meter.getDisplayedInputLevel(), 0.0f);
    EXPECT_EQ (meter.getDisplayedOutputLevel(), 0.0f);

    processor->inputLevel = 1.0f;
    processor->outputLevel = 0.5f;
    meter.timerCallback();
    EXPECT_NEAR (meter.getDisplayedInputLevel(), 0.15f, 1e-7f);
    EXPECT_NEAR (meter.getDisplayedOutputLevel(), 0.075f, 1e-7f);

    // With the source silent, each tick keeps 85 % of what is shown (a few float roundings per tick).
    processor->inputLevel = 0.0f;
    processor->outputLevel = 0.0f;
    for (int tick = 1; tick <= 20; ++tick)
    {
        meter.timerCallback();
        const auto expected = 0.15 * std::pow (0.85, tick);
        EXPECT_NEAR (meter.getDisplayedInputLevel(), expected, expected * 1e-5) << "tick " << tick;
        EXPECT_NEAR (meter.getDisplayedOutputLevel(), expected / 2.0, expected * 1e-5) << "tick " << tick;
    }
}

TEST (LevelMeter, FollowsOneLoudBlockThroughTheProcessorsDecay)
{
    // Blocks of one timer period at 48 kHz: the processor decays by e^(-1584 / 14400) per block,
    // and the meter adds its own 0.85 per tick on top.
    constexpr int blockSize = 1584;
    auto processor = makeProcessor (48000.0, blockSize);
    switchEffectsOff (*processor);
    LevelMeterComponent meter (*processor);

    render (*processor, makeImpulse (blockSize, 100, 1.0f), blockSize);
    ASSERT_FLOAT_EQ (processor->inputLevel.load(), 1.0f);
    meter.timerCallback();
    double shown = 0.15;
    EXPECT_NEAR (meter.getDisplayedInputLevel(), shown, 1e-6);

    const auto blockDecay = std::exp (-blockSize / (0.3 * 48000.0));
    for (int tick = 1; tick <= 30; ++tick)
    {
        render (*processor, makeConstant (0.0f, blockSize), blockSize);
        meter.timerCallback();
        shown = 0.85 * shown + 0.15 * std::pow (blockDecay, tick);
        EXPECT_NEAR (meter.getDisplayedInputLevel(), shown, shown * 1e-4) << "tick " << tick;
    }
}

TEST (LevelMeter, BarCoversMinusSixtyToZeroDecibels)
{
    struct Case
    {
        float level;
        float fraction;
    };
    const Case cases[] = {
        { 2.0f, 1.0f },                                        // louder than full scale: a full bar
        { 1.0f, 1.0f },                                        // 0 dB
        { 0.1f, 2.0f / 3.0f },                                 // -20 dB
        { 0.5f, (60.0f + 20.0f * std::log10 (0.5f)) / 60.0f }, // about -6 dB
        { 0.001f, 0.0f },                                      // -60 dB itself is empty
        { 0.0005f, 0.0f },                                     // below the floor
        { 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        LevelMeterComponent meter (*processor);
        processor->inputLevel = c.level;
        processor->outputLevel = c.level;
        settle (meter);
        EXPECT_NEAR (LevelMeterComponent::barFraction (meter.getDisplayedInputLevel()), c.fraction, 1e-4f)
            << "level " << c.level;

        // The lit part ends at barLeft + fraction * barWidth; probe 3 pixels either side of it
        // (the gradient and corner rounding stay within that).
        const auto image = paintMeter (meter);
        const auto end = barLeft + c.fraction * barWidth;
        for (const int y : { inBarY, outBarY })
        {
            if (c.fraction > 0.03f)
            {
                EXPECT_TRUE (isLit (image.getPixelAt (juce::roundToInt (end) - 3, y))) << "level " << c.level;
            }
            if (c.fraction < 0.97f)
            {
                EXPECT_EQ (image.getPixelAt (juce::roundToInt (end) + 3, y), juce::Colour (0xff060708))
                    << "level " << c.level;
            }
        }
    }
}

TEST (LevelMeter, DrawsCaptionsAndTroughsAtTheEditorsSize)
{
    auto processor = makeProcessor();
    LevelMeterComponent meter (*processor);
    const auto image = paintMeter (meter);

    // The empty troughs, and nothing outside them on the bars' rows.
    for (const int y : { inBarY, outBarY })
    {
        EXPECT_EQ (image.getPixelAt (32, y), juce::Colour (0xff060708));
        EXPECT_EQ (image.getPixelAt (180, y), juce::Colour (0xff060708));
        EXPECT_EQ (image.getPixelAt (184, y).getAlpha(), 0);
    }

    // "IN" and "OUT" in the 26-pixel caption column of each row, in the caption colour.
    const auto captionInk = [&image] (int top, int bottom)
    {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 2; x < 28; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0xc0 && image.getPixelAt (x, y).getBrightness() > 0.8f)
                    ++ink;
        return ink;
    };
    EXPECT_GT (captionInk (18, 31), 4);
    EXPECT_GT (captionInk (47, 60), 4);
}

TEST (LevelMeter, TooSmallAMeterDrawsNothing)
{
    auto processor = makeProcessor();
    processor->inputLevel = 1.0f;
    LevelMeterComponent meter (*processor);
    settle (meter);

    for (const auto& size : { juce::Point<int> (4, 88), juce::Point<int> (186, 12) })
    {
        const auto image = paintMeter (meter, size.x, size.y);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << size.x << " x " << size.y;
    }
}

TEST (LevelMeter, RepaintsOnlyWhileItsBarsMove)
{
    auto processor = makeProcessor();
    LevelMeterComponent meter (*processor);

    // Silence from the start: nothing to draw anew.
    EXPECT_FALSE (meter.advanceDisplay());

    // A level rises: the first ticks all move the bars; once they have settled on it (the
    // remaining distance shrinks by 0.85 per tick) the ticks stop asking for repaints, and the
    // picture stays the one last painted.
    processor->inputLevel = 0.5f;
    processor->outputLevel = 0.25f;
    for (int tick = 0; tick < 20; ++tick)
        ASSERT_TRUE (meter.advanceDisplay()) << tick;
    int ticks = 20, quietTicks = 0;
    while (quietTicks < 30)
    {
        quietTicks = meter.advanceDisplay() ? 0 : quietTicks + 1;
        ASSERT_LT (++ticks, 300);
    }
    const auto settled = paintMeter (meter);
    for (int tick = 0; tick < 200; ++tick)
        ASSERT_FALSE (meter.advanceDisplay()) << tick;
    const auto later = paintMeter (meter);
    for (int y = 0; y < meterHeight; ++y)
        for (int x = 0; x < meterWidth; ++x)
            ASSERT_EQ (later.getPixelAt (x, y), settled.getPixelAt (x, y)) << x << ", " << y;

    // Any later change of either level moves a bar again.
    processor->outputLevel = 0.3f;
    EXPECT_TRUE (meter.advanceDisplay());
    processor->outputLevel = 0.25f;
    processor->inputLevel = 0.0f;
    EXPECT_TRUE (meter.advanceDisplay());
}
