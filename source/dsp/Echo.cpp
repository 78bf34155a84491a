// The echo: a feedback delay with seven character styles and three stereo modes, free or
// tempo-synced time, low and high cut and saturation inside the loop, a wet/dry mix and ducking
// of the wet part under the dry voice. What is heard is exactly what is fed back.
#include "../PluginProcessor.h"
#include "LaneMath.h"

#include <algorithm>
#include <cmath>

static_assert (ChoiceNames::echoStyle.size() == EchoStyle::transmitter + 1 &&
               ChoiceNames::echoStyle[EchoStyle::cheapTape] == "Cheap Tape" &&
               ChoiceNames::echoStyle[EchoStyle::transmitter] == "Transmitter");
static_assert (ChoiceNames::echoStereo.size() == EchoStereo::pingPong + 1 &&
               ChoiceNames::echoStereo[EchoStereo::wide] == "Wide");

namespace
{
constexpr int lineLength = EchoMemory::lineLength;
constexpr float twoPi = 6.2831855f;
constexpr float threeTwoPi = 3.0f * twoPi;

// Beats (quarter notes) for table index 0-5: 1/16, 1/8, 1/4, 1/2, dotted 1/2, 1/1.
float beatsForDivision (int index) noexcept
{
    constexpr float beats[] = { 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f };
    return index >= 0 && index < 6 ? beats[index] : 1.0f;
}

// Division choices are 0 "Free (ms)", 1 "1/16" ... 6 "1/1". With sync off, "Free (ms)" uses the free
// time and every other choice its note value; with sync on, every choice moves up one note value
// ("Free (ms)" plays 1/16, "1/4" plays a half note) and "1/1" stays a whole note.
float delayInSeconds (float division, float syncSwitch, float freeSeconds, float secondsPerBeat) noexcept
{
    const int nearest = (int) std::nearbyint (division); // halves to even
    int index = std::clamp (nearest, 0, 6);
    const bool sync = syncSwitch > 0.5f;
    if (sync && nearest < 6)
        ++index;
    if (sync || index != 0)
        return beatsForDivision (index - 1) * secondsPerBeat;
    return freeSeconds;
}

// An index from -lineLength to lineLength - 1, brought into the line.
int wrapIndex (int index) noexcept { return index < 0 ? index + lineLength : index; }

// Delay in samples for both channels. "Wide" sets the right repeats 8 % later, "Ping-Pong" at half
// the time.
void mapDelay (EchoCachedDelay& cache, const EchoCachedDelay::Inputs& inputs) noexcept
{
    cache.last = inputs;
    const float sr = inputs.sampleRate;
    const float base =
        delayInSeconds (inputs.division, inputs.syncSwitch, inputs.freeSeconds, inputs.secondsPerBeat) * sr;

    // From 1 sample to 3 s less one sample. Above 192 kHz three seconds no longer fit in the line,
    // so there the line's own length is the limit (1.5 s at 384 kHz) and no read leaves the line.
    const int longest = (int) std::min (sr * 3.0f, (float) lineLength) - 1;

    for (size_t ch = 0; ch < 2; ++ch)
    {
        float d = base;
        if (ch == 1 && inputs.stereo == EchoStereo::wide)
            d *= 1.08f;
        else if (ch == 1 && inputs.stereo == EchoStereo::pingPong)
            d *= 0.5f;

        d = d >= 1.0f ? std::min (d, (float) longest) : 1.0f; // written so that a NaN reads 1 sample
        cache.whole[ch] = (int) d;
        cache.fraction[ch] = d - std::floor (d);
        cache.otherLineBack[ch] = (int) (0.5f * d);
    }
}

// The loop of "Ambient" has no soft clip of its own, and "Ping-Pong" adds half the other line to
// the feedback, so at high feedback its loop gain exceeds 1 and the repeats would grow without end.
// Where the loop has no clip, the fed-back part passes this limiter: unchanged up to 2 (+6 dBFS),
// above that bent smoothly (slope 1 at the knee) towards a ceiling of 4 (+12 dBFS), which it never
// reaches. A line then holds at most |input| + 4, whatever the settings.
constexpr float feedbackKnee = 2.0f;
constexpr float feedbackCeiling = 4.0f;

float limitFeedback (float f) noexcept
{
    const float magnitude = std::abs (f);
    if (magnitude <= feedbackKnee)
        return f;
    constexpr float range = feedbackCeiling - feedbackKnee;
    return std::copysign (feedbackKnee + range * std::tanh ((magnitude - feedbackKnee) / range), f);
}

// Every style but "Ambient" ends in a tanh, and saturation adds one after the cuts: such a loop
// stays bounded on its own, and its feedback is left exactly as it is.
bool loopHasSoftClip (int style, float saturation) noexcept
{
    return saturation > 0.01f || (style >= 0 && style <= 6 && style != 5);
}

// Low cut and high cut, each a one-pole low-pass whose coefficient follows its control, over frames
// [first, last). The channels go side by side, so that their two recursions overlap.
template <size_t channels>
void cutRun (EchoMemory& m, size_t first, size_t last) noexcept
{
    auto& e = m.frames;
    std::array<float, channels> lowCutMemory, highCutMemory;
    for (size_t ch = 0; ch < channels; ++ch)
    {
        lowCutMemory[ch] = m.echoLowCutLowpass[ch];
        highCutMemory[ch] = m.echoHighCutLowpass[ch];
    }
    for (size_t i = first; i < last; ++i)
    {
        const float lowCutC = e.lowCutC[i];
        const float highCutC = e.highCutC[i];
        for (size_t ch = 0; ch < channels; ++ch)
        {
            float y = e.y[ch][i];
            lowCutMemory[ch] = lowCutC * lowCutMemory[ch] + (1.0f - lowCutC) * y;
            y -= lowCutMemory[ch];
            highCutMemory[ch] = highCutC * highCutMemory[ch] + (1.0f - highCutC) * y;
            e.y[ch][i] = highCutMemory[ch];
        }
    }
    for (size_t ch = 0; ch < channels; ++ch)
    {
        m.echoLowCutLowpass[ch] = lowCutMemory[ch];
        m.echoHighCutLowpass[ch] = highCutMemory[ch];
    }
}
} // namespace

