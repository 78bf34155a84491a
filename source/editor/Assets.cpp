#include "editor/Assets.h"

#include "compat/FontOptions.h"
#include "editor/Palette.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <ft2build.h>
#include <mutex>
#include <optional>
#include <png.h>
#include <vector>
#include FT_FREETYPE_H

namespace OrvellaAssets
{
namespace
{
// The six files, by the names they carry in Assets/ and in every bundle.
struct AssetFile
{
    Asset asset;
    const char* name;
};

constexpr AssetFile assetFiles[] {
    { Asset::switchKnob, "switch-knob.km" },         // 2 frames side by side, "KM" header
    { Asset::rotaryKnob, "rotary-knob.png" },        // 61 frames stacked, plain PNG
    { Asset::monoFont, "JetBrainsMono-Medium.ttf" }, // every text but the logo
    { Asset::logoFont, "Lato-Semibold.ttf" },        // the logo
    { Asset::woodTexture, "wood-grain.png" },        // grain running left to right
    { Asset::settingsIcon, "settings.svg" },         // the gear, drawn in currentColor
};

juce::File& folderChosenByTests()
{
    static juce::File chosen;
    return chosen;
}

std::atomic<bool> folderSettled { false };
std::atomic<Testing::ReadObserver> readObserver { nullptr };

// The file of the shared object (or program) this code was linked into: the VST3's or LV2's
// .so when a host loaded the plug-in, the Standalone program, or a test program.
juce::File binaryHoldingThisCode()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<const void*> (&binaryHoldingThisCode), &info) != 0 && info.dli_fname != nullptr)
    {
        const juce::String name (juce::CharPointer_UTF8 (info.dli_fname));

        // For the main program the loader reports its argv[0], which may be a bare name.
        if (name.containsChar ('/'))
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
            if (file.existsAsFile())
                return file.isSymbolicLink() ? file.getLinkedTarget() : file;
        }
    }
    return juce::File::getSpecialLocation (juce::File::hostApplicationPath);
}

// The one place where asset bytes are read. An empty file counts as unreadable.
bool readAssetBytes (const juce::File& source, juce::MemoryBlock& bytes)
{
    if (auto* observer = readObserver.load())
        observer (source);

    return source.loadFileAsData (bytes) && bytes.getSize() > 0;
}

// JUCE 7's PNG reader, built against the system libpng, returns from libpng's error callback
// instead of jumping out of it, so a PNG with a damaged body crashes the process. A PNG is
// therefore decoded once with libpng's own guarded reader first, and only a clean one reaches
// the framework's decoders.
bool isCleanPng (const void* data, size_t size)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&image, data, size) == 0)
        return false;

    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (image));
    const bool clean = png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free (&image);
    return clean;
}

juce::Image decodeImageBytes (const void* data, size_t size)
{
    static constexpr unsigned char pngSignature[] { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };
    const bool looksLikePng =
        size >= sizeof (pngSignature) && std::memcmp (data, pngSignature, sizeof (pngSignature)) == 0;
    if (looksLikePng && ! isCleanPng (data, size))
        return {};

    return juce::ImageFileFormat::loadFrom (data, size);
}

// JUCE 7's FreeType wrapper dereferences a face that FreeType refused, so bytes that are not a
// font would crash the first text drawn with them: check them with FreeType first.
bool freeTypeAcceptsFont (const juce::MemoryBlock& bytes)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool accepted = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (bytes.getData()),
                                              static_cast<FT_Long> (bytes.getSize()), 0, &face) == 0 &&
                          face != nullptr && face->num_glyphs > 0;
    if (face != nullptr)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return accepted;
}

juce::Typeface::Ptr loadTypeface (const juce::File& source)
{
    juce::MemoryBlock bytes;
    if (! source.existsAsFile() || ! readAssetBytes (source, bytes) || ! freeTypeAcceptsFont (bytes))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
}

