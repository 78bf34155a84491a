/*
 * Tests OrvellaLookAndFeel by drawing buttons, labels, a combo box, popup menus, a bubble,
 * tooltips and rotary knobs into transparent offscreen images and checking chosen pixels against
 * palette colours, hex colours or a hand-drawn reference. The helpers build a JUCE component, set
 * the component ID, toggle state and named properties that the look-and-feel branches on, call the
 * drawing method directly and return the image. The knob cases each run in a fresh process given
 * an asset folder (empty, filled with colour-coded strips written here, or the shipped assets),
 * since what a knob looks like depends on which of those files exist. A knob's pointer direction
 * is found by comparing it with the same knob at another position, and a strip frame by the colour
 * that names it.
 */
#include "FreshProcess.h"
#include "assets/AssetGeneration.h"
#include "editor/OrvellaLookAndFeel.h"
#include "editor/Palette.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The `true` clears the image, so every pixel the drawing leaves alone has alpha 0; inked and the
// many alpha-is-zero checks rely on that.
juce::Image canvas (int width, int height) { return juce::Image (juce::Image::ARGB, width, height, true); }

// Channels within `tolerance` of each other (anti-aliasing and premultiplied rounding).
::testing::AssertionResult closeTo (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    // Compares each of the four channels on its own, so one channel far off fails even if the
    // others match; with the default tolerance 3, red 200 against 203 passes and against 204
    // fails.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
        near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult lets EXPECT_TRUE print both colours when the match fails.
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

// Plain-bool form of closeTo for use inside larger expressions and check.expect, where no failure
// message is wanted.
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return closeTo (actual, expected, tolerance);
}

// Counts pixels with any coverage at all, so 0 means the call drew nothing anywhere on the canvas.
int inked (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

// The cases build these with brace lists, so field order matters: { toggled, highlighted, down }.
struct ButtonState
{
    bool toggled = false, highlighted = false, down = false;
};

juce::Image drawButton (const juce::String& id, ButtonState state, int w, int h, juce::NamedValueSet properties = {})
{
    // Each call gets its own look-and-feel, and the button is never attached to it; the
    // look-and-feel sees the button only as the argument to drawButtonBackground.
    OrvellaLookAndFeel lookAndFeel;
    juce::TextButton button ("Echo");
    button.setComponentID (id);
    button.setSize (w, h);
    button.setToggleState (state.toggled, juce::dontSendNotification);
    // Named properties such as chevronAnim, fxOn, tabFirst and tabLast are copied onto the button,
    // because the drawing reads them from the button's property set.
    for (const auto& p : properties)
        button.getProperties().set (p.name, p.value);
    auto image = canvas (w, h);
    juce::Graphics g (image);
    // Highlight and down state go in as arguments rather than being set on the button; only the
    // toggle state lives on the button itself.
    lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, state.highlighted, state.down);
    return image;
}

// The knob drawing shared by the fresh-process cases: a slider of the given ID and range drawn
// into a square area of `size` pixels at (x, y) on a canvas of `canvasSize`.
juce::Image drawKnob (float value, const juce::String& id = {}, int size = 210, int x = 0, int canvasSize = 210,
                      double lo = 0.0, double hi = 1.0, float sliderPos = 0.0f)
{
    OrvellaLookAndFeel lookAndFeel;
    juce::Slider slider;
    slider.setComponentID (id);
    slider.setRange (lo, hi);
    slider.setValue (value, juce::dontSendNotification);
    auto image = canvas (canvasSize, canvasSize);
    juce::Graphics g (image);
    // With a non-empty range the value doubles as the proportion (the default range is 0 to 1);
    // with lo >= hi there is no proportion, so sliderPos is passed instead. The start and end
    // angles are 0, yet the tests expect the pointer at pointerAngle, so those arguments do not
    // steer the drawing.
    lookAndFeel.drawRotarySlider (g, x, x, size, size, lo < hi ? value : sliderPos, 0.0f, 0.0f, slider);
    return image;
}

// Screen angle in radians (y down) for proportion p: 150 degrees at p = 0 (lower left), 270
// degrees at p = 0.5 (straight up), 390, that is 30, degrees at p = 1 (lower right), over a
// 240-degree sweep.
float pointerAngle (float p) { return 5.0f * pi / 6.0f + p * 4.0f * pi / 3.0f; }

