// The editor's own painting (not its child controls), probed at pixels the geometry fixes.
// Every check paints the editor alone into an image of its size.
#include "FreshProcess.h"
#include "PluginEditor.h"
#include "editor/Assets.h"
#include "editor/Palette.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>

template <typename>
struct EditorInspector;

namespace
{
struct PaintingTag
{
};
using Editor = OrvellaAudioProcessorEditor;
} // namespace

template <>
struct EditorInspector<PaintingTag>
{
    static void setUpdate (Editor& e, bool available, const juce::String& version)
    {
        e.hasUpdate = available;
        e.updateVersion = version;
    }
    static const juce::Image& grain (Editor& e) { return e.grainImage; }
    static void drawWoodCheek (juce::Graphics& g, juce::Rectangle<int> area, bool isLeft)
    {
        Editor::drawWoodCheek (g, area, isLeft);
    }
    static juce::Rectangle<int> onSwitchBounds (Editor& e) { return e.onSwitchOf (e.selectedTab).getBounds(); }
    static void showSettings (Editor& e) { static_cast<juce::Button::Listener&> (e).buttonClicked (&e.settingsButton); }
    static void selectTab (Editor& e, int tab)
    {
        static_cast<juce::Button::Listener&> (e).buttonClicked (&e.tabButtons[(size_t) tab]);
    }
    static void setLearnScrollOffset (Editor& e, int offset) { e.learnScrollOffset = offset; }
    static void clearLearnScrollRectangles (Editor& e)
    {
        e.learnRowsArea = e.learnScrollTrack = e.learnScrollThumb = {};
    }
    static juce::Rectangle<int> learnRowsArea (Editor& e) { return e.learnRowsArea; }
    static juce::Rectangle<int> learnScrollTrack (Editor& e) { return e.learnScrollTrack; }
    static juce::Rectangle<int> learnScrollThumb (Editor& e) { return e.learnScrollThumb; }
};

namespace
{
using Inspect = EditorInspector<PaintingTag>;

juce::Colour withAlpha (juce::Colour c, int alpha) { return c.withAlpha (static_cast<std::uint8_t> (alpha)); }

juce::Image paintEditor (Editor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}

// Largest difference of the three colour channels.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// The grain formula, written out independently of the editor's code.
juce::Colour expectedGrain (int x, int y)
{
    const std::uint32_t j =
        0xf8af3786u + static_cast<std::uint32_t> (y) * 0x27d4eb2fu + static_cast<std::uint32_t> (x) * 0x165667b1u;
    const auto n = ((j ^ (j >> 13)) * 865u) & 1023u;
    const auto v = (n / 1023.0 - 0.5) * 0.06;
    if (v > 0)
        return withAlpha (juce::Colours::white, juce::roundToInt (v * 255));
    if (v < 0)
        return withAlpha (juce::Colours::black, juce::roundToInt (-v * 255));
    return juce::Colours::transparentBlack;
}

// A vertical gradient's colour at y, as the framework interpolates it (to within rounding).
juce::Colour verticalGradient (juce::Colour top, float y0, juce::Colour bottom, float y1, float y)
{
    return top.interpolatedWith (bottom, juce::jlimit (0.0f, 1.0f, (y - y0) / (y1 - y0)));
}

// A software renderer that also notes every glyph it draws: font height, colour and position.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Glyph
    {
        float height;
        juce::Colour colour;
        int number;
        float x, y;
    };

    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fill) override
    {
        colour = fill.colour;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }
    void setFont (const juce::Font& font) override
    {
        height = font.getHeight();
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }
    void drawGlyph (int number, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ height, colour, number, t.getTranslationX(), t.getTranslationY() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (number, t);
    }

    // The glyphs of one font height and colour, in drawing order.
    std::vector<Glyph> select (float fontHeight, juce::Colour c) const
    {
        std::vector<Glyph> result;
        for (const auto& glyph : glyphs)
            if (std::abs (glyph.height - fontHeight) < 0.01f && glyph.colour == c)
                result.push_back (glyph);
        return result;
    }

    std::vector<Glyph> glyphs;

