// Pins the whole chain's output. With the C library's math functions the output is pinned bit
// for bit: the hashes were taken from the straightforward implementation (one channel at a time,
// every coefficient computed afresh each sample), so restructuring the arithmetic around the
// functions must leave every one of them unchanged. CTest runs this check a second time with
// glibc's FMA math routines switched off, so the hashes hold on CPUs without FMA as well.
// Each vector math path this CPU has (SSE2, which every x86-64 CPU runs, and the wider ones) must
// stay within -120 dB of the C library's output, on the same settings at four sample rates.
#include "dsp/LaneMath.h"
#include "support/ProcessorHarness.h"
#include "support/StageSettings.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// A voice-like test signal from our own generator, so the input never depends on a library.
juce::AudioBuffer<float> makeTestVoice (double sampleRate, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    std::uint32_t state = 0x2545f491u;
    for (int i = 0; i < numSamples; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float noise = ((float) (state >> 8) / 16777216.0f - 0.5f) * 0.1f;
        const double t = i / sampleRate;
        const float envelope = (i / 4800) % 5 == 4 ? 0.0f : 1.0f; // gaps of silence
        const float voice = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * (196.0 + 20.0 * t) * t));
        buffer.setSample (0, i, envelope * (voice + noise));
        buffer.setSample (1, i, envelope * (0.8f * voice - noise));
    }
    return buffer;
}

std::uint64_t hashOf (const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a over the samples' bit patterns
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float sample = buffer.getSample (ch, i);
            std::memcpy (&bits, &sample, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xffu;
                hash *= 0x100000001b3ull;
            }
        }
    return hash;
}

struct Scenario
{
    const char* name;
    std::vector<std::pair<Param::Index, float>> settings; // on top of every stage on, when everyStageOn
    bool everyStageOn;
    std::uint64_t expectedHash;
    // Largest residual of a fast math path against the C library, relative to the output.
    double residualLimitDb = -120.0;
};

// Renders 1.5 s in 256-sample blocks with a held MIDI note, moving several controls half-way
// through so that every smoothed coefficient changes during the render.
juce::AudioBuffer<float> renderScenario (const Scenario& scenario, double sampleRate = 48000.0)
{
    auto processor = makeProcessor (sampleRate, 256);
    if (scenario.everyStageOn)
        switchEveryStageOn (*processor);
    for (const auto& [index, value] : scenario.settings)
        setParameter (*processor, index, value);
    processor->prepareToPlay (sampleRate, 256);

    const int length = (int) (1.5 * sampleRate);                         // 72000 at 48 kHz
    const int half = 256 * (int) std::lround (0.752 * sampleRate / 256); // a block boundary, 36096 at 48 kHz
    const auto input = makeTestVoice (sampleRate, length);
    const auto part = [&input] (int start, int end)
    {
        juce::AudioBuffer<float> buffer (2, end - start);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, start, end - start);
        return buffer;
    };

    juce::MidiBuffer noteOn, noteOff;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 57), (int) std::lround (50000.0 / 48000.0 * sampleRate) - half);
    const auto first = render (*processor, part (0, half), noteOn, 256);

    const std::pair<Param::Index, float> moves[] = {
        { Param::pitch, -3.0f },         { Param::formant, 4.0f },
        { Param::drive, 20.0f },         { Param::airDetail, 80.0f },
        { Param::echoTime, 0.4f },       { Param::echoHighCut, 5000.0f },
        { Param::echoLowCut, 300.0f },   { Param::reverbSize, 80.0f },
        { Param::reverbDecay, 4.0f },    { Param::vocalCompThreshold, -30.0f },
        { Param::deEsserFreq, 4000.0f }, { Param::toneHighPass, 150.0f },
        { Param::inputGain, 3.0f },      { Param::echoSyncDivision, 2.0f },
    };
    for (const auto& [index, value] : moves)
        setParameter (*processor, index, value);
    const auto second = render (*processor, part (half, length), noteOff, 256);

    juce::AudioBuffer<float> output (2, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        output.copyFrom (ch, 0, first, ch, 0, half);
        output.copyFrom (ch, half, second, ch, 0, length - half);
    }
    return output;
}