float angleDistance (float a, float b)
{
    // Smallest angle between two directions, wrapping at a full turn: 390 and 30 degrees give 0;
    // 350 and 10 degrees give min(340, 20) = 20.
    auto d = std::fmod (std::abs (a - b), 2.0f * pi);
    return std::min (d, 2.0f * pi - d);
}

// The direction of the pointer in `image`: the ray from the centre along which it differs most
// from `reference` (the same knob pointing at `referenceAngle`, whose own ray is left out).
float findPointer (const juce::Image& image, const juce::Image& reference, juce::Point<float> centre, float r0,
                   float r1, float referenceAngle)
{
    // Scans 720 rays in half-degree steps; a ray scores the summed brightness and alpha
    // differences sampled every half pixel from r0 to r1, and the highest score wins. If nothing
    // differs anywhere, the result stays 0.
    float best = 0.0f, bestAngle = 0.0f;
    for (int step = 0; step < 720; ++step)
    {
        const float a = static_cast<float> (step) * pi / 360.0f;
        // Rays within 30 degrees of the reference's own pointer are skipped, since the reference
        // differs from the image there too and could outscore the pointer being sought.
        if (angleDistance (a, referenceAngle) < pi / 6.0f)
            continue;
        float sum = 0.0f;
        for (float r = r0; r <= r1; r += 0.5f)
        {
            const int px = static_cast<int> (std::floor (centre.x + r * std::cos (a)));
            const int py = static_cast<int> (std::floor (centre.y + r * std::sin (a)));
            const auto c1 = image.getPixelAt (px, py), c2 = reference.getPixelAt (px, py);
            sum +=
                std::abs (c1.getBrightness() - c2.getBrightness()) + std::abs (c1.getFloatAlpha() - c2.getFloatAlpha());
        }
        if (sum > best)
        {
            best = sum;
            bestAngle = a;
        }
    }
    return bestAngle;
}

// Checks the pointer angle for p = 0, 0.5 and 1 (and for an empty range, the slider position).
void checkPointerAngles (FreshProcess::Checks& check, float r0, float r1)
{
    const juce::Point<float> centre { 105.0f, 105.0f }; // (2.5 + 205 / 2) in a 210-pixel area
    // Allowed error: the pointer's shadow lies up to a pixel to one side, under 3 degrees at r0.
    const float tolerance = juce::degreesToRadians (3.0f);
    for (float p : { 0.0f, 0.5f, 1.0f })
    {
        // The reference sits at 330 degrees (q = 0.75) for p = 0 and at 210 degrees (q = 0.25) for
        // p = 0.5 and 1, so it is 180, 60 and 180 degrees from the target, always outside the
        // skipped 30-degree wedge.
        const float q = p < 0.5f ? 0.75f : 0.25f;
        const float found = findPointer (drawKnob (p), drawKnob (q), centre, r0, r1, pointerAngle (q));
        check.expect (angleDistance (found, pointerAngle (p)) < tolerance,
                      "pointer for p = " + std::to_string (p) + " at " +
                          std::to_string (juce::radiansToDegrees (found)));
    }
    // (Away from the cap's highlight at the upper left, where the white pointer barely shows.)
    const float found = findPointer (drawKnob (3.0f, {}, 210, 0, 210, 3.0, 3.0, 0.75f), drawKnob (0.25f), centre, r0,
                                     r1, pointerAngle (0.25f));
    // Range 3 to 3 passes sliderPos 0.75 to the drawing, so the pointer must land at
    // pointerAngle(0.75) = 330 degrees, against a reference at 210.
    check.expect (angleDistance (found, pointerAngle (0.75f)) < tolerance,
                  "an empty range points by the slider position, not at " +
                      std::to_string (juce::radiansToDegrees (found)));
}

// A strip whose frame k is filled with a colour that names k.
juce::Colour frameColour (int k)
{
    // Red rises by 10 and green falls by 10 per frame at a constant blue: frames 0 to 25 stay
    // within a byte and differ by 10 in two channels, far beyond the tolerance of 2 that
    // shownFrame allows.
    return juce::Colour (static_cast<juce::uint8> (10 * k), static_cast<juce::uint8> (250 - 10 * k), 128);
}

