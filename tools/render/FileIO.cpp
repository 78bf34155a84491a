/*
 * Every disk access of the renderer goes through here. openAudioInput checks the path, then the
 * file's contents, then the reader's channels and rate, before handing out a reader.
 * AudioOutputFile writes to a hidden temporary next to its target and renames it into place only
 * in commit, after reading the header back; writeFileAtomically saves other data by the same
 * temporary-and-rename route. MIDI is read into one time-ordered sequence, then placed into a
 * MidiBuffer by appending raw bytes. isSameFile and canonicalPath let the command line refuse
 * outputs that would overwrite inputs or each other.
 */
#include "FileIO.h"
#include "AudioFileCheck.h"
#include "RenderError.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace
{
std::string quoted (const juce::File& file) { return "'" + file.getFullPathName().toStdString() + "'"; }

// rename(2) replaces the target in one step, so a reader never sees a half-written file.
void moveIntoPlace (const juce::File& temporary, const juce::File& target)
{
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        throw RenderError ("cannot move the finished output into place as " + quoted (target));
}

// Both cases are caught here so the error names the real cause instead of a later failing open or
// rename.
void checkFolderOf (const juce::File& target)
{
    if (! target.getParentDirectory().isDirectory())
        throw RenderError ("the folder of " + quoted (target) + " does not exist");
    if (target.isDirectory())
        throw RenderError (quoted (target) + " is a folder");
}

// Rates of 1e15 and above are shown as text so llround never gets a value outside long long;
// 44100.4 prints as "44100".
std::string rateText (double rate)
{
    return rate < 1.0e15 ? std::to_string ((long long) std::llround (rate)) : "more than 10^15";
}

// Rounds half up: 0.25 s at 48000 Hz gives 12000.5, floored after adding 0.5 to 12000... plus one,
// 12001; negative times give negative positions, which placeMidiEvents drops.
juce::int64 toSamplePosition (double seconds, double sampleRate)
{
    return (juce::int64) std::floor (seconds * sampleRate + 0.5);
}
} // namespace

juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// A function-local static, built on the first call and shared by every reader and writer
// afterwards.
juce::AudioFormatManager& audioFormats()
{
    struct BasicFormats : juce::AudioFormatManager
    {
        BasicFormats() { registerBasicFormats(); }
    };
    static BasicFormats formats;
    return formats;
}

std::unique_ptr<juce::AudioFormatReader> openAudioInput (const juce::File& file)
{
    // Ordered from the most specific cause to the least, so the message tells a folder from a
    // missing file from a permission problem.
    if (file.isDirectory())
        throw RenderError (quoted (file) + " is a folder, not an audio file");
    if (! file.existsAsFile())
        throw RenderError ("cannot find " + quoted (file));
    if (! file.hasReadAccess())
        throw RenderError ("no permission to read " + quoted (file));

    // Runs before createReaderFor, so a damaged WAV or AIFF is refused before the reader sizes
    // anything from its header.
    checkAudioFileContents (file);
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (file));
    if (reader == nullptr)
        throw RenderError ("cannot read " + quoted (file) + ": not a WAV, AIFF or FLAC file, or damaged");
    // Matched by the reader's format name, not by the extension, so a FLAC stream is decoded in
    // full whatever the file is called.
    if (reader->getFormatName() == audioFormats().findFormatForFileExtension ("flac")->getFormatName())
        checkFlacStream (file);
    if (reader->numChannels == 0 || reader->lengthInSamples < 0)
        throw RenderError ("cannot read " + quoted (file) + ": its header is damaged");
    // Checked before anything is sized by the rate: the tail buffer holds 12 s of it.
    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        throw RenderError ("cannot render " + quoted (file) + ": its sample rate of " + rateText (reader->sampleRate) +
                           " Hz is outside the 8000 to 768000 Hz " + "the renderer takes (a damaged header?)");
    // Checked after the rate, so a file with a damaged header reports the rate rather than a
    // channel count.
    if (reader->numChannels > 2)
        throw RenderError (quoted (file) + " has " + std::to_string (reader->numChannels) +
                           " channels; only mono and stereo files can be rendered");
    return reader;
}

