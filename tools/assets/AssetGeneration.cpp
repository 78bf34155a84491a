/*
 * Draws the knob and switch film strips and the wood texture as images, and writes them as files.
 * Each strip renderer clips and shifts one Graphics context per frame, so the frame drawer always
 * works in a square that starts at the origin. The wood picture is computed pixel by pixel from a
 * fixed integer hash and from smoothed value noise built on that hash. pngBytes encodes an image,
 * kmBytes overwrites the first eight bytes of that encoding with its own header, and
 * writeGeneratedAssets creates the folder and writes the three files in a chain that stops at the
 * first failure.
 */
#include "AssetGeneration.h"

#include "editor/Assets.h"
#include "editor/Palette.h"

#include <cmath>

namespace AssetGeneration
{
namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;
// Frame k of the rotary strip stands for the knob proportion worked out in renderRotaryKnobStrip,
// with k running from 0 to 60.
constexpr int rotaryFrames = 61;
constexpr int rotaryFrameSize = 80;
constexpr int switchFrameSize = 96;

// A small integer hash, so that the noise is the same on every machine and compiler.
float hashNoise (int x, int y, int seed)
{
    // Each coordinate gets its own multiplier, and the results are XORed, then mixed by shifts and
    // a multiply. The arithmetic is unsigned 32-bit, so overflow wraps the same way everywhere,
    // and negative inputs convert with defined results.
    auto h = static_cast<juce::uint32> (x) * 0x8da6b343u ^ static_cast<juce::uint32> (y) * 0xd8163841u ^
             static_cast<juce::uint32> (seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only the low 16 bits are kept, giving a value from 0 to 1 inclusive in steps of 1/65535.
    return static_cast<float> (h & 0xffffu) / 65535.0f;
}

// Value noise on a grid of the given cell size, smoothly interpolated; 0..1.
float smoothNoise (float x, float y, float cell, int seed)
{
    const float gx = x / cell, gy = y / cell;
    // floor rather than truncation keeps negative positions in the correct cell: x = -10 with cell
    // 64 gives ix = -1 and fx = 0.84375.
    const int ix = static_cast<int> (std::floor (gx)), iy = static_cast<int> (std::floor (gy));
    const float fx = gx - static_cast<float> (ix), fy = gy - static_cast<float> (iy);
    // Smoothstep of the fractional part makes the slope zero at every grid line, so neighbouring
    // cells join without creases; fx = 0.5 gives sx = 0.5.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    // The four corner hashes are blended bilinearly, first along x on the top and bottom rows,
    // then along y between the two. The result stays in 0..1 because every corner does.
    const float top = juce::jmap (sx, hashNoise (ix, iy, seed), hashNoise (ix + 1, iy, seed));
    const float bottom = juce::jmap (sx, hashNoise (ix, iy + 1, seed), hashNoise (ix + 1, iy + 1, seed));
    return juce::jmap (sy, top, bottom);
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // The angle is in radians. Since y grows downwards on screen, a larger angle turns clockwise.
    return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
}

// One frame of the ordinary knob: a dark knurled collar around a turned brass face, with a
// light dot on the collar at `angle` (radians, clockwise from the positive x axis).
void drawRotaryFrame (juce::Graphics& g, float size, float angle)
{
    const juce::Point<float> centre { size / 2.0f, size / 2.0f };
    // Radii are fractions of the frame size; at 80 pixels the collar is 38.4 and the face 28
    // pixels.
    const float collar = 0.48f * size, face = 0.35f * size;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d44), centre.x, 0.0f, juce::Colour (0xff0c0e11),
                                             centre.x, size, false));
    g.fillEllipse (juce::Rectangle<float> (2.0f * collar, 2.0f * collar).withCentre (centre));

    // The knurling turns with the knob, so neighbouring frames differ all round.
    for (int i = 0; i < 40; ++i)
    {
        const float a = angle + 2.0f * pi * static_cast<float> (i) / 40.0f;
        // With a = 1.25π the light is 1, giving alpha 0.17; on the opposite side the light is 0
        // and the alpha 0.05.
        const float light = 0.5f + 0.5f * std::sin (a - 0.75f * pi); // lit from the upper left
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.12f * light));
        g.drawLine ({ polar (centre, face + 0.02f * size, a), polar (centre, collar - 0.015f * size, a) }, 1.1f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // A dark line π/40 behind each light line, half a ridge spacing, gives every ridge a
        // shadow side.
        g.drawLine ({ polar (centre, face + 0.02f * size, a + pi / 40.0f),
                      polar (centre, collar - 0.015f * size, a + pi / 40.0f) },
                    0.9f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (juce::Rectangle<float> (2.0f * collar - 1.0f, 2.0f * collar - 1.0f).withCentre (centre), 1.0f);

    // The brass face: a lit gradient, fine turning rings and a bevel.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6cc94), centre.x - 0.3f * face, centre.y - 0.35f * face,
                                             juce::Colour (0xff7a5a2c), centre.x + 0.45f * face, centre.y + 0.5f * face,
                                             true));
    const auto faceArea = juce::Rectangle<float> (2.0f * face, 2.0f * face).withCentre (centre);
    g.fillEllipse (faceArea);
    // Thirteen rings at equal radial steps alternate white and black. Each ring's alpha is nudged
    // by a fixed hash of its index, so the rings look uneven yet come out the same on every run.
    for (int ring = 1; ring < 14; ++ring)
    {
        const float r = face * static_cast<float> (ring) / 14.0f;
        g.setColour ((ring % 2 == 0 ? juce::Colours::white : juce::Colours::black)
                         .withAlpha (0.025f + 0.03f * hashNoise (ring, 0, 7)));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 0.8f);
    }
    // A light edge just inside the face boundary and a dark edge just outside it form the bevel.
    g.setColour (juce::Colour (0xfff3e2b8).withAlpha (0.55f));
    g.drawEllipse (faceArea.reduced (0.6f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (faceArea.expanded (0.6f), 1.0f);

    // The dot sits halfway between the face edge and the collar edge, on the knurled band, at the
    // knob angle.
    const auto dot = polar (centre, 0.5f * (face + collar), angle);
    g.setColour (Palette::textMain);
    g.fillEllipse (juce::Rectangle<float> (0.07f * size, 0.07f * size).withCentre (dot));
}

// One frame of the switch: a dark round base, a bar lever turned to the upper left (off) or
// the upper right (on), and a lamp above it that glows orange when on.
void drawSwitchFrame (juce::Graphics& g, float size, bool on)
{
    const juce::Point<float> centre { size / 2.0f, size / 2.0f };
    const float base = 0.46f * size;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c3036), centre.x, 0.0f, juce::Colour (0xff090a0c),
                                             centre.x, size, false));
    g.fillEllipse (juce::Rectangle<float> (2.0f * base, 2.0f * base).withCentre (centre));
    g.setColour (Palette::panelOutline);
    g.drawEllipse (juce::Rectangle<float> (2.0f * base - 1.0f, 2.0f * base - 1.0f).withCentre (centre), 1.2f);

    // Off points at -3π/4, the upper left on screen; on points at -π/4, the upper right.
    const float angle = on ? -pi / 4.0f : -3.0f * pi / 4.0f;
    juce::Path lever;
    // The lever is built around the origin pointing up, which is angle -π/2. Rotating by angle +
    // π/2 brings it onto angle, and the translation then moves it to the centre.
    lever.addRoundedRectangle (-0.07f * size, -0.34f * size, 0.14f * size, 0.5f * size, 0.07f * size);
    const auto turn = juce::AffineTransform::rotation (angle + pi / 2.0f).translated (centre);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is the same lever shifted 1 pixel right and 1.5 pixels down, drawn before the
    // lever itself.
    g.fillPath (lever, turn.translated (1.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f1ea), centre.x - 0.2f * size, centre.y - 0.2f * size,
                                             juce::Colour (0xff8d929a), centre.x + 0.2f * size, centre.y + 0.2f * size,
                                             false));
    g.fillPath (lever, turn);

    g.setColour (juce::Colour (0xff1a1d22));
    g.fillEllipse (juce::Rectangle<float> (0.16f * size, 0.16f * size).withCentre (centre));

    const auto lamp =
        juce::Rectangle<float> (0.1f * size, 0.1f * size).withCentre ({ centre.x, centre.y + 0.3f * size });
    if (on)
    {
        // Only when on, a radial glow fades from the lamp's centre to transparent 0.12 × size
        // away, over a circle a little larger than the lamp.
        g.setGradientFill (juce::ColourGradient (Palette::accentOrange.withAlpha (0.55f), lamp.getCentre(),
                                                 Palette::accentOrange.withAlpha (0.0f),
                                                 lamp.getCentre().translated (0.12f * size, 0.0f), true));
        g.fillEllipse (lamp.expanded (0.07f * size));
    }
    g.setColour (on ? Palette::accentOrange.brighter (0.3f) : juce::Colour (0xff3b2a22));
    g.fillEllipse (lamp);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (lamp, 0.8f);
}