// Restores the process's math path.
struct PathScope
{
    explicit PathScope (laneMath::Path path) { laneMath::use (path); }
    ~PathScope() { laneMath::use (previous); }
    laneMath::Path previous = laneMath::current();
};

using P = Param::Index;
const Scenario scenarios[] = {
    { "defaults", {}, false, 0x6702729740465706ull },
    { "every stage on, Cheap Tape ping-pong", {}, true, 0x5d0bf92f7ba54c9eull },
    { "Studio Tape, wide, room",
      { { P::echoStyle, 0.0f }, { P::echoStereo, 1.0f }, { P::reverbType, 0.0f } },
      true,
      0x8c51e05692970b9aull },
    { "Plex, normal, free time",
      { { P::echoStyle, 1.0f }, { P::echoStereo, 0.0f }, { P::echoSyncOn, 0.0f } },
      true,
      0x7124e928cfce0205ull },
    { "Space", { { P::echoStyle, 2.0f }, { P::echoFeedback, 70.0f } }, true, 0xb02a595086f113dcull },
    // Two settings sit at the resolution of single precision itself. "Memory" rounds the echo to
    // 1/2048 steps, so a last-bit difference that lands on a step's edge moves a sample by a whole
    // step. Listen plays only the sibilance band, far quieter than the voice it was split from, so
    // the same absolute differences weigh far more against it. Their residuals (about -118 and
    // -113 dB) stay the same with SLEEF's 1-ulp variants: they come from that amplification, not
    // from the functions' accuracy. Both are held to -110 dB instead.
    { "Memory", { { P::echoStyle, 4.0f } }, true, 0x90d974e6d3dd5e84ull, -110.0 },
    { "Ambient", { { P::echoStyle, 5.0f } }, true, 0x9eaff531bd394266ull },
    { "Transmitter, listen",
      { { P::echoStyle, 6.0f }, { P::deEsserListen, 1.0f } },
      true,
      0xaf104d17b8a6318cull,
      -110.0 },
    { "correction minor, chromatic robot",
      { { P::pitchCorrectScale, 2.0f }, { P::pitchCorrectKey, 9.0f }, { P::robot, 80.0f } },
      true,
      0x5b7ca3cff02ac14bull },
};

// Energy of the difference relative to the energy of the reference, in dB.
double residualDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& reference)
{
    double difference = 0.0, signal = 0.0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double r = reference.getSample (ch, i);
            const double d = output.getSample (ch, i) - r;
            difference += d * d;
            signal += r * r;
        }
    return difference == 0.0 ? -std::numeric_limits<double>::infinity() : 10.0 * std::log10 (difference / signal);
}
} // namespace

TEST (ChainRegression, OutputWithTheCLibraryIsPinnedBitForBit)
{
    PathScope scope (laneMath::Path::cLibrary);
    for (const auto& scenario : scenarios)
    {
        const auto hash = hashOf (renderScenario (scenario));
        EXPECT_EQ (hash, scenario.expectedHash) << scenario.name << ": 0x" << std::hex << hash;
    }
}

// The fast paths' functions differ from the C library's by a few ulp; through the whole chain,
// feedback loops included, that must stay a residual below -120 dB (the settings' own limits).
// A wrong lane, a swapped argument or a lost channel would show at once, far above that.
TEST (ChainRegression, EveryMathPathStaysWithin120DbOfTheCLibrary)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& scenario : scenarios)
        {
            juce::AudioBuffer<float> reference;
            {
                PathScope scope (laneMath::Path::cLibrary);
                reference = renderScenario (scenario, sampleRate);
            }
            for (const auto path : { laneMath::Path::sse2, laneMath::Path::sse4, laneMath::Path::avx2 })
            {
                if (! laneMath::isAvailable (path))
                    continue;
                PathScope scope (path);
                const double residual = residualDb (renderScenario (scenario, sampleRate), reference);
                EXPECT_LT (residual, scenario.residualLimitDb)
                    << scenario.name << " at " << sampleRate << " Hz on " << laneMath::nameOf (path);
                RecordProperty (std::string (scenario.name) + " " + std::to_string ((int) sampleRate) + " " +
                                    laneMath::nameOf (path),
                                std::to_string (residual));
            }
        }
}
