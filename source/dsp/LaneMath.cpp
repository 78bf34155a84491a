#include "LaneMath.h"

#include <atomic>
#include <cmath>
#include <immintrin.h>
#include <sleef.h>

namespace laneMath
{
namespace
{
// SLEEF declares its results const, which clang keeps in a function's type: every variant is
// called through a plain function of this type instead.
using LaneFunction = __m128 (*) (__m128);

struct Functions
{
    LaneFunction tanh, sin, log10, exp10;
};

// The C library one lane at a time, with the calls the chain made before it had lanes.
template <float (*function) (float)>
__m128 eachLane (__m128 x)
{
    alignas (16) float values[4];
    _mm_store_ps (values, x);
    for (auto& v : values)
        v = function (v);
    return _mm_load_ps (values);
}

float cTanh (float x) { return std::tanh (x); }
float cSin (float x) { return std::sin (x); }
float cLog10 (float x) { return std::log10 (x); }
float cExp10 (float x) { return std::pow (10.0f, x); }

// tanh and sin take the 3.5-ulp variants, about twice as fast as the 1-ulp ones and within the
// 4-ulp bound; log10 and 10^x have only 1-ulp variants.
constexpr Functions cLibraryFunctions { eachLane<cTanh>, eachLane<cSin>, eachLane<cLog10>, eachLane<cExp10> };
constexpr Functions sse2Functions {
    [] (__m128 x) -> __m128 { return Sleef_tanhf4_u35sse2 (x); },
    [] (__m128 x) -> __m128 { return Sleef_sinf4_u35sse2 (x); },
    [] (__m128 x) -> __m128 { return Sleef_log10f4_u10sse2 (x); },
    [] (__m128 x) -> __m128 { return Sleef_exp10f4_u10sse2 (x); },
};
constexpr Functions sse4Functions {
    [] (__m128 x) -> __m128 { return Sleef_tanhf4_u35sse4 (x); },
    [] (__m128 x) -> __m128 { return Sleef_sinf4_u35sse4 (x); },
    [] (__m128 x) -> __m128 { return Sleef_log10f4_u10sse4 (x); },
    [] (__m128 x) -> __m128 { return Sleef_exp10f4_u10sse4 (x); },
};
constexpr Functions avx2Functions {
    [] (__m128 x) -> __m128 { return Sleef_tanhf4_u35avx2128 (x); },
    [] (__m128 x) -> __m128 { return Sleef_sinf4_u35avx2128 (x); },
    [] (__m128 x) -> __m128 { return Sleef_log10f4_u10avx2128 (x); },
    [] (__m128 x) -> __m128 { return Sleef_exp10f4_u10avx2128 (x); },
};

const Functions& functionsOf (Path path) noexcept
{
    switch (path)
    {
        case Path::cLibrary:
            return cLibraryFunctions;
        case Path::sse4:
            return sse4Functions;
        case Path::avx2:
            return avx2Functions;
        case Path::sse2:
        default:
            return sse2Functions;
    }
}

// Constant-initialised, so a call made before the library's constructors have run finds SSE2; the
// fastest path is chosen when the library is loaded.
std::atomic<const Functions*> activeFunctions { &sse2Functions };
std::atomic<Path> activePath { Path::sse2 };
[[maybe_unused]] const bool fastestChosen = (use (fastestAvailable()), true);

// Read once per call; relaxed, since the path changes only between blocks.
const Functions& active() noexcept { return *activeFunctions.load (std::memory_order_relaxed); }

Lanes call (LaneFunction function, const Lanes& x) noexcept
{
    Lanes result;
    _mm_store_ps (result.lane, function (_mm_load_ps (x.lane)));
    return result;
}
// Full groups of four straight from the arrays; the last, shorter group padded with zeros.
void callOver (LaneFunction function, const float* x, float* y, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (y + i, function (_mm_loadu_ps (x + i)));
    if (i == n)
        return;
    alignas (16) float last[4] {};
    for (int k = i; k < n; ++k)
        last[k - i] = x[k];
    _mm_store_ps (last, function (_mm_load_ps (last)));
    for (int k = i; k < n; ++k)
        y[k] = last[k - i];
}
} // namespace

bool isAvailable (Path path) noexcept
{
    __builtin_cpu_init(); // may run from a constructor, before the compiler's own has
    switch (path)
    {
        case Path::cLibrary:
        case Path::sse2:
            return true;
        case Path::sse4:
            return __builtin_cpu_supports ("sse4.1");
        case Path::avx2:
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }
    return false;
}

Path fastestAvailable() noexcept
{
    if (isAvailable (Path::avx2))
        return Path::avx2;
    return isAvailable (Path::sse4) ? Path::sse4 : Path::sse2;
}

const char* nameOf (Path path) noexcept
{
    switch (path)
    {
        case Path::cLibrary:
            return "C library";
        case Path::sse2:
            return "SSE2";
        case Path::sse4:
            return "SSE4.1";
        case Path::avx2:
            return "AVX2";
    }
    return "?";
}

Path current() noexcept { return activePath.load(); }

void use (Path path) noexcept
{
    if (! isAvailable (path))
        path = fastestAvailable();
    activePath.store (path);
    activeFunctions.store (&functionsOf (path));
}

Lanes tanh (const Lanes& x) noexcept { return call (active().tanh, x); }
Lanes exp (const Lanes& x) noexcept
{
    Lanes result;
    for (int i = 0; i < 4; ++i)
        result[i] = std::exp (x[i]);
    return result;
}
Lanes sin (const Lanes& x) noexcept { return call (active().sin, x); }
Lanes log10 (const Lanes& x) noexcept { return call (active().log10, x); }
Lanes exp10 (const Lanes& x) noexcept { return call (active().exp10, x); }

void tanh (const float* x, float* y, int n) noexcept { callOver (active().tanh, x, y, n); }
void sin (const float* x, float* y, int n) noexcept { callOver (active().sin, x, y, n); }
void log10 (const float* x, float* y, int n) noexcept { callOver (active().log10, x, y, n); }
void exp10 (const float* x, float* y, int n) noexcept { callOver (active().exp10, x, y, n); }

float exp (float x) noexcept { return std::exp (x); }
float exp10 (float x) noexcept { return _mm_cvtss_f32 (active().exp10 (_mm_set1_ps (x))); }
} // namespace laneMath
