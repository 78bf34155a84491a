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

// Whether a frame runs, from its smoothed switch: below 0.0001 the lines, filters and noise stand
// still.
bool switchedOn (float echoOn) noexcept { return ! (echoOn <= 0.0001f); }

// An index from -lineLength to lineLength - 1, brought into the line.
int wrapIndex (int index) noexcept { return index < 0 ? index + lineLength : index; }

// The longest delay in whole samples: 3 s less one sample. Above 192 kHz three seconds no longer
// fit in the line, so there the line's own length is the limit (1.5 s at 384 kHz) and no read
// leaves the line.
int longestDelay (float sampleRate) noexcept { return (int) std::min (sampleRate * 3.0f, (float) lineLength) - 1; }

// How far back from the newest value (1 back) a frame can read its own line: the older of the two
// interpolated samples lies at most the longest delay and one more back, whatever the controls.
int lineReach (float sampleRate) noexcept
{
    const int longest = longestDelay (sampleRate);
    return longest >= 1 ? longest + 1 : lineLength;
}

// The inputs of the delay mapping at one frame, from its smoothed controls c.
EchoCachedDelay::Inputs delayInputs (const float* c, float secondsPerBeat, float sampleRate, int stereo) noexcept
{
    EchoCachedDelay::Inputs inputs;
    inputs.division = c[Param::echoSyncDivision];
    inputs.syncSwitch = c[Param::echoSyncOn];
    inputs.freeSeconds = c[Param::echoTime];
    inputs.secondsPerBeat = secondsPerBeat;
    inputs.sampleRate = sampleRate;
    inputs.stereo = stereo;
    return inputs;
}