juce::Image codedStrip (int frames, int frameSize, bool vertical)
{
    // Frames are stacked top to bottom when vertical and left to right otherwise, each a frameSize
    // square: 25 vertical frames of 20 make a 20 x 500 image.
    auto strip = canvas (vertical ? frameSize : frameSize * frames, vertical ? frameSize * frames : frameSize);
    for (int k = 0; k < frames; ++k)
        strip.clear (vertical ? juce::Rectangle<int> (0, k * frameSize, frameSize, frameSize)
                              : juce::Rectangle<int> (k * frameSize, 0, frameSize, frameSize),
                     frameColour (k));
    return strip;
}

// The frame that a knob at proportion p shows, read at the disc's centre (the pointer starts off it).
int shownFrame (float p, int frames)
{
    // Returns -1 when the centre pixel matches no frame colour, which the expectations in
    // checkFrames then report as a mismatch.
    const auto colour = drawKnob (p).getPixelAt (105, 105);
    for (int k = 0; k < frames; ++k)
        if (near (colour, frameColour (k), 2))
            return k;
    return -1;
}

void checkFrames (FreshProcess::Checks& check, int frames)
{
    const int last = frames - 1;
    struct Case
    {
        float p;
        int frame;
    };
    // The expected frame is round((p + 1/12) * last), held at last from p = 11/12 on: with 25
    // frames (last 24), p = 0 gives frame 2 and p = 0.5 gives round(14) = 14; with 13 frames (last
    // 12), they give 1 and 7.
    const Case cases[] { { 0.0f, juce::roundToInt (last / 12.0f) },
                         { 0.5f, juce::roundToInt ((0.5f + 1.0f / 12.0f) * static_cast<float> (last)) },
                         { 11.0f / 12.0f, last },
                         { 0.95f, last },
                         { 1.0f, last } };
    for (const auto& c : cases)
        check.expect (shownFrame (c.p, frames) == c.frame, "p = " + std::to_string (c.p) + " shows frame " +
                                                               std::to_string (shownFrame (c.p, frames)) + ", not " +
                                                               std::to_string (c.frame));
}