// The chunk's frames are worked out first (gate, delay, coefficients, the modulation's sines), then
// the signal runs through runs of consecutive frames whose reads all lie in samples written before
// the run began: within such a run every stage of the echo can pass over all its frames at once.
void OrvellaAudioProcessor::processEcho() noexcept
{
    static_assert (EchoFrames::capacity == chunkLength);
    auto& m = echoMemory;
    auto& e = m.frames;
    const int length = chunk.length;
    const float sr = block.sampleRate;

    const bool cheapTape = block.echoStyle == EchoStyle::cheapTape;
    const auto channels = (size_t) chunk.numChannels;
    std::uint32_t noise = m.noiseState;
    bool allActive = true, anyActive = false;
    int shortestWhole = EchoMemory::lineLength;
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const float* c = chunkControls[i].smoothed.data();
        e.active[i] = ! (c[Param::echoOn] <= 0.0001f); // below that the line and filters stand still
        if (! e.active[i])
        {
            allActive = false;
            continue;
        }
        anyActive = true;

        EchoCachedDelay::Inputs inputs;
        inputs.division = c[Param::echoSyncDivision];
        inputs.syncSwitch = c[Param::echoSyncOn];
        inputs.freeSeconds = c[Param::echoTime];
        inputs.secondsPerBeat = block.secondsPerBeat;
        inputs.sampleRate = sr;
        inputs.stereo = block.echoStereo;
        if (! m.delay.holds (inputs))
            mapDelay (m.delay, inputs);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            e.whole[ch][i] = m.delay.whole[ch];
            e.fraction[ch][i] = m.delay.fraction[ch];
            e.otherLineBack[ch][i] = m.delay.otherLineBack[ch];
        }
        for (size_t ch = 0; ch < channels; ++ch)
            shortestWhole = std::min (shortestWhole, m.delay.whole[ch]);

        e.lowCutC[i] = m.lowCutCoefficient (c[Param::echoLowCut], sr);
        e.highCutC[i] = m.highCutCoefficient (c[Param::echoHighCut], sr);
        e.saturation[i] = c[Param::echoSaturation];
        e.feedback[i] = c[Param::echoFeedback];
        e.ducking[i] = c[Param::echoDucking];
        e.wetGain[i] = c[Param::echoMix] * c[Param::echoOn];

        // The noise does not depend on the signal: drawn here, in the order the frames and channels
        // use it, its generator runs alongside the work above.
        if (cheapTape)
            for (size_t ch = 0; ch < channels; ++ch)
                e.noise[ch][i] = EchoMemory::nextUniform (noise);
    }
    m.noiseState = noise;
    if (! anyActive)
        return;

    // The modulation of the chunk in one call: row r of the sines holds frame i at r * length + i.
    const auto phases = [this] (int i) -> const FrameControls& { return chunkControls[(size_t) i]; };
    int sineRows = 0;
    switch (block.echoStyle)
    {
        case EchoStyle::studioTape:
            for (int i = 0; i < length; ++i)
                e.sine[(size_t) i] = twoPi * phases (i).echoLfoSlow;
            sineRows = 1;
            break;
        case EchoStyle::plex:
            for (int i = 0; i < length; ++i)
                e.sine[(size_t) i] = twoPi * phases (i).echoLfoFast;
            sineRows = 1;
            break;
        case EchoStyle::space:   // the channels wobble in opposite phase
        case EchoStyle::ambient: // a quarter cycle apart
        {
            const float channelOffset = block.echoStyle == EchoStyle::space ? 0.5f : 0.25f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    e.sine[(size_t) (ch * length + i)] = twoPi * (phases (i).echoLfoSlow + channelOffset * (float) ch);
            sineRows = 2;
            break;
        }
        case EchoStyle::cheapTape:
            for (int i = 0; i < length; ++i)
            {
                e.sine[(size_t) i] = twoPi * phases (i).echoLfoSlow;
                e.sine[(size_t) (length + i)] = threeTwoPi * phases (i).echoLfoFast;
            }
            sineRows = 2;
            break;
        default:
            break;
    }
    if (sineRows > 0)
        laneMath::sin (e.sine.data(), e.sine.data(), sineRows * length);

    // A frame whose delay reaches back no further than the start of the run would read what the run
    // itself writes: a run ends before such a frame, which then begins the next run. Usually every
    // delay is longer than the chunk, and the chunk is one run.
    if (allActive && shortestWhole >= length)
    {
        processEchoRun (0, length);
        return;
    }
    for (int i = 0; i < length;)
    {
        if (! e.active[(size_t) i])
        {
            ++i;
            continue;
        }
        const int begin = i++;
        const auto readsBeforeRun = [&] (int next)
        {
            for (size_t ch = 0; ch < channels; ++ch)
                if (e.whole[ch][(size_t) next] <= next - begin)
                    return false;
            return true;
        };
        while (i < length && e.active[(size_t) i] && readsBeforeRun (i))
            ++i;
        processEchoRun (begin, i);
    }
}