private:
    float height = 0.0f;
    juce::Colour colour;
};

struct EditorFixture : ::testing::Test
{
    std::unique_ptr<OrvellaAudioProcessor> processor = makeProcessor();
    Editor editor { *processor };
};

using EditorPainting = EditorFixture;
} // namespace

// The wood texture is loaded once per process, so each cheek case runs in a fresh copy of the
// test program whose asset folder either lacks the wood file or is the shipped one.
TEST (EditorCheeks, WithoutTheWoodFileAreAVerticalGradientWithADarkInnerEdge)
{
    EXPECT_IN_FRESH_PROCESS (
        FreshProcess::scratchFolder,
        [] (FreshProcess::Checks& check)
        {
            check.expect (! loadSideWoodTextureImage().isValid(), "no wood texture in an empty folder");
            auto processor = makeProcessor();
            Editor editor (*processor);
            const auto image = paintEditor (editor);
            const auto near = [&check] (juce::Colour actual, juce::Colour expected, const std::string& where)
            {
                check.expect (channelDistance (actual, expected) <= 2,
                              where + ": " + actual.toDisplayString (true).toStdString() + " instead of " +
                                  expected.toDisplayString (true).toStdString());
            };

            // Left cheek (0, 0, 24, 400), right cheek (876, 0, 24, 400); the inner strips are
            // x = 23 and x = 876, black at alpha 0x99 over the gradient.
            for (const int y : { 0, 100, 200, 399 })
            {
                const auto wood =
                    verticalGradient (Palette::woodLight, 0.0f, Palette::woodDark, 400.0f, (float) y + 0.5f);
                for (const int x : { 0, 12, 22, 877, 890, 899 })
                    near (image.getPixelAt (x, y), wood, "wood at " + std::to_string (x) + ", " + std::to_string (y));
                for (const int x : { 23, 876 })
                    near (image.getPixelAt (x, y), wood.overlaidWith (withAlpha (juce::Colours::black, 0x99)),
                          "strip at " + std::to_string (x) + ", " + std::to_string (y));
            }

            // The same drawing in an area of any size: the strip follows each cheek's inner edge.
            juce::Image cheek (juce::Image::ARGB, 40, 50, true);
            {
                juce::Graphics g (cheek);
                Inspect::drawWoodCheek (g, { 5, 10, 10, 30 }, true);
                Inspect::drawWoodCheek (g, { 25, 10, 10, 30 }, false);
            }
            const auto strip = verticalGradient (Palette::woodLight, 10.0f, Palette::woodDark, 40.0f, 20.5f)
                                   .overlaidWith (withAlpha (juce::Colours::black, 0x99));
            near (cheek.getPixelAt (14, 20), strip, "left cheek's inner edge");
            near (cheek.getPixelAt (25, 20), strip, "right cheek's inner edge");
            check.expect (cheek.getPixelAt (5, 20).getAlpha() == 255 && cheek.getPixelAt (34, 20).getAlpha() == 255,
                          "cheeks fill their areas");
            check.expect (cheek.getPixelAt (4, 20).getAlpha() == 0 && cheek.getPixelAt (15, 20).getAlpha() == 0 &&
                              cheek.getPixelAt (20, 20).getAlpha() == 0 && cheek.getPixelAt (20, 9).getAlpha() == 0 &&
                              cheek.getPixelAt (35, 20).getAlpha() == 0,
                          "nothing drawn outside the areas");
        });
}