void write (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // Replaces any earlier file of the same name; the success result is not checked.
    target.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Buttons chosen by ID and state.

TEST (LookAndFeelButtons, FillByIdAndState)
{
    const auto orange = Palette::accentOrange;
    struct Case
    {
        const char* id;
        ButtonState state;
        juce::Colour centre;
    };
    // Default IDs pick orange fills by state, while IDs beginning with the learn-button prefix get
    // fixed dark fills, identical toggled or not; "row-midi-learn-button-pitch", which only
    // contains the prefix, keeps the orange toggled fill.
    const Case cases[] {
        { "", {}, Palette::panelInner },
        { "", { false, true, false }, orange.brighter (0.1f) },
        { "", { false, false, true }, orange.darker (0.2f) },
        { "", { true, false, false }, orange.withAlpha (juce::uint8 { 0xd9 }) },
        { "row-midi-learn-button-pitch", { true, false, false }, orange.withAlpha (juce::uint8 { 0xd9 }) },
        { "midi-learn-button-pitch", {}, juce::Colour (0xeb1f242a) },
        { "midi-learn-button-pitch", { true, false, false }, juce::Colour (0xeb1f242a) },
        { "midi-learn-button-pitch", { false, true, false }, juce::Colour (0xff2a3139) },
        { "midi-learn-button-pitch", { false, false, true }, juce::Colour (0xff252b33) },
    };
    // The centre pixel of a 60 x 24 button, away from rounded corners and edges.
    for (const auto& c : cases)
        EXPECT_TRUE (closeTo (drawButton (c.id, c.state, 60, 24).getPixelAt (30, 12), c.centre))
            << "'" << c.id << "' toggled " << c.state.toggled << " highlighted " << c.state.highlighted << " down "
            << c.state.down;
}

TEST (LookAndFeelButtons, CollapseChevronTurnsWithItsProperty)
{
    // 32 x 32: pad 8, scale 2/3, so the chevron runs (12, 14) - (16, 18) - (20, 14) when pointing down.
    const auto stroke = [] (const juce::Image& image, int x, int y)
    { return image.getPixelAt (x, y).getAlpha() > 0x80; };
    for (double turn : { 0.0, 1.0 })
    {
        juce::NamedValueSet properties;
        properties.set ("chevronAnim", turn);
        // A 0 turn draws the chevron pointing down and 1 pointing up, so the same two pixels swap
        // between stroke and empty.
        const auto image = drawButton ("section-collapse-button", {}, 32, 32, properties);
        EXPECT_EQ (stroke (image, 15, 17), turn == 0.0) << turn;   // on the down-pointing left arm
        EXPECT_EQ (stroke (image, 15, 14), turn == 1.0) << turn;   // on the up-pointing left arm
        EXPECT_NEAR (image.getPixelAt (3, 3).getAlpha(), 0x0f, 1); // the faint plate
    }
}

TEST (LookAndFeelButtons, TabsShowLampAndTheirCorners)
{
    constexpr int w = 100, h = 28;
    struct Case
    {
        bool first, last, lamp, on;
    };
    // Rounded corners are told apart on tabs that are off (fainter edges let the corner show).
    const Case cases[] { { false, false, true, true },
                         { true, false, false, false },
                         { false, true, true, false },
                         { true, true, false, false } };
    for (const auto& c : cases)
    {
        juce::NamedValueSet properties;
        properties.set ("fxOn", c.lamp);
        properties.set ("tabFirst", c.first);
        properties.set ("tabLast", c.last);
        const auto image = drawButton ("fx-tab-button", { c.on, false, false }, w, h, properties);
        // The base fill depends only on the toggle state and is drawn at alpha 0xf7; the outline
        // is stronger on a tab that is on.
        const auto base = juce::Colour (c.on ? 0xff323844 : 0xff222831).withAlpha (juce::uint8 { 0xf7 });
        const auto outline = Palette::panelOutline.withAlpha (juce::uint8 (c.on ? 0xc7 : 0x8a));
        const auto what = ::testing::Message() << "first " << c.first << " last " << c.last << " lamp " << c.lamp;

        // The lamp near the right end takes one of two colours by the fxOn property, drawn over
        // the base.
        EXPECT_TRUE (
            closeTo (image.getPixelAt (89, 13), base.overlaidWith (juce::Colour (c.lamp ? 0xf257cf7a : 0xd17d3b3b))))
            << what;
        EXPECT_TRUE (closeTo (image.getPixelAt (50, 0), base.overlaidWith (outline))) << what;
        EXPECT_TRUE (closeTo (image.getPixelAt (0, h / 2), base.overlaidWith (outline))) << what; // edge or divider
        // Only the last tab draws its right edge; an inner tab leaves that line to the left edge
        // of the tab after it.
        EXPECT_TRUE (closeTo (image.getPixelAt (w - 1, h / 2), c.last ? base.overlaidWith (outline) : base)) << what;
        // A rounded corner leaves part of the corner pixel uncovered by the base.
        EXPECT_EQ (image.getPixelAt (0, h - 1).getAlpha() < 245, c.first) << what;
        EXPECT_EQ (image.getPixelAt (w - 1, h - 1).getAlpha() < 245, c.last) << what;
    }
}

TEST (LookAndFeelButtons, TextColourFollowsStateAndId)
{
    struct Case
    {
        const char* id;
        ButtonState state;
        bool lit;
    };
    // Lit means the red on-colour was used and unlit the blue off-colour: toggled or down buttons
    // are lit, except that a toggled learn button stays unlit and a highlighted one is lit.
    const Case cases[] { { "", {}, false },
                         { "", { true, false, false }, true },
                         { "fx-tab-button", { true, false, false }, true },
                         { "midi-learn-button-pitch", { true, false, false }, false },
                         { "midi-learn-button-pitch", { false, true, false }, true },
                         { "", { false, false, true }, true } };
    for (const auto& c : cases)
    {
        OrvellaLookAndFeel lookAndFeel;
        juce::TextButton button ("MMMM");
        button.setComponentID (c.id);
        button.setSize (80, 24);
        button.setToggleState (c.state.toggled, juce::dontSendNotification);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::red);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);
        auto image = canvas (80, 24);
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, c.state.highlighted, c.state.down);
        int red = 0, blue = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                red += p.getAlpha() > 0 && p.getRed() > 200 ? 1 : 0;
                blue += p.getAlpha() > 0 && p.getBlue() > 200 ? 1 : 0;
            }
        EXPECT_EQ (red > 0, c.lit) << "'" << c.id << "'";
        EXPECT_EQ (blue > 0, ! c.lit) << "'" << c.id << "'";
    }

    // These two IDs get no text at all, whatever the state, so the canvas stays empty.
    for (const char* silent : { "settings-button", "section-collapse-button" })
    {
        OrvellaLookAndFeel lookAndFeel;
        juce::TextButton button ("MMMM");
        button.setComponentID (silent);
        button.setSize (80, 24);
        auto image = canvas (80, 24);
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, true, true);
        EXPECT_EQ (inked (image), 0) << silent;
    }
}