bool writeBytes (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // An empty block is refused, so kmBytes' empty result for a too-short encoding makes the write
    // report false instead of leaving an empty file.
    return bytes.getSize() > 0 && target.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace

juce::Image renderRotaryKnobStrip()
{
    // Frames stack top to bottom, so frame k occupies rows 80k to 80k + 79. The image starts
    // cleared to transparent.
    juce::Image strip (juce::Image::ARGB, rotaryFrameSize, rotaryFrameSize * rotaryFrames, true);
    juce::Graphics g (strip);
    const auto last = static_cast<float> (rotaryFrames - 1);

    // The look and feel shows frame round((p + 1/12) * last) for a knob at proportion p, so the
    // dot of frame k sits where the pointer of p = k / last - 1/12 points.
    for (int k = 0; k < rotaryFrames; ++k)
    {
        // At k = 0, p = -1/12 and the angle is 5π/6 - π/9 = 13π/18. At k = 60, p = 11/12 and the
        // angle is 5π/6 + 11π/9. The pointer turns 4π/3 per unit of p.
        const float p = static_cast<float> (k) / last - 1.0f / 12.0f;
        // Restoring the state at the end of each pass stops the clips and origin shifts from
        // piling up across frames.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, k * rotaryFrameSize, rotaryFrameSize, rotaryFrameSize);
        g.setOrigin (0, k * rotaryFrameSize);
        drawRotaryFrame (g, static_cast<float> (rotaryFrameSize), 5.0f * pi / 6.0f + p * 4.0f * pi / 3.0f);
    }
    return strip;
}

juce::Image renderSwitchKnobStrip()
{
    // The two frames sit side by side; k == 1 draws the on state in the right half.
    juce::Image strip (juce::Image::ARGB, 2 * switchFrameSize, switchFrameSize, true);
    juce::Graphics g (strip);
    for (int k = 0; k < 2; ++k)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (k * switchFrameSize, 0, switchFrameSize, switchFrameSize);
        g.setOrigin (k * switchFrameSize, 0);
        drawSwitchFrame (g, static_cast<float> (switchFrameSize), k == 1);
    }
    return strip;
}

