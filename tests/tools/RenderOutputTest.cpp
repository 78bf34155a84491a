// The renderer's output is the processor's output: a file rendered by the tool equals the same
// samples run through processBlock directly with the same settings, and the tail ends where the
// tail rule says.
#include "RenderTestSupport.h"
#include "render/FileIO.h"
#include "render/Renderer.h"
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cmath>
#include <cstdlib>

namespace
{
using Settings = std::vector<std::pair<Param::Index, float>>;

// Which input a case writes. makeSignal turns it into 0.2 s of audio at the case's rate and
// channel count.
enum class Signal
{
    sine,
    noiseBurst,
    silence
};

// How a case's settings reach the renderer. renderDirectly always applies them with setParameter,
// so a route that drops or changes a value shows up as a mismatch in the output.
enum class SettingsRoute
{
    commandLine, // --set id=value
    stateFile    // --state with a blob the processor saved
};

// One row of the output table. blockSize becomes --block and is also the block size of the direct
// run. An empty bpm means no --bpm and no play head in renderDirectly. withMidi adds the same
// events to both runs.
struct OutputCase
{
    const char* name;
    Signal signal;
    double sampleRate;
    int channels;
    const char* inputName; // the extension picks the format
    SampleFormat inputFormat;
    const char* outputName;
    SampleFormat outputFormat;
    int blockSize;
    Settings settings;
    SettingsRoute route;
    std::optional<double> bpm;
    bool withMidi;
};

// Turns the echo and reverb switches off.
Settings dry() { return { { Param::echoOn, 0.0f }, { Param::reverbOn, 0.0f } }; }

// With the gains moved too, so a setting that does not arrive shows in every sample.
Settings everyStageOn()
{
    // Both gains come first, followed by every single-stage setting appended in turn.
    Settings all { { Param::inputGain, 3.5f }, { Param::outputGain, -7.0f } };
    for (const auto& setting : singleStageSettings())
        all.insert (all.end(), setting.values.begin(), setting.values.end());
    return all;
}

juce::AudioBuffer<float> makeSignal (Signal signal, double sampleRate, int channels)
{
    // 0.2 s of audio, for example 8820 samples at 44.1 kHz or 19200 at 96 kHz.
    const int length = (int) (0.2 * sampleRate);
    if (signal == Signal::sine)
        return makeSine (440.0, sampleRate, length, 0.5f, channels);

    // Silence and the noise burst both start from zeros.
    auto buffer = makeConstant (0.0f, length, channels);
    if (signal == Signal::noiseBurst)
    {
        // The burst is a quarter of the length and starts at an eighth of it, so there is silence
        // on both sides. At 96 kHz it runs from sample 2400 to 7200 of 19200.
        const auto burst = makeNoise (length / 4, 7, 0.5f, channels);
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, length / 8, burst, ch, 0, burst.getNumSamples());
    }
    return buffer;
}

// A note, a controller and a note-off inside the input, a second note in the tail. At the file's
// 120 BPM and 960 ticks per quarter note a tick is 1/1920 s.
struct TimedEvent
{
    double seconds;
    juce::MidiMessage message;
};