// ---------------------------------------------------------------------------------------------
// Combo box, label, menus, bubble, tooltip.

TEST (LookAndFeelBoxes, ComboBoxDrawsItsArrowInTheArrowColour)
{
    OrvellaLookAndFeel lookAndFeel;
    juce::ComboBox box;
    // The look-and-feel must be attached before the snapshot, because it also places the child
    // label; it is detached once the snapshot and label bounds are taken.
    box.setLookAndFeel (&lookAndFeel);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);
    box.setSize (160, 28);
    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    const auto labelBounds = box.getChildComponent (0)->getBounds();
    box.setLookAndFeel (nullptr);

    // The label ends at 10 + (160 - 42) = 128; the arrow's centre is (128 + 16, 14).
    EXPECT_TRUE (closeTo (image.getPixelAt (143, 13), juce::Colours::red, 2));
    // Two pixels at the arrow's centre are red, while pixels four or five rows above and below are
    // far from red, which bounds the arrow's height.
    EXPECT_TRUE (closeTo (image.getPixelAt (144, 14), juce::Colours::red, 2));
    EXPECT_FALSE (near (image.getPixelAt (143, 9), juce::Colours::red, 60));
    EXPECT_FALSE (near (image.getPixelAt (143, 18), juce::Colours::red, 60));
    EXPECT_EQ (labelBounds, juce::Rectangle<int> (10, 1, 118, 26));
}

TEST (LookAndFeelBoxes, LabelDrawsThreePassesAndNothingForEmptyText)
{
    OrvellaLookAndFeel lookAndFeel;
    juce::Label label;
    label.setSize (120, 20);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Palette::labelTone);

    auto empty = canvas (120, 20);
    {
        juce::Graphics g (empty);
        lookAndFeel.drawLabel (g, label);
    }
    // An empty label draws nothing, not even the shadow or light-edge passes.
    EXPECT_EQ (inked (empty), 0);

    label.setText ("REVERB", juce::dontSendNotification);
    auto drawn = canvas (120, 20);
    {
        juce::Graphics g (drawn);
        lookAndFeel.drawLabel (g, label);
    }
    // The same three passes by hand: shadow 1 down, light edge 1 up, the darkened text in place.
    auto expected = canvas (120, 20);
    {
        juce::Graphics g (expected);
        g.setFont (makeBodyMonoFont (11.0f, juce::Font::bold, 0.03f));
        const juce::Rectangle<int> area (0, 0, 120, 20);
        g.setColour (juce::Colours::black.withAlpha (juce::uint8 { 0x70 }));
        g.drawFittedText ("REVERB", area.translated (0, 1), juce::Justification::centred, 1);
        g.setColour (juce::Colours::white.withAlpha (juce::uint8 { 0x1c }));
        g.drawFittedText ("REVERB", area.translated (0, -1), juce::Justification::centred, 1);
        g.setColour (Palette::labelTone.darker (0.4f).withAlpha (juce::uint8 { 0xdb }));
        g.drawFittedText ("REVERB", area, juce::Justification::centred, 1);
    }
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (inked (drawn), 40);
    // An exact comparison: any change of font, offset, alpha or order of the three passes changes
    // some pixel and fails the test.
    EXPECT_EQ (differing, 0);
}