void OrvellaAudioProcessor::processEchoRun (int begin, int end) noexcept
{
    auto& m = echoMemory;
    auto& e = m.frames;
    const auto channels = (size_t) chunk.numChannels;
    const auto first = (size_t) begin;
    const auto last = (size_t) end;
    const auto n = last - first;
    const auto length = (size_t) chunk.length;
    float* shaped = e.shaped.data(); // tanh arguments: row ch holds frame i at ch * n + i - first

    // Linear interpolation between the sample whole samples old and the one a sample older, so a
    // fractional delay lands between them and a gliding time moves the read position smoothly.
    // Indices wrap around the line (whole is at most lineLength - 1).
    for (size_t ch = 0; ch < channels; ++ch)
    {
        const auto& line = m.echoLine[ch];
        int writePos = m.echoWritePos[ch];
        for (size_t i = first; i < last; ++i)
        {
            const float fraction = e.fraction[ch][i];
            const int newer = wrapIndex (writePos - e.whole[ch][i]);
            const int older = wrapIndex (newer - 1);
            e.y[ch][i] = line[(size_t) newer] * (1.0f - fraction) + line[(size_t) older] * fraction;
            if (++writePos == lineLength)
                writePos = 0;
        }
    }

    // Style colouring. Where it ends in a soft clip tanh(k v) / k, the arguments k v of both
    // channels go to one call.
    const auto softClipAll = [&] (float drive)
    {
        laneMath::tanh (shaped, shaped, (int) (channels * n));
        for (size_t ch = 0; ch < channels; ++ch)
            for (size_t i = first; i < last; ++i)
                e.y[ch][i] = shaped[ch * n + i - first] / drive;
    };
    switch (block.echoStyle)
    {
        case EchoStyle::studioTape:
        case EchoStyle::plex:
        {
            const bool tape = block.echoStyle == EchoStyle::studioTape;
            const float depth = tape ? 0.002f : 0.003f;
            const float drive = tape ? 1.1f : 1.3f;
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = first; i < last; ++i)
                    shaped[ch * n + i - first] = drive * (e.y[ch][i] * (1.0f + depth * e.sine[i]));
            softClipAll (drive);
            break;
        }
        case EchoStyle::space:
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = first; i < last; ++i)
                    shaped[ch * n + i - first] = 1.2f * e.y[ch][i];
            laneMath::tanh (shaped, shaped, (int) (channels * n));
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = first; i < last; ++i)
                    e.y[ch][i] = shaped[ch * n + i - first] / 1.2f * (1.0f + 0.01f * e.sine[ch * length + i]);
            break;
        case EchoStyle::cheapTape: // two wobbles, hard drive, noise riding on the level
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = first; i < last; ++i)
                {
                    const float wobble = 1.0f + 0.008f * e.sine[i] + 0.006f * e.sine[length + i];
                    shaped[ch * n + i - first] = 2.0f * e.y[ch][i] * wobble;
                }
            laneMath::tanh (shaped, shaped, (int) (channels * n));
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = first; i < last; ++i)
                {
                    const float t = 0.5f * shaped[ch * n + i - first];
                    e.y[ch][i] = t + 0.01f * (e.noise[ch][i] - 0.5f) * std::abs (t);
                }
            break;
        case EchoStyle::memory: // 1/2048 steps, halves away from zero
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = first; i < last; ++i)
                    shaped[ch * n + i - first] = 1.4f * (std::round (2048.0f * e.y[ch][i]) / 2048.0f);
            softClipAll (1.4f);
            break;
        case EchoStyle::ambient: // a smoother
            for (size_t ch = 0; ch < channels; ++ch)
            {
                float smoother = m.echoAmbientSmoother[ch];
                for (size_t i = first; i < last; ++i)
                {
                    smoother = 0.7f * e.y[ch][i] + 0.3f * smoother;
                    e.y[ch][i] = smoother * (1.0f + 0.005f * e.sine[ch * length + i]);
                }
                m.echoAmbientSmoother[ch] = smoother;
            }
            break;
        case EchoStyle::transmitter: // 400 Hz high-pass, 3 kHz low-pass, hard drive
        {
            const float highPassC = m.transmitterHighPassCoefficient (2513.2742f, block.sampleRate);
            const float lowpassC = m.transmitterLowpassCoefficient (18849.557f, block.sampleRate);
            for (size_t ch = 0; ch < channels; ++ch)
            {
                float highPassMemory = m.echoTransmitterHighPass[ch];
                float lowpassMemory = m.echoTransmitterLowpass[ch];
                for (size_t i = first; i < last; ++i)
                {
                    const float y = e.y[ch][i];
                    highPassMemory = highPassC * highPassMemory + (1.0f - highPassC) * y;
                    const float h = y - highPassMemory;
                    lowpassMemory = lowpassC * lowpassMemory + (1.0f - lowpassC) * h;
                    shaped[ch * n + i - first] = 2.5f * lowpassMemory;
                }
                m.echoTransmitterHighPass[ch] = highPassMemory;
                m.echoTransmitterLowpass[ch] = lowpassMemory;
            }
            softClipAll (2.5f);
            break;
        }
        default:
            break;
    }

    // Low cut and high cut, each a one-pole low-pass whose coefficient follows its control.
    if (channels == 2)
        cutRun<2> (m, first, last);
    else
        cutRun<1> (m, first, last);

    // Saturation, on the frames where it is on.
    bool saturated = false;
    for (size_t i = first; i < last; ++i)
        saturated = saturated || e.saturation[i] > 0.01f;
    if (saturated)
    {
        for (size_t ch = 0; ch < channels; ++ch)
            for (size_t i = first; i < last; ++i)
                shaped[ch * n + i - first] = (1.0f + 4.0f * e.saturation[i]) * e.y[ch][i];
        laneMath::tanh (shaped, shaped, (int) (channels * n));
        for (size_t ch = 0; ch < channels; ++ch)
            for (size_t i = first; i < last; ++i)
            {
                const float clipped = shaped[ch * n + i - first] / (1.0f + 4.0f * e.saturation[i]);
                e.y[ch][i] = e.saturation[i] > 0.01f ? clipped : e.y[ch][i];
            }
    }

    // Feedback and write. Where the loop has no soft clip, the fed-back part passes the limiter.
    bool limited = false;
    for (size_t i = first; i < last; ++i)
        limited = limited || ! loopHasSoftClip (block.echoStyle, e.saturation[i]);
    const auto feedbackOf = [&] (size_t i, float f)
    { return limited && ! loopHasSoftClip (block.echoStyle, e.saturation[i]) ? limitFeedback (f) : f; };

    if (block.echoStereo == EchoStereo::pingPong)
    {
        // Frame after frame and channel 0 before channel 1: each channel also takes half of the
        // feedback from the other channel's line, uninterpolated, half this channel's delay back
        // from the other write index, and may reach a sample written in this very run.
        for (size_t i = first; i < last; ++i)
        {
            const float feedback = e.feedback[i];
            for (size_t ch = 0; ch < channels; ++ch)
            {
                const size_t other = 1 - ch;
                const int j = wrapIndex (m.echoWritePos[other] - e.otherLineBack[ch][i]);
                const float f = feedback * e.y[ch][i] + 0.5f * feedback * m.echoLine[other][(size_t) j];

                auto& writePos = m.echoWritePos[ch];
                m.echoLine[ch][(size_t) writePos] = chunk.signal[ch][i] + feedbackOf (i, f);
                if (++writePos == lineLength)
                    writePos = 0;
            }
        }
    }
    else
    {
        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto& line = m.echoLine[ch];
            auto& writePos = m.echoWritePos[ch];
            for (size_t i = first; i < last; ++i)
            {
                line[(size_t) writePos] = chunk.signal[ch][i] + feedbackOf (i, e.feedback[i] * e.y[ch][i]);
                if (++writePos == lineLength)
                    writePos = 0;
            }
        }
    }

    // Ducking follows the dry sample itself: a dry level of 1/2.2 at full ducking mutes the echo.
    for (size_t ch = 0; ch < channels; ++ch)
        for (size_t i = first; i < last; ++i)
        {
            const float x = chunk.signal[ch][i];
            const float q = std::abs (x) * 2.2f * e.ducking[i];
            const float g = e.wetGain[i] * (1.0f - (1.0f < q ? 1.0f : q)); // std::min, as minss does it
            chunk.signal[ch][i] = x * (1.0f - g) + e.y[ch][i] * g;
        }
}
