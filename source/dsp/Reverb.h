#pragma once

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
    static constexpr int preDelaySize = 32768;  // a power of two
    static constexpr int lineSize = 192000;     // comb and all-pass lines

    float reverbPreDelayLine[numChannels][preDelaySize] {};
    int reverbPreDelayPos[numChannels] {};

    float reverbCombLine[numChannels][numCombs][lineSize] {};
    int reverbCombPos[numChannels][numCombs] {};
    float reverbCombDamping[numChannels][numCombs] {};

    float reverbAllpassLine[numChannels][numAllpasses][lineSize] {};
    int reverbAllpassPos[numChannels][numAllpasses] {};

    float reverbLowCutLowpass[numChannels] {};

    // Lengths and coefficients of one channel with the inputs they were computed from. Each group
    // is recomputed only when one of its inputs changes bit for bit, so a kept value has exactly
    // the bits that computing it afresh would give.
    struct Derived
    {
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
        float dampingCoefficient = 0.0f;
        float lowCutCoefficient = 0.0f;
    };
    Derived derived[numChannels] {};

    // Back to the state after construction, as prepareToPlay requires. Clears in place: the
    // memory is about 9 MB, far too large for a temporary.
    void reset() noexcept;
};