// Both writeMidiFile and midiAtSamples read these times, so the renderer and the direct run get
// the same events. The 0.3 s note falls after the 0.2 s input and lands in the tail.
std::vector<TimedEvent> midiEvents()
{
    return { { 0.05, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
             { 0.1, juce::MidiMessage::controllerEvent (1, 7, 90) },
             { 0.15, juce::MidiMessage::noteOff (1, 60) },
             { 0.3, juce::MidiMessage::noteOn (2, 72, (juce::uint8) 80) } };
}

void writeMidiFile (const juce::File& file)
{
    juce::MidiMessageSequence track;
    for (const auto& event : midiEvents())
    {
        auto message = event.message;
        // The file has no tempo event, so MIDI's default of 120 BPM applies. A quarter note is
        // then 0.5 s or 960 ticks, which gives 1920 ticks per second. For example, 0.05 s becomes
        // tick 96.
        message.setTimeStamp (event.seconds * 1920.0);
        track.addEvent (message);
    }
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    midiFile.addTrack (track);
    // JUCE's FileOutputStream appends to an existing file, so an earlier notes.mid is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // ASSERT_TRUE only returns from this helper. The test goes on and fails later when the
    // renderer cannot read the file.
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (midiFile.writeTo (stream));
}

juce::MidiBuffer midiAtSamples (double sampleRate)
{
    juce::MidiBuffer midi;
    for (const auto& event : midiEvents())
        midi.addEvent (event.message, (int) std::lround (event.seconds * sampleRate));
    return midi;
}

// Reports a tempo and nothing else. It stands in for the tempo the renderer is given with --bpm.
class TempoOnlyPlayHead : public juce::AudioPlayHead
{
public:
    explicit TempoOnlyPlayHead (double tempo) : bpm (tempo) {}
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
    double bpm;
};

// The parameter id as typed after --set, taken from the parameter table.
std::string idOf (Param::Index index) { return std::string (parameterTable[(size_t) index].id); }

// A default processor with the settings applied. Its saved state is the blob that the stateFile
// route passes with --state.
juce::MemoryBlock stateWith (const Settings& settings)
{
    auto processor = makeProcessor();
    for (const auto& [index, value] : settings)
        setParameter (*processor, index, value);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

// The input file run through processBlock here, in the same blocks, over the input and then
// silence of the given length.
juce::AudioBuffer<float> renderDirectly (const OutputCase& c, const juce::AudioBuffer<float>& input, int silence)
{
    // The processor is set up like the renderer's: non-realtime, same rate, block size and channel
    // count.
    auto processor = makeProcessor (c.sampleRate, c.blockSize, c.channels);
    processor->setNonRealtime (true);
    for (const auto& [index, value] : c.settings)
        setParameter (*processor, index, value);
    // The play head is attached only when the case has a tempo. Otherwise the processor falls back
    // on its own default, which is what the renderer is expected to do without --bpm.
    TempoOnlyPlayHead playHead (c.bpm.value_or (120.0));
    if (c.bpm)
        processor->setPlayHead (&playHead);
    // prepareToPlay comes after the parameters and the play head are set, so the first block
    // already sees them.
    processor->prepareToPlay (c.sampleRate, c.blockSize);

    // The input followed by zeros. The caller sizes the zeros to cover the renderer's tail, the
    // hold window and one more block.
    juce::AudioBuffer<float> padded (c.channels, input.getNumSamples() + silence);
    padded.clear();
    for (int ch = 0; ch < c.channels; ++ch)
        padded.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    // Runs in blocks of c.blockSize, with the MIDI placed at sample positions, so the direct run
    // cuts blocks where the renderer does.
    return render (*processor, padded, c.withMidi ? midiAtSamples (c.sampleRate) : juce::MidiBuffer(), c.blockSize);
}

// The largest peak over all channels in the sample range from start up to end. The tail checks use
// it on single samples and on the hold window.
float peakOver (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, peakOf (buffer, ch, start, end));
    return peak;
}

using SF = SampleFormat;
// Covers three rates, mono and stereo, WAV, FLAC and AIFF in and out, float and 24-bit, and block
// sizes from 128 to 1000. The last two cases turn every stage on and add a tempo and MIDI, one
// through a state file and one through --set.
const std::vector<OutputCase> outputCases {
    { "sine stereo 44.1k WAV float, dry",
      Signal::sine,
      44100.0,
      2,
      "sine.wav",
      SF::float32,
      "out.wav",
      SF::float32,
      512,
      dry(),
      SettingsRoute::commandLine,
      {},
      false },
    { "sine stereo 96k WAV float, dry, louder",
      Signal::sine,
      96000.0,
      2,
      "sine.wav",
      SF::float32,
      "out.wav",
      SF::float32,
      128,
      { { Param::echoOn, 0.0f }, { Param::reverbOn, 0.0f }, { Param::outputGain, 4.5f } },
      SettingsRoute::commandLine,
      {},
      false },
    { "noise burst mono 96k FLAC to WAV float, defaults",
      Signal::noiseBurst,
      96000.0,
      1,
      "burst.flac",
      SF::int24,
      "out.wav",
      SF::float32,
      256,
      {},
      SettingsRoute::commandLine,
      {},
      false },
    { "silence stereo 96k AIFF to AIFF 24-bit, dry",
      Signal::silence,
      96000.0,
      2,
      "silence.aiff",
      SF::int24,
      "out.aiff",
      SF::int24,
      512,
      dry(),
      SettingsRoute::commandLine,
      {},
      false },
    { "sine mono 44.1k WAV 24 to FLAC, every stage via state, tempo, MIDI", Signal::sine, 44100.0, 1, "sine.wav",
      SF::int24, "out.flac", SF::int24, 512, everyStageOn(), SettingsRoute::stateFile, 90.0, true },
    { "noise burst stereo 44.1k, every stage via --set, odd blocks, MIDI", Signal::noiseBurst, 44100.0, 2, "burst.wav",
      SF::int24, "out.wav", SF::float32, 1000, everyStageOn(), SettingsRoute::commandLine, 140.0, true },
};
} // namespace

