#include "editor/Assets.h"

#include "compat/FontOptions.h"

// Interim loaders: every asset reads as missing, so callers draw their fallbacks.

juce::Image decodeKnobFileImage (const juce::File&) { return {}; }
juce::Image loadBypassKnobImage() { return {}; }
juce::Image loadBrasselKnobImage() { return {}; }

juce::Font makeBodyMonoFont (float height, int styleFlags, float extraKerning)
{
    juce::Font font (juce::FontOptions (height, styleFlags));
    font.setExtraKerningFactor (extraKerning);
    return font;
}

juce::Font makeVeltraneLogoFont (float height, float extraKerning)
{
    return makeBodyMonoFont (height, juce::Font::bold, extraKerning);
}

juce::Image loadSideWoodTextureImage() { return {}; }
juce::Image loadSideWoodTextureImageMirrored() { return {}; }
const juce::Drawable* loadSettingsIconDrawable() { return nullptr; }
