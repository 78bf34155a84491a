// Every bad input ends the program with one clear line on stderr and a non-zero exit status, and
// no output file, finished or not, is left behind.
#include "render/RenderError.h"
#include "RenderTestSupport.h"
#include "render/CommandLine.h"
#include "render/Renderer.h"
#include "support/ProcessorHarness.h"

namespace
{
// One row of the table below: the arguments, the exit status expected, and a fragment that the
// error line must contain.
struct ErrorCase
{
    const char* name;
    std::vector<std::string> arguments; // "@name" stands for the file of that name in the test folder
    int exitCode;
    const char* message; // a part of the error line
};

// Rows where the command line itself is wrong expect ExitStatus::usage; rows where a named file is
// missing, unreadable or unsuitable expect ExitStatus::failed. The test below writes stereo.wav,
// three.wav, garbage.wav, empty.wav and sub. The absent files and the folder nowhere are never
// created.
const std::vector<ErrorCase> errorCases {
    { "missing input", { "-o", "@out.wav", "@absent.wav" }, ExitStatus::failed, "cannot find '" },
    { "unreadable input",
      { "-o", "@out.wav", "@garbage.wav" },
      ExitStatus::failed,
      "garbage.wav': not a WAV, AIFF or FLAC file, or damaged" },
    { "empty input", { "-o", "@out.wav", "@empty.wav" }, ExitStatus::failed, "not a WAV, AIFF or FLAC file" },
    { "a folder as input", { "-o", "@out.wav", "@sub" }, ExitStatus::failed, "is a folder, not an audio file" },
    { "unknown parameter id",
      { "--set", "echoMixx=4", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::usage,
      "unknown parameter id 'echoMixx'" },
    { "out-of-range value",
      { "--set", "reverbDecay=13", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::usage,
      "reverbDecay=13: out of range (0.2 to 12 s)" },
    { "unknown choice",
      { "--set", "echoStereo=Mono", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::usage,
      "echoStereo=Mono: choose one of" },
    { "more than two channels",
      { "-o", "@out.wav", "@three.wav" },
      ExitStatus::failed,
      "three.wav' has 3 channels; only mono and stereo files can be rendered" },
    { "float FLAC",
      { "--format", "float", "-o", "@out.flac", "@stereo.wav" },
      ExitStatus::usage,
      "FLAC is written as 24-bit only; use .wav for float" },
    { "float AIFF",
      { "--format", "float", "-o", "@out.aiff", "@stereo.wav" },
      ExitStatus::usage,
      "AIFF is written as 24-bit only" },
    { "unknown sample format",
      { "--format", "16", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::usage,
      "--format takes 24 or float, not '16'" },
    { "unknown output type",
      { "-o", "@out.mp3", "@stereo.wav" },
      ExitStatus::usage,
      "the output name must end in .wav, .aif, .aiff or .flac" },
    { "output over its input", { "-o", "@stereo.wav", "@stereo.wav" }, ExitStatus::usage, "would overwrite its input" },
    { "output folder missing",
      { "-o", "@nowhere/out.wav", "@stereo.wav" },
      ExitStatus::failed,
      "nowhere/out.wav' does not exist" },
    { "-o with two inputs",
      { "-o", "@out.wav", "@stereo.wav", "@stereo.wav" },
      ExitStatus::usage,
      "-o takes one input file; use --out-dir DIR for 2 inputs" },
    { "no output", { "@stereo.wav" }, ExitStatus::usage, "say where the output goes" },
    { "no input", { "-o", "@out.wav" }, ExitStatus::usage, "no input file (see --help)" },
    { "missing state file",
      { "--state", "@absent.state", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::failed,
      "cannot find the state file" },
    { "audio as a state",
      { "--state", "@stereo.wav", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::failed,
      "stereo.wav' is not a saved Orvella state" },
    { "missing MIDI file",
      { "--midi", "@absent.mid", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::failed,
      "cannot find the MIDI file" },
    { "audio as MIDI",
      { "--midi", "@stereo.wav", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::failed,
      "not a standard MIDI file" },
    { "block of 0",
      { "--block", "0", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::usage,
      "--block takes a whole number of samples from 1 to 65536, not '0'" },
    { "fractional block", { "--block", "12.5", "-o", "@out.wav", "@stereo.wav" }, ExitStatus::usage, "--block takes" },
    { "negative tempo",
      { "--bpm", "-90", "-o", "@out.wav", "@stereo.wav" },
      ExitStatus::usage,
      "--bpm takes a tempo in beats per minute above 0, not '-90'" },
    { "option without value", { "-o", "@out.wav", "@stereo.wav", "--set" }, ExitStatus::usage, "--set needs a value" },
    { "unknown option", { "--wet", "-o", "@out.wav", "@stereo.wav" }, ExitStatus::usage, "unknown option '--wet'" },
};

// A leading '@' is replaced by the full path of that name inside folder. An empty argument reads
// the terminating null at index 0 and passes through unchanged.
std::vector<std::string> resolved (const std::vector<std::string>& arguments, const juce::File& folder)
{
    std::vector<std::string> result;
    for (const auto& argument : arguments)
        result.push_back (argument[0] == '@' ? pathOf (folder.getChildFile (argument.substr (1))) : argument);
    return result;
}

// Counts newline characters, so a one-line message without a final newline counts as 0.
int lineCount (const std::string& text) { return (int) std::count (text.begin(), text.end(), '\n'); }
} // namespace

TEST_F (RenderTest, EveryBadInputGivesOneErrorLineAnExitStatusAndNoOutput)
{
    // stereo.wav holds 0.1 s of two-channel sine at 44100 Hz; three.wav carries the same sine on
    // three channels for the channel-count case.
    writeAudioFile (file ("stereo.wav"), makeSine (440.0, 44100.0, 4410), 44100.0, SampleFormat::int24);
    writeAudioFile (file ("three.wav"), makeSine (440.0, 44100.0, 4410, 0.5f, 3), 44100.0, SampleFormat::int24);
    // garbage.wav starts like a RIFF file but holds only text; empty.wav has zero bytes and sub is
    // a folder.
    ASSERT_TRUE (file ("garbage.wav").replaceWithText ("RIFF, but nothing after it"));
    ASSERT_TRUE (file ("empty.wav").create().wasOk());
    ASSERT_TRUE (file ("sub").createDirectory().wasOk());
    // These are the names the test itself created, handed to strayFiles after each case.
    const juce::StringArray made { "stereo.wav", "three.wav", "garbage.wav", "empty.wav", "sub" };

    for (const auto& c : errorCases)
    {
        // The checks use EXPECT rather than ASSERT, so a failing case is reported under its name
        // and the loop goes on with the rest.
        SCOPED_TRACE (c.name);
        const auto result = runRenderProgram (resolved (c.arguments, folder));
        EXPECT_EQ (result.exitCode, c.exitCode);
        EXPECT_EQ (lineCount (result.err), 1) << result.err;
        // rfind from position 0 can only match at 0, so this checks that the line starts with the
        // prefix.
        EXPECT_EQ (result.err.rfind ("orvella-render: ", 0), 0u) << result.err;
        // Only a fragment is matched, so the wording around it may change.
        EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
        EXPECT_TRUE (result.out.empty()) << result.out;
        EXPECT_EQ (strayFiles (made), juce::StringArray()) << strayFiles (made).joinIntoString (", ");
    }
}

TEST_F (RenderTest, HelpAndTheParameterListGoToStandardOutput)
{
    const auto help = runRenderProgram ({ "--help" });
    EXPECT_EQ (help.exitCode, ExitStatus::done);
    EXPECT_NE (help.out.find ("--out-dir DIR"), std::string::npos);
    EXPECT_TRUE (help.err.empty());

    const auto list = runRenderer ({ "--list-parameters" });
    EXPECT_EQ (list.exitCode, ExitStatus::done);
    // The output has one line per parameter, so the expected count follows numParameters.
    EXPECT_EQ (lineCount (list.out), numParameters);
    // The padding after reverbType is matched exactly, so a change in column width breaks this
    // check.
    EXPECT_NE (list.out.find ("reverbType                    \"Room\", \"Plate\", \"Hall\", default \"Plate\""),
               std::string::npos)
        << list.out;
}

TEST_F (RenderTest, ABadFileInABatchFailsAloneAndTheOthersAreRendered)
{
    // a.wav is mono at 44100 Hz, c.flac is stereo noise at 48000 Hz and b.wav is text, so the
    // batch has one bad file between two good ones.
    writeAudioFile (file ("a.wav"), makeSine (440.0, 44100.0, 2205, 0.5f, 1), 44100.0, SampleFormat::int24);
    writeAudioFile (file ("c.flac"), makeNoise (2205, 3), 48000.0, SampleFormat::int24);
    ASSERT_TRUE (file ("b.wav").replaceWithText ("not audio"));

    const auto result = runRenderProgram ({ "--out-dir", pathOf (file ("out")), pathOf (file ("a.wav")),
                                            pathOf (file ("b.wav")), pathOf (file ("c.flac")) });
    // The whole run reports failed even though two files are rendered. The checks below compare
    // c.flac's rate and a.wav's channel count with their inputs.
    EXPECT_EQ (result.exitCode, ExitStatus::failed);
    EXPECT_EQ (lineCount (result.err), 1) << result.err;
    EXPECT_NE (result.err.find ("b.wav"), std::string::npos);
    EXPECT_EQ (lineCount (result.out), 2) << result.out; // one summary per rendered file
    EXPECT_EQ (strayFiles ({ "a.wav", "b.wav", "c.flac", "out", "out/a.wav", "out/c.flac" }), juce::StringArray());
    EXPECT_EQ (readAudioFile (file ("out/c.flac")).sampleRate, 48000.0);
    EXPECT_EQ (readAudioFile (file ("out/a.wav")).buffer.getNumChannels(), 1);
}

TEST_F (RenderTest, TwoInputsThatWouldShareAnOutputNameAreRefused)
{
    ASSERT_TRUE (file ("x").createDirectory().wasOk());
    writeAudioFile (file ("a.wav"), makeSine (440.0, 44100.0, 441), 44100.0, SampleFormat::int24);
    writeAudioFile (file ("x/a.wav"), makeSine (440.0, 44100.0, 441), 44100.0, SampleFormat::int24);
    // a.wav and x/a.wav share a file name, so both would go to out/a.wav.
    const auto result =
        runRenderer ({ "-d", pathOf (file ("out")), pathOf (file ("a.wav")), pathOf (file ("x/a.wav")) });
    EXPECT_EQ (result.exitCode, ExitStatus::usage);
    EXPECT_NE (result.err.find ("two inputs would both be written to"), std::string::npos) << result.err;
    // The out folder is not created when the batch is refused.
    EXPECT_FALSE (file ("out").exists());
}

// A render stopped half-way (Ctrl-C) removes its temporary file and leaves an older output as it was.
TEST_F (RenderTest, AnInterruptedRenderLeavesNoHalfWrittenOutput)
{
    writeAudioFile (file ("in.wav"), makeNoise (44100, 5), 44100.0, SampleFormat::int24);
    ASSERT_TRUE (file ("out.wav").replaceWithText ("an older render"));

    RenderSettings settings;
    settings.blockSize = 64;
    int blocks = 0;
    // blocks runs from 1 to 10, and the 10th call returns false. At 64 samples per block the 44100
    // samples would take 690 blocks, so the stop comes well before the end.
    const auto stopAfterTenBlocks = [&blocks] (const RenderSummary&) { return ++blocks < 10; };
    EXPECT_THROW (renderFile ({ file ("in.wav"), file ("out.wav") }, settings, stopAfterTenBlocks), InterruptedError);

    EXPECT_EQ (blocks, 10);
    // The older file keeps its contents.
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an older render");
    EXPECT_EQ (strayFiles ({ "in.wav", "out.wav" }), juce::StringArray());
}
