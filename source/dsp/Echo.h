#pragma once

#include "SameBits.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The echo's styles and stereo modes, numbered as the choices of their parameters.
namespace EchoStyle
{
enum : int
{
    studioTape,
    plex,
    space,
    cheapTape,
    memory,
    ambient,
    transmitter
};
} // namespace EchoStyle

namespace EchoStereo
{
enum : int
{
    normal,
    wide,
    pingPong
};
} // namespace EchoStereo

// One-pole coefficient e^(-w / sr) for w = radiansPerUnit * value (2 pi f for a frequency f in Hz),
// remembering its last inputs so that a steady control costs nothing: the same bits in give the same
// bits out, the arithmetic is unchanged.
struct EchoCachedCoefficient
{
    explicit EchoCachedCoefficient (float radiansPerUnitToUse) noexcept : radiansPerUnit (radiansPerUnitToUse) {}

    struct Inputs
    {
        float value, sampleRate;
    };

    float operator() (float value, float sampleRate) noexcept
    {
        // Field by field: the values arrive one by one, and a test of the whole pair at once would
        // wait for them to be stored together.
        if (! holdsValue || ! sameBits (value, last.value) || ! sameBits (sampleRate, last.sampleRate))
        {
            holdsValue = true;
            last = { value, sampleRate };
            lastValue = std::exp (-(radiansPerUnit * value) / sampleRate);
        }
        return lastValue;
    }

    float radiansPerUnit;
    Inputs last {};
    float lastValue = 0.0f;
    bool holdsValue = false;
};

// The read position of both channels, remembered with the controls it came from. The delay follows
// smoothed controls that are the same for both channels within a sample and hold still once
// settled, so the mapping runs at most once per sample and usually not at all. The inputs are
// compared bit for bit: the same bits in give exactly the positions a new mapping would give.
struct EchoCachedDelay
{
    struct Inputs
    {
        float division, syncSwitch, freeSeconds, secondsPerBeat, sampleRate;
        int stereo;
    };

    // Field by field, for the same reason as the coefficients.
    bool holds (const Inputs& inputs) const noexcept
    {
        return sameBits (inputs.division, last.division) && sameBits (inputs.syncSwitch, last.syncSwitch) &&
               sameBits (inputs.freeSeconds, last.freeSeconds) &&
               sameBits (inputs.secondsPerBeat, last.secondsPerBeat) && sameBits (inputs.sampleRate, last.sampleRate) &&
               inputs.stereo == last.stereo;
    }

    Inputs last { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0.0f, -1 }; // never held
    std::array<int, 2> whole {};         // whole samples back to the newer of the two read samples
    std::array<float, 2> fraction {};    // weight of the older one
    std::array<int, 2> otherLineBack {}; // "Ping-Pong": samples back in the other channel's line
};

// What the echo derives for each frame of a chunk before it touches the signal: the delay and the
// coefficients follow only the smoothed controls, the modulation only the shared phases, so they are
// worked out for the whole chunk first, and the signal values that pass through a tanh are gathered
// for one vector call. Scratch space, rewritten by every chunk.
struct EchoFrames
{
    static constexpr int capacity = 64; // frames of one chunk

    template <typename T>
    using PerFrame = std::array<T, capacity>;

    PerFrame<bool> active {};
    std::array<PerFrame<int>, 2> whole {};
    std::array<PerFrame<float>, 2> fraction {};
    std::array<PerFrame<int>, 2> otherLineBack {};
    PerFrame<float> lowCutC {}, highCutC {}, saturation {}, feedback {}, ducking {}, wetGain {};
    std::array<PerFrame<float>, 2> noise {}; // "Cheap Tape": the uniform draws of the active frames
    // Sines of the modulation, per frame: up to two rows (two oscillators, or one per channel).
    std::array<float, 2 * capacity> sine {};
    // The echo signal of a run of frames, channel after channel, and the tanh arguments of both
    // channels in one row.
    std::array<PerFrame<float>, 2> y {};
    std::array<float, 2 * capacity> shaped {};
};

// Signal memory of the Echo stage: one slot per channel for two channels.
struct EchoMemory
{
    // 3 s at 192 kHz per channel.
    static constexpr int lineLength = 576000;

    std::array<std::array<float, lineLength>, 2> echoLine {};
    std::array<int, 2> echoWritePos {};
    std::array<float, 2> echoLowCutLowpass {};
    std::array<float, 2> echoHighCutLowpass {};

    // Style memories of "Ambient" and "Transmitter": they keep their values across prepareToPlay.
    std::array<float, 2> echoAmbientSmoother {};
    std::array<float, 2> echoTransmitterHighPass {};
    std::array<float, 2> echoTransmitterLowpass {};

    // Noise of "Cheap Tape": a xorshift generator owned by this processor, so instances never share
    // or race on a global state. Seeded once at construction and never reseeded.
    std::uint32_t noiseState = 0x9e3779b9u;

    // One step of the generator (xorshift32).
    static constexpr std::uint32_t nextNoiseState (std::uint32_t state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [0, 1), one step on from the given state (a copy of noiseState held in a register
    // while a chunk draws its values).
    static float nextUniform (std::uint32_t& state) noexcept
    {
        state = nextNoiseState (state);
        return (float) (state >> 8) * (1.0f / 16777216.0f);
    }

    // The state that `count` draws of nextUniform leave, without drawing them (a chunk at rest
    // draws nothing, yet moves the generator on by as many values as running it would draw).
    static void skipUniforms (std::uint32_t& state, int count) noexcept;

    // Per line, how many of the values written last all hold +0 (a chunk that wrote anything else
    // sets it to 0; at most lineLength, when the whole line holds +0). A read reaching back no
    // further than this finds +0.
    std::array<int, 2> quietFrames { lineLength, lineLength };

    // Whether the filters the given style runs hold +0 on every processed channel: with +0 coming
    // in they then stay at +0 and give +0, whatever their coefficients.
    bool filtersAtRest (int numChannels, int style) const noexcept
    {
        const bool cutsAtRest = allPositiveZero (echoLowCutLowpass.data(), numChannels) &&
                                allPositiveZero (echoHighCutLowpass.data(), numChannels);
        if (style == EchoStyle::ambient)
            return cutsAtRest && allPositiveZero (echoAmbientSmoother.data(), numChannels);
        if (style == EchoStyle::transmitter)
            return cutsAtRest && allPositiveZero (echoTransmitterHighPass.data(), numChannels) &&
                   allPositiveZero (echoTransmitterLowpass.data(), numChannels);
        return cutsAtRest;
    }

    // Coefficient and delay caches and the chunk's scratch (not signal state, never need clearing).
    // The cuts take their frequency in Hz, the transmitter filters their fixed 2 pi f.
    EchoCachedCoefficient lowCutCoefficient { 6.2831855f }, highCutCoefficient { 6.2831855f };
    EchoCachedCoefficient transmitterHighPassCoefficient { 1.0f }, transmitterLowpassCoefficient { 1.0f };
    EchoCachedDelay delay;
    EchoFrames frames;

    // Clears the lines (which then hold +0 throughout), write indices and cut filters; the style
    // memories and the noise generator carry on.
    void reset() noexcept
    {
        for (auto& line : echoLine)
            line.fill (0.0f);
        echoWritePos = {};
        quietFrames = { lineLength, lineLength };
        echoLowCutLowpass = {};
        echoHighCutLowpass = {};
    }
};
