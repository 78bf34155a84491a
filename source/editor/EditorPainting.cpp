/*
 * Paints the editor's background layers beneath its child controls. The two wood cheeks are drawn
 * first. Then either the settings page (a flat panel, its fixed texts and the MIDI-learn scroll
 * bar) or the effect face (a shaded panel, the grain overlay, the logo block, the section frame,
 * the switch column and an optional update badge). The helpers in the anonymous namespace derive
 * all geometry from the editor's width and height. paint also writes editor state: it caches the
 * grain image with its size, and stores the learn scroll rectangles that the mouse handlers read.
 */
#include "PluginEditor.h"

#include "editor/Assets.h"
#include "editor/LearnScrollGeometry.h"
#include "editor/Palette.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int cheekWidth = 24;

const juce::Colour black = juce::Colours::black;
const juce::Colour white = juce::Colours::white;

// The logo block's geometry for an editor of width w and height h: the logo box (width Wt,
// height L, centred on the editor) and the maker line of height T below it.
struct LogoGeometry
{
    int top, logoHeight, lineHeight, textWidth;
};

// Worked example for w = 800, h = 400: top 10, band min(390, 52) − 4 = 48, logoHeight 38,
// lineHeight 10, textWidth 720. The clamps keep every value at or above zero. For h = 0, top is 0
// and band is max(0, 4) − 4 = 0.
LogoGeometry logoGeometry (int w, int h)
{
    LogoGeometry geo {};
    geo.top = std::min (h, 10);
    const auto band = std::max (std::min (h - geo.top, 52), 4) - 4;
    geo.logoHeight = std::min (band, 38);
    geo.lineHeight = std::min (band - geo.logoHeight, 14);
    geo.textWidth = std::max (w - 48, 32) - 32;
    return geo;
}

// "Orvella" in five layers: a shadow, a dark edge, the face and two faint highlights.
void drawLogo (juce::Graphics& g, const LogoGeometry& geo)
{
    struct Layer
    {
        juce::Colour colour;
        int x, dy;
    };
    // Layers are drawn in array order, so the shadow sits at the back and the faint highlights on
    // top. The one-pixel shifts in x and dy give the embossed edge.
    const Layer layers[] = {
        { black.withAlpha (static_cast<std::uint8_t> (0x57)), 41, 15 },
        { Palette::labelTone.darker (0.56f).withAlpha (static_cast<std::uint8_t> (0x8f)), 40, 15 },
        { Palette::labelTone.withAlpha (static_cast<std::uint8_t> (0xf5)), 40, 14 },
        { juce::Colour (0x2ee7e3da), 39, 13 },
        { juce::Colour (0x1af0eee8), 40, 13 },
    };

    g.setFont (makeVeltraneLogoFont (38.0f, 0.003f));
    for (const auto& layer : layers)
    {
        g.setColour (layer.colour);
        g.drawFittedText ("Orvella", layer.x, geo.top + layer.dy, geo.textWidth, geo.logoHeight,
                          juce::Justification::centred, 1);
    }
}

// The maker's name in small letters with a raised "TM", centred under the logo, over its shadow.
void drawMakerLine (juce::Graphics& g, const LogoGeometry& geo)
{
    const juce::String maker = juce::String ("Veltrane Audio").toLowerCase();
    const juce::String mark ("TM");
    const auto makerFont = makeBodyMonoFont (11.0f, juce::Font::bold, 0.03f);
    const auto markFont = makeBodyMonoFont (7.2f, juce::Font::bold, 0.02f);
    const auto tw = makerFont.getStringWidthFloat (maker);
    const auto mw = markFont.getStringWidthFloat (mark);
    // Centres the maker text, a 1-pixel gap and the mark as one run inside the logo box, which
    // starts at x = 40. With textWidth 720, tw = 101 and mw = 12: 40 + 360 − 57 = 343.
    const auto x = juce::roundToInt (40.0f + static_cast<float> (geo.textWidth) / 2.0f - (tw + 1.0f + mw) / 2.0f);
    const auto y0 = geo.top + geo.logoHeight + 2;
    // The extra 4 pixels of width keep drawText from clipping the last glyph. markX leaves a
    // 5-pixel step after the rounded maker width.
    const auto makerWidth = juce::roundToInt (tw) + 4;
    const auto markX = x + juce::roundToInt (tw) + 5;
    const auto markWidth = juce::roundToInt (mw) + 4;

    const auto pass = [&] (juce::Colour colour, int makerY, int markY)
    {
        g.setColour (colour);
        g.setFont (makerFont);
        g.drawText (maker, x, makerY, makerWidth, geo.lineHeight, juce::Justification::centredLeft, false);
        g.setFont (markFont);
        g.drawText (mark, markX, markY, markWidth, geo.lineHeight, juce::Justification::centredLeft, false);
    };
    // The shadow pass goes first and one pixel lower. Within each pass the mark sits 3 pixels
    // above the maker line, which raises it.
    pass (black.withAlpha (static_cast<std::uint8_t> (0x57)), y0 + 13, y0 + 10);
    pass (juce::Colour (0xf09aa2ad), y0 + 12, y0 + 9);
}

