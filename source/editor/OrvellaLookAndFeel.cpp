/*
 * Draws the editor's controls in one dark style, choosing a drawing for each button and rotary
 * slider by its component ID. Button properties ("chevronAnim", "fxOn", "tabFirst", "tabLast") are
 * read here and steer the collapse chevron and the effect tabs, so whatever owns those buttons
 * sets them and then repaints. Rotary knobs come from film-strip images when they load and fall
 * back to vector drawing otherwise; the strip helpers tell a strip from a single picture by its
 * proportions. Popup menus, combo boxes, labels, bubbles and tooltips share the same gradient,
 * shadow and bold mono font treatment.
 */
#include "editor/OrvellaLookAndFeel.h"

#include "editor/Assets.h"
#include "editor/Palette.h"

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;

// Exact IDs for three special buttons; learn buttons are matched by this prefix instead, so any ID
// beginning with it is drawn as a learn button.
const juce::String settingsButtonId { "settings-button" };
const juce::String collapseButtonId { "section-collapse-button" };
const juce::String tabButtonId { "fx-tab-button" };
const juce::String learnButtonPrefix { "midi-learn-button-" };

// The rotary sliders that are drawn as two-position switches from the switch strip.
bool isSwitchKnob (const juce::String& id)
{
    // Built once on first call and matched exactly; a rotary whose ID is not listed gets the
    // ordinary knob.
    static const juce::StringArray ids { "pitch-correct-bypass", "air-section-bypass",    "alter-section-bypass",
                                         "tone-section-bypass",  "vocal-comp-bypass",     "echo-section-bypass",
                                         "echo-sync-bypass",     "reverb-section-bypass", "de-esser-section-bypass" };
    return ids.contains (id);
}

// Alpha as a byte, 0 to 255.
juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }
juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }

// Rounds to a whole pixel, matching the rounding drawStripFrame applies to the frame's position
// and size.
float nearest (float v) { return static_cast<float> (juce::roundToInt (v)); }

juce::Font boldMono (float height, float kerning) { return makeBodyMonoFont (height, juce::Font::bold, kerning); }

// A radial line at angle `angle` (radians from the positive x axis, clockwise on screen).
juce::Line<float> radialLine (juce::Point<float> centre, float angle, float innerRadius, float outerRadius)
{
    // A unit vector, scaled to each radius; with y growing downwards, positive angles turn
    // clockwise.
    const juce::Point<float> direction { std::cos (angle), std::sin (angle) };
    return { centre + direction * innerRadius, centre + direction * outerRadius };
}

// Draws a copy of the line moved by shift; the knobs use it for the shadow under a stroke and the
// highlight over it.
void drawShiftedLine (juce::Graphics& g, juce::Line<float> line, juce::Point<float> shift, float thickness)
{
    g.drawLine ({ line.getStart() + shift, line.getEnd() + shift }, thickness);
}

void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour top,
                           juce::Colour bottom, juce::Point<float> from, juce::Point<float> to)
{
    // An empty area draws nothing and leaves the fill of the graphics context as it was.
    if (area.isEmpty())
        return;
    g.setGradientFill (juce::ColourGradient (top, from, bottom, to, false));
    g.fillRoundedRectangle (area, cornerSize);
}

// One frame of a film strip: square frames stacked (height at least twice the width) or side by
// side (width at least twice the height). Anything else is one picture: nothing is returned.
std::optional<juce::Rectangle<int>> stripFrame (const juce::Image& strip, int frameIfStrip)
{
    // A 64 x 640 image is a vertical strip whose frame 3 is (0, 192, 64, 64); a 640 x 64 image is
    // horizontal; a 64 x 100 image is one picture.
    const int iw = strip.getWidth(), ih = strip.getHeight();
    if (iw >= 1 && ih >= 2 * iw)
        return juce::Rectangle<int> (0, frameIfStrip * iw, iw, iw);
    if (ih >= 1 && iw >= 2 * ih)
        return juce::Rectangle<int> (frameIfStrip * ih, 0, ih, ih);
    return std::nullopt;
}