// Example: "out.AIFF" gives the AIFF format; float32 is refused for any format whose writer does
// not list 32 among its bit depths, and the message uses the first word of its name.
juce::AudioFormat& outputFormatFor (const juce::File& file, SampleFormat sampleFormat)
{
    const auto extension = file.getFileExtension().toLowerCase();
    juce::AudioFormat* format = nullptr;
    if (extension == ".wav")
        format = audioFormats().findFormatForFileExtension ("wav");
    else if (extension == ".aif" || extension == ".aiff")
        format = audioFormats().findFormatForFileExtension ("aiff");
    else if (extension == ".flac")
        format = audioFormats().findFormatForFileExtension ("flac");

    if (format == nullptr)
        throw UsageError ("cannot write " + quoted (file) + ": the output name must end in .wav, .aif, .aiff or .flac");
    if (sampleFormat == SampleFormat::float32 && ! format->getPossibleBitDepths().contains (32))
        throw UsageError ("cannot write " + quoted (file) + " as 32-bit float: " +
                          format->getFormatName().upToFirstOccurrenceOf (" ", false, false).toStdString() +
                          " is written as 24-bit only; use .wav for float");
    return *format;
}

// The format and the folder are checked before the temporary is opened; the TemporaryFile member
// only names the hidden file, and the stream creates it.
AudioOutputFile::AudioOutputFile (const juce::File& targetFile, SampleFormat sampleFormat, double sampleRate,
                                  int channels)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile), numChannels (channels)
{
    auto& format = outputFormatFor (target, sampleFormat);
    checkFolderOf (target);

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (! stream->openedOk())
        throw RenderError ("cannot write in the folder of " + quoted (target) + ": " +
                           stream->getStatus().getErrorMessage().toStdString());

    // 24 bits unless float32 was asked for.
    const int bits = sampleFormat == SampleFormat::float32 ? 32 : 24;
    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    if (writer == nullptr)
        throw RenderError ("cannot write " + quoted (target) + " as " + format.getFormatName().toStdString() + " at " +
                           std::to_string ((int) sampleRate) + " Hz");
    // Released only after the writer exists; when createWriterFor fails, the throw above unwinds
    // with the unique_ptr still holding the stream, which deletes it.
    stream.release(); // the writer owns it now
}

// After commit the temporary has been renamed away; otherwise TemporaryFile's destructor deletes
// the unfinished file once the writer has closed it.
AudioOutputFile::~AudioOutputFile()
{
    writer.reset(); // close the stream before the temporary file is removed
}

// An empty or negative count writes nothing and is not counted; samplesWritten is what commit
// checks the file against. After commit the writer is null, so a further write throws.
void AudioOutputFile::write (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (numSamples <= 0)
        return;
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, start, numSamples))
        throw RenderError ("writing " + quoted (target) + " failed (is the disk full?)");
    samplesWritten += numSamples;
}

// Must be called last: when the read-back length or channel count differs from what was written,
// it throws and the target is left as it was.
void AudioOutputFile::commit()
{
    writer.reset(); // writes the final header (FLAC finishes its stream only here)

    // Read the header back: a full disk can cut a file without any write reporting it.
    std::unique_ptr<juce::AudioFormatReader> check (audioFormats().createReaderFor (temporary.getFile()));
    if (check == nullptr || check->lengthInSamples != samplesWritten || (int) check->numChannels != numChannels)
        throw RenderError ("writing " + quoted (target) + " failed (is the disk full?)");
    check.reset();

    moveIntoPlace (temporary.getFile(), target);
}

// Ticks are converted to seconds while the tempo meta events are still in the tracks; the meta
// events are dropped only afterwards.
juce::MidiMessageSequence readMidiFile (const juce::File& file)
{
    if (! file.existsAsFile())
        throw RenderError ("cannot find the MIDI file " + quoted (file));

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        throw RenderError ("cannot read " + quoted (file) + ": not a standard MIDI file");
    midiFile.convertTimestampTicksToSeconds();

    // Sorted once, in time order and file order within a time, then appended: adding events one
    // by one to a sequence searches for each one's place.
    std::vector<const juce::MidiMessage*> messages;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        for (const auto* holder : *midiFile.getTrack (track))
            if (! holder->message.isMetaEvent())
                messages.push_back (&holder->message);
    // stable_sort keeps equal times in track order, then file order: at one instant, track 0's
    // events come before track 1's.
    std::stable_sort (messages.begin(), messages.end(),
                      [] (const auto* a, const auto* b) { return a->getTimeStamp() < b->getTimeStamp(); });

    juce::MidiMessageSequence events;
    for (const auto* message : messages)
        events.addEvent (*message); // at the end: nothing is later
    return events;
}