juce::Image renderWoodGrain()
{
    constexpr int width = 512, height = 96;
    // The RGB picture has no alpha and is not cleared, because the loop sets every pixel.
    juce::Image wood (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
            // Growth rings: bands across the picture, bent by slow noise so the grain waves.
            const float warp = 9.0f * smoothNoise (fx, fy, 64.0f, 1) + 3.0f * smoothNoise (fx, fy, 17.0f, 2);
            // The sine advances 0.55 radians per pixel of y, giving a band about every 11.4 pixels
            // (2π / 0.55). A slow noise term shifts the phase by up to 2 radians.
            const float rings = 0.5f + 0.5f * std::sin ((fy + warp) * 0.55f + 2.0f * smoothNoise (fx, fy, 120.0f, 3));
            // The sixth power keeps only the sine's peaks: 0.9 becomes about 0.53 and 0.5 about
            // 0.016.
            const float late = std::pow (rings, 6.0f); // dark, narrow latewood lines
            // Fibres: fine streaks that run along the grain.
            const float fibre = smoothNoise (fx, fy * 8.0f, 24.0f, 4) - 0.5f;
            const float speckle = hashNoise (x, y, 5) - 0.5f;

            // The base tone is 0.62, and latewood can subtract up to 0.5. The clamp to 0..1 keeps
            // the blend between woodDark at 0 and woodLight at 1.
            float tone = 0.62f + 0.18f * smoothNoise (fx, fy, 48.0f, 6) - 0.5f * late + 0.18f * fibre + 0.05f * speckle;
            tone = juce::jlimit (0.0f, 1.0f, tone);
            wood.setPixelAt (x, y, Palette::woodDark.interpolatedWith (Palette::woodLight, tone));
        }
    }
    return wood;
}

juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::MemoryBlock kmBytes (const juce::Image& image, int frameCount)
{
    auto bytes = pngBytes (image);
    // Eight bytes or fewer leave nothing after the header, so an empty block is returned and
    // writeBytes then reports failure.
    if (bytes.getSize() <= 8)
        return {};
    const char header[8] { 'K', 'M', 1, static_cast<char> (frameCount), 0, 0, 0, 0 };
    // copyFrom at offset 0 overwrites the first eight bytes in place and leaves the block's size
    // unchanged.
    bytes.copyFrom (header, 0, sizeof (header));
    return bytes;
}

bool writeGeneratedAssets (const juce::File& folder)
{
    using OrvellaAssets::Asset;
    using OrvellaAssets::fileName;
    // The && chain stops at the first failure, so later files are not written once one write
    // fails.
    return folder.createDirectory() &&
           writeBytes (folder.getChildFile (fileName (Asset::rotaryKnob)), pngBytes (renderRotaryKnobStrip())) &&
           writeBytes (folder.getChildFile (fileName (Asset::switchKnob)), kmBytes (renderSwitchKnobStrip(), 2)) &&
           writeBytes (folder.getChildFile (fileName (Asset::woodTexture)), pngBytes (renderWoodGrain()));
}
} // namespace AssetGeneration