TEST (EditorCheeks, WithTheWoodFileShowTheTextureShadedTowardsThePanel)
{
    EXPECT_IN_FRESH_PROCESS (FreshProcess::sourceAssets,
                             [] (FreshProcess::Checks& check)
                             {
                                 const auto left = loadSideWoodTextureImage();
                                 const auto right = loadSideWoodTextureImageMirrored();
                                 check.expect (left.isValid() && right.isValid(), "the shipped wood texture loads");
                                 if (! left.isValid())
                                     return;

                                 auto processor = makeProcessor();
                                 Editor editor (*processor);
                                 const auto image = paintEditor (editor);
                                 const auto near = [&check] (juce::Colour actual, juce::Colour expected, int x, int y)
                                 {
                                     check.expect (channelDistance (actual, expected) <= 3,
                                                   std::to_string (x) + ", " + std::to_string (y) + ": " +
                                                       actual.toDisplayString (true).toStdString() + " instead of " +
                                                       expected.toDisplayString (true).toStdString());
                                 };
                                 // Tiled from each cheek's top-left corner, then black from alpha 0x59 at the inner
                                 // edge to 0x26 at the outer edge, and the inner strip on top.
                                 const auto shade = [] (float fromInner)
                                 {
                                     const auto alpha = 0x59 + (0x26 - 0x59) * fromInner / 24.0f;
                                     return withAlpha (juce::Colours::black, juce::roundToInt (alpha));
                                 };
                                 const auto opaque = [] (juce::Colour c)
                                 { return juce::Colours::black.overlaidWith (c); };

                                 for (const int y : { 0, 37, 200, 399 })
                                 {
                                     for (const int x : { 0, 5, 12, 20 })
                                         near (image.getPixelAt (x, y),
                                               opaque (left.getPixelAt (x % left.getWidth(), y % left.getHeight()))
                                                   .overlaidWith (shade (24.0f - (float) x - 0.5f)),
                                               x, y);
                                     for (const int x : { 879, 888, 899 })
                                     {
                                         const auto u = x - 876;
                                         near (image.getPixelAt (x, y),
                                               opaque (right.getPixelAt (u % right.getWidth(), y % right.getHeight()))
                                                   .overlaidWith (shade ((float) u + 0.5f)),
                                               x, y);
                                     }
                                     near (image.getPixelAt (23, y),
                                           opaque (left.getPixelAt (23 % left.getWidth(), y % left.getHeight()))
                                               .overlaidWith (shade (0.5f))
                                               .overlaidWith (withAlpha (juce::Colours::black, 0x99)),
                                           23, y);
                                     near (image.getPixelAt (876, y),
                                           opaque (right.getPixelAt (0, y % right.getHeight()))
                                               .overlaidWith (shade (0.5f))
                                               .overlaidWith (withAlpha (juce::Colours::black, 0x99)),
                                           876, y);
                                 }
                             });
}

TEST_F (EditorPainting, GrainFollowsItsFormulaAndIsTheSameForEveryEditor)
{
    paintEditor (editor);
    const auto& grain = Inspect::grain (editor);
    ASSERT_EQ (grain.getWidth(), 852);
    ASSERT_EQ (grain.getHeight(), 400);

    // Corners, the first steps along both axes, and points where the 32-bit sums wrap.
    for (const auto& p : { juce::Point<int> (0, 0),
                           { 1, 0 },
                           { 0, 1 },
                           { 2, 3 },
                           { 851, 0 },
                           { 0, 399 },
                           { 851, 399 },
                           { 425, 200 },
                           { 777, 123 },
                           { 64, 311 } })
    {
        // An alpha that rounds to 0 is fully transparent, whatever colour it was meant for.
        const auto expected = expectedGrain (p.x, p.y);
        EXPECT_EQ (grain.getPixelAt (p.x, p.y), expected.getAlpha() == 0 ? juce::Colours::transparentBlack : expected)
            << p.x << ", " << p.y;
    }

    // A second editor (another processor, too) makes the identical pattern.
    auto otherProcessor = makeProcessor();
    Editor other (*otherProcessor);
    paintEditor (other);
    const auto& otherGrain = Inspect::grain (other);
    ASSERT_EQ (otherGrain.getBounds(), grain.getBounds());
    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
            ASSERT_EQ (otherGrain.getPixelAt (x, y), grain.getPixelAt (x, y)) << x << ", " << y;

    // A repaint reuses the grain made for this size.
    const auto* pixels = grain.getPixelData();
    paintEditor (editor);
    EXPECT_EQ (Inspect::grain (editor).getPixelData(), pixels);
}

