// Note target and controller learn, driven through processBlock with real MIDI buffers.
#include "MidiLearnSlots.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

struct MidiTag;
template <>
struct ProcessorInspector<MidiTag>
{
    static int keyIndex (const OrvellaAudioProcessor& p) { return p.block.keyIndex; }
    static int echoStyle (const OrvellaAudioProcessor& p) { return p.block.echoStyle; }
    static float switchTarget (const OrvellaAudioProcessor& p, Param::Index i) { return p.smoothedTarget[(size_t) i]; }
};
using Inspect = ProcessorInspector<MidiTag>;

namespace
{
constexpr int blockSize = 64;

// One block of silence carrying the given events, all at sample 0 in the given order.
void processEvents (OrvellaAudioProcessor& processor, const std::vector<juce::MidiMessage>& events)
{
    juce::MidiBuffer midi;
    for (const auto& event : events)
        midi.addEvent (event, 0);
    auto buffer = makeConstant (0.0f, blockSize);
    processor.processBlock (buffer, midi);
}

juce::MidiMessage noteOn (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage (0x90 | (channel - 1), note, velocity);
}

juce::MidiMessage noteOff (int note, int channel = 1) { return juce::MidiMessage (0x80 | (channel - 1), note, 0); }

juce::MidiMessage controller (int number, int value, int channel = 1)
{
    return juce::MidiMessage (0xb0 | (channel - 1), number, value);
}

int slotOf (Param::Index parameter)
{
    for (size_t slot = 0; slot < midiLearnSlots.size(); ++slot)
        if (midiLearnSlots[slot].parameter == parameter)
            return (int) slot;
    return -1;
}

std::array<float, numParameters> allValues (OrvellaAudioProcessor& processor)
{
    std::array<float, numParameters> values {};
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = getParameter (processor, (Param::Index) i);
    return values;
}

// 440 * 2^((n - 69) / 12) in double precision.
double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace

TEST (MidiInput, NoteMessagesSetAndClearTheTargetWithoutANoteStack)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> events;
        int targetNote;
        double targetFrequency;
    };
    const Case cases[] = {
        { "A4 gives 440 Hz", { noteOn (69) }, 69, 440.0 },
        { "middle C", { noteOn (60) }, 60, 261.6256 },
        { "releasing the newest of two held notes leaves no target",
          { noteOn (60), noteOn (64), noteOff (64) },
          -1,
          noteFrequency (64) },
        { "releasing the older note keeps the newer target",
          { noteOn (60), noteOn (64), noteOff (60) },
          64,
          noteFrequency (64) },
        { "velocity 0 is a note-off", { noteOn (60), noteOn (60, 0) }, -1, 261.6256 },
        { "velocity 0 of another note changes nothing", { noteOn (60), noteOn (62, 0) }, 60, 261.6256 },
        { "every channel alike", { noteOn (67, 90, 5), noteOff (67, 12) }, -1, noteFrequency (67) },
        { "lowest note", { noteOn (0) }, 0, noteFrequency (0) },
        { "highest note", { noteOn (127) }, 127, noteFrequency (127) },
        { "poly aftertouch is not a note",
          { noteOn (60), juce::MidiMessage (0xa0, 60, 0), juce::MidiMessage (0xa0, 64, 90) },
          60,
          261.6256 },
        { "pitch bend, program change and channel pressure are ignored",
          { noteOn (60), juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::programChange (1, 3),
            juce::MidiMessage::channelPressureChange (1, 0) },
          60,
          261.6256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = makeProcessor();
        processEvents (*processor, c.events);
        EXPECT_EQ (processor->midiTargetNote, c.targetNote);
        // Single-precision exp2 and product: within 3e-7 relative (2.5 float steps); the printed
        // reference 261.6256 is rounded to 5e-5 Hz.
        EXPECT_NEAR (processor->midiTargetFrequency, c.targetFrequency, 3e-7 * c.targetFrequency + 5e-5);
    }
}

TEST (MidiInput, EventsAcrossBlocksAndPrepareKeepTheFrequency)
{
    auto processor = makeProcessor();
    processEvents (*processor, { noteOn (60) });
    processEvents (*processor, { noteOn (64) });
    processEvents (*processor, { noteOff (60) });
    EXPECT_EQ (processor->midiTargetNote, 64);

    processor->midiLearnCC[3] = 9;
    processEvents (*processor, { controller (21, 5) });
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->midiTargetNote, -1);
    EXPECT_NEAR (processor->midiTargetFrequency, noteFrequency (64), 1e-4);
    EXPECT_EQ (processor->lastMidiCC.load(), 21);
    EXPECT_EQ (processor->midiLearnCC[3].load(), 9);
}

