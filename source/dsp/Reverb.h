#pragma once

// The reverb's types, numbered as the choices of their parameter.
namespace ReverbType
{
enum : int
{
    room,
    plate,
    hall
};
} // namespace ReverbType

// Signal memory of the reverb: per channel a pre-delay, four damped feedback combs, two series
// all-passes and the low cut. Every line has a fixed size: the comb and all-pass lines hold one
// second at 192 kHz, the pre-delay 32768 samples (120 ms needs 23040 at 192 kHz). Every length is
// clamped to its line, so at any higher rate no index leaves its line; there the longest pre-delay
// saturates at 32766 samples (above 273 kHz) and the longest combs at 191998 (above 2.5 MHz).
struct ReverbMemory
{
    static constexpr int numChannels = 2;
    static constexpr int numCombs = 4;
    static constexpr int numAllpasses = 2;
    static constexpr int preDelaySize = 32768; // a power of two
    static constexpr int lineSize = 192000;    // comb and all-pass lines

    float reverbPreDelayLine[numChannels][preDelaySize] {};
    int reverbPreDelayPos[numChannels] {};

    // The combs and the all-passes of a channel are written at the same position each sample, so
    // their lines are interleaved: row p (numCombs or numAllpasses floats from p times that count)
    // holds every line's sample at position p, and one write position serves them all.
    float reverbCombLine[numChannels][lineSize * numCombs] {};
    float reverbCombDamping[numChannels][numCombs] {};
    float reverbAllpassLine[numChannels][lineSize * numAllpasses] {};
    int reverbLinePos[numChannels] {};

    float reverbLowCutLowpass[numChannels] {};

    // Rest on silence. The lines are never scanned; instead, per channel, the rows just behind
    // each write position that hold +0 as running the reverb leaves them are counted (up to the
    // line's size), and so are the rows that resting chunks passed over without writing the +0
    // that running would have written: those still hold what they held a whole ring earlier, and
    // the ones any read can reach are cleared before the lines run again.
    int reverbPreDelayQuietRows[numChannels] { preDelaySize, preDelaySize };
    int reverbLineQuietRows[numChannels] { lineSize, lineSize }; // comb and all-pass rows
    // One count of skipped rows serves the pre-delay and the lines.
    int reverbSkippedRows[numChannels] {};

    // How far back behind its write position any read of the pre-delay, and of the combs and the
    // all-passes, can reach at reachSampleRate, whatever the controls.
    float reachSampleRate = 0.0f;
    int preDelayReach = preDelaySize;
    int lineReach = lineSize;

    // Lengths and coefficients of one channel with the inputs they were computed from. Each group
    // is recomputed only when one of its inputs changes bit for bit, so a kept value has exactly
    // the bits that computing it afresh would give.
    struct Derived
    {
        // The controls the groups below follow, as last seen: while none of them changes bit for
        // bit, nothing needs recomputing and the per-group checks are skipped.
        bool controlsValid = false;
        float controlSampleRate = 0.0f;
        int controlType = 0;
        float controlValues[5] {}; // pre-delay, decay, size, damp, low cut as smoothed

        bool valid = false;
        float sampleRate = 0.0f;
        float preDelayMs = 0.0f;
        float sizeFactor = 0.0f;
        float decaySeconds = 0.0f;
        float damp = 0.0f;
        float lowCutHz = 0.0f;

        int preDelay = 1;
        int combLength[numCombs] {};
        float combGain[numCombs] {};
        int allpassLength[numAllpasses] {};
        int longestLength = 0; // of the comb and all-pass lengths: no read below it wraps
        // Where each line's delayed sample sits relative to the start of the row being written,
        // when that read does not wrap: line index minus length times the row width.
        int combReadOffset[numCombs] {};
        int allpassReadOffset[numAllpasses] {};
        float dampingCoefficient = 0.0f;
        float oneMinusDamping = 1.0f;
        float lowCutCoefficient = 0.0f;
        float oneMinusLowCut = 1.0f;
    };
    Derived derived[numChannels] {};

    // Back to the state after construction, as prepareToPlay requires. Clears in place: the
    // memory is about 9 MB, far too large for a temporary.
    void reset() noexcept;
};
