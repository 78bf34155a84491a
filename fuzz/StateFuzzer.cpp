// libFuzzer target: any bytes as a saved state, loaded the way a host loads one, then saved again.
// Built with -DORVELLA_FUZZ=ON under clang (see README).
#include "PluginProcessor.h"
#include "StatePersistence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
juce::ScopedJuceInitialiser_GUI* runtime = nullptr; // the parameter tree needs a message manager
OrvellaAudioProcessor* processor = nullptr;

// Registered after the framework's own statics exist, so it runs before they are destroyed: a
// function-local static initialiser would shut the framework down after them.
void tearDown()
{
    delete processor;
    delete runtime;
}
} // namespace

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    runtime = new juce::ScopedJuceInitialiser_GUI();
    processor = new OrvellaAudioProcessor();
    std::atexit (tearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    (void) readStateBlob (data, (int) size);
    processor->setStateInformation (data, (int) size);

    // Whatever was taken must make a state that loads again.
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    if (! readStateBlob (saved.getData(), (int) saved.getSize()))
        __builtin_trap();
    return 0;
}
