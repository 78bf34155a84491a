/*
 * Tests the editor's assets end to end: decoding knob files in plain and KM form, the folder that
 * assets are looked for beside each kind of binary, the committed pictures compared against what
 * the generator draws, and the loaders themselves. Every loader test runs in a fresh process,
 * because each asset is loaded only once per process. Each process is handed an asset folder by a
 * factory, which may be the source assets, an empty scratch folder, or a folder filled with broken
 * or crafted files, and it reports back through Checks. A read observer counts reads per file
 * name, so the tests can show that each file is read once and that missing files are never read.
 */
#include "FreshProcess.h"
#include "assets/AssetGeneration.h"
#include "editor/Assets.h"
#include "editor/OrvellaLookAndFeel.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace
{
// A packager's build names one asset folder (ORVELLA_ASSET_DIR); then the binary's own folder is
// not where the files are looked for.
#ifdef ORVELLA_ASSET_DIR_CONFIGURED
constexpr bool assetFolderIsConfigured = true;
#else
// When this is false, the default-location test also checks that the asset folder is the
// executable's own folder; with a configured folder it checks only that the files load.
constexpr bool assetFolderIsConfigured = false;
#endif

juce::MemoryBlock pngOf (const juce::Image& image) { return AssetGeneration::pngBytes (image); }

juce::Image filledImage (int width, int height, juce::Colour colour)
{
    // The image is created cleared and then filled with the colour, so every pixel carries that
    // opaque colour.
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

void write (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // Replaces the whole file, so a case's bytes never mix with what an earlier run left in the
    // same folder.
    target.replaceWithData (bytes.getData(), bytes.getSize());
}

// The bytes of a string literal, without its terminating zero (the literals hold zero bytes too).
template <size_t n>
juce::MemoryBlock bytesOf (const char (&text)[n])
{
    // n includes the zero that the literal adds at its end, so n - 1 keeps any embedded zero bytes
    // and drops only that final one; for example, an 8-character literal has n = 9 and yields 8
    // bytes.
    return juce::MemoryBlock (text, n - 1);
}

// For text whose length is measured separately, as the SVG below is with strlen.
juce::MemoryBlock bytesOf (const char* text, size_t size) { return juce::MemoryBlock (text, size); }

// How many pixels carry any ink at all.
int inkedPixels (const juce::Image& image)
{
    // Counts pixels whose alpha is above zero, so any antialiased edge counts as ink.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

int textInk (const juce::Font& font)
{
    // Draws on a transparent 200 x 40 canvas; the ink count shows whether a font draws anything at
    // all, even after it has fallen back to the default typeface.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText ("Orvella 0123", image.getBounds(), juce::Justification::centred);
    return inkedPixels (image);
}

juce::File& scratch()
{
    // One scratch folder, created on first use and shared by every test in this process.
    static juce::File folder = FreshProcess::scratchFolder();
    return folder;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Decoding a knob file: a plain image, the "KM" form, and every way a file can be unusable.

TEST (KnobFileDecoding, ReadsPlainAndKmFilesAndRejectsBrokenOnes)
{
    const auto folder = scratch().getChildFile ("decode");
    folder.createDirectory();
    const auto picture = filledImage (6, 12, juce::Colours::orange);
    const auto png = pngOf (picture);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool valid;
    };
    // Two valid forms that must both decode to the same 6 x 12 orange picture, and four byte
    // sequences that must each give an invalid image rather than a crash.
    const Case cases[] {
        { "plain.png", png, true },
        { "header.km", AssetGeneration::kmBytes (picture, 1), true },
        { "eight-bytes.km", bytesOf ("KM\1\1\0\0\0\0"), false },
        { "corrupt-body.km", bytesOf ("KM\1\1\0\0\0\0this is not a chunk sequence"), false },
        { "empty.png", {}, false },
        { "text.png", bytesOf ("plain text, no picture"), false },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        write (file, c.bytes);
        const auto image = decodeKnobFileImage (file);
        EXPECT_EQ (image.isValid(), c.valid) << c.name;
        if (c.valid)
        {
            EXPECT_EQ (image.getWidth(), 6) << c.name;
            EXPECT_EQ (image.getHeight(), 12) << c.name;
            // The centre pixel confirms that the colour came through the decode, not just the
            // size.
            EXPECT_EQ (image.getPixelAt (3, 6), juce::Colours::orange) << c.name;
        }
    }

    // A folder in the file's place, a missing file and no path at all.
    const auto folderInPlace = folder.getChildFile ("folder.png");
    folderInPlace.createDirectory();
    EXPECT_FALSE (decodeKnobFileImage (folderInPlace).isValid());
    EXPECT_FALSE (decodeKnobFileImage (folder.getChildFile ("missing.png")).isValid());
    // A default-constructed File has no path at all, and this too must give an invalid image.
    EXPECT_FALSE (decodeKnobFileImage (juce::File()).isValid());
}

TEST (AssetFolder, ShipsBesideEachKindOfBinary)
{
    struct Case
    {
        const char* binary;
        const char* folder;
    };
    const Case cases[] {
        { "/opt/p/Orvella.vst3/Contents/x86_64-linux/Orvella.so", "/opt/p/Orvella.vst3/Contents/Resources" },
        { "/home/u/.lv2/Orvella.lv2/libOrvella.so", "/home/u/.lv2/Orvella.lv2" },
        { "/usr/bin/Orvella", "/usr/bin" },
    };
    // A binary inside a bundle's per-architecture folder maps to the bundle's Resources folder, a
    // library directly inside a bundle folder maps to that bundle folder, and a plain executable
    // maps to its own folder.
    for (const auto& c : cases)
        EXPECT_EQ (OrvellaAssets::folderForBinary (juce::File (c.binary)).getFullPathName(), juce::String (c.folder))
            << c.binary;
}

TEST (AssetFiles, MatchTheirGenerator)
{
    // The committed pictures are what tools/assets draws (compared as pixels, not as PNG bytes).
    using OrvellaAssets::Asset;
    struct Case
    {
        Asset asset;
        juce::Image drawn;
    };
    // What the generator writes, decoded as the editor decodes it.
    const auto written = [] (const juce::Image& drawn)
    {
        // The generated picture is encoded and decoded again, so the reference goes through the
        // same PNG round trip as the committed file, and PNG encoding differences drop out of the
        // pixel comparison.
        const auto bytes = AssetGeneration::pngBytes (drawn);
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    };
    const Case cases[] { { Asset::rotaryKnob, written (AssetGeneration::renderRotaryKnobStrip()) },
                         { Asset::switchKnob, written (AssetGeneration::renderSwitchKnobStrip()) },
                         { Asset::woodTexture, written (AssetGeneration::renderWoodGrain()) } };
    for (const auto& c : cases)
    {
        // The committed file is read from the source asset folder, not from the build output.
        const auto committed =
            decodeKnobFileImage (FreshProcess::sourceAssets().getChildFile (OrvellaAssets::fileName (c.asset)));
        ASSERT_TRUE (committed.isValid()) << OrvellaAssets::fileName (c.asset);
        // An ASSERT, because the pixel loop below walks the committed image's bounds and would
        // read outside a smaller drawn image.
        ASSERT_EQ (committed.getBounds(), c.drawn.getBounds()) << OrvellaAssets::fileName (c.asset);
        int differing = 0;
        for (int y = 0; y < committed.getHeight(); ++y)
            for (int x = 0; x < committed.getWidth(); ++x)
                differing += committed.getPixelAt (x, y) != c.drawn.getPixelAt (x, y) ? 1 : 0;
        // Every pixel must match exactly; the message names the build target that rewrites the
        // committed files.
        EXPECT_EQ (differing, 0) << OrvellaAssets::fileName (c.asset) << ": run the target orvella-regenerate-assets";
    }
}

// ---------------------------------------------------------------------------------------------
// The loaders, each case in a fresh process (every asset is loaded once per process).

namespace
{
std::map<juce::String, int>& readsPerFile()
{
    // Lives for the whole fresh process and is keyed by file name only, so files with the same
    // name in different folders are counted together.
    static std::map<juce::String, int> reads;
    return reads;
}

void countRead (const juce::File& file) { ++readsPerFile()[file.getFileName()]; }

// Draws both knob kinds, the gear button and both fonts, and calls every loader; the second slider
// differs from the first only in its component ID.
void useEveryAsset()
{
    OrvellaLookAndFeel lookAndFeel;
    juce::Image canvas (juce::Image::ARGB, 120, 120, true);
    juce::Graphics g (canvas);
    juce::Slider knob, switchKnob;
    switchKnob.setComponentID ("reverb-section-bypass");
    juce::TextButton gear;
    gear.setComponentID ("settings-button");
    gear.setSize (30, 30);
    // Three passes, so that a loader which read its file again on a later call would show more
    // than one read.
    for (int i = 0; i < 3; ++i)
    {
        lookAndFeel.drawRotarySlider (g, 0, 0, 120, 120, 0.3f, 0.0f, 0.0f, knob);
        lookAndFeel.drawRotarySlider (g, 0, 0, 120, 120, 1.0f, 0.0f, 0.0f, switchKnob);
        lookAndFeel.drawButtonBackground (g, gear, {}, false, false);
        g.setFont (makeBodyMonoFont (12.0f, juce::Font::bold, 0.02f));
        g.drawText ("text", 0, 0, 100, 20, juce::Justification::left);
        g.setFont (makeVeltraneLogoFont (38.0f, 0.003f));
        g.drawText ("Orvella", 0, 40, 120, 40, juce::Justification::left);
        juce::ignoreUnused (loadSideWoodTextureImage(), loadSideWoodTextureImageMirrored(), loadBypassKnobImage(),
                            loadBrasselKnobImage(), loadSettingsIconDrawable());
    }
}
} // namespace

TEST (AssetLoaders, ReadEachShippedFileOnceAndKeepIt)
{
    EXPECT_IN_FRESH_PROCESS (
        FreshProcess::sourceAssets,
        [] (FreshProcess::Checks& check)
        {
            // Installed before anything is loaded, so every read made in this process is counted.
            OrvellaAssets::Testing::observeReads (countRead);
            useEveryAsset();
            // A second full round of use must add no reads at all.
            useEveryAsset();

            for (auto asset : OrvellaAssets::allAssets)
            {
                const juce::String name (OrvellaAssets::fileName (asset));
                check.expect (readsPerFile()[name] == 1, name.toStdString() + " was read " +
                                                             std::to_string (readsPerFile()[name]) +
                                                             " times, not once");
            }
            // Six distinct names in all; a read of any other file would make the map larger than
            // six.
            check.expect (readsPerFile().size() == 6, "a file other than the six assets was read");

            // The rotary strip is 80 wide and 80 * 61 = 4880 tall.
            check.expect (loadBrasselKnobImage().getBounds() == juce::Rectangle<int> (0, 0, 80, 80 * 61),
                          "rotary strip size");
            check.expect (loadBypassKnobImage().getBounds() == juce::Rectangle<int> (0, 0, 192, 96),
                          "switch strip size");
            check.expect (loadSideWoodTextureImage().getBounds() == juce::Rectangle<int> (0, 0, 96, 512),
                          "turned wood size");
            check.expect (loadSideWoodTextureImage().getFormat() == juce::Image::ARGB,
                          "an RGB picture turns into ARGB");
            check.expect (loadSettingsIconDrawable() != nullptr, "gear icon");
            check.expect (makeBodyMonoFont (12.0f, 0, 0.0f).getTypefaceName() == "JetBrains Mono", "body typeface");
            // Either of two typeface names is accepted for the logo font.
            check.expect (makeVeltraneLogoFont (38.0f, 0.003f).getTypefaceName() == "Lato Semibold" ||
                              makeVeltraneLogoFont (38.0f, 0.003f).getTypefaceName() == "Lato",
                          "logo typeface: " + makeVeltraneLogoFont (38.0f, 0.0f).getTypefaceName().toStdString());
            const auto kerned = makeBodyMonoFont (11.0f, juce::Font::bold, 0.03f);
            // Height and extra kerning must come back as requested, within float tolerance.
            check.expect (std::abs (kerned.getHeight() - 11.0f) < 1.0e-4f &&
                              std::abs (kerned.getExtraKerningFactor() - 0.03f) < 1.0e-6f,
                          "body font height and kerning");
        });
}

TEST (AssetLoaders, FindTheFilesBesideTheirBinaryByDefault)
{
    // The factory gives a File with no path, so the loaders have to find the files in their
    // default location.
    EXPECT_IN_FRESH_PROCESS (
        [] { return juce::File(); },
        [] (FreshProcess::Checks& check)
        {
            if (! assetFolderIsConfigured)
            {
                const auto programFolder =
                    juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
                check.expect (OrvellaAssets::folder() == programFolder,
                              "folder " + OrvellaAssets::folder().getFullPathName().toStdString());
            }
            // Since the strips and the gear must load here, the shipped files have to sit beside
            // the test executable or in the configured folder.
            check.expect (loadBrasselKnobImage().isValid() && loadBypassKnobImage().isValid(), "the shipped strips");
            check.expect (loadSettingsIconDrawable() != nullptr, "the shipped gear");
        });
}

TEST (AssetLoaders, MissingFilesGiveEmptyResultsAndTheDefaultTypeface)
{
    EXPECT_IN_FRESH_PROCESS (
        FreshProcess::scratchFolder,
        [] (FreshProcess::Checks& check)
        {
            OrvellaAssets::Testing::observeReads (countRead);
            check.expect (! loadBypassKnobImage().isValid() && ! loadBrasselKnobImage().isValid(), "no strips");
            check.expect (! loadSideWoodTextureImage().isValid() && ! loadSideWoodTextureImageMirrored().isValid(),
                          "no wood");
            check.expect (loadSettingsIconDrawable() == nullptr, "no gear");

            const auto body = makeBodyMonoFont (12.0f, juce::Font::bold, 0.02f);
            // Without its file, the body font becomes the default sans-serif typeface but keeps
            // the bold style it was asked for.
            check.expect (body.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && body.isBold(),
                          "the default bold sans-serif typeface");
            // More than 50 inked pixels shows that both fallback fonts still draw text.
            check.expect (textInk (body) > 50 && textInk (makeVeltraneLogoFont (20.0f, 0.0f)) > 50,
                          "text is still drawn");
            // An empty map shows that no read was reported for files that do not exist.
            check.expect (readsPerFile().empty(), "a missing file was read");
        });
}

TEST (AssetLoaders, UnreadableFilesGiveEmptyResultsWithoutCrashing)
{
    // One broken form per asset: an 8-byte KM file, a KM file with a corrupt body, bytes that are
    // not a font, an empty logo font, a folder where the wood picture should be, and an SVG cut
    // off mid-element.
    const auto makeFolder = []
    {
        using OrvellaAssets::Asset;
        using OrvellaAssets::fileName;
        const auto folder = FreshProcess::scratchFolder();
        write (folder.getChildFile (fileName (Asset::switchKnob)), bytesOf ("KM\1\2\0\0\0\0"));
        write (folder.getChildFile (fileName (Asset::rotaryKnob)),
               bytesOf ("KM\1\2\0\0\0\0garbage after the header"));
        write (folder.getChildFile (fileName (Asset::monoFont)),
               bytesOf ("\0\1\0\0 these bytes are not a font at all"));
        write (folder.getChildFile (fileName (Asset::logoFont)), {});
        folder.getChildFile (fileName (Asset::woodTexture)).createDirectory();
        write (folder.getChildFile (fileName (Asset::settingsIcon)), bytesOf ("<svg><path"));
        return folder;
    };
    EXPECT_IN_FRESH_PROCESS (makeFolder,
                             [] (FreshProcess::Checks& check)
                             {
                                 check.expect (! loadBypassKnobImage().isValid(), "an 8-byte KM file");
                                 check.expect (! loadBrasselKnobImage().isValid(), "a KM file with a corrupt body");
                                 check.expect (! loadSideWoodTextureImage().isValid() &&
                                                   ! loadSideWoodTextureImageMirrored().isValid(),
                                               "a folder in place of the wood picture");
                                 check.expect (loadSettingsIconDrawable() == nullptr, "an SVG that does not parse");
                                 check.expect (makeBodyMonoFont (12.0f, 0, 0.0f).getTypefaceName() ==
                                                   juce::Font::getDefaultSansSerifFontName(),
                                               "bytes that are no font");
                                 check.expect (textInk (makeBodyMonoFont (12.0f, 0, 0.0f)) > 50 &&
                                                   textInk (makeVeltraneLogoFont (20.0f, 0.0f)) > 50,
                                               "text is still drawn");
                             });
}

TEST (AssetLoaders, TurnAndMirrorTheWoodAndRecolourTheGear)
{
    const auto makeFolder = []
    {
        using OrvellaAssets::Asset;
        using OrvellaAssets::fileName;
        const auto folder = FreshProcess::scratchFolder();
        // An opaque 100 x 20 picture whose red channel is x * 2 and green is y * 10 (at most 198
        // and 190, so both fit in a byte), which makes every source pixel identifiable after
        // turning.
        juce::Image wood (juce::Image::RGB, 100, 20, false);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x)
                wood.setPixelAt (
                    x, y, juce::Colour (static_cast<juce::uint8> (x * 2), static_cast<juce::uint8> (y * 10), 77));
        write (folder.getChildFile (fileName (Asset::woodTexture)), pngOf (wood));

        // A black-stroked square with no fill, a disc in currentColor and a disc with a colour of its own.
        const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20" width="40" height="20">
<rect x="2" y="2" width="16" height="16" stroke="#000000" stroke-width="2" fill="none"/>
<circle cx="10" cy="10" r="3" fill="currentColor"/>
<circle cx="30" cy="10" r="6" fill="#0000ff"/></svg>)";
        write (folder.getChildFile (fileName (Asset::settingsIcon)), bytesOf (svg, strlen (svg)));
        return folder;
    };
    EXPECT_IN_FRESH_PROCESS (
        makeFolder,
        [] (FreshProcess::Checks& check)
        {
            const auto turned = loadSideWoodTextureImage();
            const auto mirrored = loadSideWoodTextureImageMirrored();
            check.expect (turned.getWidth() == 20 && turned.getHeight() == 100,
                          "a 100 x 20 picture turns into 20 x 100");
            check.expect (turned.getFormat() == juce::Image::ARGB && mirrored.getFormat() == juce::Image::ARGB, "ARGB");
            bool turnedRight = true, mirroredRight = true;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 100; ++x)
                {
                    const juce::Colour source (static_cast<juce::uint8> (x * 2), static_cast<juce::uint8> (y * 10), 77);
                    // Source (x, y) must land on (19 - y, x); for example, source (0, 0) lands at
                    // (19, 0), the top-right corner of the 20 x 100 turned picture. The mirror
                    // puts the same pixel at (0, 0).
                    turnedRight = turnedRight && turned.getPixelAt (19 - y, x) == source;
                    mirroredRight = mirroredRight && mirrored.getPixelAt (y, x) == source;
                }
            check.expect (turnedRight,
                          "source (x, y) lands on (19 - y, x): the top row is the left column read upwards");
            check.expect (mirroredRight, "the mirror swaps left and right of the turned texture");

            const auto* icon = loadSettingsIconDrawable();
            check.expect (icon != nullptr, "the gear parses");
            if (icon == nullptr)
                return;
            // The 40 x 20 canvas matches the view box, so SVG coordinates can be read directly as
            // pixels.
            juce::Image canvas (juce::Image::ARGB, 40, 20, true);
            {
                juce::Graphics g (canvas);
                icon->draw (g, 1.0f); // the view box maps one to one onto the canvas
            }
            // The label tone that black strokes and currentColor fills are expected to take.
            const auto tone = juce::Colour (0xffd8c39a);
            // (2, 10) lies on the square's left edge, where the 2-wide stroke centred on x = 2
            // covers it.
            check.expect (canvas.getPixelAt (2, 10) == tone, "the black stroke takes the label tone");
            // (5, 5) lies inside the square but about 7.1 from the small disc's centre at (10,
            // 10), beyond its radius of 3, so nothing is drawn there.
            check.expect (canvas.getPixelAt (5, 5).getAlpha() == 0, "fill none leaves the square empty");
            check.expect (canvas.getPixelAt (10, 10) == tone, "a currentColor fill takes the label tone");
            // (30, 10) is the centre of the blue disc, whose own fill must survive the
            // recolouring.
            check.expect (canvas.getPixelAt (30, 10) == juce::Colour (0xff0000ff),
                          "a fill of its own keeps its colour");
        });
}
