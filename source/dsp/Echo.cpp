// The echo: a feedback delay with seven character styles and three stereo modes, free or
// tempo-synced time, low and high cut and saturation inside the loop, a wet/dry mix and ducking
// of the wet part under the dry voice. What is heard is exactly what is fed back.
#include "../PluginProcessor.h"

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

float softClip (float v, float drive) noexcept { return std::tanh (drive * v) / drive; }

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
} // namespace

float OrvellaAudioProcessor::processEcho (float x, int ch) noexcept
{
    if (controls[Param::echoOn] <= 0.0001f)
        return x; // line, write index and filters stay as they are

    auto& m = echoMemory;
    auto& line = m.echoLine[(size_t) ch];
    auto& writePos = m.echoWritePos[(size_t) ch];
    const float sr = block.sampleRate;

    EchoCachedDelay::Inputs inputs;
    inputs.division = controls[Param::echoSyncDivision];
    inputs.syncSwitch = controls[Param::echoSyncOn];
    inputs.freeSeconds = controls[Param::echoTime];
    inputs.secondsPerBeat = block.secondsPerBeat;
    inputs.sampleRate = sr;
    inputs.stereo = block.echoStereo;
    if (! m.delay.holds (inputs))
        mapDelay (m.delay, inputs);

    // Linear interpolation between the sample whole samples old and the one a sample older, so a
    // fractional delay lands between them and a gliding time moves the read position smoothly.
    // Indices wrap around the line (whole is at most lineLength - 1).
    const float fraction = m.delay.fraction[(size_t) ch];
    const int newer = wrapIndex (writePos - m.delay.whole[(size_t) ch]);
    const int older = wrapIndex (newer - 1);
    float y = line[(size_t) newer] * (1.0f - fraction) + line[(size_t) older] * fraction;

    // Style colouring, with the two shared modulation phases.
    const float slow = frame->echoLfoSlow;
    const float fast = frame->echoLfoFast;
    switch (block.echoStyle)
    {
        case EchoStyle::studioTape:
            y = softClip (y * (1.0f + 0.002f * m.slowSine (slow)), 1.1f);
            break;
        case EchoStyle::plex:
            y = softClip (y * (1.0f + 0.003f * m.fastSine (fast)), 1.3f);
            break;
        case EchoStyle::space: // the channels wobble in opposite phase
            y = std::tanh (1.2f * y) / 1.2f * (1.0f + 0.01f * std::sin (twoPi * (slow + 0.5f * (float) ch)));
            break;
        case EchoStyle::cheapTape: // two wobbles, hard drive, noise riding on the level
        {
            const float wobble = 1.0f + 0.008f * m.slowSine (slow) + 0.006f * m.fastTripleSine (fast);
            const float t = 0.5f * std::tanh (2.0f * y * wobble);
            y = t + 0.01f * (m.nextUniform() - 0.5f) * std::abs (t);
            break;
        }
        case EchoStyle::memory: // 1/2048 steps, halves away from zero
            y = softClip (std::round (2048.0f * y) / 2048.0f, 1.4f);
            break;
        case EchoStyle::ambient: // a smoother, the channels wobbling a quarter cycle apart
        {
            auto& smoother = m.echoAmbientSmoother[(size_t) ch];
            smoother = 0.7f * y + 0.3f * smoother;
            y = smoother * (1.0f + 0.005f * std::sin (twoPi * (slow + 0.25f * (float) ch)));
            break;
        }
        case EchoStyle::transmitter: // 400 Hz high-pass, 3 kHz low-pass, hard drive
        {
            auto& highPassMemory = m.echoTransmitterHighPass[(size_t) ch];
            auto& lowpassMemory = m.echoTransmitterLowpass[(size_t) ch];
            const float highPassC = m.transmitterHighPassCoefficient (2513.2742f, sr);
            const float lowpassC = m.transmitterLowpassCoefficient (18849.557f, sr);
            highPassMemory = highPassC * highPassMemory + (1.0f - highPassC) * y;
            const float h = y - highPassMemory;
            lowpassMemory = lowpassC * lowpassMemory + (1.0f - lowpassC) * h;
            y = softClip (lowpassMemory, 2.5f);
            break;
        }
        default:
            break;
    }

    auto& lowCutMemory = m.echoLowCutLowpass[(size_t) ch];
    const float lowCutC = m.lowCutCoefficient (controls[Param::echoLowCut], sr);
    lowCutMemory = lowCutC * lowCutMemory + (1.0f - lowCutC) * y;
    y -= lowCutMemory;

    auto& highCutMemory = m.echoHighCutLowpass[(size_t) ch];
    const float highCutC = m.highCutCoefficient (controls[Param::echoHighCut], sr);
    highCutMemory = highCutC * highCutMemory + (1.0f - highCutC) * y;
    y = highCutMemory;

    const float saturation = controls[Param::echoSaturation];
    if (saturation > 0.01f)
        y = softClip (y, 1.0f + 4.0f * saturation);

    // Feedback; "Ping-Pong" also takes half of it from the other channel's line, uninterpolated,
    // half this channel's delay back from the other write index.
    const float feedback = controls[Param::echoFeedback];
    float f = feedback * y;
    if (block.echoStereo == EchoStereo::pingPong)
    {
        const int other = 1 - ch;
        const int j = wrapIndex (m.echoWritePos[(size_t) other] - m.delay.otherLineBack[(size_t) ch]);
        f += 0.5f * feedback * m.echoLine[(size_t) other][(size_t) j];
    }
    if (! loopHasSoftClip (block.echoStyle, saturation))
        f = limitFeedback (f);

    line[(size_t) writePos] = x + f;
    if (++writePos == lineLength)
        writePos = 0;

    // Ducking follows the dry sample itself: a dry level of 1/2.2 at full ducking mutes the echo.
    const float q = std::abs (x) * 2.2f * controls[Param::echoDucking];
    const float g = controls[Param::echoMix] * controls[Param::echoOn] * (1.0f - std::min (q, 1.0f));
    return x * (1.0f - g) + y * g;
}
