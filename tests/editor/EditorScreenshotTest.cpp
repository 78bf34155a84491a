// Renders the editor headless, as the host would show it, into PNG files under
// build/pictures/: each of the eight tabs and the settings page. The pictures are for looking
// at; the test only checks that each was written and has the window's size.
#include "PluginEditor.h"
#include "editor/LevelMeterComponent.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
juce::File picturesFolder()
{
    // The test program lives in build/tests/.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("pictures");
}

std::vector<juce::Button*> childButtons (juce::Component& parent, const juce::String& componentId)
{
    std::vector<juce::Button*> buttons;
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == componentId)
            if (auto* button = dynamic_cast<juce::Button*> (child))
                buttons.push_back (button);
    return buttons;
}

void writeSnapshot (OrvellaAudioProcessorEditor& editor, const juce::String& name)
{
    // One timer tick first, so the tabs, lamps and faded sections show what the editor would.
    editor.timerCallback();
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto file = picturesFolder().getChildFile (name + ".png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
    const auto reread = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (reread.getWidth(), 900) << name;
    EXPECT_EQ (reread.getHeight(), 400) << name;
}
} // namespace

TEST (EditorScreenshots, EachTabAndTheSettingsPage)
{
    auto processor = makeProcessor();
    // Some level on the meter, as while a voice is playing.
    processor->inputLevel = 0.5f;
    processor->outputLevel = 0.25f;
    OrvellaAudioProcessorEditor editor (*processor);
    auto& listener = static_cast<juce::Button::Listener&> (editor);
    for (auto* child : editor.getChildren())
        if (auto* meter = dynamic_cast<LevelMeterComponent*> (child))
            for (int tick = 0; tick < 100; ++tick)
                meter->timerCallback();

    const auto tabs = childButtons (editor, "fx-tab-button");
    ASSERT_EQ (tabs.size(), 8u);
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        listener.buttonClicked (tabs[i]);
        writeSnapshot (editor, "tab-" + juce::String (i) + "-" + tabs[i]->getButtonText().toLowerCase());
    }

    const auto gear = childButtons (editor, "settings-button");
    ASSERT_EQ (gear.size(), 1u);
    listener.buttonClicked (gear[0]);
    writeSnapshot (editor, "settings");
}