// Integer division drops a partial last frame: a 64 x 650 strip counts 10 frames; a single picture
// counts 1.
int frameCount (const juce::Image& strip)
{
    const int iw = strip.getWidth(), ih = strip.getHeight();
    if (iw >= 1 && ih >= 2 * iw)
        return ih / iw;
    if (ih >= 1 && iw >= 2 * ih)
        return iw / ih;
    return 1;
}

void drawStripFrame (juce::Graphics& g, const juce::Image& strip, juce::Rectangle<int> frame, float x, float y,
                     float side)
{
    // The source frame is scaled into an s x s square at the rounded position.
    const int s = juce::roundToInt (side);
    g.drawImage (strip, juce::roundToInt (x), juce::roundToInt (y), s, s, frame.getX(), frame.getY(), frame.getWidth(),
                 frame.getHeight());
}

void drawTurnedPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                        juce::Point<float> centre, float angle)
{
    // The picture is fitted, centred, into the area, then rotated about centre, so a single
    // picture can show a state by its angle.
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                         .getTransformToFit (picture.getBounds().toFloat(), area);
    g.drawImageTransformed (picture, fit.rotated (angle, centre.x, centre.y));
}

// The popup menu item, shared by both item methods.
void drawMenuItem (juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator, bool isEnabled, bool isHighlighted,
                   bool isTicked, const juce::String& text)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto fx = static_cast<float> (x), fy = static_cast<float> (y), fw = static_cast<float> (w);
    // The vertical middle uses integer halving of the height.
    const auto middle = static_cast<float> (y + h / 2);

    if (isSeparator)
    {
        // Separators narrower than 17 pixels draw nothing; otherwise a 1-pixel line inset 8 pixels
        // from each side.
        if (w > 16)
        {
            g.setColour (juce::Colour (0x57626874));
            g.fillRect (x + 8, y + h / 2, w - 16, 1);
        }
        return;
    }

    // Only an enabled item gets the highlight plate; a disabled item under the mouse looks like a
    // resting one.
    if (isHighlighted && isEnabled)
    {
        // The same first colour mix as the menu background, so the plate matches it.
        const auto e = Palette::panelInner.interpolatedWith (juce::Colour (0xff232117), 0.6f);
        const juce::Rectangle<float> plate (fx + 4.0f, fy + 2.0f, juce::jmax (fw - 8.0f, 0.0f),
                                            static_cast<float> (juce::jmax (h - 4, 0)));
        fillVerticalGradient (g, plate, 4.0f, e.brighter (0.1f).withAlpha (juce::uint8 { 0x52 }),
                              e.darker (0.16f).withAlpha (juce::uint8 { 0x42 }), plate.getTopLeft(),
                              plate.getBottomLeft());
    }

    // The tick sits in the left margin, which the text skips over below.
    if (isTicked)
    {
        juce::Path tick;
        tick.startNewSubPath (fx + 5.0f, middle);
        tick.lineTo (fx + 8.0f, middle + 3.0f);
        tick.lineTo (fx + 13.5f, middle - 3.5f);
        g.setColour (juce::Colour (isEnabled ? 0xfaf1c67c : 0x73f1c67c));
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (boldMono (12.0f, 0.02f));
    g.setColour (juce::Colour (isEnabled ? 0xffece4d5 : 0xff8f95a0));
    // The text starts after a margin of up to 18 pixels plus 4: in a 200-pixel row it starts 22
    // pixels in and is 174 wide.
    const int m = juce::jmin (w, 18);
    g.drawText (text, juce::Rectangle<int> (x + m + 4, y, juce::jmax (w - 8 - m, 0), h),
                juce::Justification::centredLeft, true);
}
} // namespace

OrvellaLookAndFeel::OrvellaLookAndFeel() = default;

