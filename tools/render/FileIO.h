#pragma once

// Files the renderer reads and writes: audio in, audio out under a temporary name, MIDI, state.
#include "Arguments.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A path from the command line, relative to the working folder unless absolute.
juce::File resolvePath (const juce::String& path);

// The formats the renderer reads (WAV, AIFF, FLAC and whatever else JUCE's basic set holds).
juce::AudioFormatManager& audioFormats();

// Opens a mono or stereo audio file. Throws RenderError naming the file and the reason.
std::unique_ptr<juce::AudioFormatReader> openAudioInput (const juce::File& file);

// The format for an output file's extension, checked against the sample format. Throws UsageError.
juce::AudioFormat& outputFormatFor (const juce::File& file, SampleFormat sampleFormat);

// An audio file written under a hidden temporary name next to its target. Only commit() puts it
// in place, by renaming; when the object goes away uncommitted the temporary is removed.
class AudioOutputFile
{
public:
    AudioOutputFile (const juce::File& target, SampleFormat sampleFormat, double sampleRate, int numChannels);
    ~AudioOutputFile();

    void write (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void commit();

    const juce::File& temporaryFile() const noexcept { return temporary.getFile(); }

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 samplesWritten = 0;
    int numChannels;
};

// The events of every track of a standard MIDI file, timestamps in seconds, meta events left out.
// Throws RenderError.
juce::MidiMessageSequence readMidiFile (const juce::File& file);

// The events placed at their sample positions for a sample rate; time taken grows linearly with
// the number of events.
juce::MidiBuffer placeMidiEvents (const juce::MidiMessageSequence& events, double sampleRate);

// Appends an event at a position no earlier than the buffer's last one, in constant time.
void appendMidiEvent (juce::MidiBuffer& buffer, const juce::uint8* data, int size, int samplePosition);

// Whether two paths name one file: the same device and inode when both exist, else the same
// canonical path (symlinks resolved).
bool isSameFile (const juce::File& a, const juce::File& b);
juce::String canonicalPath (const juce::File& file);

// An existing regular file without write permission. Throws RenderError for one unless force.
bool isWriteProtected (const juce::File& file);
void checkReplaceable (const juce::File& target, bool force);

// Writes the data under a temporary name and renames it into place. Throws RenderError, also for
// a write-protected target unless force.
void writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data, bool force = false);
