#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// Closes an editor as a host does: the processor is told before the editor goes away.
struct EditorCloser
{
    juce::AudioProcessor* processor;
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        processor->editorBeingDeleted (editor);
        delete editor;
    }
};
} // namespace

TEST (Editor, OpensAtItsFixedSizeAndDraws)
{
    auto processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor, EditorCloser> editor (processor->createEditorIfNeeded(),
                                                                      EditorCloser { processor.get() });
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 400);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (image.getWidth(), 900);
    // The dark panel fills the window and the logo is drawn in the light text colour.
    EXPECT_EQ (image.getPixelAt (5, 395), juce::Colour (0xff1b1a19));
    bool foundLogoInk = false;
    for (int y = 20; y < 60 && ! foundLogoInk; ++y)
        for (int x = 380; x < 520 && ! foundLogoInk; ++x)
            foundLogoInk = image.getPixelAt (x, y).getBrightness() > 0.5f;
    EXPECT_TRUE (foundLogoInk);
}