// Each special ID draws its own background and returns; the colour argument is not used.
void OrvellaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    const auto id = button.getComponentID();
    const auto w = static_cast<float> (button.getWidth());
    const auto h = static_cast<float> (button.getHeight());

    if (id == settingsButtonId)
    {
        // When the icon does not load, the gear button draws no background at all.
        if (const auto* gear = loadSettingsIconDrawable())
            gear->drawWithin (g, { 2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) },
                              juce::RectanglePlacement::centred, 0.9f);
        return;
    }

    if (id == collapseButtonId)
    {
        // Background alpha rises from rest to hover to pressed.
        g.setColour (Palette::panelInner.withAlpha (juce::uint8 (isDown ? 0x29 : isHighlighted ? 0x1a : 0x0f)));
        g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f);

        // A downward chevron in a 24 x 24 design box, turned by up to half a turn.
        juce::Path chevron;
        // The chevron points down in a 24 x 24 design box centred on (12, 12).
        chevron.startNewSubPath (6.0f, 9.0f);
        chevron.lineTo (12.0f, 15.0f);
        chevron.lineTo (18.0f, 9.0f);

        // Margin q is a quarter of the width, at least 8; the design box is scaled to fit the
        // inner square: a 32 x 32 button gives q 8, a 16-pixel inner square and scale 2/3.
        const float q = juce::jmax (0.25f * w, 8.0f);
        const float iw = juce::jmax (w - 2.0f * q, 0.0f), ih = juce::jmax (h - 2.0f * q, 0.0f);
        const float s = juce::jmin (iw, ih) / 24.0f;
        // "chevronAnim" is read as a turn fraction, 0 when absent; at 1 the rotation of minus pi
        // turns the chevron by half a turn, so it points up.
        const auto turn =
            static_cast<float> (static_cast<double> (button.getProperties().getWithDefault ("chevronAnim", 0.0)));
        // Order matters: the design box's centre is moved to the origin, scaled and rotated there,
        // then moved to the centre of the inner area.
        const auto transform = juce::AffineTransform::translation (-12.0f, -12.0f)
                                   .scaled (s)
                                   .rotated (-pi * turn)
                                   .translated (q + iw / 2.0f, q + ih / 2.0f);

        g.setColour (Palette::textMain.withAlpha (juce::uint8 (isDown ? 0xf2 : isHighlighted ? 0xe6 : 0xdb)));
        g.strokePath (chevron, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      transform);
        return;
    }

    if (id == tabButtonId)
    {
        const auto& properties = button.getProperties();
        const bool on = button.getToggleState();
        // A tab without "fxOn" shows its lamp lit; without "tabFirst" or "tabLast" it is treated
        // as a middle tab.
        const bool lampOn = properties.getWithDefault ("fxOn", true);
        const bool first = properties.getWithDefault ("tabFirst", false);
        const bool last = properties.getWithDefault ("tabLast", false);

        const auto base = isDown ? Palette::panelInner.brighter (0.22f)
                                 : juce::Colour (on              ? 0xff323844
                                                 : isHighlighted ? 0xff282e37
                                                                 : 0xff222831);
        juce::Path shape;
        // Only the bottom corners can round: bottom left on the first tab, bottom right on the
        // last.
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, 1.5f, 1.5f, false, false, first, last);
        g.setColour (base.withAlpha (juce::uint8 { 0xf7 }));
        g.fillPath (shape);

        g.setColour (Palette::panelOutline.withAlpha (juce::uint8 (on ? 0xc7 : 0x8a)));
        g.drawLine (0.0f, 0.5f, w, 0.5f, 1.0f);
        g.drawLine (0.0f, h - 0.5f, w, h - 0.5f, 1.0f);
        // The first tab draws a full-height left edge and only the last draws a right edge.
        if (first)
            g.drawLine (0.5f, 0.0f, 0.5f, h, 1.0f);
        if (last)
            g.drawLine (w - 0.5f, 0.0f, w - 0.5f, h, 1.0f);
        // Every other tab draws a divider on its left edge, one pixel short at each end, which
        // separates it from the tab before.
        if (! first)
            g.drawLine (0.5f, 1.0f, 0.5f, h - 1.0f, 1.0f);

        // A 6-pixel lamp whose right side is 7 pixels from the tab's right edge, centred on the
        // integer half height.
        const juce::Rectangle<float> lamp (w - 13.0f, static_cast<float> (button.getHeight() / 2) - 3.0f, 6.0f, 6.0f);
        g.setColour (juce::Colour (lampOn ? 0xf257cf7a : 0xd17d3b3b));
        g.fillEllipse (lamp);
        g.setColour (black (0x52));
        g.drawEllipse (lamp, 0.8f);
        return;
    }

    // Half a pixel in, so 1-pixel outlines fall on whole pixels.
    const juce::Rectangle<float> inset (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    // Learn buttons ignore their toggle state; only pressing and hovering change the fill.
    if (id.startsWith (learnButtonPrefix))
    {
        g.setColour (juce::Colour (isDown ? 0xff252b33 : isHighlighted ? 0xff2a3139 : 0xeb1f242a));
        g.fillRoundedRectangle (inset, 4.0f);
        g.setColour (Palette::panelOutline.withAlpha (juce::uint8 { 0x99 }));
        g.drawRoundedRectangle (inset, 4.0f, 1.0f);
        return;
    }

    const auto& orange = Palette::accentOrange;
    // Priority: pressed, then toggled on, then hovered, then resting.
    g.setColour (isDown                    ? orange.darker (0.2f)
                 : button.getToggleState() ? orange.withAlpha (juce::uint8 { 0xd9 })
                 : isHighlighted           ? orange.brighter (0.1f)
                                           : Palette::panelInner);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (Palette::panelOutline.withAlpha (juce::uint8 { 0x99 }));
    g.drawRoundedRectangle (inset, 4.0f, 1.0f);
}

void OrvellaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    const auto id = button.getComponentID();
    // These two buttons draw no text.
    if (id == settingsButtonId || id == collapseButtonId)
        return;

    const bool isTab = id == tabButtonId;
    const bool isLearn = id.startsWith (learnButtonPrefix);
    // A learn button lights its text only on hover or press, whatever its toggle state.
    const bool lit = isHighlighted || isDown || (button.getToggleState() && ! isLearn);

    g.setFont (boldMono (isTab ? 12.0f : 10.0f, 0.02f));
    g.setColour (button.findColour (lit ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));

    // A tab keeps 12 more pixels free on the right for its lamp.
    const int w = button.getWidth(), h = button.getHeight();
    // One line of text, shrunk to fit if needed, inset 4 pixels left and 2 top.
    g.drawFittedText (button.getButtonText(), 4, 2, juce::jmax (w - (isTab ? 20 : 8), 0), juce::jmax (h - 4, 0),
                      juce::Justification::centred, 1);
}

void OrvellaLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                     const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    // The arrow may reach up to 20 pixels outside the body; 7 is the corner size and 10 the
    // arrow's base width.
    bubble.addBubble (body, body.expanded (20.0f), tip, 7.0f, 10.0f);

    // The same path, 1 pixel lower and translucent black, serves as its shadow.
    g.setColour (black (0x42));
    g.fillPath (bubble, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (juce::Colour (0xfa2f3338));
    g.fillPath (bubble);
}

void OrvellaLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                             const juce::PopupMenu::Options&)
{
    // The first mix matches the item highlight; the second darkens it towards the combo box tone.
    const auto c = Palette::panelInner.interpolatedWith (juce::Colour (0xff232117), 0.6f)
                       .interpolatedWith (juce::Colour (0xff1a1d22), 0.48f);
    // The whole window is filled first, so the area outside the rounded body is painted too.
    g.fillAll (c.darker (0.1f));

    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    const float w2 = juce::jmax (w - 2.0f, 0.0f), h2 = juce::jmax (h - 2.0f, 0.0f);
    g.setColour (black (0x24));
    g.fillRoundedRectangle (1.0f, 1.6f, w2, h2, 6.0f);

    // The body sits inside the shadow, 2 pixels from the window's top and left edges.
    const juce::Rectangle<float> body (2.0f, 2.0f, juce::jmax (w2 - 2.0f, 0.0f), juce::jmax (h2 - 2.0f, 0.0f));
    fillVerticalGradient (g, body, 4.8f, c.brighter (0.05f), c.darker (0.08f), body.getTopLeft(), body.getBottomLeft());
    g.setColour (black (0x3d));
    g.drawRoundedRectangle (body, 4.8f, 0.8f);
}

void OrvellaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool,
                                            const juce::String& text, const juce::String&, const juce::Drawable*,
                                            const juce::Colour*)
{
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, text);
}

void OrvellaLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                                       const juce::PopupMenu::Options&)
{
    drawMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, item.text);
}

// With no border, item rows start at the menu window's edges; the item drawing keeps its own
// insets.
int OrvellaLookAndFeel::getPopupMenuBorderSize() { return 0; }

void OrvellaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                       int buttonW, int buttonH, juce::ComboBox& box)
{
    // The box's background colour is blended about halfway towards a dark grey.
    const auto b =
        box.findColour (juce::ComboBox::backgroundColourId).interpolatedWith (juce::Colour (0xff1a1d22), 0.48f);
    const auto top = b.brighter (0.05f);
    const auto bottom = b.darker (0.08f);
    const float w1 = static_cast<float> (juce::jmax (width - 1, 0)),
                h1 = static_cast<float> (juce::jmax (height - 1, 0));
    const float w2 = juce::jmax (w1 - 2.0f, 0.0f), h2 = juce::jmax (h1 - 2.0f, 0.0f);

    // A shadow, the face offset slightly above it, then a gloss over the upper part of the face.
    g.setColour (black (0x1f));
    g.fillRoundedRectangle (0.5f, 0.85f, w1, h1, 6.0f);

    const juce::Rectangle<float> face (1.5f, 1.5f, w2, h2);
    fillVerticalGradient (g, face, 5.2f, top, bottom, { 1.5f, 1.5f }, { 1.5f, h2 + 1.5f });
    g.setColour (black (0x3d));
    g.drawRoundedRectangle (face, 5.2f, 0.8f);

    // The gloss is 40 percent of the face height less 3 pixels: a 28-pixel box gives a face of 25
    // and a gloss of 7.
    const float gw = juce::jmax (w2 - 4.0f, 0.0f), gh = juce::jmax (juce::jmax (0.4f * h2, 0.0f) - 3.0f, 0.0f);
    fillVerticalGradient (g, { 3.5f, 3.0f, gw, gh }, 3.5f, white (0x14), juce::Colours::white.withAlpha (0.0f),
                          { gw / 2.0f + 3.5f, 3.0f }, { gw / 2.0f + 3.5f, gh + 3.0f });

    // The arrow's plate, with a 1-pixel dark line marking its left edge when it has any height.
    const int plateHeight = juce::jmax (buttonH - 4, 0);
    if (plateHeight > 0)
    {
        g.setColour (black (0x38));
        g.fillRect (buttonX, buttonY + 2, 1, plateHeight);
    }

    const juce::Rectangle<float> plate (static_cast<float> (buttonX + 2), static_cast<float> (buttonY + 2),
                                        static_cast<float> (juce::jmax (buttonW - 4, 0)),
                                        static_cast<float> (plateHeight));
    fillVerticalGradient (g, plate, 4.0f, top.darker (0.03f), bottom.darker (0.06f), plate.getTopLeft(),
                          plate.getBottomLeft());
    g.setColour (black (0x33));
    g.drawRoundedRectangle (plate, 4.0f, 0.45f);

    const auto cx = static_cast<float> (buttonX + buttonW / 2), cy = static_cast<float> (buttonY + buttonH / 2);
    juce::Path arrow;
    // An 8 x 5 triangle pointing down, centred on the arrow area.
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
    g.setColour (black (0x2e));
    g.strokePath (arrow, juce::PathStrokeType (0.5f));
}

juce::Font OrvellaLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Font height is 44 percent of the box height, held to 11 to 15: 24 pixels gives 11, 30 gives
    // 13.2, 40 gives 15.
    return boldMono (juce::jlimit (11.0f, 15.0f, 0.44f * static_cast<float> (box.getHeight())), 0.02f);
}

void OrvellaLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label keeps 10 pixels on the left and 32 on the right, clear of the arrow plate.
    label.setBounds (10, 1, juce::jmax (box.getWidth() - 42, 0), juce::jmax (box.getHeight() - 2, 0));

    // Setting an equal font would still repaint the label.
    const auto font = getComboBoxFont (box);
    if (label.getFont() != font)
        label.setFont (font);
    label.setJustificationType (juce::Justification::centredLeft);
}

void OrvellaLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto text = label.getText();
    // Nothing is drawn for empty text or a label with no area.
    if (label.getWidth() <= 0 || label.getHeight() <= 0 || text.isEmpty())
        return;

    g.setFont (getLabelFont (label));
    const auto area = label.getLocalBounds();
    const auto justification = label.getJustificationType();

    // A dark shadow below, a faint light edge above, then the text itself.
    g.setColour (black (0x70));
    g.drawFittedText (text, area.translated (0, 1), justification, 1);
    g.setColour (white (0x1c));
    g.drawFittedText (text, area.translated (0, -1), justification, 1);
    // The label's own text colour, darkened and made slightly translucent.
    g.setColour (label.findColour (juce::Label::textColourId).darker (0.4f).withAlpha (juce::uint8 { 0xdb }));
    g.drawFittedText (text, area, justification, 1);
}

juce::Font OrvellaLookAndFeel::getLabelFont (juce::Label&) { return boldMono (11.0f, 0.03f); }

void OrvellaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float, float, juce::Slider& slider)
{
    // The knob is a square of side D centred in the area, never smaller than 34 pixels.
    const auto gw = static_cast<float> (juce::jmax (width - 5, 0));
    // A 60 x 60 area gives gw 55 and d 55; d never drops below 34, so in a smaller area the knob
    // overflows it.
    const auto gh = static_cast<float> (juce::jmax (height - 5, 0));
    const float d = juce::jmax (juce::jmin (gw, gh), 34.0f);
    const float left = static_cast<float> (x) + 2.5f + gw / 2.0f - d / 2.0f;
    const float top = static_cast<float> (y) + 2.5f + gh / 2.0f - d / 2.0f;
    const juce::Point<float> centre { left + d / 2.0f, top + d / 2.0f };
    // The square is inset by 3 percent of d on each side, so its side is 94 percent of d.
    const juce::Rectangle<float> square (left + 0.03f * d, top + 0.03f * d, juce::jmax (d - 0.06f * d, 0.0f),
                                         juce::jmax (d - 0.06f * d, 0.0f));
    const float side = square.getWidth();

    // When the bypass image does not load, a switch knob falls through to the ordinary knob
    // drawing.
    if (isSwitchKnob (slider.getComponentID()))
    {
        if (const auto strip = loadBypassKnobImage(); strip.isValid())
        {
            // On at half the slider position or more: a strip shows its last frame when on and its
            // first when off, a single picture is turned a quarter turn one way or the other.
            const bool on = sliderPos >= 0.5f;
            const int n = frameCount (strip);
            if (const auto frame = stripFrame (strip, on && n > 1 ? n - 1 : 0))
                drawStripFrame (g, strip, *frame, square.getX(), square.getY(), side);
            else
                drawTurnedPicture (g, strip, square, centre, on ? -pi / 2.0f : pi / 2.0f);
            return;
        }
    }

    // The value's proportion of the range, linear even where the range is skewed.
    const double lo = slider.getMinimum(), hi = slider.getMaximum();
    // A range with no span falls back to the slider position.
    const float p =
        juce::jlimit (0.0f, 1.0f, hi > lo ? static_cast<float> ((slider.getValue() - lo) / (hi - lo)) : sliderPos);
    // From lower left over the top to lower right: 240 degrees of travel.
    const auto angleOf = [] (float proportion) { return 5.0f * pi / 6.0f + proportion * 4.0f * pi / 3.0f; };
    // At 0 the angle is 150 degrees (lower left), at 0.5 it is 270 (straight up), at 1 it is 390,
    // that is 30 degrees (lower right).
    const float theta = angleOf (p);
    const bool enabled = slider.isEnabled();

    // Ticks are dimmed for a disabled slider.
    const float f = enabled ? 0.86f : 0.46f;
    // Eleven ticks at tenths of the travel; even ones are major, thicker and longer; each is drawn
    // as a shadow, a body and a highlight.
    for (int i = 0; i <= 10; ++i)
    {
        const bool major = i % 2 == 0;
        const float inner = major ? 0.29f * d : 0.293f * d;
        const float thickness = major ? 2.15f : 1.2f;
        const auto tick =
            radialLine (centre, angleOf (static_cast<float> (i) / 10.0f), inner, inner + (major ? 0.042f : 0.038f) * d);

        g.setColour (juce::Colours::black.withAlpha (0.3f * f));
        drawShiftedLine (g, tick, { 0.45f, 0.55f }, thickness + 0.12f);
        g.setColour (juce::Colour (major ? 0xffc2baab : 0xff9f998c).withAlpha (f));
        g.drawLine (tick, thickness);
        g.setColour (juce::Colours::white.withAlpha (0.16f * f));
        drawShiftedLine (g, tick, { -0.25f, -0.25f }, juce::jmax (0.42f * thickness, 0.8f));
    }

    if (const auto strip = loadBrasselKnobImage(); strip.isValid())
    {
        // The strip frame fills a disc inset 18 percent of d on each side, over a dark fill.
        const auto disc = square.reduced (0.18f * d);
        g.setColour (juce::Colour (0xff1a1d22));
        g.fillEllipse (disc);
        // drawImage uses the context's opacity, which is set to full here.
        g.setOpacity (1.0f);

        const float s = nearest (disc.getWidth());
        const int last = juce::jmax (frameCount (strip) - 1, 0);
        // The frame index runs 1/12 ahead of the value: with 25 frames, 0 shows frame 2, 0.5 shows
        // frame 14, and 11/12 and above show frame 24.
        const float shown = juce::jlimit (0.0f, 1.0f, p + 1.0f / 12.0f);
        const int k = juce::jlimit (0, last, juce::roundToInt (shown * static_cast<float> (last)));
        // A single picture is not animated; it is drawn at a fixed 20-degree turn and only the
        // pointer shows the value.
        if (const auto frame = stripFrame (strip, k))
            drawStripFrame (g, strip, *frame, disc.getX(), disc.getY(), disc.getWidth());
        else
            drawTurnedPicture (g, strip, disc, centre, pi / 9.0f);

        // The pointer is centred on the rounded disc, where drawStripFrame placed the frame, and
        // runs from 12 to 34 percent of its width.
        const juce::Point<float> pointerCentre { nearest (disc.getX()) + s / 2.0f, nearest (disc.getY()) + s / 2.0f };
        const auto pointer = radialLine (pointerCentre, theta, 0.12f * s, 0.34f * s);
        g.setColour (black (0x47));
        drawShiftedLine (g, pointer, { 0.5f, 0.6f }, 3.2f);
        g.setColour (juce::Colour (enabled ? 0xf2f8f6f1 : 0x8cf8f6f1));
        g.drawLine (pointer, 2.5f);
        return;
    }

    // The vector knob: an octagonal skirt, a lit cap with fine knurling, a pointer and a hub.
    const float ro = juce::jmax (side - 0.5f * d, 0.0f) / 2.0f;
    juce::Path skirt;
    for (int k = 0; k < 8; ++k)
    {
        // Corners at 22.5 degrees plus multiples of 45, so the octagon's flat edges face up, down,
        // left and right.
        const float a = juce::degreesToRadians (22.5f + 45.0f * static_cast<float> (k));
        const juce::Point<float> corner { centre.x + ro * std::cos (a), centre.y + ro * std::sin (a) };
        if (k == 0)
            skirt.startNewSubPath (corner);
        else
            skirt.lineTo (corner);
    }
    skirt.closeSubPath();
    g.setColour (juce::Colour (0xb239414b));
    g.strokePath (skirt, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered));

    // The cap is 26 percent of d across and centred on the knob: 0.34d from the square's edge plus
    // half the cap reaches 0.47d, the square's centre.
    const float n = juce::jmax (side - 0.68f * d, 0.0f);
    const juce::Rectangle<float> cap (square.getX() + 0.34f * d, square.getY() + 0.34f * d, n, n);
    // A radial gradient lit from the upper left and darkening towards the lower right.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7f8fa), centre.x - 0.3f * n, centre.y - 0.3f * n,
                                             juce::Colour (0xffa0a8b2), centre.x + 0.34f * n, centre.y + 0.34f * n,
                                             true));
    g.fillEllipse (cap);

    const float knurlScale = enabled ? 1.0f : 0.55f;
    // 36 knurl lines, one every 10 degrees, alternating in brightness and fainter when disabled.
    for (int j = 0; j < 36; ++j)
    {
        g.setColour (juce::Colours::white.withAlpha ((j % 2 == 1 ? 0.014f : 0.03f) * knurlScale));
        g.drawLine (radialLine (centre, 2.0f * pi * static_cast<float> (j) / 36.0f, 0.07f * n, 0.47f * n), 0.65f);
    }

    const auto pointer = radialLine (centre, theta, 0.1f * n, 0.44f * n);
    g.setColour (black (0x3d));
    drawShiftedLine (g, pointer, { 0.55f, 0.75f }, 3.4f);
    g.setColour (juce::Colour (enabled ? 0xfaf8f9fb : 0x8cf8f9fb));
    g.drawLine (pointer, 3.0f);

    g.setColour (juce::Colour (0xd1c3cad2));
    // The hub: the cap reduced by 42 percent of its width on each side, 16 percent across.
    g.fillEllipse (cap.reduced (0.42f * n));
}

