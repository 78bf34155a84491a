#include "RenderTestSupport.h"
#include "render/CommandLine.h"
#include "render/FileIO.h"

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

void RenderTest::SetUp()
{
    // The process id keeps tests that run in parallel processes out of each other's folders.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("orvella-render-test-" + juce::String (getpid()), "", false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
}

void RenderTest::TearDown() { folder.deleteRecursively(); }

juce::StringArray RenderTest::strayFiles (const juce::StringArray& expected) const
{
    juce::StringArray stray;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        if (! expected.contains (entry.getFile().getRelativePathFrom (folder)))
            stray.add (entry.getFile().getRelativePathFrom (folder));
    return stray;
}

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
                     SampleFormat sampleFormat)
{
    auto& format = outputFormatFor (file, sampleFormat);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(),
                                sampleFormat == SampleFormat::float32 ? 32 : 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

AudioFileContents readAudioFile (const juce::File& file)
{
    AudioFileContents contents;
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats().createReaderFor (file));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return contents;
    }
    contents.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    return contents;
}

ProgramResult runRenderer (const std::vector<std::string>& arguments)
{
    juce::StringArray args;
    for (const auto& argument : arguments)
        args.add (juce::String::fromUTF8 (argument.c_str()));

    std::ostringstream out, err;
    Console console { out, err };
    ProgramResult result;
    result.exitCode = runCommandLine (args, console);
    result.out = out.str();
    result.err = err.str();
    return result;
}

namespace
{
std::string shellQuoted (const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return quoted + "'";
}

// A Debug build of the framework prints its version ("JUCE v7.0.5") on stderr as the program
// starts; it is no message of the renderer's.
std::string withoutDebugBanner (const std::string& err)
{
    if (err.rfind ("JUCE v", 0) != 0)
        return err;
    const auto end = err.find ('\n');
    return end == std::string::npos ? std::string() : err.substr (end + 1);
}
} // namespace

ProgramResult runRenderProgram (const std::vector<std::string>& arguments)
{
    // Names unique to this process and call: tests run in parallel processes, and a name that is
    // merely free when looked at could be taken by another test before the program writes it.
    static int calls = 0;
    const auto unique = juce::String (getpid()) + "-" + juce::String (++calls);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto outFile = scratch.getChildFile ("orvella-render-out-" + unique + ".txt");
    const auto errFile = scratch.getChildFile ("orvella-render-err-" + unique + ".txt");

    // A hang (the framework's XML reader once looped for ever on a crafted state) fails the test
    // instead of stalling the suite.
    std::string command = "timeout --signal=KILL 120 " + shellQuoted (ORVELLA_RENDER_PROGRAM);
    for (const auto& argument : arguments)
        command += " " + shellQuoted (argument);
    command += " > " + shellQuoted (pathOf (outFile)) + " 2> " + shellQuoted (pathOf (errFile)) + " < /dev/null";

    ProgramResult result;
    const int status = std::system (command.c_str());
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.out = outFile.loadFileAsString().toStdString();
    result.err = withoutDebugBanner (errFile.loadFileAsString().toStdString());
    outFile.deleteFile();
    errFile.deleteFile();
    return result;
}

std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }
