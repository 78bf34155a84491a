/*
 * Checks that juce::FontOptions, built through the compat header, turns into a juce::Font with the
 * same name, height, style, kerning and horizontal scale; that a typeface given explicitly wins
 * over the name and style; and that default options give height 14, scale 1 and no underline.
 */
#include "compat/FontOptions.h"

#include <gtest/gtest.h>

TEST (FontOptionsCompat, ConvertsToAFontWithTheSameSettings)
{
    const juce::Font font = juce::FontOptions ("DejaVu Sans Mono", 13.0f, juce::Font::bold)
                                .withKerningFactor (0.05f)
                                .withHorizontalScale (0.9f);
    EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans Mono");
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.05f);
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.9f);
}

TEST (FontOptionsCompat, ATypefaceWinsOverNameAndStyle)
{
    // Any real typeface will do; the ASSERT stops here if none can be made.
    auto typeface = juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain).getTypefacePtr();
    ASSERT_NE (typeface, nullptr);
    const juce::Font font = juce::FontOptions ("Some Other Face", 20.0f, juce::Font::italic).withTypeface (typeface);
    EXPECT_EQ (font.getTypefacePtr(), typeface);
    // The height comes from the options (20), not from the 10-point font the typeface was taken
    // from.
    EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
}

TEST (FontOptionsCompat, DefaultsMatchTheNewerFramework)
{
    const juce::FontOptions options;
    EXPECT_FLOAT_EQ (options.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (options.getHorizontalScale(), 1.0f);
    EXPECT_FALSE (options.getUnderline());
    // A style given by name, not by flag, must still give an italic font.
    const juce::Font font = juce::FontOptions (18.0f).withStyle ("Italic");
    EXPECT_TRUE (font.isItalic());
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
}