// Each slot's line runs from the parameter's minimum at controller 0 to its maximum at 127,
// and every parameter has exactly one slot.
TEST (MidiInput, LearnSlotsCoverEveryParameterOnceOverItsWholeRange)
{
    std::array<int, numParameters> uses {};
    for (const auto& slot : midiLearnSlots)
    {
        const auto& info = parameterTable[(size_t) slot.parameter];
        SCOPED_TRACE (std::string (info.id));
        ++uses[(size_t) slot.parameter];
        EXPECT_FLOAT_EQ (slot.offset, info.minimum);
        EXPECT_FLOAT_EQ (slot.scale + slot.offset, info.maximum);
    }
    for (int count : uses)
        EXPECT_EQ (count, 1);

    EXPECT_EQ (midiLearnSlots[0].parameter, Param::pitch);
    EXPECT_EQ (midiLearnSlots[21].parameter, Param::outputGain);
    EXPECT_EQ (midiLearnSlots[42].parameter, Param::pitchCorrectOn);
    EXPECT_EQ (midiLearnSlots[57].parameter, Param::deEsserListen);
}

TEST (MidiInput, ControllersWriteTheScaledValueIntoTheBoundParameter)
{
    struct Case
    {
        Param::Index parameter;
        int value;
        float expected;
    };
    // Expected values are scale * value / 127 + offset worked out by hand; float rounding of the
    // product and sum stays below 1e-5 relative, so the tolerance is 2e-5 of the range's span.
    const Case cases[] = {
        { Param::pitch, 127, 24.0f }, // bipolar, slot 0
        { Param::pitch, 0, -24.0f },
        { Param::pitch, 64, 0.188976f },            // 48 * 64/127 - 24
        { Param::pitch, 255, 24.0f },               // a malformed data byte: x is limited to 1
        { Param::pitchCorrectAmount, 127, 100.0f }, // percent
        { Param::pitchCorrectAmount, 64, 50.3937f },
        { Param::echoTime, 0, 0.01f },      // time
        { Param::echoTime, 64, 1.012835f }, // 1.99 * 64/127 + 0.01
        { Param::echoTime, 127, 2.0f },
        { Param::echoHighCut, 0, 1000.0f },       // frequency
        { Param::echoHighCut, 32, 5787.402f },    // 19000 * 32/127 + 1000
        { Param::vocalCompThreshold, 127, 0.0f }, // decibels below zero
        { Param::vocalCompThreshold, 0, -48.0f },
        { Param::vocalCompRatio, 64, 6.543307f }, // 11 * 64/127 + 1
        { Param::pitchCorrectOn, 64, 0.503937f }, // switch: the unrounded x
        { Param::pitchCorrectOn, 63, 0.496063f },
        { Param::echoStyle, 126, 5.952756f }, // choice: 6x, unrounded
        { Param::echoStyle, 127, 6.0f },
        { Param::pitchCorrectKey, 127, 12.0f },
        { Param::pitchCorrectKey, 5, 0.472441f },
        { Param::reverbType, 64, 1.007874f },
    };

    for (const auto& c : cases)
    {
        const auto& info = parameterTable[(size_t) c.parameter];
        SCOPED_TRACE (std::string (info.id) + " value " + std::to_string (c.value));
        auto processor = makeProcessor();
        processor->midiLearnCC[(size_t) slotOf (c.parameter)] = 74;
        processEvents (*processor, { controller (74, c.value) });
        EXPECT_NEAR (getParameter (*processor, c.parameter), c.expected, 2e-5f * (info.maximum - info.minimum));
    }
}

// The value written by a controller is what the frame reads in the same block.
TEST (MidiInput, SwitchesAndChoicesTakeTheirStateFromTheUnroundedValue)
{
    struct Case
    {
        Param::Index parameter;
        int value;
        int state;
    };
    const Case cases[] = {
        { Param::pitchCorrectOn, 64, 1 }, { Param::pitchCorrectOn, 63, 0 },
        { Param::echoStyle, 126, 5 },     { Param::echoStyle, 127, 6 },
        { Param::echoStyle, 0, 0 },       { Param::pitchCorrectKey, 127, 12 },
        { Param::pitchCorrectKey, 0, 0 }, { Param::pitchCorrectKey, 5, 0 },
        { Param::pitchCorrectKey, 6, 1 }, // 12 * 6/127 = 0.567 rounds up
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (parameterTable[(size_t) c.parameter].id) + " value " + std::to_string (c.value));
        auto processor = makeProcessor();
        processor->midiLearnCC[(size_t) slotOf (c.parameter)] = 1;
        processEvents (*processor, { controller (1, c.value) });

        int state = -1;
        if (c.parameter == Param::pitchCorrectOn)
            state = (int) Inspect::switchTarget (*processor, c.parameter);
        else if (c.parameter == Param::echoStyle)
            state = Inspect::echoStyle (*processor);
        else
            state = Inspect::keyIndex (*processor);
        EXPECT_EQ (state, c.state);
    }
}

TEST (MidiInput, OneControllerDrivesEverySlotBoundToIt)
{
    auto processor = makeProcessor();
    for (auto parameter : { Param::pitch, Param::outputGain, Param::reverbOn, Param::deEsserFreq })
        processor->midiLearnCC[(size_t) slotOf (parameter)] = 20;
    processor->midiLearnCC[(size_t) slotOf (Param::drive)] = 21;

    processEvents (*processor, { controller (20, 0, 3) });
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::pitch), -24.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::outputGain), -24.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::reverbOn), 0.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::deEsserFreq), 2500.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 0.0f); // default, its controller did not move
    EXPECT_EQ (processor->lastMidiCC.load(), 20);
}