TEST_F (EditorPainting, GrainLiesOnThePanelFromTheLeftCheek)
{
    // Between the meter and the logo, nothing but the panel's vertical gradient and the grain is
    // painted, so along a row the only variation is the grain drawn from x = 24: where it is
    // white at alpha 7 or 8 the panel is 6 to 8 levels lighter, elsewhere within a level or two.
    const auto image = paintEditor (editor);
    for (const int y : { 82, 90, 97 })
    {
        std::vector<int> reds;
        for (int x = 240; x < 330; ++x)
            reds.push_back (image.getPixelAt (x, y).getRed());
        std::nth_element (reds.begin(), reds.begin() + (long) reds.size() / 2, reds.end());
        const auto base = reds[reds.size() / 2];

        for (int x = 240; x < 330; ++x)
        {
            const auto g = expectedGrain (x - 24, y);
            const auto lift = image.getPixelAt (x, y).getRed() - base;
            if (g.getRed() == 255 && g.getAlpha() >= 7)
            {
                EXPECT_GE (lift, 5) << x << ", " << y;
            }
            else if (g.getAlpha() <= 2)
            {
                EXPECT_LE (std::abs (lift), 2) << x << ", " << y;
            }
        }
    }
}

TEST_F (EditorPainting, SectionFrameIsOpaqueOverTheGrainAndTheDividerFollowsTheSwitch)
{
    const auto image = paintEditor (editor);
    const auto frameAt = [] (int y) {
        return verticalGradient (juce::Colour (0xff15191e), 127.0f, juce::Colour (0xff0d1014), 369.0f,
                                 (float) y + 0.5f);
    };
    const auto grainFree = [&image] (int x0, int y)
    {
        for (int x = x0; x < x0 + 10; ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (x0, y))
                return false;
        return true;
    };

    // Inside the frame (45, 127, 810, 242) the gradient covers the grain; just outside, the
    // grained panel shows.
    for (const auto& p : { juce::Point<int> (48, 200), { 300, 130 }, { 843, 250 }, { 400, 366 } })
    {
        EXPECT_TRUE (grainFree (p.x, p.y)) << p.x << ", " << p.y;
        EXPECT_LE (channelDistance (image.getPixelAt (p.x, p.y), frameAt (p.y)), 1) << p.x << ", " << p.y;
    }
    for (const auto& p : { juce::Point<int> (30, 200), { 300, 124 }, { 858, 250 }, { 400, 372 } })
        EXPECT_FALSE (grainFree (p.x, p.y)) << p.x << ", " << p.y;

    // Square top corners, rounded bottom corners (radius 7): the top-left corner pixel carries
    // the grey outline (red about 37 there, against 13 to 19 inside the frame), the bottom-left
    // one is bare panel (red at most 24 at that height, grain included).
    EXPECT_GT (image.getPixelAt (45, 127).getRed(), 30);
    EXPECT_GT (image.getPixelAt (45, 250).getRed(), 30);
    EXPECT_LT (image.getPixelAt (45, 369).getRed(), 27);

    // The divider: x = switch right + 17 = 141 dark, 142 light, from y = 130 to 365.
    const auto sw = Inspect::onSwitchBounds (editor);
    ASSERT_EQ (sw, juce::Rectangle<int> (64, 165, 60, 60));
    for (const int y : { 130, 250, 365 })
    {
        EXPECT_LE (channelDistance (image.getPixelAt (141, y),
                                    frameAt (y).overlaidWith (withAlpha (juce::Colours::black, 0x59))),
                   1)
            << y;
        EXPECT_LE (channelDistance (image.getPixelAt (142, y),
                                    frameAt (y).overlaidWith (withAlpha (juce::Colours::white, 0x0d))),
                   1)
            << y;
        EXPECT_LE (channelDistance (image.getPixelAt (140, y), frameAt (y)), 1) << y;
        EXPECT_LE (channelDistance (image.getPixelAt (143, y), frameAt (y)), 1) << y;
    }
    for (const int y : { 129, 366 })
        EXPECT_LE (channelDistance (image.getPixelAt (141, y), frameAt (y)), 1) << y;
}

