/*
 * Declares a juce::LookAndFeel_V4 subclass that overrides the painting, font and placement hooks
 * JUCE calls as standard controls paint. The class declares no data members, so each override
 * works only from its arguments and the component it is handed. It covers buttons, popup menus,
 * combo boxes, labels, rotary sliders with their value bubbles, and tooltips.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws every standard control of the editor in Orvella's own style. It only overrides drawing
// methods; the variant a control gets is chosen by its component ID and its properties.
class OrvellaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvellaLookAndFeel();

    // For a TextButton, JUCE paints this background first and then drawButtonText over it.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    // JUCE draws the slider's value popup here, using the font from getSliderPopupFont.
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // JUCE's popup menu calls this hook for each item, and the base class forwards it to
    // drawPopupMenuItem.
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    // JUCE's popup menu uses this as the inset between its edge and its items.
    int getPopupMenuBorderSize() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // Sets the bounds of the combo box's own text label inside the box.
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    // Returns BubbleComponent placement flags that say where the value popup sits relative to the
    // slider.
    int getSliderPopupPlacement (juce::Slider&) override;
    // Returns the tooltip's on-screen rectangle, whose width and height drawTooltip then fills.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};