TEST_F (RenderTest, OutputEqualsTheProcessorRunDirectlyAndTheTailEndsByTheRule)
{
    for (const auto& c : outputCases)
    {
        // Names the failing case in each message, since all cases share this one test.
        SCOPED_TRACE (c.name);
        const auto inputFile = file (c.inputName);
        const auto outputFile = file (c.outputName);
        writeAudioFile (inputFile, makeSignal (c.signal, c.sampleRate, c.channels), c.sampleRate, c.inputFormat);

        // --format takes "float" or "24", matching the case's output format.
        std::vector<std::string> arguments { "--block", std::to_string (c.blockSize), "--format",
                                             c.outputFormat == SF::float32 ? "float" : "24" };
        if (c.route == SettingsRoute::stateFile)
        {
            const auto stateFile = file ("settings.state");
            // stateWith is called twice here, once for the data and once for the size, and each
            // call builds its own processor.
            ASSERT_TRUE (
                stateFile.replaceWithData (stateWith (c.settings).getData(), stateWith (c.settings).getSize()));
            arguments.insert (arguments.end(), { "--state", pathOf (stateFile) });
        }
        else
            for (const auto& [index, value] : c.settings)
                arguments.insert (arguments.end(),
                                  { "--set", idOf (index) + "=" + juce::String (value).toStdString() });
        if (c.bpm)
            arguments.insert (arguments.end(), { "--bpm", std::to_string (*c.bpm) });
        if (c.withMidi)
        {
            writeMidiFile (file ("notes.mid"));
            arguments.insert (arguments.end(), { "--midi", pathOf (file ("notes.mid")) });
        }
        // The input path goes last, after -o and the output path.
        arguments.insert (arguments.end(), { "-o", pathOf (outputFile), pathOf (inputFile) });

        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        // An empty error stream means the renderer printed no warnings either.
        EXPECT_TRUE (result.err.empty()) << result.err;

        const auto input = readAudioFile (inputFile).buffer;
        const auto output = readAudioFile (outputFile);
        EXPECT_EQ (output.sampleRate, c.sampleRate);
        ASSERT_EQ (output.buffer.getNumChannels(), c.channels);
        EXPECT_EQ (output.isFloat, c.outputFormat == SF::float32);
        EXPECT_EQ (output.bitsPerSample, c.outputFormat == SF::float32 ? 32 : 24);

        const int inputLength = input.getNumSamples();
        const int outputLength = output.buffer.getNumSamples();
        // The hold time in samples at this case's rate.
        const int hold = (int) std::lround (TailRule::holdSeconds * c.sampleRate);
        // The longest tail allowed, 12 s, which is 529200 samples at 44.1 kHz.
        const int maximumTail = (int) std::lround (12.0 * c.sampleRate);
        ASSERT_GE (outputLength, inputLength);
        ASSERT_LE (outputLength - inputLength, maximumTail);

        // The direct run covers the renderer's whole output, plus the hold window after it, plus
        // one block of margin. The check on the hold window below needs those extra samples.
        const auto direct = renderDirectly (c, input, outputLength - inputLength + hold + c.blockSize);
        // Only the first outputLength samples are compared, since the renderer stopped there.
        juce::AudioBuffer<float> directKept (c.channels, outputLength);
        for (int ch = 0; ch < c.channels; ++ch)
            directKept.copyFrom (ch, 0, direct, ch, 0, outputLength);

        // A float output must match the direct run bit for bit.
        if (c.outputFormat == SF::float32)
            EXPECT_TRUE (bitIdentical (output.buffer, directKept));
        else
        {
            // 24-bit: JUCE rounds to 32-bit integers and drops the low 8 bits, so a sample may
            // read back up to one step of 2^-23 lower (and up to 2^-32 higher).
            const float step = 1.0f / 8388608.0f;
            // The largest difference in any channel at any sample, checked against one 24-bit
            // step.
            float worst = 0.0f;
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < outputLength; ++i)
                    worst = std::max (worst, std::abs (output.buffer.getSample (ch, i) - directKept.getSample (ch, i)));
            // The factor 1.001 leaves room for float rounding in the subtraction.
            EXPECT_LE (worst, step * 1.001f);
        }

        // The tail rule on the processor's own output: the kept tail ends on a sample at or above
        // -90 dBFS, and nothing reaches that level in the hold time after it (unless the tail was cut
        // at its maximum length).
        if (outputLength > inputLength)
        {
            // Sample outputLength - 1 is the last one kept.
            EXPECT_GE (peakOver (direct, outputLength - 1, outputLength), TailRule::quietLevel);
        }
        if (outputLength - inputLength < maximumTail)
        {
            // The hold window starts right after the output ends and must stay below the quiet
            // level.
            EXPECT_LT (peakOver (direct, outputLength, outputLength + hold), TailRule::quietLevel);
        }
        if (c.signal == Signal::silence)
        {
            // A silent input with echo and reverb off must get no tail at all.
            EXPECT_EQ (outputLength, inputLength);
        }

        // The output is deleted so that the next case reads its own render.
        outputFile.deleteFile();
    }
}