TEST_F (EditorPainting, SwitchCaptionSitsCentredUnderTheSwitch)
{
    // "ON/OFF" in the label tone darkened, in the box (64, 223, 60, 14) under the switch
    // (64, 165, 60, 60), with its shadow a pixel lower. Its ink is the only light paint there.
    for (const int tab : { 0, 5 })
    {
        Inspect::selectTab (editor, tab);
        const auto image = paintEditor (editor);
        juce::Rectangle<int> ink;
        for (int y = 210; y < 250; ++y)
            for (int x = 50; x < 140; ++x)
                if (image.getPixelAt (x, y).getRed() > 0x50)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                        : ink.getUnion (juce::Rectangle<int> (x, y, 1, 1));

        ASSERT_FALSE (ink.isEmpty()) << "tab " << tab;
        EXPECT_NEAR (ink.getCentreX(), 94, 2) << "tab " << tab;
        EXPECT_GE (ink.getY(), 223) << "tab " << tab;
        EXPECT_LE (ink.getBottom(), 238) << "tab " << tab;
        EXPECT_GT (ink.getWidth(), 25) << "tab " << tab;

        // The brightest ink is the caption colour, warm like the label tone.
        juce::Colour brightest;
        for (int y = ink.getY(); y < ink.getBottom(); ++y)
            for (int x = ink.getX(); x < ink.getRight(); ++x)
                if (image.getPixelAt (x, y).getRed() > brightest.getRed())
                    brightest = image.getPixelAt (x, y);
        EXPECT_GT (brightest.getRed(), 0x70);
        EXPECT_GT (brightest.getRed(), brightest.getGreen());
        EXPECT_GT (brightest.getGreen(), brightest.getBlue());
    }
}

