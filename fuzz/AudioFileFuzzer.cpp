// libFuzzer target: the renderer's input path. The first byte picks the file name's extension
// (the framework chooses its reader by it), the rest is the file. Whatever opens is read to its end.
#include "render/FileIO.h"
#include "render/RenderError.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("orvella-audio-fuzz-" + juce::String (getpid()));
    static const bool made = folder.createDirectory().wasOk();
    if (! made)
        __builtin_trap();

    static const char* const extensions[] = { ".wav", ".aiff", ".flac" };
    const auto file = folder.getChildFile (juce::String ("input") + extensions[data[0] % 3]);
    if (! file.replaceWithData (data + 1, size - 1))
        __builtin_trap();

    try
    {
        const auto reader = openAudioInput (file);
        juce::AudioBuffer<float> block ((int) reader->numChannels, 4096);
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += block.getNumSamples())
        {
            const auto count = (int) std::min<juce::int64> (block.getNumSamples(), reader->lengthInSamples - start);
            reader->read (&block, 0, count, start, true, true);
        }
    }
    catch (const RenderError&)
    {
        // A refused file is the expected outcome for most inputs.
    }
    file.deleteFile();
    return 0;
}
