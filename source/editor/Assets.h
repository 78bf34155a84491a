#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's optional asset files: two knob film strips, the body and logo fonts, the wood
// texture of the side cheeks and the gear icon. Each is loaded on first use, once per process,
// and a missing or unreadable file gives an empty result that the callers draw a fallback for.

// Decodes a knob picture: a plain image file, or a PNG whose 8-byte signature was replaced by a
// header starting with "KM". A null image on any failure.
juce::Image decodeKnobFileImage (const juce::File& file);

juce::Image loadBypassKnobImage();  // the two-position switch strip
juce::Image loadBrasselKnobImage(); // the ordinary knob strip

// Every editor text except the logo; the framework's default typeface when the font file is missing.
juce::Font makeBodyMonoFont (float height, int styleFlags, float extraKerning);
juce::Font makeVeltraneLogoFont (float height, float extraKerning);

// The wood texture turned a quarter turn clockwise (left cheek), and its mirror (right cheek).
juce::Image loadSideWoodTextureImage();
juce::Image loadSideWoodTextureImageMirrored();

// The gear, recoloured to the label tone; null when the file is missing or unreadable.
const juce::Drawable* loadSettingsIconDrawable();

// Where the files live. They ship inside each bundle (Orvella.vst3/Contents/Resources, the
// Orvella.lv2 folder) and beside the Standalone program, and are found relative to the binary
// that holds this code, unless the build named one absolute folder (ORVELLA_ASSET_DIR).
namespace OrvellaAssets
{
enum class Asset
{
    switchKnob,
    rotaryKnob,
    monoFont,
    logoFont,
    woodTexture,
    settingsIcon
};

inline constexpr Asset allAssets[] { Asset::switchKnob, Asset::rotaryKnob,  Asset::monoFont,
                                     Asset::logoFont,   Asset::woodTexture, Asset::settingsIcon };

const char* fileName (Asset);
juce::File folder();
juce::File file (Asset);

// The folder that ships with a given plug-in or program binary: Contents/Resources for a binary in
// a VST3's Contents/<architecture>/, otherwise the binary's own folder (LV2 bundle, Standalone).
juce::File folderForBinary (const juce::File& binary);

// For the tests, which need other folders and a count of reads. Never called by the product.
namespace Testing
{
// Points the loaders at another folder. Only possible before the asset folder was first asked
// for in this process; returns false (and changes nothing) afterwards.
bool useFolder (const juce::File&);

// Called with each file whose bytes a loader reads, before it reads them.
using ReadObserver = void (*) (const juce::File&);
void observeReads (ReadObserver);
} // namespace Testing
} // namespace OrvellaAssets
