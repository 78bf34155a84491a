// Files a careless user or an attacker hands the renderer: state files the processor refuses or
// that would hang or crash the framework's reader, audio headers that declare more than the file
// holds or an absurd rate, an output that is the input through a link, a write-protected output,
// range ends written as text, a flood of MIDI events and non-finite samples.
#include "RenderTestSupport.h"
#include "render/CommandLine.h"
#include "render/FileIO.h"
#include "render/ParameterSettings.h"
#include "render/RenderError.h"
#include "support/ProcessorHarness.h"

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Counts newline characters, so exactly one newline-terminated line gives 1.
int lineCount (const std::string& text) { return (int) std::count (text.begin(), text.end(), '\n'); }

// Lays out a state blob in order: a 4-byte marker written big-endian, the text length written by
// writeInt in little-endian order, the text, then a zero byte that the length does not count.
juce::MemoryBlock stateBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeIntBigEndian (0x56433221); // "VC2!"
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string repeated (const std::string& part, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += part;
    return result;
}

// EXPECT is used rather than ASSERT because ASSERT only works in functions returning void; a
// failed read is recorded and the test goes on.
juce::MemoryBlock loadFile (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data));
    return data;
}

// The offset of the first occurrence of a four-character tag, or -1.
int findTag (const juce::MemoryBlock& data, const char* tag)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    // i + 4 <= size keeps the compare inside the block; a block shorter than 4 bytes gives -1.
    for (size_t i = 0; i + 4 <= data.getSize(); ++i)
        if (std::equal (tag, tag + 4, bytes + i))
            return (int) i;
    return -1;
}

void putLittleEndian32 (juce::MemoryBlock& data, int offset, juce::uint32 value)
{
    for (int b = 0; b < 4; ++b)
        data[offset + b] = (char) ((value >> (8 * b)) & 0xffu);
}

// Checks the status, one line that starts with the program prefix and holds message, and nothing
// on stdout.
void expectOneErrorLine (const ProgramResult& result, int exitCode, const std::string& message)
{
    EXPECT_EQ (result.exitCode, exitCode);
    EXPECT_EQ (lineCount (result.err), 1) << result.err;
    EXPECT_EQ (result.err.rfind ("orvella-render: ", 0), 0u) << result.err;
    EXPECT_NE (result.err.find (message), std::string::npos) << result.err;
    EXPECT_TRUE (result.out.empty()) << result.out;
}
} // namespace

