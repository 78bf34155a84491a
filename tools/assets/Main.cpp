// orvella-assets FOLDER: draws the knob film strips and the wood grain and writes them into
// FOLDER (the repository's Assets/ by the target orvella-regenerate-assets).
#include "AssetGeneration.h"

#include <iostream>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvella-assets FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    if (! AssetGeneration::writeGeneratedAssets (folder))
    {
        std::cerr << "orvella-assets: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "Wrote the knob strips and the wood grain into " << folder.getFullPathName() << "\n";
    return 0;
}