// The dark frame of the visible section: square at the top, rounded at the bottom.
void drawSectionFrame (juce::Graphics& g, int w, int h)
{
    // Nothing is drawn unless there is height below y = 156 and more than 40 pixels between the
    // cheeks.
    if (h - 156 <= 0 || w - 48 <= 40)
        return;

    // For an 800 × 400 editor the frame is 710 wide and 242 high, starting at (45, 127). Only the
    // two bottom corners are rounded.
    const auto fw = static_cast<float> (std::max (w - 88, 2) - 2);
    const auto fh = static_cast<float> (h - 156 > 2 ? h - 158 : 0);
    juce::Path frame;
    frame.addRoundedRectangle (45.0f, 127.0f, fw, fh, 7.0f, 7.0f, false, false, true, true);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff15191e), 45.0f, 127.0f, juce::Colour (0xff0d1014), 45.0f,
                                             127.0f + fh, false));
    g.fillPath (frame);

    const juce::PathStrokeType shadowStroke (1.6f, juce::PathStrokeType::mitered);
    g.setColour (black.withAlpha (static_cast<std::uint8_t> (0x59)));
    // The dark stroke is shifted one pixel down and then covered by the lighter edge stroke, so
    // only its lower rim shows.
    g.strokePath (frame, shadowStroke, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (juce::Colour (0xb848505a));
    g.strokePath (frame, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered));
}

// The grooved line right of the on-switch column, and the "ON/OFF" caption under the switch.
void drawSwitchColumn (juce::Graphics& g, int h, juce::Rectangle<int> sw)
{
    const auto x0 = sw.getRight() + 17;
    // The groove runs from y = 130 to 122 + max(h − 156, 0), for example to y = 366 when h = 400.
    // A dark line with a faint light line beside it reads as a cut.
    const auto bottom = std::max (h - 156, 0) + 122;
    if (130 < bottom)
    {
        g.setColour (black.withAlpha (static_cast<std::uint8_t> (0x59)));
        g.fillRect (x0, 130, 1, bottom - 130);
        g.setColour (white.withAlpha (static_cast<std::uint8_t> (0x0d)));
        g.fillRect (x0 + 1, 130, 1, bottom - 130);
    }

    g.setFont (makeBodyMonoFont (11.0f, juce::Font::bold, 0.03f));
    const auto caption = [&] (juce::Colour colour, int top)
    {
        g.setColour (colour);
        g.drawFittedText ("ON/OFF", sw.getX(), top, sw.getWidth(), 14, juce::Justification::centred, 1);
    };
    // Three passes: a dark shadow one pixel low, a faint highlight one pixel high, and the face in
    // between, drawn last.
    caption (black.withAlpha (static_cast<std::uint8_t> (0x70)), sw.getBottom() - 1);
    caption (white.withAlpha (static_cast<std::uint8_t> (0x1c)), sw.getBottom() - 3);
    caption (Palette::labelTone.darker (0.4f).withAlpha (static_cast<std::uint8_t> (0xdb)), sw.getBottom() - 2);
}

void drawSettingsTexts (juce::Graphics& g, int w, int h)
{
    // Every text box comes from computeSettingsTextBoxes, so the text positions follow the editor
    // size.
    const auto boxes = computeSettingsTextBoxes (w, h);
    const auto text = [&g] (const juce::String& t, juce::Rectangle<int> box, juce::Font font, juce::Colour colour,
                            juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawFittedText (t, box, justification, 1);
    };
    const juce::Colour subdued (0xeb9aa2ad), footer (0xa69aa2ad);
    text ("SETTINGS", boxes.heading, makeBodyMonoFont (16.0f, juce::Font::bold, 0.04f), Palette::labelTone,
          juce::Justification::centredLeft);
    text ("MIDI LEARN", boxes.title, makeBodyMonoFont (12.0f, juce::Font::bold, 0.04f), subdued,
          juce::Justification::centredLeft);
    text ("Click LEARN, then move a MIDI CC controller. Scroll or drag to see all rows.", boxes.hint,
          makeBodyMonoFont (10.0f, juce::Font::plain, 0.01f), subdued, juce::Justification::centredLeft);

    const auto footerFont = makeBodyMonoFont (9.0f, juce::Font::plain, 0.01f);
    text ("veltrane.audio", boxes.web, footerFont, footer, juce::Justification::bottomRight);
    text ("Learned controllers stay bound while Orvella is loaded; projects do not store them.", boxes.notice,
          footerFont, footer, juce::Justification::bottomRight);
    text ("Version 1.0.0", boxes.version, footerFont, footer, juce::Justification::bottomRight);
}

