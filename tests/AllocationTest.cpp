// processBlock must never touch the heap: every memory is allocated at construction.
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// Notes and controllers on every sample, with a few controllers bound to learn slots.
juce::MidiBuffer denseMidi (int numSamples)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < numSamples; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 40 + i % 40, (juce::uint8) (1 + i % 127)), i);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (i + 7) % 40), i);
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, i % 128, i % 128), i);
    }
    return midi;
}
} // namespace

TEST (AudioThread, ProcessBlockNeverAllocates)
{
    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const bool everyStageOn : { false, true })
            for (const int channels : { 1, 2 })
            {
                auto processor = makeProcessor (sampleRate, 512, channels);
                if (everyStageOn)
                    switchEveryStageOn (*processor);
                for (int slot = 0; slot < numParameters; slot += 5)
                    processor->midiLearnCC[(size_t) slot] = slot % 128;

                auto buffer = makeNoise (512, 11, 0.5f, channels);
                const auto midi = denseMidi (512);
                juce::MidiBuffer midiCopy (midi); // allocate outside the counted scope

                std::size_t allocations = 0, deallocations = 0;
                {
                    AllocationCounter counter;
                    for (int block = 0; block < 20; ++block)
                        processor->processBlock (buffer, midiCopy);
                    allocations = counter.allocations();
                    deallocations = counter.deallocations();
                }
                EXPECT_EQ (allocations, 0u) << sampleRate << " Hz, every stage on: " << everyStageOn;
                EXPECT_EQ (deallocations, 0u);
            }
}

TEST (AudioThread, AllocationCounterSeesAnAllocation)
{
    std::size_t allocations = 0, deallocations = 0;
    {
        AllocationCounter counter;
        // Called directly, so the compiler may not elide the pair as it may a new-expression.
        void* p = ::operator new (sizeof (int));
        ::operator delete (p);
        void* volatile block = std::malloc (64); // volatile: the pair may not be elided
        std::free (block);
        allocations = counter.allocations();
        deallocations = counter.deallocations();
    }
    // Under AddressSanitizer the sanitizer keeps the malloc family; operator new is still counted.
    EXPECT_EQ (allocations, AllocationCounter::countsTheMallocFamily ? 2u : 1u);
    EXPECT_EQ (deallocations, AllocationCounter::countsTheMallocFamily ? 2u : 1u);
}
