#include "editor/OrvellaLookAndFeel.h"

// Interim: every method keeps the framework's drawing until the Orvella style lands.

OrvellaLookAndFeel::OrvellaLookAndFeel() = default;

void OrvellaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                               bool isHighlighted, bool isDown)
{
    LookAndFeel_V4::drawButtonBackground (g, button, colour, isHighlighted, isDown);
}

void OrvellaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    LookAndFeel_V4::drawButtonText (g, button, isHighlighted, isDown);
}

void OrvellaLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                                     const juce::Rectangle<float>& body)
{
    LookAndFeel_V4::drawBubble (g, bubble, tip, body);
}

void OrvellaLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                             const juce::PopupMenu::Options& options)
{
    LookAndFeel_V4::drawPopupMenuBackgroundWithOptions (g, width, height, options);
}

void OrvellaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                       shortcutKeyText, icon, textColour);
}

void OrvellaLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                                       const juce::PopupMenu::Options& options)
{
    LookAndFeel_V4::drawPopupMenuItemWithOptions (g, area, isHighlighted, item, options);
}

int OrvellaLookAndFeel::getPopupMenuBorderSize() { return 0; }

void OrvellaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font OrvellaLookAndFeel::getComboBoxFont (juce::ComboBox& box) { return LookAndFeel_V4::getComboBoxFont (box); }

void OrvellaLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    LookAndFeel_V4::positionComboBoxText (box, label);
}

void OrvellaLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label) { LookAndFeel_V4::drawLabel (g, label); }

juce::Font OrvellaLookAndFeel::getLabelFont (juce::Label& label) { return LookAndFeel_V4::getLabelFont (label); }

void OrvellaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
}

juce::Font OrvellaLookAndFeel::getSliderPopupFont (juce::Slider& slider)
{
    return LookAndFeel_V4::getSliderPopupFont (slider);
}

int OrvellaLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above | juce::BubbleComponent::below;
}

juce::Rectangle<int> OrvellaLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    return LookAndFeel_V4::getTooltipBounds (text, screenPos, parentArea);
}

void OrvellaLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    LookAndFeel_V4::drawTooltip (g, text, width, height);
}