TEST (LookAndFeelBoxes, PopupMenuBackgroundAndItems)
{
    OrvellaLookAndFeel lookAndFeel;
    // The menu's base colour, mixed from the panel colour in two steps; the corner pixel is its
    // darkened rim and the centre a sample of its body gradient.
    const auto c = Palette::panelInner.interpolatedWith (juce::Colour (0xff232117), 0.6f)
                       .interpolatedWith (juce::Colour (0xff1a1d22), 0.48f);
    auto background = canvas (200, 120);
    {
        juce::Graphics g (background);
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 200, 120, juce::PopupMenu::Options());
    }
    EXPECT_TRUE (closeTo (background.getPixelAt (0, 0), c.darker (0.1f)));
    // The body gradient runs from (2, 2) to (2, 118); pixel row 60 samples it at 58.5 / 116.
    EXPECT_TRUE (closeTo (background.getPixelAt (100, 60),
                          c.brighter (0.05f).interpolatedWith (c.darker (0.08f), 58.5f / 116.0f)));

    const auto drawItem = [&lookAndFeel] (juce::PopupMenu::Item item, bool highlighted, int h)
    {
        auto image = canvas (200, h);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, 200, h }, highlighted, item, juce::PopupMenu::Options());
        return image;
    };
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    // A separator item is a one-pixel line on row 4 of a 9-pixel item; row 3 above it stays empty.
    EXPECT_TRUE (closeTo (drawItem (separator, false, 9).getPixelAt (100, 4), juce::Colour (0x57626874)));
    EXPECT_EQ (drawItem (separator, false, 9).getPixelAt (100, 3).getAlpha(), 0);

    juce::PopupMenu::Item hall ("Hall");
    hall.isTicked = true;
    const auto plain = drawItem (hall, false, 24), lit = drawItem (hall, true, 24);
    // Only a highlighted item is filled out to its right end.
    EXPECT_EQ (plain.getPixelAt (190, 12).getAlpha(), 0);
    EXPECT_GT (lit.getPixelAt (190, 12).getAlpha(), 0x30);
    bool tick = false;
    // The tick is searched in a small box at the item's left with a loose tolerance, since
    // anti-aliasing mixes its colour into the background.
    for (int y = 8; y <= 16; ++y)
        for (int x = 5; x <= 14; ++x)
            tick = tick || near (plain.getPixelAt (x, y), juce::Colour (0xfaf1c67c), 12);
    EXPECT_TRUE (tick);
}

TEST (LookAndFeelBoxes, BubbleAndTooltipBodies)
{
    // A minimal bubble whose content is 10 x 10 and paints nothing, so only the body, arrow and
    // shadow appear.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override { w = h = 10; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;
    OrvellaLookAndFeel lookAndFeel;
    auto image = canvas (100, 60);
    {
        juce::Graphics g (image);
        // The tip at (50, 5) lies above the body at (10, 15, 80, 30), so (50, 11) falls in the
        // arrow and (50, 45), just below the body, shows only shadow.
        lookAndFeel.drawBubble (g, bubble, { 50.0f, 5.0f }, { 10.0f, 15.0f, 80.0f, 30.0f });
    }
    EXPECT_TRUE (closeTo (image.getPixelAt (50, 30), juce::Colour (0xfa2f3338)));
    EXPECT_TRUE (closeTo (image.getPixelAt (50, 11), juce::Colour (0xfa2f3338))); // inside the arrow
    EXPECT_TRUE (
        closeTo (image.getPixelAt (50, 45), juce::Colours::black.withAlpha (juce::uint8 { 0x42 }))); // shadow only

    auto tip = canvas (120, 30);
    {
        juce::Graphics g (tip);
        lookAndFeel.drawTooltip (g, "Tip", 120, 30);
    }
    EXPECT_TRUE (closeTo (tip.getPixelAt (10, 8), juce::Colour (0xfa2f3338)));
    EXPECT_EQ (lookAndFeel.getSliderPopupPlacement (*std::make_unique<juce::Slider>()), 3);
}

