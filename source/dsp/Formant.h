#pragma once

#include "SameBits.h"

#include <limits>

// A band-pass copy of the voice added on top of it; transposed direct form II, one slot per channel.
struct FormantMemory
{
    float formantZ1[2] {};
    float formantZ2[2] {};

    // Coefficients of the last (formant, sample rate) seen, shared by both channels.
    float cachedFormant = std::numeric_limits<float>::quiet_NaN();
    float cachedSampleRate = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // The coefficients for a formant control value (semitones) at a sample rate, computed again
    // only when either one's bits change.
    void setCoefficients (float formant, float sampleRate) noexcept;

    // Silence in the band-pass at rest, one step with x = +0 from z1 = +0, z2 = -0:
    //   bp = b0 * x + z1           = (+-0) + (+0)      = +0, whatever the sign of b0;
    //   z1 = z2 + b1 * x - a1 * bp = (-0 + +0) - (+-0) = +0, b1 being +0 and whatever the sign of a1
    //                                                     (cos w0 < 0 when the centre lies above a
    //                                                     quarter of the rate);
    //   z2 = b2 * x - a2 * bp      = (-0) - (+0)       = -0, as b2 < 0 and a2 > 0;
    //   y  = x + 0.5 * bp          = +0.
    // b2 = -alpha / a0 < 0 and a2 = (1 - alpha) / a0 > 0 for every coefficient the control range
    // gives: the centre lies in [250 Hz, 0.45 times the rate], so w0 is in (0, 0.9 pi] (to a
    // rounding) and alpha = sin (w0) / 4 in (0, 1/4]. So (+0, -0) is where silence leaves the filter
    // (from any pair of zeros, in one step) and keeps it, on every frame, however the control moves;
    // a fresh filter, (+0, +0), gets there after one silent frame run.
    // Under flush to zero a dying tail does not always get there: once a2 * bp falls below the
    // smallest normal value it is flushed, z2 holds a zero, and what is left, z1 = -a1 * z1, grows
    // again where |a1| > 1 until a2 * bp is normal once more. Some settings and tails (about one in
    // ten) thus keep z1 circling just above the smallest normal for good; the output is +0 all the
    // while, but the memory moves and is heard by what follows (a -0 in, say), so such a filter
    // never counts as at rest and keeps running.
    bool atRest (int numChannels) const noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (! sameBits (formantZ1[ch], 0.0f) || ! sameBits (formantZ2[ch], -0.0f))
                return false;
        return true;
    }

    void reset() noexcept { *this = {}; }
};