// Delay in samples for both channels. "Wide" sets the right repeats 8 % later, "Ping-Pong" at half
// the time.
void mapDelay (EchoCachedDelay& cache, const EchoCachedDelay::Inputs& inputs) noexcept
{
    cache.last = inputs;
    const float sr = inputs.sampleRate;
    const float base =
        delayInSeconds (inputs.division, inputs.syncSwitch, inputs.freeSeconds, inputs.secondsPerBeat) * sr;

    // From 1 sample to the longest delay.
    const int longest = longestDelay (sr);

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

// The n values of a line from index first on, continuing at its start past its end.
bool ringHoldsPositiveZero (const std::array<float, lineLength>& line, int first, int n) noexcept
{
    const int beforeEnd = std::min (n, lineLength - first);
    return allPositiveZero (line.data() + first, beforeEnd) && allPositiveZero (line.data(), n - beforeEnd);
}

void clearRing (std::array<float, lineLength>& line, int first, int n) noexcept
{
    const int beforeEnd = std::min (n, lineLength - first);
    std::fill_n (line.data() + first, beforeEnd, 0.0f);
    std::fill_n (line.data(), n - beforeEnd, 0.0f);
}

// The noise generator's jumps. xorshift is linear over the field of two elements: n steps map the
// state by a fixed 32 x 32 bit matrix, so the state after them is the XOR of the images of its set
// bits. For each jump of 2^p steps (p = 0-7) four tables hold the image of every value of one byte
// of the state: the jump is four look-ups, where stepping would take 2^p serial steps.
constexpr int noiseJumpPowers = 8; // jumps of 1, 2, 4 ... 128 steps

struct NoiseJumpTables
{
    std::uint32_t imageOfByte[noiseJumpPowers][4][256];
};

constexpr NoiseJumpTables makeNoiseJumpTables() noexcept
{
    NoiseJumpTables tables {};
    for (int p = 0; p < noiseJumpPowers; ++p)
    {
        std::uint32_t imageOfBit[32] {};
        for (int bit = 0; bit < 32; ++bit)
        {
            std::uint32_t state = 1u << bit;
            for (int step = 0; step < (1 << p); ++step)
                state = EchoMemory::nextNoiseState (state);
            imageOfBit[bit] = state;
        }
        for (int byte = 0; byte < 4; ++byte)
            for (int value = 0; value < 256; ++value)
            {
                std::uint32_t image = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (((value >> bit) & 1) != 0)
                        image ^= imageOfBit[8 * byte + bit];
                tables.imageOfByte[p][byte][value] = image;
            }
    }
    return tables;
}

constexpr NoiseJumpTables noiseJumpTables = makeNoiseJumpTables();

std::uint32_t jumpNoise (int power, std::uint32_t state) noexcept
{
    const auto& image = noiseJumpTables.imageOfByte[power];
    return image[0][state & 0xffu] ^ image[1][(state >> 8) & 0xffu] ^ image[2][(state >> 16) & 0xffu] ^
           image[3][state >> 24];
}

// Whether the echo is at rest on the chunk's silence: running it would give +0 on every sample and
// write +0 into the lines, leaving every memory but the write positions, the noise generator and
// the lines' quiet counts as it is. It is when the lines hold +0 as far back as any read reaches
// and the filters of the loop hold +0, whatever the controls:
// - a read is +0 times weights in [0, 1], so +0;
// - the styles keep +0: tanh (+0) is +0, as is round (+0); the modulations multiply by positive
//   factors near 1; "Cheap Tape" adds 0.01 (noise - 0.5) |t| to t = +0, a zero of either sign,
//   and +0 + (-0) is +0; the one-poles of "Ambient", "Transmitter" and the cuts step from +0 with +0 in
//   to a * (+0) + (1 - a) * (+0), +0 for any finite coefficient (where one factor is negative the
//   other is not); saturation is a positive factor, a tanh and the factor's inverse;
// - the line is written x + f with x = +0 and f the feedback (times the other line's +0 as well
//   in "Ping-Pong") times +0, a zero of either sign that the limiter leaves as it is: +0;
// - the wet mix gives x (1 - g) + y g, with x = y = +0 two zeros of which at least one is +0: +0.
// A one-pole holding -0 steps to +0, so only +0 is at rest. The counts are in values of the line,
// and the reach is worked out at the rate in use: a new sample rate comes only with prepareToPlay,
// which clears the lines and leaves them at rest at any rate.
// frameZero holds the delay mapping's inputs at the chunk's first frame, those of every frame when
// timeHeld (the time controls hold still over the chunk).
bool atRest (EchoMemory& m, int numChannels, int style, const EchoCachedDelay::Inputs& frameZero,
             bool timeHeld) noexcept
{
    const int reach = lineReach (frameZero.sampleRate);
    const bool pingPong = frameZero.stereo == EchoStereo::pingPong;
    const auto channels = (size_t) numChannels;
    // "Ping-Pong" reads the other channel's line too, even in mono, where that line stands still.
    for (size_t line = 0; line < (pingPong ? 2 : channels); ++line)
        if (m.quietFrames[line] < reach)
            return false;
    if (! m.filtersAtRest (numChannels, style))
        return false;
    if (! pingPong || std::min (m.quietFrames[0], m.quietFrames[1]) == lineLength)
        return true;

    // A cross read lies half the delay back, within the reach, unless the delay is shorter than
    // two samples: then it takes the value just about to be overwritten, the oldest of the whole
    // line. With the time controls held, one mapping tells the delay of every frame.
    if (! timeHeld)
        return false;
    if (! m.delay.holds (frameZero))
        mapDelay (m.delay, frameZero);
    for (size_t ch = 0; ch < channels; ++ch)
        if (m.delay.otherLineBack[ch] < 1 && m.quietFrames[1 - ch] < lineLength)
            return false;
    return true;
}
} // namespace