TEST_F (EditorPainting, UpdateBadgeOnlyWhenAnUpdateIsKnown)
{
    const auto without = paintEditor (editor);
    Inspect::setUpdate (editor, true, "1.2.0");
    const auto with = paintEditor (editor);

    // The badge (710, 12, 150, 20) and nothing else changes (its 1-pixel outline is centred on
    // the rectangle's edge, so it reaches half a pixel beyond it).
    const auto badge = juce::Rectangle<int> (710, 12, 150, 20).expanded (1);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 900; ++x)
        {
            if (! badge.contains (x, y))
            {
                ASSERT_EQ (with.getPixelAt (x, y), without.getPixelAt (x, y)) << x << ", " << y;
            }
        }

    // Orange fill at its left end, white text in its middle; none of it without the badge.
    const auto fill = without.getPixelAt (714, 22).overlaidWith (juce::Colour (0xebcc7a2f));
    EXPECT_LE (channelDistance (with.getPixelAt (714, 22), fill), 2);
    EXPECT_LT (without.getPixelAt (714, 22).getRed(), 0x40);
    const auto whiteInk = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 14; y < 30; ++y)
            for (int x = 730; x < 840; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f && image.getPixelAt (x, y).getSaturation() < 0.2f)
                    ++count;
        return count;
    };
    EXPECT_GT (whiteInk (with), 20);
    EXPECT_EQ (whiteInk (without), 0);

    Inspect::setUpdate (editor, false, "1.2.0");
    const auto hiddenAgain = paintEditor (editor);
    for (int y = 11; y < 33; ++y)
        for (int x = 709; x < 861; ++x)
            ASSERT_EQ (hiddenAgain.getPixelAt (x, y), without.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (EditorPainting, SettingsPageKeepsTheCheeksAndDrawsItsScrollBar)
{
    const auto mainPage = paintEditor (editor);
    Inspect::showSettings (editor);
    const auto settings = paintEditor (editor);

    // Cheeks as on the main page; the panel a flat ff1a1d22 with no grain, logo or frame.
    for (const int y : { 0, 150, 399 })
        for (const int x : { 0, 23, 876, 899 })
            EXPECT_EQ (settings.getPixelAt (x, y), mainPage.getPixelAt (x, y)) << x << ", " << y;
    for (const auto& p : { juce::Point<int> (450, 40), { 300, 200 }, { 100, 300 }, { 600, 380 }, { 800, 130 } })
        EXPECT_EQ (settings.getPixelAt (p.x, p.y), juce::Colour (0xff1a1d22)) << p.x << ", " << p.y;
    EXPECT_EQ (settings.getPixelAt (24, 200), juce::Colour (0xff3a3d42)); // the outline

    // Heading ink in the label tone.
    bool headingInk = false;
    for (int y = 16; y < 44 && ! headingInk; ++y)
        for (int x = 44; x < 160 && ! headingInk; ++x)
            headingInk = channelDistance (settings.getPixelAt (x, y), Palette::labelTone) < 40;
    EXPECT_TRUE (headingInk);

    // The scroll bar at the top: track (848, 110, 8, 210), a 59-pixel bright thumb.
    const juce::Colour panel (0xff1a1d22);
    const auto thumb = panel.overlaidWith (juce::Colour (0xeb2a2e35)).overlaidWith (juce::Colour (0xebf1d34a));
    const auto track = panel.overlaidWith (juce::Colour (0xeb2a2e35));
    EXPECT_LE (channelDistance (settings.getPixelAt (852, 140), thumb), 2);
    EXPECT_LE (channelDistance (settings.getPixelAt (852, 290), track), 2);
    EXPECT_EQ (Inspect::learnRowsArea (editor), juce::Rectangle<int> (44, 110, 796, 210));
    EXPECT_EQ (Inspect::learnScrollTrack (editor), juce::Rectangle<int> (848, 110, 8, 210));
    EXPECT_EQ (Inspect::learnScrollThumb (editor), juce::Rectangle<int> (848, 110, 8, 59));

    // Scrolled to the end: paint moves the thumb to the bottom and stores where it put it.
    Inspect::clearLearnScrollRectangles (editor);
    Inspect::setLearnScrollOffset (editor, 534);
    const auto scrolled = paintEditor (editor);
    EXPECT_LE (channelDistance (scrolled.getPixelAt (852, 290), thumb), 2);
    EXPECT_LE (channelDistance (scrolled.getPixelAt (852, 140), track), 2);
    EXPECT_EQ (Inspect::learnRowsArea (editor), juce::Rectangle<int> (44, 110, 796, 210));
    EXPECT_EQ (Inspect::learnScrollThumb (editor), juce::Rectangle<int> (848, 261, 8, 59));
}

TEST_F (EditorPainting, LogoBlockIsPaintedTwiceInItsLayers)
{
    juce::Image image (juce::Image::ARGB, 900, 400, true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        editor.paint (g);
    }

    // "Orvella" (7 glyphs) in five layers at fixed offsets from the face at (40, top + 14),
    // each layer drawn twice with the same glyphs at the same places.
    const auto face = recorder.select (38.0f, withAlpha (Palette::labelTone, 0xf5));
    ASSERT_EQ (face.size(), 14u);
    struct Layer
    {
        juce::Colour colour;
        float dx, dy;
    };
    const Layer layers[] = {
        { withAlpha (juce::Colours::black, 0x57), 1.0f, 1.0f },
        { withAlpha (Palette::labelTone.darker (0.56f), 0x8f), 0.0f, 1.0f },
        { withAlpha (Palette::labelTone, 0xf5), 0.0f, 0.0f },
        { juce::Colour (0x2ee7e3da), -1.0f, -1.0f },
        { juce::Colour (0x1af0eee8), 0.0f, -1.0f },
    };
    size_t logoGlyphs = 0;
    for (const auto& layer : layers)
    {
        const auto glyphs = recorder.select (38.0f, layer.colour);
        ASSERT_EQ (glyphs.size(), 14u) << layer.colour.toDisplayString (true);
        logoGlyphs += glyphs.size();
        for (size_t i = 0; i < 14; ++i)
        {
            const auto& first = face[i % 7];
            EXPECT_EQ (glyphs[i].number, first.number);
            EXPECT_FLOAT_EQ (glyphs[i].x, first.x + layer.dx) << layer.colour.toDisplayString (true);
            EXPECT_FLOAT_EQ (glyphs[i].y, first.y + layer.dy) << layer.colour.toDisplayString (true);
        }
    }
    EXPECT_EQ (logoGlyphs, recorder.select (38.0f, withAlpha (Palette::labelTone, 0xf5)).size() * 5);

    // The maker line ("veltrane audio": 13 glyphs) and its raised "TM", each with a shadow one
    // pixel lower, also twice.
    const auto maker = recorder.select (11.0f, juce::Colour (0xf09aa2ad));
    const auto makerShadow = recorder.select (11.0f, withAlpha (juce::Colours::black, 0x57));
    const auto mark = recorder.select (7.2f, juce::Colour (0xf09aa2ad));
    const auto markShadow = recorder.select (7.2f, withAlpha (juce::Colours::black, 0x57));
    ASSERT_EQ (maker.size(), 26u);
    ASSERT_EQ (makerShadow.size(), 26u);
    ASSERT_EQ (mark.size(), 4u);
    ASSERT_EQ (markShadow.size(), 4u);
    for (size_t i = 0; i < maker.size(); ++i)
    {
        EXPECT_FLOAT_EQ (maker[i].x, maker[i % 13].x);
        EXPECT_FLOAT_EQ (makerShadow[i].x, maker[i].x);
        EXPECT_FLOAT_EQ (makerShadow[i].y, maker[i].y + 1.0f);
    }
    EXPECT_GT (mark[0].x, maker[12].x); // after the maker line
    EXPECT_LT (mark[0].y, maker[12].y); // raised above its baseline
    EXPECT_FLOAT_EQ (markShadow[0].y, mark[0].y + 1.0f);

    // The logo's ink is centred on the editor (x = 450), between y = 20 and 58.
    juce::Rectangle<int> ink;
    for (int y = 20; y < 58; ++y)
        for (int x = 100; x < 800; ++x)
            if (image.getPixelAt (x, y).getRed() > 0xb0)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                    : ink.getUnion (juce::Rectangle<int> (x, y, 1, 1));
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getCentreX(), 450, 3);

    // With a badge the logo block is still painted twice.
    Inspect::setUpdate (editor, true, "2.0.0");
    juce::Image withBadge (juce::Image::ARGB, 900, 400, true);
    GlyphRecorder badgeRecorder (withBadge);
    {
        juce::Graphics g (badgeRecorder);
        editor.paint (g);
    }
    EXPECT_EQ (badgeRecorder.select (38.0f, withAlpha (Palette::labelTone, 0xf5)).size(), 14u);
    EXPECT_EQ (badgeRecorder.select (11.0f, juce::Colour (0xf09aa2ad)).size(), 26u);
    EXPECT_EQ (badgeRecorder.select (10.0f, juce::Colours::white).size(), 11u); // "Update 2.0.0", spaces draw no glyph
}