// A constant 0.5 that stops after 0.1 s, with every stage after the voice branch off: the output DC blocker (pole 1 -
// 20 / sr, a 50 ms time constant) has decayed to 0.5 e^-2 = 0.068 by then, the drop to 0 takes it to -0.432, and that
// decays to -90 dBFS in ln (0.432 / 3.162e-5) * 50 ms = 0.476 s, which the renderer keeps as tail.
TEST_F (RenderTest, KeepsTheTailThatRingsPastTheInput)
{
    // 4800 samples is 0.1 s at 48 kHz.
    const double sampleRate = 48000.0;
    writeAudioFile (file ("step.wav"), makeConstant (0.5f, 4800, 1), sampleRate, SampleFormat::float32);
    const auto result = runRenderer ({ "--set", "echoOn=off", "--set", "reverbOn=off", "--set", "toneOn=off", "--set",
                                       "vocalCompOn=off", "--set", "deEsserOn=off", "--format", "float", "-o",
                                       pathOf (file ("out.wav")), pathOf (file ("step.wav")) });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto output = readAudioFile (file ("out.wav")).buffer;
    // Tail length in seconds: whatever the output holds beyond the 4800 input samples.
    const double tailSeconds = (output.getNumSamples() - 4800) / sampleRate;
    // The tolerance of 0.002 s is 96 samples.
    EXPECT_NEAR (tailSeconds, 0.476, 0.002);
}

TEST (RenderMidi, EventsOfEveryTrackLandAtTheirSamplePositionsWithoutMetaEvents)
{
    const auto scratch = juce::File::createTempFile (".mid");
    juce::MidiMessageSequence conductor, notes;
    // 250000 microseconds per quarter note gives 240 BPM, so a beat lasts 0.25 s.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 0.0);         // 240 BPM from the start
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 480.0); // one beat: 0.25 s
    // Tick 960 is two beats, 0.5 s.
    notes.addEvent (juce::MidiMessage::controllerEvent (3, 11, 64), 960.0);       // 0.5 s
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    midiFile.addTrack (conductor);
    midiFile.addTrack (notes);
    {
        juce::FileOutputStream stream (scratch);
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    // At 48 kHz, 0.25 s becomes sample 12000 and 0.5 s becomes 24000. Only two events are
    // expected, so the tempo meta event must not be passed on.
    const auto placed = placeMidiEvents (readMidiFile (scratch), 48000.0);
    scratch.deleteFile();

    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (const auto metadata : placed)
        events.emplace_back (metadata.samplePosition, metadata.getMessage());
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].first, 12000);
    EXPECT_TRUE (events[0].second.isNoteOn());
    EXPECT_EQ (events[1].first, 24000);
    EXPECT_TRUE (events[1].second.isControllerOfType (11));
}

struct TempoTag;
template <>
struct ProcessorInspector<TempoTag>
{
    // Reads the tempo the processor stored in its block state during processBlock.
    static float secondsPerBeat (const OrvellaAudioProcessor& p) { return p.block.secondsPerBeat; }
};

TEST (RenderTempo, TheProcessorSeesTheGivenTempoOrItsOwnDefault)
{
    // 90 BPM gives 0.667 s per beat. Without a tempo the processor's own default of 0.5 s per beat
    // is expected, which is 120 BPM.
    for (const auto& [bpm, expected] : { std::pair<std::optional<double>, float> { 90.0, 60.0f / 90.0f },
                                         std::pair<std::optional<double>, float> { std::nullopt, 0.5f } })
    {
        // The play head is passed only when a tempo is given, so its 0.0 placeholder never reaches
        // the processor.
        RenderPlayHead playHead (bpm.value_or (0.0), 44100.0);
        auto processor = makeRenderProcessor ({}, 44100.0, 2, 64, bpm ? &playHead : nullptr);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        // One silent block is enough for the processor to read the tempo.
        processor->processBlock (block, midi);
        EXPECT_FLOAT_EQ (ProcessorInspector<TempoTag>::secondsPerBeat (*processor), expected);
    }
}