TEST (MidiInput, UnboundControllerOnlySetsTheLastControllerNumber)
{
    auto processor = makeProcessor();
    processor->midiLearnCC[(size_t) slotOf (Param::drive)] = 11;
    const auto before = allValues (*processor);

    processEvents (*processor, { controller (12, 127), controller (99, 0, 16) });
    EXPECT_EQ (processor->lastMidiCC.load(), 99);
    EXPECT_EQ (allValues (*processor), before);

    // The editor takes the number with an exchange; the next controller message sets it again.
    EXPECT_EQ (processor->lastMidiCC.exchange (-1), 99);
    processEvents (*processor, { noteOn (60) });
    EXPECT_EQ (processor->lastMidiCC.load(), -1);
    processEvents (*processor, { controller (0, 3) });
    EXPECT_EQ (processor->lastMidiCC.load(), 0);
}

TEST (MidiInput, LearnedValueBypassesTheParameterObjectAndTheSavedState)
{
    struct CountingListener : juce::AudioProcessorParameter::Listener, juce::AudioProcessorListener
    {
        void parameterValueChanged (int, float) override { ++parameterCalls; }
        void parameterGestureChanged (int, bool) override {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++hostCalls; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int parameterCalls = 0, hostCalls = 0;
    };

    auto processor = makeProcessor();
    setParameter (*processor, Param::drive, 25.0f);
    juce::MemoryBlock savedBefore;
    processor->getStateInformation (savedBefore); // the tree holds the host's value from here on

    auto& drive = parameterObject (*processor, Param::drive);
    const float normalisedBefore = drive.getValue();
    CountingListener listener;
    drive.addListener (&listener);
    processor->addListener (&listener);

    processor->midiLearnCC[(size_t) slotOf (Param::drive)] = 7;
    processEvents (*processor, { controller (7, 127) });

    EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 100.0f);
    EXPECT_EQ (listener.parameterCalls, 0);
    EXPECT_EQ (listener.hostCalls, 0);
    EXPECT_EQ (drive.getValue(), normalisedBefore);

    juce::MemoryBlock savedAfter;
    processor->getStateInformation (savedAfter);
    EXPECT_EQ (savedAfter, savedBefore);

    drive.removeListener (&listener);
    processor->removeListener (&listener);

    // The next change from the host takes the cell back.
    setParameter (*processor, Param::drive, 25.0f);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::drive), 25.0f);
}

// The frame reads the parameters after the block's MIDI, so a learned output gain already
// moves the output of the block that carries the controller.
TEST (MidiInput, LearnedValueActsInTheSameBlock)
{
    constexpr double sampleRate = 48000.0;
    constexpr int numSamples = 9600; // 200 ms: the 20 ms smoothing has settled to e^-9.5 of the step
    const auto input = makeNoise (numSamples, 5, 0.5f);

    auto makeQuiet = [&]
    {
        auto processor = makeProcessor (sampleRate, numSamples);
        switchEffectsOff (*processor);
        processor->prepareToPlay (sampleRate, numSamples);
        processor->midiLearnCC[(size_t) slotOf (Param::outputGain)] = 7;
        return processor;
    };

    auto reference = makeQuiet();
    auto learned = makeQuiet();
    juce::MidiBuffer controllerAtTheEnd;
    controllerAtTheEnd.addEvent (controller (7, 0), numSamples - 1); // the position inside the block is not used

    const auto plain = render (*reference, input, numSamples);
    const auto quieter = render (*learned, input, controllerAtTheEnd, numSamples);

    EXPECT_LT (std::abs (quieter.getSample (0, 0)), std::abs (plain.getSample (0, 0)));
    // The output stage is linear, so once settled the level ratio is the gain: -24 dB = 0.0631.
    // Residual smoothing (7.5e-5 of the step) and float rounding keep it within 0.5 %.
    const int tail = numSamples - 960;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (rmsOf (quieter, ch, tail) / rmsOf (plain, ch, tail), std::pow (10.0f, -24.0f / 20.0f),
                     0.0631f * 0.005f);
}

// Events are read in place: a long system-exclusive message, which a juce::MidiMessage copy
// would put on the heap, costs no allocation, and it does not disturb the messages around it.
TEST (MidiInput, LongEventsAreReadInPlaceWithoutAllocation)
{
    auto processor = makeProcessor();
    processor->midiLearnCC[(size_t) slotOf (Param::robot)] = 30;

    std::vector<juce::uint8> sysex (200, 0x11);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (72), 0);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 1);
    midi.addEvent (controller (30, 127), 2);
    auto buffer = makeConstant (0.0f, blockSize);

    std::size_t allocations = 0;
    {
        AllocationCounter counter; // counts operator new and the malloc family alike
        processor->processBlock (buffer, midi);
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (processor->midiTargetNote, 72);
    EXPECT_FLOAT_EQ (getParameter (*processor, Param::robot), 100.0f);
}
