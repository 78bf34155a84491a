// Draws every kind of control through the look and feel into one picture, with the shipped
// assets (build/pictures/controls.png) and without any (build/pictures/controls-without-assets.png),
// for a person to look at.
#include "FreshProcess.h"
#include "editor/OrvellaLookAndFeel.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
// A bubble with fixed 10 x 10 content that paints nothing; it exists only so drawBubble has a
// BubbleComponent to receive.
struct Bubble : juce::BubbleComponent
{
    void getContentSize (int& w, int& h) override { w = h = 10; }
    void paintContent (juce::Graphics&, int, int) override {}
};

// A panel holding real controls, plus the pieces that live in windows of their own (menu,
// bubble, tooltip), painted at fixed places.
struct ControlsPanel : juce::Component
{
    // Declared before the controls, so it is destroyed after them: members are destroyed in
    // reverse order, which keeps the look and feel alive while the child controls are torn down.
    OrvellaLookAndFeel lookAndFeel;
    // Owns every child control; each one is added through add, so none is left without an owner.
    juce::OwnedArray<juce::Component> controls;

    // Sets the bounds, makes the control a visible child and hands ownership to controls.
    // OwnedArray<Component>::add returns a Component*, so the result is cast back to T to give the
    // caller the concrete type.
    template <typename T>
    T& add (std::unique_ptr<T> control, juce::Rectangle<int> bounds)
    {
        control->setBounds (bounds);
        addAndMakeVisible (*control);
        return *static_cast<T*> (controls.add (std::move (control)));
    }

    // All these buttons are TextButtons. Plain, learn, gear, chevron and tab buttons differ here
    // only in their component ID, their state and their properties.
    juce::TextButton& button (const juce::String& text, const juce::String& id, juce::Rectangle<int> bounds,
                              juce::Button::ButtonState state = juce::Button::buttonNormal, bool toggled = false)
    {
        auto& b = add (std::make_unique<juce::TextButton> (text), bounds);
        b.setComponentID (id);
        b.setColour (juce::TextButton::textColourOffId, Palette::textMain.withAlpha (0.75f));
        b.setColour (juce::TextButton::textColourOnId, Palette::textMain);
        b.setToggleState (toggled, juce::dontSendNotification);
        // Forces the hover or down look without a mouse. It runs after the toggle state is set.
        b.setState (state);
        return b;
    }

    // With a 0 to 1 range, value is the fraction of the knob's travel. For example, 0.25 is a
    // quarter of the way round.
    juce::Slider& knob (const juce::String& id, double value, juce::Rectangle<int> bounds, bool enabled = true)
    {
        auto& s =
            add (std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
                 bounds);
        s.setComponentID (id);
        s.setRange (0.0, 1.0);
        s.setValue (value, juce::dontSendNotification);
        s.setEnabled (enabled);
        return s;
    }