// The caller must keep positions from falling and size within 0 to 65535. Fields go in native byte
// order; a 3-byte event adds 4 + 2 + 3 = 9 bytes.
void appendMidiEvent (juce::MidiBuffer& buffer, const juce::uint8* data, int size, int samplePosition)
{
    // The buffer's own layout: the position, the size, the bytes. MidiBuffer::addEvent finds an
    // event's place by walking the buffer from its start, which makes n events cost n squared.
    const auto position = (juce::int32) samplePosition;
    const auto length = (juce::uint16) size;
    const auto* positionBytes = reinterpret_cast<const juce::uint8*> (&position);
    const auto* lengthBytes = reinterpret_cast<const juce::uint8*> (&length);
    buffer.data.addArray (positionBytes, (int) sizeof (position));
    buffer.data.addArray (lengthBytes, (int) sizeof (length));
    buffer.data.addArray (data, size);
}

// Events before zero, past the largest int position, empty or longer than 65535 bytes are skipped;
// a timestamp of 0.25 s at 48000 Hz lands at 12000 or 12001 by the rounding above.
juce::MidiBuffer placeMidiEvents (const juce::MidiMessageSequence& events, double sampleRate)
{
    juce::MidiBuffer placed;
    for (const auto* holder : events) // in time order, so the positions never fall
    {
        const auto position = toSamplePosition (holder->message.getTimeStamp(), sampleRate);
        const auto size = holder->message.getRawDataSize();
        if (position >= 0 && position <= std::numeric_limits<int>::max() && size > 0 && size <= 0xffff)
            appendMidiEvent (placed, holder->message.getRawData(), size, (int) position);
    }
    return placed;
}

// When either file is missing, as an output not written yet usually is, the comparison falls back
// to canonical paths.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    // The files themselves, so a symlinked folder, a symlink or a hard link is seen through.
    struct stat statA
    {
    }, statB {};
    if (stat (a.getFullPathName().toRawUTF8(), &statA) == 0 && stat (b.getFullPathName().toRawUTF8(), &statB) == 0)
        return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
    return canonicalPath (a) == canonicalPath (b);
}

// Example: with "link" a symlink to "/data", "link/new.wav" that does not exist yet gives
// "/data/new.wav"; the parent != file test stops at the root, and failing both, the path is
// returned as given.
juce::String canonicalPath (const juce::File& file)
{
    // A file that does not exist yet: its folder's real path and its name.
    char resolved[PATH_MAX];
    if (realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::String::fromUTF8 (resolved);
    const auto parent = file.getParentDirectory();
    if (parent != file && realpath (parent.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::String::fromUTF8 (resolved)).getChildFile (file.getFileName()).getFullPathName();
    return file.getFullPathName();
}

// lstat means a symlink is not a regular file and so never counts as protected; mode 0444 is
// protected even for root, and a file with write bits the user still cannot write counts too.
bool isWriteProtected (const juce::File& file)
{
    // The permission bits, not access(2): for root every file is writable, and cp still asks.
    struct stat info
    {
    };
    if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ! file.hasWriteAccess();
}

void checkReplaceable (const juce::File& target, bool force)
{
    if (! force && isWriteProtected (target))
        throw RenderError (quoted (target) + " is write-protected; -f (--force) replaces it");
}

// The temporary sits next to the target, so the rename stays on one file system, where rename(2)
// can work; a failed write leaves the temporary for its destructor to delete.
void writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data, bool force)
{
    checkFolderOf (target);
    checkReplaceable (target, force);
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()))
        throw RenderError ("cannot write " + quoted (target));
    moveIntoPlace (temporary.getFile(), target);
}
