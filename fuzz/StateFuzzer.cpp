// libFuzzer target: any bytes as a saved state, loaded the way a host loads one, then saved again.
// Built with -DORVELLA_FUZZ=ON under clang (see README).
#include "PluginProcessor.h"
#include "StatePersistence.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    static juce::ScopedJuceInitialiser_GUI runtime; // the parameter tree needs a message manager
    static OrvellaAudioProcessor processor;

    (void) readStateBlob (data, (int) size);
    processor.setStateInformation (data, (int) size);

    // Whatever was taken must make a state that loads again.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (! readStateBlob (saved.getData(), (int) saved.getSize()))
        __builtin_trap();
    return 0;
}
