// Cost of processBlock at 48 kHz stereo in 256-sample blocks, reported as a realtime factor:
// seconds of audio processed per second of CPU time ("realtime" counter).
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include "dsp/LaneMath.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <juce_events/juce_events.h>

namespace
{
// Each block holds 256 / 48000 s, about 5.33 ms of audio; the realtime counter is built from these
// two values.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

enum class Input
{
    voiceLike,
    silence
};

// configure runs before prepareToPlay, so the stage settings it makes are already in place when
// the processor is prepared.
void runProcessBlock (benchmark::State& state, const std::function<void (OrvellaAudioProcessor&)>& configure,
                      Input input)
{
    auto processor = makeProcessor (sampleRate, blockSize, 2);
    configure (*processor);
    processor->prepareToPlay (sampleRate, blockSize);

    // A second of a pitched, slightly noisy tone, played in a loop block by block.
    const int length = (int) sampleRate;
    // The silence input is constant zero throughout; the voice-like input is a 220 Hz sine at 0.4
    // with noise at 0.05 added to both channels.
    auto source = input == Input::silence ? makeConstant (0.0f, length) : makeSine (220.0, sampleRate, length, 0.4f);
    if (input == Input::voiceLike)
    {
        const auto noise = makeNoise (length, 5, 0.05f);
        for (int ch = 0; ch < 2; ++ch)
            source.addFrom (ch, 0, noise, ch, 0, length);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, blockSize);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        // Wrapping modulo length - blockSize (47744) keeps position + 256 at or below 48000, so no
        // copy reads past the source. Because 47744 is not a multiple of 256, the start points
        // drift: 47616 is followed by 128.
        position = (position + blockSize) % (length - blockSize);
    }
    // kIsRate divides audio seconds by elapsed time. For example, 1000 blocks (5.33 s of audio)
    // taking 0.1 s report 53.3 times realtime.
    state.counters["realtime"] =
        benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark ("processBlock/defaults",
                                  [] (benchmark::State& s)
                                  {
                                      runProcessBlock (
                                          s, [] (OrvellaAudioProcessor&) {}, Input::voiceLike);
                                  });
    benchmark::RegisterBenchmark ("processBlock/every stage off", [] (benchmark::State& s)
                                  { runProcessBlock (s, switchEveryStageOff, Input::voiceLike); });

    // One benchmark is registered per single-stage setting; the setting is captured by copy, so it
    // outlives this loop.
    for (const auto& setting : singleStageSettings())
        benchmark::RegisterBenchmark (("processBlock/alone: " + setting.name).c_str(),
                                      [setting] (benchmark::State& s)
                                      {
                                          runProcessBlock (
                                              s,
                                              [&] (OrvellaAudioProcessor& p)
                                              {
                                                  // Everything is switched off first and the setting
                                                  // applied after, so only that one stage runs.
                                                  switchEveryStageOff (p);
                                                  applySetting (p, setting);
                                              },
                                              Input::voiceLike);
                                      });

    benchmark::RegisterBenchmark ("processBlock/every stage on", [] (benchmark::State& s)
                                  { runProcessBlock (s, switchEveryStageOn, Input::voiceLike); });
    benchmark::RegisterBenchmark ("processBlock/every stage on, silence in", [] (benchmark::State& s)
                                  { runProcessBlock (s, switchEveryStageOn, Input::silence); });
}

// --math=clib|sse2|sse4|avx2 runs the chain on that math path instead of the fastest one.
void chooseMathPath (int& argc, char** argv)
{
    const std::pair<const char*, laneMath::Path> names[] = { { "--math=clib", laneMath::Path::cLibrary },
                                                             { "--math=sse2", laneMath::Path::sse2 },
                                                             { "--math=sse4", laneMath::Path::sse4 },
                                                             { "--math=avx2", laneMath::Path::avx2 } };
    // Starting at 1 keeps the program name. Each recognised --math argument is dropped from argv
    // and the rest move down, so the benchmark library parses only its own flags. When several are
    // given, the last one wins.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        bool taken = false;
        for (const auto& [name, path] : names)
            if (std::strcmp (argv[i], name) == 0)
            {
                laneMath::use (path);
                taken = true;
            }
        if (! taken)
            argv[kept++] = argv[i];
    }
    argc = kept;
    // The report records the path actually in use, which is the default when no --math argument
    // matched.
    benchmark::AddCustomContext ("math path", laneMath::nameOf (laneMath::current()));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // This must run before benchmark::Initialize so the --math arguments are already removed when
    // the library reads argv.
    chooseMathPath (argc, argv);
    registerBenchmarks();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