void EchoMemory::skipUniforms (std::uint32_t& state, int count) noexcept
{
    constexpr int longestJump = 1 << (noiseJumpPowers - 1);
    for (; count >= longestJump; count -= longestJump)
        state = jumpNoise (noiseJumpPowers - 1, state);
    for (int power = 0; count > 0; ++power, count >>= 1)
        if ((count & 1) != 0)
            state = jumpNoise (power, state);
}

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
    const auto frameIsOn = [this] (int i) { return switchedOn (controlAt (i, Param::echoOn)); };
    const bool switchHeld = heldOverChunk (Param::echoOn);
    if (switchHeld && ! frameIsOn (0)) // off over the whole chunk
        return;

    const auto timeHeld = [this]
    {
        return heldOverChunk (Param::echoTime) && heldOverChunk (Param::echoSyncDivision) &&
               heldOverChunk (Param::echoSyncOn);
    };
    // The memories first: while the echo sounds, its lines' counts fail that test at once.
    if (atRest (m, chunk.numChannels, block.echoStyle,
                delayInputs (chunkControls[0].smoothed.data(), block.secondsPerBeat, sr, block.echoStereo),
                timeHeld()) &&
        restsOnSilence())
    {
        int onFrames = length;
        if (! switchHeld)
            for (int i = 0; i < length; ++i)
                onFrames -= frameIsOn (i) ? 0 : 1;

        // Running would write +0 at the next places of each line, and a line that holds +0
        // throughout has them already.
        for (size_t ch = 0; ch < channels; ++ch)
        {
            int& writePos = m.echoWritePos[ch];
            int& quiet = m.quietFrames[ch];
            if (quiet < lineLength)
                clearRing (m.echoLine[ch], writePos, onFrames);
            writePos = (writePos + onFrames) % lineLength;
            quiet = std::min (quiet + onFrames, lineLength);
        }
        if (cheapTape)
            EchoMemory::skipUniforms (m.noiseState, onFrames * chunk.numChannels);
        markResting (echoRests);
        return;
    }

    std::uint32_t noise = m.noiseState;
    bool allActive = true, anyActive = false;
    int shortestWhole = EchoMemory::lineLength;
    // Settled controls give every frame the first frame's delay, coefficients and gains: one look at
    // them fills the chunk's rows.
    const bool controlsHeld = switchHeld && timeHeld() && heldOverChunk (Param::echoLowCut) &&
                              heldOverChunk (Param::echoHighCut) && heldOverChunk (Param::echoSaturation) &&
                              heldOverChunk (Param::echoFeedback) && heldOverChunk (Param::echoDucking) &&
                              heldOverChunk (Param::echoMix);
    const auto framesToLook = (size_t) (controlsHeld ? std::min (length, 1) : length);
    for (size_t i = 0; i < framesToLook; ++i)
    {
        const float* c = chunkControls[i].smoothed.data();
        e.active[i] = switchedOn (c[Param::echoOn]);
        if (! e.active[i])
        {
            allActive = false;
            continue;
        }
        anyActive = true;

        const auto inputs = delayInputs (c, block.secondsPerBeat, sr, block.echoStereo);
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
    if (controlsHeld)
        for (size_t i = 1; i < (size_t) length; ++i)
        {
            e.active[i] = true;
            for (size_t ch = 0; ch < 2; ++ch)
            {
                e.whole[ch][i] = e.whole[ch][0];
                e.fraction[ch][i] = e.fraction[ch][0];
                e.otherLineBack[ch][i] = e.otherLineBack[ch][0];
            }
            e.lowCutC[i] = e.lowCutC[0];
            e.highCutC[i] = e.highCutC[0];
            e.saturation[i] = e.saturation[0];
            e.feedback[i] = e.feedback[0];
            e.ducking[i] = e.ducking[0];
            e.wetGain[i] = e.wetGain[0];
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

    const auto firstWritePos = m.echoWritePos;

    // A frame whose delay reaches back no further than the start of the run would read what the run
    // itself writes: a run ends before such a frame, which then begins the next run. Usually every
    // delay is longer than the chunk, and the chunk is one run.
    if (allActive && shortestWhole >= length)
        processEchoRun (0, length);
    else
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

    // The on frames wrote one value each into the line of every processed channel, one after the
    // other. The look at them stops at the first that is not +0, at once in a chunk of sound.
    const int onFrames = wrapIndex (m.echoWritePos[0] - firstWritePos[0]);
    for (size_t ch = 0; ch < channels; ++ch)
    {
        int& quiet = m.quietFrames[ch];
        quiet = ringHoldsPositiveZero (m.echoLine[ch], firstWritePos[ch], onFrames)
                    ? std::min (quiet + onFrames, lineLength)
                    : 0;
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