// A new image of the given size, ARGB for an RGB source and otherwise of the source's format,
// cleared to transparent, with each source pixel (x, y) copied to destinationOf (x, y).
template <typename Destination>
juce::Image copyPixels (const juce::Image& source, int width, int height, Destination destinationOf)
{
    const auto format = source.getFormat() == juce::Image::RGB ? juce::Image::ARGB : source.getFormat();
    juce::Image result (format, width, height, true);

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (result, juce::Image::BitmapData::writeOnly);
    const bool sameFormat = format == source.getFormat();

    for (int y = 0; y < source.getHeight(); ++y)
    {
        for (int x = 0; x < source.getWidth(); ++x)
        {
            const auto target = destinationOf (x, y);
            if (sameFormat)
                std::memcpy (to.getPixelPointer (target.x, target.y), from.getPixelPointer (x, y),
                             static_cast<size_t> (from.pixelStride));
            else
                to.setPixelColour (target.x, target.y, from.getPixelColour (x, y));
        }
    }
    return result;
}

juce::Image turnQuarterClockwise (const juce::Image& source)
{
    const int sourceHeight = source.getHeight();
    return copyPixels (source, sourceHeight, source.getWidth(),
                       [sourceHeight] (int x, int y) {
                           return juce::Point<int> { sourceHeight - 1 - y, x };
                       });
}

juce::Image mirrorLeftToRight (const juce::Image& source)
{
    const int width = source.getWidth();
    return copyPixels (source, width, source.getHeight(),
                       [width] (int x, int y) {
                           return juce::Point<int> { width - 1 - x, y };
                       });
}

// Every stroke but "none", and a fill of "currentColor", take the label tone; other fills stay.
void recolourIcon (juce::XmlElement& element, const juce::String& tone)
{
    if (element.getStringAttribute ("stroke") == "currentColor")
        element.setAttribute ("stroke", tone);
    if (element.getStringAttribute ("fill") == "currentColor")
        element.setAttribute ("fill", tone);
    if (element.hasAttribute ("stroke") && element.getStringAttribute ("stroke") != "none")
        element.setAttribute ("stroke", tone);

    for (auto* child : element.getChildIterator())
        recolourIcon (*child, tone);
}

std::unique_ptr<juce::Drawable> loadIcon (const juce::File& source)
{
    juce::MemoryBlock bytes;
    if (! source.existsAsFile() || ! readAssetBytes (source, bytes))
        return nullptr;

    auto svg = juce::XmlDocument::parse (
        juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize())));
    if (svg == nullptr)
        return nullptr;

    recolourIcon (*svg, "#" + Palette::labelTone.toDisplayString (false).toLowerCase());
    return juce::Drawable::createFromSVG (*svg);
}
} // namespace

const char* fileName (Asset asset)
{
    for (const auto& entry : assetFiles)
        if (entry.asset == asset)
            return entry.name;
    return "";
}

juce::File folder()
{
    static const juce::File chosen = []
    {
        folderSettled = true;
        if (folderChosenByTests() != juce::File())
            return folderChosenByTests();
#ifdef ORVELLA_ASSET_DIR
        return juce::File (ORVELLA_ASSET_DIR);
#else
        return folderForBinary (binaryHoldingThisCode());
#endif
    }();
    return chosen;
}

juce::File file (Asset asset) { return folder().getChildFile (fileName (asset)); }

juce::File folderForBinary (const juce::File& binary)
{
    const auto binaryFolder = binary.getParentDirectory();
    if (binaryFolder.getParentDirectory().getFileName() == "Contents")
        return binaryFolder.getSiblingFile ("Resources");
    return binaryFolder;
}

namespace Testing
{
bool useFolder (const juce::File& assetFolder)
{
    if (folderSettled)
        return false;
    folderChosenByTests() = assetFolder;
    return true;
}

void observeReads (ReadObserver observer) { readObserver = observer; }
} // namespace Testing
} // namespace OrvellaAssets

using OrvellaAssets::Asset;

juce::Image decodeKnobFileImage (const juce::File& source)
{
    juce::MemoryBlock bytes;
    if (source == juce::File() || ! source.existsAsFile() || ! OrvellaAssets::readAssetBytes (source, bytes))
        return {};

    if (auto image = OrvellaAssets::decodeImageBytes (bytes.getData(), bytes.getSize()); image.isValid())
        return image;

    // The "KM" form: a PNG whose 8-byte signature was replaced by a header of the same length.
    const auto* data = static_cast<const char*> (bytes.getData());
    if (bytes.getSize() > 8 && data[0] == 'K' && data[1] == 'M')
    {
        static constexpr unsigned char pngSignature[] { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a };
        juce::MemoryBlock png (pngSignature, sizeof (pngSignature));
        png.append (data + 8, bytes.getSize() - 8);
        return OrvellaAssets::decodeImageBytes (png.getData(), png.getSize());
    }
    return {};
}

