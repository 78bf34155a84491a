#pragma once

#include "SameBits.h"

// Four single-precision lanes: the two channels of a frame, or several values of one stage, share
// one call of a vector math function.
struct alignas (16) Lanes
{
    float lane[4] {};

    float& operator[] (int index) noexcept { return lane[index]; }
    float operator[] (int index) const noexcept { return lane[index]; }
};

// Lanes holding the given values, the rest 0.
inline Lanes lanesOf (float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) noexcept { return { { a, b, c, d } }; }

// The chain's per-sample transcendental functions, four values per call, from SLEEF: the library
// picks the widest instruction set the CPU has when the process starts, and every variant stays
// within a few ulp of the correctly rounded result (tanh and sin 3.5 ulp, log10 and 10^x 1 ulp). The
// C library's single-precision functions remain selectable, one lane at a time, as the reference
// that the test suite measures the fast paths against.
//
// exp makes filter and detector coefficients, only while a control moves, and a pole's rounding
// shifts the whole filter it belongs to: it stays the C library's expf on every path.
namespace laneMath
{
enum class Path
{
    cLibrary, // the C library's tanhf, sinf, log10f and powf (10, x), one lane at a time
    sse2,     // SLEEF's SSE2 variants, which every x86-64 CPU runs
    sse4,     // SLEEF's SSE4.1 variants
    avx2,     // SLEEF's AVX2 and FMA variants on 128-bit lanes
};

bool isAvailable (Path path) noexcept;
Path fastestAvailable() noexcept;
const char* nameOf (Path path) noexcept;

// The path in use for the whole process, the fastest one unless chosen otherwise. Choosing is for
// tests and measurements, before the processors that should use it are made: it is not meant to
// change while audio is processed, and results remembered on one path are reused on another.
Path current() noexcept;
void use (Path path) noexcept;

Lanes tanh (const Lanes& x) noexcept;
Lanes exp (const Lanes& x) noexcept;
Lanes sin (const Lanes& x) noexcept;
Lanes log10 (const Lanes& x) noexcept;
Lanes exp10 (const Lanes& x) noexcept; // 10 to the power x

// The same functions over n values at once (x and y may be the same array, neither needs any
// alignment). Each value gets exactly the result a four-lane call gives it, whatever its place in
// the array and whatever else the array holds, so splitting a block differently never changes a
// result. A stage gathers a chunk's arguments first and calls these once per chunk: the values are
// independent of each other, so the library runs at its throughput, not at one call's latency.
void tanh (const float* x, float* y, int n) noexcept;
void sin (const float* x, float* y, int n) noexcept;
void log10 (const float* x, float* y, int n) noexcept;
void exp10 (const float* x, float* y, int n) noexcept;

// One value, for the coefficients that follow the smoothed controls.
float exp (float x) noexcept;
float exp10 (float x) noexcept;
} // namespace laneMath