TEST (LookAndFeelBoxes, TooltipSitsBesideThePointerInsideItsArea)
{
    OrvellaLookAndFeel lookAndFeel;
    const juce::String text ("Reverb size");
    // Measured with a zero pointer and no area, then moved to the origin so that only its width
    // and height are used below.
    const auto size = lookAndFeel.getTooltipBounds (text, {}, {}).withZeroOrigin();
    ASSERT_GT (size.getWidth(), 0);
    ASSERT_GT (size.getHeight(), 0);
    const int w = size.getWidth(), h = size.getHeight();

    struct Case
    {
        juce::Point<int> pointer;
        juce::Rectangle<int> area;
        juce::Point<int> expected;
    };
    // The tip sits 4 right and 3 below the pointer, then is pushed back inside the area: at x =
    // 790 it starts at 800 - w, and a pointer left of and above the area lands at the area's
    // top-left corner.
    const Case cases[] {
        { { 100, 100 }, { 0, 0, 800, 600 }, { 104, 103 } },
        { { 790, 100 }, { 0, 0, 800, 600 }, { 800 - w, 103 } },
        { { 100, 598 }, { 0, 0, 800, 600 }, { 104, 600 - h } },
        { { 150, 150 }, { 200, 200, 400, 300 }, { 200, 200 } },
        { { 5000, -40 }, {}, { 5004, -37 } }, // no area: no clamping
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTooltipBounds (text, c.pointer, c.area),
                   juce::Rectangle<int> (c.expected.x, c.expected.y, w, h))
            << c.pointer.toString() << " in " << c.area.toString();
}

// ---------------------------------------------------------------------------------------------
// Knobs and the settings gear, with and without their asset files (each in a fresh process).

TEST (LookAndFeelKnobs, VectorKnobWithoutStrips)
{
    // The scratch folder holds no asset files, so every knob is drawn as a vector shape and the
    // gear has no icon.
    EXPECT_IN_FRESH_PROCESS (
        FreshProcess::scratchFolder,
        [] (FreshProcess::Checks& check)
        {
            // D = 205: the cap has N = 0.26 D = 53.3 and the pointer runs from 0.1 N to 0.44 N.
            checkPointerAngles (check, 0.15f * 53.3f, 0.42f * 53.3f);

            // A 20 x 20 area at (30, 30) still gets a knob of 34 pixels centred on (40, 40): its top
            // tick (radius 9.9 to 11.3) reaches above the area, its tick at 30 degrees to (49, 45).
            const auto small = drawKnob (0.5f, {}, 20, 30, 80);
            // Both pixels sit on row 29, just above the area's top edge at y = 30, where only the
            // top tick can reach.
            check.expect (small.getPixelAt (39, 29).getAlpha() > 0x80 && small.getPixelAt (40, 29).getAlpha() > 0x80,
                          "top tick above the small area");
            check.expect (small.getPixelAt (49, 45).getAlpha() > 0x40, "last tick");
            check.expect (small.getPixelAt (40, 22).getAlpha() == 0 && small.getPixelAt (20, 40).getAlpha() == 0,
                          "nothing beyond the 34-pixel knob");

            // Without the switch strip a switch knob is an ordinary knob.
            const auto asSwitch = drawKnob (1.0f, "echo-section-bypass");
            const auto asKnob = drawKnob (1.0f);
            check.expect (asSwitch.getPixelAt (105, 105) == asKnob.getPixelAt (105, 105) &&
                              asSwitch.getPixelAt (60, 150) == asKnob.getPixelAt (60, 150),
                          "a switch knob without its strip is drawn as a knob");

            // The gear button without its icon stays empty.
            check.expect (drawButton ("settings-button", {}, 30, 30).getPixelAt (15, 15).getAlpha() == 0,
                          "empty gear button");
        });
}