juce::Font OrvellaLookAndFeel::getSliderPopupFont (juce::Slider&) { return boldMono (12.0f, 0.02f); }

int OrvellaLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Either placement is allowed, so the value bubble may sit above or below the slider.
    return juce::BubbleComponent::above | juce::BubbleComponent::below;
}

juce::Rectangle<int> OrvellaLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // The framework sizes the tip for its text; with no parent area it is given room enough.
    const auto unbounded = juce::Rectangle<int> (-(1 << 20), -(1 << 20), 1 << 21, 1 << 21);
    // Only the base class's size is used; its position is replaced below.
    const auto size = LookAndFeel_V2::getTooltipBounds (text, screenPos, parentArea.isEmpty() ? unbounded : parentArea);

    // The tip sits 4 pixels right of and 3 below the mouse, then is held inside the parent area:
    // with a right edge of 1000 and a 200-pixel tip, a mouse at x 900 gives tipX 800.
    int tipX = screenPos.x + 4, tipY = screenPos.y + 3;
    if (! parentArea.isEmpty())
    {
        tipX = juce::jmax (parentArea.getX(), juce::jmin (tipX, parentArea.getRight() - size.getWidth()));
        tipY = juce::jmax (parentArea.getY(), juce::jmin (tipY, parentArea.getBottom() - size.getHeight()));
    }
    return { tipX, tipY, size.getWidth(), size.getHeight() };
}

void OrvellaLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w1 = static_cast<float> (juce::jmax (width - 1, 0)),
                h1 = static_cast<float> (juce::jmax (height - 1, 0));
    // A shadow 1 pixel lower, then the body over it.
    g.setColour (black (0x42));
    g.fillRoundedRectangle (0.5f, 1.5f, w1, h1, 5.0f);
    g.setColour (juce::Colour (0xfa2f3338));
    g.fillRoundedRectangle (0.5f, 0.5f, w1, h1, 5.0f);

    g.setFont (boldMono (12.0f, 0.02f));
    g.setColour (Palette::labelTone);
    // Text inset 8 pixels left and 4 top, up to two lines.
    g.drawFittedText (text, 8, 4, juce::roundToInt (juce::jmax (w1 - 14.0f, 0.0f)),
                      juce::roundToInt (juce::jmax (h1 - 6.0f, 0.0f)), juce::Justification::centred, 2);
}