void drawLearnScrollBar (juce::Graphics& g, const LearnScrollGeometry& geo)
{
    g.setColour (juce::Colour (0xeb2a2e35));
    g.fillRoundedRectangle (geo.track.toFloat(), 4.0f);
    // Bright while there is something to scroll, faint when the whole table is in view.
    g.setColour (geo.viewHeight() < learnTableHeight ? juce::Colour (0xebf1d34a) : juce::Colour (0x40f1d34a));
    g.fillRoundedRectangle (geo.thumb.toFloat(), 4.0f);
    g.setColour (black.withAlpha (static_cast<std::uint8_t> (0x59)));
    g.drawRoundedRectangle (geo.track.toFloat(), 4.0f, 1.0f);
}

void drawUpdateBadge (juce::Graphics& g, int w, const juce::String& version)
{
    // The badge is 150 pixels wide and its right edge sits 40 pixels in from the editor's right
    // side.
    const juce::Rectangle<int> badge (w - 190, 12, 150, 20);
    g.setColour (juce::Colour (0xebcc7a2f));
    g.fillRoundedRectangle (badge.toFloat(), 6.0f);
    g.setColour (black.withAlpha (static_cast<std::uint8_t> (0x4c)));
    g.drawRoundedRectangle (badge.toFloat(), 6.0f, 1.0f);
    g.setColour (white);
    g.setFont (makeBodyMonoFont (10.0f, juce::Font::bold, 0.01f));
    g.drawFittedText ("Update " + version, badge, juce::Justification::centred, 1);
}

// The film-grain overlay of the main panel: a fixed hash of the pixel position, so every editor
// of a size shows the same pattern. Each pixel is white or black at an alpha of at most 8.
juce::Image makePanelGrainImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // The row and column steps use unsigned 32-bit arithmetic, which wraps. The pattern therefore
    // depends only on (x, y), not on any random state.
    std::uint32_t rowValue = 0xf8af3786u;
    for (int y = 0; y < height; ++y, rowValue += 0x27d4eb2fu)
    {
        std::uint32_t value = rowValue;
        for (int x = 0; x < width; ++x, value += 0x165667b1u)
        {
            // n is masked to 0..1023, so v lies in [−0.03, 0.03]. n = 1023 gives v = 0.03 and a
            // white alpha of round(7.65) = 8. n = 0 gives black at alpha 8. Values close to zero
            // round to alpha 0 and leave the pixel clear.
            const auto n = ((value ^ (value >> 13)) * 865u) & 1023u;
            const auto v = (static_cast<double> (n) / 1023.0 - 0.5) * 0.06;
            if (v > 0.0)
                pixels.setPixelColour (x, y,
                                       white.withAlpha (static_cast<std::uint8_t> (juce::roundToInt (v * 255.0))));
            else if (v < 0.0)
                pixels.setPixelColour (x, y,
                                       black.withAlpha (static_cast<std::uint8_t> (juce::roundToInt (-v * 255.0))));
        }
    }
    return image;
}
} // namespace

void OrvellaAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // innerWidth clamps at zero, so an editor narrower than both cheeks gets an empty panel rather
    // than a negative one.
    const auto innerWidth = std::max (w - 2 * cheekWidth, 0);
    const juce::Rectangle<int> panelArea (cheekWidth, 0, innerWidth, h);

    g.fillAll (Palette::background);
    // The cheeks are clipped so they never overlap. For w = 30, the left cheek is 24 pixels and
    // the right one 6.
    const auto leftCheek = std::min (w, cheekWidth);
    const auto rightCheek = std::min (w - leftCheek, cheekWidth);
    drawWoodCheek (g, { 0, 0, leftCheek, h }, true);
    drawWoodCheek (g, { w - rightCheek, 0, rightCheek, h }, false);

    if (showingSettings)
    {
        g.setColour (juce::Colour (0xff1a1d22));
        g.fillRect (panelArea);
        g.setColour (juce::Colour (0xff3a3d42));
        g.drawRect (panelArea, 1);
        drawSettingsTexts (g, w, h);

        // The mouse handlers test against these, so they follow every repaint as well as the layout.
        const auto geo = computeLearnScrollGeometry (w, h, learnScrollOffset);
        learnRowsArea = geo.rowsArea;
        learnScrollTrack = geo.track;
        learnScrollThumb = geo.thumb;
        drawLearnScrollBar (g, geo);
        // The effect-face drawing below is skipped entirely while the settings page is shown.
        return;
    }

    g.setGradientFill (juce::ColourGradient (Palette::panel.brighter (0.08f), static_cast<float> (cheekWidth), 0.0f,
                                             Palette::panel.darker (0.15f), static_cast<float> (cheekWidth),
                                             static_cast<float> (h), false));
    g.fillRect (panelArea);

    if (innerWidth > 0 && h > 0)
    {
        // The grain is rebuilt only when the panel size changes, because generating it touches
        // every pixel. The cached image and its size are kept in editor members.
        if (! grainImage.isValid() || grainWidth != innerWidth || grainHeight != h)
        {
            grainImage = makePanelGrainImage (innerWidth, h);
            grainWidth = innerWidth;
            grainHeight = h;
        }
        g.drawImageAt (grainImage, cheekWidth, 0);
    }

    g.setColour (Palette::panelOutline.withAlpha (static_cast<std::uint8_t> (0x80)));
    g.drawRect (panelArea, 1);
    // The top highlight and bottom shadow lines are drawn only when the panel has some width.
    if (w > 2 * cheekWidth)
    {
        g.setColour (white.withAlpha (static_cast<std::uint8_t> (0x0a)));
        g.fillRect (cheekWidth, 0, innerWidth, 1);
        g.setColour (black.withAlpha (static_cast<std::uint8_t> (0x4c)));
        g.fillRect (cheekWidth, h - 1, innerWidth, 1);
    }

    const auto logo = logoGeometry (w, h);
    drawLogo (g, logo);
    drawSectionFrame (g, w, h);
    // The switch column follows the bounds that resized gave to the selected section's on-switch.
    drawSwitchColumn (g, h, onSwitchOf (selectedTab).getBounds());
    drawMakerLine (g, logo);
    if (hasUpdate)
        drawUpdateBadge (g, w, updateVersion);

    // The logo block goes down a second time on top, which deepens its layered inks.
    drawLogo (g, logo);
    drawMakerLine (g, logo);
}

// Nothing is drawn over the controls.
void OrvellaAudioProcessorEditor::paintOverChildren (juce::Graphics&) {}

void OrvellaAudioProcessorEditor::drawWoodCheek (juce::Graphics& g, juce::Rectangle<int> area, bool isLeft)
{
    // Both textures are loaded once per process. The mirrored one is derived from the unmirrored
    // one, and either may be a null image when the file cannot be used.
    const auto texture = isLeft ? loadSideWoodTextureImage() : loadSideWoodTextureImageMirrored();
    // innerX is the cheek edge that faces the panel: the right edge of the left cheek and the left
    // edge of the right cheek.
    const auto innerX = static_cast<float> (isLeft ? area.getRight() : area.getX());
    const auto outerX = static_cast<float> (isLeft ? area.getX() : area.getRight());

    if (texture.isValid())
    {
        g.setTiledImageFill (texture, area.getX(), area.getY(), 1.0f);
        g.fillRect (area);
        // Shade the wood towards the panel, as if the panel cast a shadow on it.
        const auto y = static_cast<float> (area.getY());
        // The shade runs horizontally, darkest (alpha 0x59) at the panel side and lightest (0x26)
        // at the outer edge.
        g.setGradientFill (juce::ColourGradient (black.withAlpha (static_cast<std::uint8_t> (0x59)), innerX, y,
                                                 black.withAlpha (static_cast<std::uint8_t> (0x26)), outerX, y, false));
        g.fillRect (area);
    }
    else
    {
        // Without a texture, the cheek falls back to a vertical gradient from the palette's light
        // wood tone at the top to its dark tone at the bottom.
        const auto centreX = area.toFloat().getCentreX();
        g.setGradientFill (juce::ColourGradient (Palette::woodLight, centreX, static_cast<float> (area.getY()),
                                                 Palette::woodDark, centreX, static_cast<float> (area.getBottom()),
                                                 false));
        g.fillRect (area);
    }

    if (area.getHeight() > 0)
    {
        g.setColour (black.withAlpha (static_cast<std::uint8_t> (0x99)));
        // A one-pixel dark seam on the panel-side edge separates wood from panel. It is skipped
        // for a zero-height area.
        g.fillRect (isLeft ? area.getRight() - 1 : area.getX(), area.getY(), 1, area.getHeight());
    }
}