TEST (LookAndFeelKnobs, VerticalStripFramesAndSinglePictureSwitch)
{
    // The rotary strip has 25 vertical frames of 20 pixels; the switch is one picture, not a
    // strip, so the switch cases test the turning of that picture.
    const auto makeFolder = []
    {
        const auto folder = FreshProcess::scratchFolder();
        write (folder.getChildFile (OrvellaAssets::fileName (OrvellaAssets::Asset::rotaryKnob)),
               AssetGeneration::pngBytes (codedStrip (25, 20, true)));
        // One picture, red above and blue below, in the "KM" form.
        auto picture = canvas (40, 30);
        picture.clear ({ 0, 0, 40, 15 }, juce::Colours::red);
        picture.clear ({ 0, 15, 40, 15 }, juce::Colours::blue);
        write (folder.getChildFile (OrvellaAssets::fileName (OrvellaAssets::Asset::switchKnob)),
               AssetGeneration::kmBytes (picture, 1));
        return folder;
    };
    EXPECT_IN_FRESH_PROCESS (makeFolder,
                             [] (FreshProcess::Checks& check)
                             {
                                 // With 25 frames the frame pixels at the centre must follow the
                                 // expected frame numbers from checkFrames.
                                 checkFrames (check, 25);

                                 // On turns the picture a quarter turn anticlockwise (its top to the left), off
                                 // clockwise.
                                 const auto on = drawKnob (1.0f, "tone-section-bypass"),
                                            off = drawKnob (0.0f, "tone-section-bypass");
                                 check.expect (near (on.getPixelAt (70, 105), juce::Colours::red, 2) &&
                                                   near (on.getPixelAt (140, 105), juce::Colours::blue, 2),
                                               "on: red left, blue right");
                                 check.expect (near (off.getPixelAt (70, 105), juce::Colours::blue, 2) &&
                                                   near (off.getPixelAt (140, 105), juce::Colours::red, 2),
                                               "off: blue left, red right");
                             });
}

TEST (LookAndFeelKnobs, HorizontalStripFramesAndSwitchStrip)
{
    const auto makeFolder = []
    {
        const auto folder = FreshProcess::scratchFolder();
        // Horizontal strips this time: 13 frames for the knob and 3 for the switch.
        write (folder.getChildFile (OrvellaAssets::fileName (OrvellaAssets::Asset::rotaryKnob)),
               AssetGeneration::pngBytes (codedStrip (13, 20, false)));
        write (folder.getChildFile (OrvellaAssets::fileName (OrvellaAssets::Asset::switchKnob)),
               AssetGeneration::pngBytes (codedStrip (3, 20, false)));
        return folder;
    };
    EXPECT_IN_FRESH_PROCESS (
        makeFolder,
        [] (FreshProcess::Checks& check)
        {
            checkFrames (check, 13);
            // A switch shows the first frame when off and the last when on, filling the square B.
            const auto on = drawKnob (0.7f, "vocal-comp-bypass"), off = drawKnob (0.3f, "vocal-comp-bypass");
            // A switch ignores its middle frames: proportion 0.7 shows frame 2, the last of the 3,
            // and 0.3 shows frame 0.
            check.expect (near (on.getPixelAt (105, 105), frameColour (2), 2), "on shows the last frame");
            check.expect (near (off.getPixelAt (105, 105), frameColour (0), 2), "off shows the first frame");
            // B starts at 2.5 + 0.03 D = 8.65, rounded to 9.
            check.expect (off.getPixelAt (9, 105).getAlpha() == 255 && off.getPixelAt (7, 105).getAlpha() == 0,
                          "the frame fills the square B");
        });
}

TEST (LookAndFeelKnobs, ShippedStripsAndGear)
{
    // Uses the shipped asset files, so the knob is drawn from the real strip and the gear from its
    // icon.
    EXPECT_IN_FRESH_PROCESS (FreshProcess::sourceAssets,
                             [] (FreshProcess::Checks& check)
                             {
                                 // The disc has side 0.58 D = 118.9, S = 119; the pointer runs from 0.12 S to 0.34 S
                                 // over a face that looks the same in every frame.
                                 checkPointerAngles (check, 0.16f * 119.0f, 0.33f * 119.0f);
                                 const auto gear = drawButton ("settings-button", {}, 30, 30);
                                 // Counts opaque pixels whose colour, with alpha forced to full,
                                 // is within 4 of the label tone, so partly covered edges do not
                                 // count.
                                 int toned = 0;
                                 for (int y = 0; y < 30; ++y)
                                     for (int x = 0; x < 30; ++x)
                                         toned += near (gear.getPixelAt (x, y).withAlpha (juce::uint8 { 0xff }),
                                                        Palette::labelTone, 4) &&
                                                          gear.getPixelAt (x, y).getAlpha() > 0xc0
                                                      ? 1
                                                      : 0;
                                 check.expect (toned > 20, "the gear is drawn in the label tone");
                                 check.expect (gear.getPixelAt (0, 0).getAlpha() == 0, "no plate behind the gear");
                             });
}