    ControlsPanel()
    {
        // Set on the panel, the look and feel is inherited by every child added afterwards.
        setLookAndFeel (&lookAndFeel);
        setSize (900, 470);

        // Row 1: ordinary and learn buttons in each state, the gear and the collapse chevron.
        const std::pair<const char*, juce::Button::ButtonState> states[] { { "IDLE", juce::Button::buttonNormal },
                                                                           { "HOVER", juce::Button::buttonOver },
                                                                           { "DOWN", juce::Button::buttonDown } };
        // Trace: IDLE at 40, HOVER at 118, DOWN at 196, ON at 274. After x += 90 the learn buttons
        // sit at 364, 442 and 520, and CC 74 at 598, ending at 668.
        int x = 40;
        for (const auto& [text, state] : states)
        {
            button (text, "plain", { x, 20, 70, 26 }, state);
            x += 78;
        }
        button ("ON", "plain", { x, 20, 70, 26 }, juce::Button::buttonNormal, true);
        x += 90;
        for (const auto& [text, state] : states)
        {
            button (text, "midi-learn-button-pitch", { x, 20, 70, 26 }, state);
            x += 78;
        }
        button ("CC 74", "midi-learn-button-pitch", { x, 20, 70, 26 }, juce::Button::buttonNormal, true);
        button ({}, "settings-button", { 40, 60, 30, 30 });
        // The three chevrons get chevronAnim 0, 0.5 and 1.0, at x = 90, 130 and 170.
        for (int i = 0; i < 3; ++i)
            button ({}, "section-collapse-button", { 90 + 40 * i, 60, 30, 30 })
                .getProperties()
                .set ("chevronAnim", 0.5 * i);

        // Row 2: a strip of tabs, first to last, with both lamp colours, one selected, one hovered.
        const char* tabs[] { "PITCH", "DRIVE", "TONE", "ECHO", "REVERB" };
        // Tabs are 104 wide from x = 220, so the last ends at 740. DRIVE (i = 1) is toggled on and
        // ECHO (i = 3) is hovered. The fxOn lamp alternates: PITCH, TONE and REVERB are on.
        for (int i = 0; i < 5; ++i)
        {
            auto& tab = button (tabs[i], "fx-tab-button", { 220 + 104 * i, 62, 104, 28 },
                                i == 3 ? juce::Button::buttonOver : juce::Button::buttonNormal, i == 1);
            tab.getProperties().set ("fxOn", i % 2 == 0);
            tab.getProperties().set ("tabFirst", i == 0);
            tab.getProperties().set ("tabLast", i == 4);
        }

        // Row 3: knobs through their travel, a disabled one, a tiny one and the switch knobs.
        x = 40;
        // Knobs sit at x = 40, 128, 216, 304 and 392. The disabled one is at 480, the 24-pixel one
        // at 588, and the two switch knobs at 638 and 726, so the row ends at 806 inside the 900
        // width.
        for (double value : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            knob ({}, value, { x, 110, 80, 80 });
            x += 88;
        }
        knob ({}, 0.6, { x, 110, 80, 80 }, false);
        x += 88;
        knob ({}, 0.3, { x + 20, 130, 24, 24 });
        x += 70;
        knob ("reverb-section-bypass", 0.0, { x, 110, 80, 80 });
        knob ("reverb-section-bypass", 1.0, { x + 88, 110, 80, 80 });

        // Row 4: a combo box and labels.
        auto& box = add (std::make_unique<juce::ComboBox>(), { 40, 220, 180, 28 });
        // Item IDs start at 1, so setSelectedId (1) shows "Hall".
        box.addItemList ({ "Hall", "Room", "Plate" }, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2a2e35));
        box.setColour (juce::ComboBox::arrowColourId, Palette::labelTone);
        box.setColour (juce::ComboBox::textColourId, Palette::textMain);
        box.setColour (juce::Label::textColourId, Palette::textMain);
        // The empty third caption gives a label with no text.
        const char* captions[] { "INPUT", "OUTPUT", "" };
        for (int i = 0; i < 3; ++i)
        {
            auto& label =
                add (std::make_unique<juce::Label> (juce::String(), captions[i]), { 240 + 90 * i, 224, 80, 20 });
            label.setJustificationType (juce::Justification::centred);
            label.setColour (juce::Label::textColourId, Palette::labelTone);
        }
    }

    // Detaches the look and feel before the lookAndFeel member is destroyed.
    ~ControlsPanel() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        // Menu, bubble and tooltip are not children. They are drawn straight through the look and
        // feel onto the panel's own background.
        g.fillAll (Palette::panel);

        // A popup menu: its background and one item of each kind.
        {
            // Restores the origin and clip when the block ends, so later drawing is not shifted or
            // clipped.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (40, 270);
            g.reduceClipRegion (0, 0, 200, 150);
            lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 200, 150, juce::PopupMenu::Options());
            juce::PopupMenu::Item hall ("Hall"), room ("Room"), plate ("Plate (disabled)"), separator,
                spring ("Spring");
            hall.isTicked = true;
            plate.isEnabled = false;
            separator.isSeparator = true;
            // Trace: items start at y = 6, 30 and 54. The separator at 78 takes 9, so Spring runs
            // from 87 to 111, inside the 150-pixel background.
            int y = 6;
            for (auto* item : { &hall, &room, &plate, &separator, &spring })
            {
                const int h = item->isSeparator ? 9 : 24;
                // Only Room is drawn highlighted.
                lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, y, 200, h }, item == &room, *item,
                                                          juce::PopupMenu::Options());
                y += h;
            }
        }

        // The value bubble of a knob, with its text as the framework draws it.
        {
            Bubble bubble;
            const juce::Rectangle<float> body (300.0f, 290.0f, 70.0f, 24.0f);
            // The tip point (335, 330) lies below the body, which ends at y = 314, and is centred
            // on its x range of 300 to 370.
            lookAndFeel.drawBubble (g, bubble, { 335.0f, 330.0f }, body);
            // A temporary slider is made only to ask for the popup font. It is destroyed at the
            // end of the statement.
            g.setFont (lookAndFeel.getSliderPopupFont (*std::make_unique<juce::Slider>()));
            g.setColour (Palette::textMain);
            g.drawText ("-12.0 dB", body, juce::Justification::centred);
        }

        // A tooltip of two lines.
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (420, 290);
            lookAndFeel.drawTooltip (g, "Reverb size: how long the room rings", 180, 44);
        }
    }
};

// With a null check, the result is reported through gtest. Otherwise it goes through check.
void savePicture (const juce::String& name, FreshProcess::Checks* check)
{
    ControlsPanel panel;
    // The snapshot renders the panel's paint and all its child controls into one image.
    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds());
    const auto file = juce::File (ORVELLA_PICTURE_DIR).getChildFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old picture is deleted first. Without
    // this, the new PNG would land after the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // False if the file could not be opened or the PNG encoding failed.
    const bool written = out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out);
    if (check != nullptr)
        check->expect (written, "cannot write " + file.getFullPathName().toStdString());
    else
        EXPECT_TRUE (written) << file.getFullPathName();
}
} // namespace

// Runs savePicture in a fresh process under the sourceAssets setting, and reports through check.
TEST (ControlsPicture, WithTheShippedAssets)
{
    EXPECT_IN_FRESH_PROCESS (FreshProcess::sourceAssets,
                             [] (FreshProcess::Checks& check) { savePicture ("controls.png", &check); });
}

// The same picture under the scratchFolder setting, written to a different file name so it does
// not overwrite the first.
TEST (ControlsPicture, WithoutAnyAsset)
{
    EXPECT_IN_FRESH_PROCESS (FreshProcess::scratchFolder,
                             [] (FreshProcess::Checks& check) { savePicture ("controls-without-assets.png", &check); });
}