TEST_F (RenderTest, StateFilesGoThroughTheProcessorsGuardsAndARefusalIsAnError)
{
    writeAudioFile (file ("in.wav"), makeSine (440.0, 44100.0, 441), 44100.0, SampleFormat::int24);
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string param = "<PARAM id=\"echoMix\" value=\"45\"/>";
    struct Case
    {
        const char* name;
        juce::MemoryBlock contents; // empty: the path below is used as it is
        std::string path;
        const char* message;
    };
    // Each case adds one item, named by the case, to a header and a parameter that load on their
    // own. The deep-nesting case opens 30000 elements.
    const Case cases[] {
        { "deep nesting",
          stateBlob (header + "<PARAMETERS>" + repeated ("<a>", 30000) + repeated ("</a>", 30000) + "</PARAMETERS>"),
          {},
          "is not a saved Orvella state" },
        { "processing instruction followed by text",
          stateBlob (header + "<PARAMETERS>" + param + "<?pi?>text</PARAMETERS>"),
          {},
          "is not a saved Orvella state" },
        { "a document type",
          stateBlob (header + "<!DOCTYPE PARAMETERS><PARAMETERS>" + param + "</PARAMETERS>"),
          {},
          "is not a saved Orvella state" },
        { "text over the size limit",
          stateBlob (header + "<PARAMETERS>" + param + "<!--" + std::string (300000, 'x') + "--></PARAMETERS>"),
          {},
          "is too large for a saved Orvella state" },
        { "an endless device", {}, "/dev/zero", "is too large for a saved Orvella state" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto path = c.path;
        // Cases with contents write them to bad.state, replacing the previous case's file.
        // /dev/zero is passed as it is and never reaches an end.
        if (path.empty())
        {
            ASSERT_TRUE (file ("bad.state").replaceWithData (c.contents.getData(), c.contents.getSize()));
            path = pathOf (file ("bad.state"));
        }
        const auto result =
            runRenderProgram ({ "--state", path, "-o", pathOf (file ("out.wav")), pathOf (file ("in.wav")) });
        expectOneErrorLine (result, ExitStatus::failed, c.message);
        // A refused state leaves no output file.
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // The same text without the fault loads.
    const auto good = stateBlob (header + "<PARAMETERS>" + param + "</PARAMETERS>");
    ASSERT_TRUE (file ("good.state").replaceWithData (good.getData(), good.getSize()));
    // The same header and parameter load without the additions, so the refusals above come from
    // those additions.
    EXPECT_NO_THROW (readStateFile (file ("good.state")));
}

TEST_F (RenderTest, DamagedAudioHeadersAreErrorsThatNameTheFile)
{
    const auto tone = makeSine (440.0, 44100.0, 44100, 0.5f);
    writeAudioFile (file ("good.wav"), tone, 44100.0, SampleFormat::int24);
    writeAudioFile (file ("good.aiff"), tone, 44100.0, SampleFormat::int24);
    writeAudioFile (file ("good.flac"), makeNoise (44100, 7), 44100.0, SampleFormat::int24);
    const auto wav = loadFile (file ("good.wav"));
    // These are the offsets of the data and fmt chunks in the good WAV. Both lie after the RIFF
    // header, hence the checks that they are above 0.
    const int dataAt = findTag (wav, "data");
    const int fmtAt = findTag (wav, "fmt ");
    ASSERT_GT (dataAt, 0);
    ASSERT_GT (fmtAt, 0);

    const auto truncated = [this] (const char* name, double fraction)
    {
        const auto whole = loadFile (file (name));
        // Keeps the leading fraction of the bytes: 0.6 keeps the first 60 %.
        return juce::MemoryBlock (whole.getData(), (size_t) ((double) whole.getSize() * fraction));
    };
    // libFLAC finds a stream after leading bytes of anything else, and the framework then opens it.
    const auto behindOtherBytes = [&] (juce::MemoryBlock stream)
    {
        juce::MemoryBlock data ("RF64", 4);
        data.append (stream.getData(), stream.getSize());
        return data;
    };
    const auto withDataSize = [&] (juce::uint32 size)
    {
        // Keeps the first 4096 bytes of the good WAV and overwrites the data chunk's size field,
        // the 4 bytes after its tag. 12000000 declares far more sound than the file then holds.
        auto data = juce::MemoryBlock (wav.getData(), 4096);
        putLittleEndian32 (data, dataAt + 4, size);
        return data;
    };
    const auto aiffWithSampleBits = [&] (juce::uint16 bits)
    {
        auto data = loadFile (file ("good.aiff"));
        const int commAt = findTag (data, "COMM");
        // The AIFF COMM chunk starts with a 4-byte tag, a 4-byte size, a 2-byte channel count and
        // a 4-byte frame count, so the big-endian sample size sits at offsets 14 and 15.
        static_cast<char*> (data.getData())[commAt + 14] = (char) (bits >> 8);
        static_cast<char*> (data.getData())[commAt + 15] = (char) (bits & 0xff);
        return data;
    };
    const auto withRate = [&] (juce::uint32 rate)
    {
        auto data = wav;
        // In the WAV fmt chunk, the tag, size, format and channel count take 12 bytes, so the
        // little-endian sample rate starts at fmtAt + 12. The byte rate is left as it was.
        putLittleEndian32 (data, fmtAt + 12, rate);
        return data;
    };
    const auto withHugeChunk = [&] (const char* tag)
    {
        // Keeps the header up to the data chunk, then adds a chunk of the given tag. Its size
        // field says 0x7fffffff bytes, but its body is the 4 bytes 'tiny' and the file ends there.
        auto data = juce::MemoryBlock (wav.getData(), (size_t) dataAt); // everything before the sound
        data.append (tag, 4);
        const juce::uint32 size = 0x7fffffffu;
        data.append (&size, 4);
        data.append ("tiny", 4);
        return data;
    };

    struct Case
    {
        const char* name;
        const char* fileName;
        juce::MemoryBlock contents;
        const char* message;
    };
    const Case cases[] {
        { "a 4 KB file declaring 12 MB of sound", "short.wav", withDataSize (12000000), "damaged" },
        { "a data size of 0xffffffff", "endless.wav", withDataSize (0xffffffffu), "damaged" },
        { "a truncated WAV", "cut.wav", truncated ("good.wav", 0.6), "damaged" },
        { "a truncated AIFF", "cut.aiff", truncated ("good.aiff", 0.6), "damaged" },
        { "an AIFF of 0-bit samples", "zero-bits.aiff", aiffWithSampleBits (0), "damaged" },
        { "a truncated FLAC", "cut.flac", truncated ("good.flac", 0.6), "damaged" },
        { "a truncated FLAC behind other bytes", "hidden.flac", behindOtherBytes (truncated ("good.flac", 0.6)),
          "damaged" },
        { "a 2 GB 'smpl' chunk in a tiny file", "smpl.wav", withHugeChunk ("smpl"), "damaged" },
        { "a 2 GB 'bext' chunk in a tiny file", "bext.wav", withHugeChunk ("bext"), "damaged" },
        { "178956971 Hz", "fast.wav", withRate (178956971u), "sample rate of 178956971 Hz is outside" },
        { "2^31 - 1 Hz", "faster.wav", withRate (0x7fffffffu), "sample rate of 2147483647 Hz is outside" },
        { "4000 Hz", "slow.wav", withRate (4000u), "sample rate of 4000 Hz is outside" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own file name, which the error line must then contain.
        ASSERT_TRUE (file (c.fileName).replaceWithData (c.contents.getData(), c.contents.getSize()));
        const auto result = runRenderProgram ({ "-o", pathOf (file ("out.wav")), pathOf (file (c.fileName)) });
        expectOneErrorLine (result, ExitStatus::failed, c.message);
        EXPECT_NE (result.err.find (c.fileName), std::string::npos) << result.err;
        EXPECT_FALSE (file ("out.wav").exists());
    }

    // The unedited files render, so each failure above comes from the edit rather than from the
    // format.
    for (const auto* name : { "good.wav", "good.aiff", "good.flac" })
        EXPECT_EQ (runRenderer ({ "-o", pathOf (file ("out.wav")), pathOf (file (name)) }).exitCode, ExitStatus::done)
            << name;
}

TEST_F (RenderTest, AnOutputThatIsTheInputThroughALinkIsRefused)
{
    writeAudioFile (file ("in.wav"), makeSine (440.0, 44100.0, 441), 44100.0, SampleFormat::int24);
    const auto original = loadFile (file ("in.wav"));
    // Sets up three routes to the same file: a symbolic link to the test folder, a symbolic link
    // to in.wav and a hard link to it. None of the three output paths equals the input path as
    // text, so comparing path strings alone would let all three through.
    ASSERT_EQ (symlink (pathOf (folder).c_str(), pathOf (file ("linked-folder")).c_str()), 0);
    ASSERT_EQ (symlink (pathOf (file ("in.wav")).c_str(), pathOf (file ("link.wav")).c_str()), 0);
    ASSERT_EQ (link (pathOf (file ("in.wav")).c_str(), pathOf (file ("hard.wav")).c_str()), 0);

    for (const auto* output : { "linked-folder/in.wav", "link.wav", "hard.wav" })
    {
        SCOPED_TRACE (output);
        const auto result = runRenderer ({ "-o", pathOf (file (output)), pathOf (file ("in.wav")) });
        EXPECT_EQ (result.exitCode, ExitStatus::usage);
        EXPECT_NE (result.err.find ("would overwrite its input"), std::string::npos) << result.err;
        // The input's bytes are unchanged after each refusal.
        EXPECT_EQ (loadFile (file ("in.wav")), original);
    }
}

TEST_F (RenderTest, AWriteProtectedOutputIsReplacedOnlyWithForce)
{
    writeAudioFile (file ("in.wav"), makeSine (440.0, 44100.0, 441), 44100.0, SampleFormat::int24);
    for (const auto* name : { "out.wav", "out.state" })
    {
        ASSERT_TRUE (file (name).replaceWithText ("an older file"));
        // 0444 makes the file read-only for owner, group and others.
        ASSERT_EQ (chmod (pathOf (file (name)).c_str(), 0444), 0);
    }

    const auto refused = runRenderProgram ({ "-o", pathOf (file ("out.wav")), pathOf (file ("in.wav")) });
    expectOneErrorLine (refused, ExitStatus::failed, "out.wav' is write-protected; -f (--force) replaces it");
    // --save-state runs without an input file, so the state path is checked on its own.
    const auto refusedState = runRenderProgram ({ "--save-state", pathOf (file ("out.state")) });
    expectOneErrorLine (refusedState, ExitStatus::failed, "out.state' is write-protected");
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an older file");
    EXPECT_EQ (file ("out.state").loadFileAsString(), "an older file");

    EXPECT_EQ (runRenderer ({ "-f", "-o", pathOf (file ("out.wav")), pathOf (file ("in.wav")) }).exitCode,
               ExitStatus::done);
    EXPECT_EQ (runRenderer ({ "--force", "--save-state", pathOf (file ("out.state")) }).exitCode, ExitStatus::done);
    // The output must hold at least the 441 input samples; the rendered length may be longer.
    EXPECT_EQ (readAudioFile (file ("out.wav")).buffer.getNumSamples() >= 441, true);
    EXPECT_NO_THROW (readStateFile (file ("out.state")));
}

TEST (RenderSettings, EveryRangeEndWrittenAsTextIsAccepted)
{
    // "0.2" is a little below the float 0.2f that is reverbDecay's minimum when compared as a double.
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        // Only continuous parameters have a numeric range end to write as text.
        if (! isContinuous (info.kind))
            continue;
        const auto id = juce::String (info.id.data(), info.id.size());
        for (const float end : { info.minimum, info.maximum })
        {
            // The end is written as juce::String prints the float, and parsing that text must give
            // back the same float.
            const auto text = id + "=" + juce::String (end);
            SCOPED_TRACE (text);
            // Nesting EXPECT_EQ inside EXPECT_NO_THROW records a throw as a failure for this end
            // and lets the loop go on.
            EXPECT_NO_THROW (EXPECT_EQ (parseAssignment (text).value, end));
        }
    }
    // 0.19 lies below reverbDecay's minimum, and 1e300 is beyond the largest float; both must be
    // refused with a UsageError.
    EXPECT_THROW (parseAssignment ("reverbDecay=0.19"), UsageError);
    EXPECT_THROW (parseAssignment ("reverbDecay=1e300"), UsageError);
}

TEST_F (RenderTest, ManyMidiEventsCostTimeInProportionToTheirNumber)
{
    // 100,000 note-ons on half a second of audio. Placing them one by one into the framework's
    // MIDI buffers costs time in the square of their number (minutes here); in proportion to it,
    // well under a second. A quadratic placement fails through the suite's time limit.
    writeAudioFile (file ("in.wav"), makeSine (440.0, 48000.0, 24000), 48000.0, SampleFormat::int24);
    juce::MidiMessageSequence notes;
    for (int i = 0; i < 100000; ++i)
        notes.addEvent (juce::MidiMessage::noteOn (1, 40 + i % 40, (juce::uint8) 100), i * 0.002); // ticks
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960); // 120 BPM: 1920 ticks per second, 200 ticks in 0.1 s
    midiFile.addTrack (notes);
    {
        juce::FileOutputStream stream (file ("many.mid"));
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    const auto result = runRenderer ({ "--midi", pathOf (file ("many.mid")), "--set", "robot=100", "-o",
                                       pathOf (file ("out.wav")), pathOf (file ("in.wav")) });
    EXPECT_EQ (result.exitCode, ExitStatus::done) << result.err;

    // The events are all there, in order, at their positions.
    const auto placed = placeMidiEvents (readMidiFile (file ("many.mid")), 48000.0);
    // last starts at -1, so a first event at position 0 passes the order check.
    int noteOns = 0, last = -1;
    for (const auto metadata : placed)
    {
        EXPECT_GE (metadata.samplePosition, last);
        last = metadata.samplePosition;
        noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;
    }
    // Every note-on is still present after placement; none is merged or dropped.
    EXPECT_EQ (noteOns, 100000);
}

TEST_F (RenderTest, NonFiniteInputSamplesAreReportedAndRenderedAsSilence)
{
    auto input = makeSine (440.0, 44100.0, 4410, 0.5f);
    input.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 200, std::numeric_limits<float>::infinity());
    // Puts a NaN in channel 0 at sample 100 and an infinity in channel 1 at sample 200. The file
    // is written as 32-bit float because 24-bit integers cannot hold either value.
    writeAudioFile (file ("in.wav"), input, 44100.0, SampleFormat::float32);

    const auto result =
        runRenderer ({ "--format", "float", "-o", pathOf (file ("out.wav")), pathOf (file ("in.wav")) });
    EXPECT_EQ (result.exitCode, ExitStatus::done) << result.err;
    // The sine's amplitude 0.5 is 20 log10 0.5, about -6.02 dB, printed as -6.0. The two bad
    // samples are counted and left out of the peak.
    EXPECT_NE (result.out.find ("peak in -6.0 dBFS (2 NaN or infinite samples, taken as silence)"), std::string::npos)
        << result.out;
    // No level in the summary reads -inf.
    EXPECT_EQ (result.out.find ("-inf"), std::string::npos) << result.out;
    EXPECT_TRUE (allFinite (readAudioFile (file ("out.wav")).buffer));
}