namespace
{
// Everything loaded once is held here until the framework shuts down, so that the typefaces and
// pictures go before the process's statics do (the framework counts leaked objects then).
struct LoadedAssets : juce::DeletedAtShutdown
{
    std::mutex lock;
    std::optional<juce::Image> switchKnob, rotaryKnob, wood, woodMirrored;
    std::optional<juce::Typeface::Ptr> monoTypeface, logoTypeface;
    std::optional<std::unique_ptr<juce::Drawable>> settingsIcon;

    ~LoadedAssets() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (LoadedAssets, false)
};

JUCE_IMPLEMENT_SINGLETON (LoadedAssets)

// The held value of one slot, loaded on first use. A loader may ask for another slot.
template <typename Value, typename Load>
const Value& loadOnce (std::optional<Value> LoadedAssets::*slot, Load&& load)
{
    auto& assets = *LoadedAssets::getInstance();
    {
        const std::lock_guard<std::mutex> held (assets.lock);
        if ((assets.*slot).has_value())
            return *(assets.*slot);
    }
    auto value = load();
    const std::lock_guard<std::mutex> held (assets.lock);
    if (! (assets.*slot).has_value())
        (assets.*slot).emplace (std::move (value));
    return *(assets.*slot);
}
} // namespace

juce::Image loadBypassKnobImage()
{
    return loadOnce (&LoadedAssets::switchKnob,
                     [] { return decodeKnobFileImage (OrvellaAssets::file (Asset::switchKnob)); });
}

juce::Image loadBrasselKnobImage()
{
    return loadOnce (&LoadedAssets::rotaryKnob,
                     [] { return decodeKnobFileImage (OrvellaAssets::file (Asset::rotaryKnob)); });
}

juce::Font makeBodyMonoFont (float height, int styleFlags, float extraKerning)
{
    const auto& monoTypeface =
        loadOnce (&LoadedAssets::monoTypeface,
                  [] { return OrvellaAssets::loadTypeface (OrvellaAssets::file (Asset::monoFont)); });

    auto options = juce::FontOptions (height, styleFlags);
    if (monoTypeface != nullptr)
        options = options.withTypeface (monoTypeface);

    juce::Font font (options);
    font.setExtraKerningFactor (extraKerning);
    return font;
}

juce::Font makeVeltraneLogoFont (float height, float extraKerning)
{
    const auto& logoTypeface =
        loadOnce (&LoadedAssets::logoTypeface,
                  [] { return OrvellaAssets::loadTypeface (OrvellaAssets::file (Asset::logoFont)); });

    auto options = juce::FontOptions (height, juce::Font::bold);
    if (logoTypeface != nullptr)
        options = options.withTypeface (logoTypeface);

    juce::Font font (options);
    font.setExtraKerningFactor (extraKerning);
    font.setHorizontalScale (1.0f);
    return font;
}

juce::Image loadSideWoodTextureImage()
{
    return loadOnce (&LoadedAssets::wood,
                     []() -> juce::Image
                     {
                         const auto source = OrvellaAssets::file (Asset::woodTexture);
                         juce::MemoryBlock bytes;
                         if (! source.existsAsFile() || ! OrvellaAssets::readAssetBytes (source, bytes))
                             return {};

                         const auto picture = OrvellaAssets::decodeImageBytes (bytes.getData(), bytes.getSize());
                         return picture.isValid() ? OrvellaAssets::turnQuarterClockwise (picture) : juce::Image();
                     });
}

juce::Image loadSideWoodTextureImageMirrored()
{
    return loadOnce (&LoadedAssets::woodMirrored,
                     []
                     {
                         const auto texture = loadSideWoodTextureImage();
                         return texture.isValid() ? OrvellaAssets::mirrorLeftToRight (texture) : juce::Image();
                     });
}

const juce::Drawable* loadSettingsIconDrawable()
{
    return loadOnce (&LoadedAssets::settingsIcon,
                     [] { return OrvellaAssets::loadIcon (OrvellaAssets::file (Asset::settingsIcon)); })
        .get();
}
