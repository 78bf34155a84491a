// MIDI input: note messages set the robot's target note, controller messages feed the learn slots.
#include "MidiLearnSlots.h"
#include "PluginProcessor.h"
#include "dsp/NoteFrequency.h"

#include <cmath>

static_assert (numMidiLearnSlots == numParameters, "one learn slot per parameter");

// Every event of the block is read in place from the buffer's bytes, so nothing is copied or
// allocated, whatever the event's length. Channels are not told apart.
void OrvellaAudioProcessor::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        if (event.numBytes < 3)
            continue;

        const juce::uint8* bytes = event.data;
        const int kind = bytes[0] & 0xf0;
        const int number = bytes[1];
        const int value = bytes[2];

        if (kind == 0x90 && value > 0)
        {
            // No note stack: the newest note-on always takes over.
            midiTargetNote = number;
            midiTargetFrequency = frequencyOfNote (number);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            // Note-off, or note-on with velocity 0; only the target note's release counts.
            if (number == midiTargetNote)
                midiTargetNote = -1;
        }
        else if (kind == 0xb0)
        {
            lastMidiCC.store (number);
            const float x = std::min ((float) value / 127.0f, 1.0f);

            // The value goes straight into the parameter's raw cell, which the frame reads next:
            // the parameter object, the host and the editor are not told.
            for (size_t slot = 0; slot < midiLearnSlots.size(); ++slot)
            {
                if (midiLearnCC[slot].load() != number)
                    continue;
                const auto& row = midiLearnSlots[slot];
                rawValues[(size_t) row.parameter]->store (row.scale * x + row.offset);
            }
        }
    }
}
