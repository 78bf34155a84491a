// Renders each of the eight pages and the settings face headless into build/pictures/, to be
// looked at; the test itself checks only that every page draws something of its own.
#include "editor/EditorProbe.h"

#include <gtest/gtest.h>

namespace
{
// Resolves to build/pictures: the executable's folder is build/tests, and its sibling named
// pictures sits beside it.
juce::File picturesFolder()
{
    // The suite runs from build/tests/.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile ("pictures");
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes on at the end of an existing file, so the old picture is
    // removed first, or the new PNG would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Walks only a's width and height; every page is also checked to be 900 by 400, so the two
    // images share that size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (EditorPictures, EachPageAndTheSettingsFaceRenderToPng)
{
    ASSERT_TRUE (picturesFolder().createDirectory());
    OpenEditor editor;
    std::vector<juce::Image> pages;
    const char* names[] = { "pitch", "alter", "tone", "comp", "air", "echo", "reverb", "de-ess" };

    for (int tab = 0; tab < EditorTables::numSections; ++tab)
    {
        // The click goes straight to the editor's handler, and the tick lets the timer-driven
        // state catch up before the snapshot.
        Inspect::click (*editor, Inspect::tab (*editor, tab));
        Inspect::tick (*editor);
        pages.push_back (editor->createComponentSnapshot (editor->getLocalBounds()));
        EXPECT_TRUE (writePng (pages.back(), picturesFolder().getChildFile ("editor-tab-" + juce::String (tab) + "-" +
                                                                            names[tab] + ".png")));
    }
    Inspect::click (*editor, Inspect::settingsButton (*editor));
    pages.push_back (editor->createComponentSnapshot (editor->getLocalBounds()));
    EXPECT_TRUE (writePng (pages.back(), picturesFolder().getChildFile ("editor-settings.png")));

    for (size_t i = 0; i < pages.size(); ++i)
    {
        EXPECT_EQ (pages[i].getWidth(), 900);
        EXPECT_EQ (pages[i].getHeight(), 400);
        // Each page is compared with every earlier one, so all nine pictures must differ pairwise;
        // j < i skips self-comparison and repeated pairs.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (sameImage (pages[i], pages[j])) << "pages " << i << " and " << j;
    }
}
