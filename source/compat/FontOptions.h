/*
 * A value type of font settings that exists only when the framework's major version is below 8.
 * Each with... call returns a copy with one field changed, and the original object stays as it
 * was. The conversion operator then turns the settings into a juce::Font. It picks a Font
 * constructor according to which of typeface, style and name are set. It then applies height,
 * flags, underline, kerning and scale on top.
 */
#pragma once

// juce::FontOptions arrived with JUCE 8. On JUCE 7 this header supplies a small equivalent with
// the same constructors and fluent calls, converting to juce::Font; on JUCE 8 it steps aside.
#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION < 8

namespace juce
{
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float fontHeight) : height (fontHeight) {}
    FontOptions (float fontHeight, int styleFlags) : height (fontHeight), flags (styleFlags) {}
    FontOptions (const String& typefaceName, float fontHeight, int styleFlags)
        : name (typefaceName), height (fontHeight), flags (styleFlags)
    {
    }
    FontOptions (const String& typefaceName, const String& typefaceStyle, float fontHeight)
        : name (typefaceName), style (typefaceStyle), height (fontHeight)
    {
    }
    explicit FontOptions (Typeface::Ptr face) : typeface (std::move (face)) {}

    [[nodiscard]] FontOptions withName (const String& x) const { return with (&FontOptions::name, x); }
    [[nodiscard]] FontOptions withStyle (const String& x) const { return with (&FontOptions::style, x); }
    [[nodiscard]] FontOptions withTypeface (Typeface::Ptr x) const
    {
        return with (&FontOptions::typeface, std::move (x));
    }
    [[nodiscard]] FontOptions withHeight (float x) const { return with (&FontOptions::height, x); }
    [[nodiscard]] FontOptions withKerningFactor (float x) const { return with (&FontOptions::kerning, x); }
    [[nodiscard]] FontOptions withHorizontalScale (float x) const { return with (&FontOptions::horizontalScale, x); }
    [[nodiscard]] FontOptions withUnderline (bool x = true) const { return with (&FontOptions::underline, x); }

    String getName() const { return name; }
    String getStyle() const { return style; }
    Typeface::Ptr getTypeface() const { return typeface; }
    float getHeight() const { return height; }
    float getKerningFactor() const { return kerning; }
    float getHorizontalScale() const { return horizontalScale; }
    bool getUnderline() const { return underline; }

    // As in JUCE 8, a typeface that is set wins over the name and the style.
    operator Font() const
    {
        // A set typeface comes first. Without one, a non-empty style picks the name-and-style
        // constructor, and otherwise the name, height and flags constructor is used. An empty name
        // falls back to the default sans-serif name.
        Font font = typeface != nullptr
                        ? Font (typeface)
                        : (style.isNotEmpty()
                               ? Font (name.isNotEmpty() ? name : Font::getDefaultSansSerifFontName(), style, height)
                               : Font (name.isNotEmpty() ? name : Font::getDefaultSansSerifFontName(), height, flags));
        // The height is set again because the typeface constructor takes no height.
        font.setHeight (height);
        // Flags are reapplied only on the name, height and flags path.
        if (typeface == nullptr && style.isEmpty())
            font.setStyleFlags (flags);
        // An underlined flag underlines the font even without withUnderline, but not when a
        // typeface is set.
        font.setUnderline (underline || (typeface == nullptr && (flags & Font::underlined) != 0));
        font.setExtraKerningFactor (kerning);
        font.setHorizontalScale (horizontalScale);
        return font;
    }

private:
    // Member is a pointer to a data member. The value is forwarded, so an rvalue such as the moved
    // Typeface::Ptr is moved into the copy.
    template <typename Member, typename Value>
    FontOptions with (Member member, Value&& value) const
    {
        auto copy = *this;
        copy.*member = std::forward<Value> (value);
        return copy;
    }

    String name, style;
    Typeface::Ptr typeface;
    float height = 14.0f; // JUCE 8's default font height
    int flags = Font::plain;
    float kerning = 0.0f;
    float horizontalScale = 1.0f;
    bool underline = false;
};
} // namespace juce

#endif
