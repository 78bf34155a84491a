// The vector math functions against the correctly rounded result (the double-precision function
// rounded once to float), on every path this CPU can take, over the arguments the chain can give
// each of them, and on the special values.
#include "dsp/LaneMath.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using laneMath::Path;

float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

std::uint32_t bitsOf (float f)
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

// Error of a float result in units in the last place of the exact value, measured in double. Below
// the normal range one ulp is the smallest subnormal.
double ulpError (float result, double exact)
{
    if (std::isnan (exact))
        return std::isnan (result) ? 0.0 : std::numeric_limits<double>::infinity();
    if (std::isinf (exact) || std::isinf (result))
        return (double) result == exact ? 0.0 : std::numeric_limits<double>::infinity();
    const double magnitude = std::max (std::abs (exact), (double) FLT_MIN);
    const double ulp = std::ldexp (1.0, std::ilogb (magnitude) - 23);
    return std::abs ((double) result - exact) / ulp;
}

// Every float between two values, thinned to about `count` of them with a stride in bit patterns,
// so the sweep reaches every binade of the range evenly and the ends themselves.
std::vector<float> sweep (float low, float high, std::uint32_t count)
{
    std::vector<float> values;
    const auto add = [&] (float from, float to)
    {
        // Walk from the smaller magnitude to the larger one within one sign.
        const std::uint32_t a = bitsOf (from), b = bitsOf (to);
        const std::uint32_t first = std::min (a, b), last = std::max (a, b);
        const std::uint32_t stride = std::max<std::uint32_t> (1, (last - first) / count);
        for (std::uint64_t bits = first; bits <= last; bits += stride)
            values.push_back (fromBits ((std::uint32_t) bits));
        values.push_back (fromBits (last));
    };
    if (low < 0.0f && high > 0.0f)
    {
        add (-0.0f, low);
        add (0.0f, high);
    }
    else
    {
        add (low, high);
    }
    return values;
}

struct Function
{
    const char* name;
    Lanes (*lanes) (const Lanes&) noexcept;
    double (*exact) (double);
    float low, high; // the arguments the chain can give it (see the comments at the table)
};

double exactExp10 (double x) { return std::pow (10.0, x); }

// tanh saturates the signal anywhere in the chain: any finite value. sin takes 2 pi times a phase in cycles, at most 3
// cycles. log10 takes envelopes from their 1e-7 floor up to any level. 10^x takes a threshold or a gain reduction over
// 20, from the smallest normal result to the largest.
const Function functions[] = {
    { "tanh", laneMath::tanh, [] (double x) { return std::tanh (x); }, -FLT_MAX, FLT_MAX },
    { "sin", laneMath::sin, [] (double x) { return std::sin (x); }, -20.0f, 20.0f },
    { "log10", laneMath::log10, [] (double x) { return std::log10 (x); }, FLT_MIN, FLT_MAX },
    { "exp10", laneMath::exp10, exactExp10, -37.9f, 38.5f },
};

std::vector<Path> fastPaths()
{
    std::vector<Path> paths;
    for (auto path : { Path::sse2, Path::sse4, Path::avx2 })
        if (laneMath::isAvailable (path))
            paths.push_back (path);
    return paths;
}

// Restores the path the process had.
struct PathScope
{
    explicit PathScope (Path path) { laneMath::use (path); }
    ~PathScope() { laneMath::use (previous); }
    Path previous = laneMath::current();
};

Lanes run (const Function& f, const float* values, size_t n)
{
    Lanes in;
    for (size_t i = 0; i < 4; ++i)
        in.lane[i] = values[std::min (i, n - 1)];
    return f.lanes (in);
}
} // namespace

TEST (LaneMath, WithinFourUlpOverTheChainsArguments)
{
    for (const auto path : fastPaths())
    {
        PathScope scope (path);
        for (const auto& f : functions)
        {
            const auto values = sweep (f.low, f.high, 1u << 20);
            double worst = 0.0;
            float worstArgument = 0.0f;
            for (size_t i = 0; i < values.size(); i += 4)
            {
                const size_t n = std::min<size_t> (4, values.size() - i);
                const auto out = run (f, &values[i], n);
                for (size_t k = 0; k < n; ++k)
                {
                    const double error = ulpError (out.lane[k], f.exact ((double) values[i + k]));
                    if (error > worst)
                    {
                        worst = error;
                        worstArgument = values[i + k];
                    }
                }
            }
            EXPECT_LE (worst, 4.0) << f.name << " on " << laneMath::nameOf (path) << ", worst at " << worstArgument;
            RecordProperty (std::string (f.name) + " " + laneMath::nameOf (path) + " worst ulp",
                            std::to_string (worst));
        }
    }
}

// Zero keeps its sign where the function is odd; subnormal arguments behave as the tiny values
// they are; the largest values, the infinities and NaN give what the C library gives.
TEST (LaneMath, SpecialValuesAsTheCLibraryGivesThem)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = { 0.0f,     -0.0f,   FLT_TRUE_MIN, -FLT_TRUE_MIN, 1.0e-40f, -1.0e-40f, FLT_MIN,
                               -FLT_MIN, FLT_MAX, -FLT_MAX,     inf,           -inf,     nan };

    std::vector<float> expected[std::size (functions)];
    {
        PathScope scope (Path::cLibrary);
        for (size_t f = 0; f < std::size (functions); ++f)
            for (const float x : specials)
                expected[f].push_back (run (functions[f], &x, 1).lane[0]);
    }

    for (const auto path : fastPaths())
    {
        PathScope scope (path);
        for (size_t f = 0; f < std::size (functions); ++f)
            for (size_t i = 0; i < std::size (specials); ++i)
            {
                const float got = run (functions[f], &specials[i], 1).lane[0];
                const float want = expected[f][i];
                const bool same = (std::isnan (got) && std::isnan (want)) || bitsOf (got) == bitsOf (want) ||
                                  ulpError (got, (double) want) <= 4.0; // log10 of a subnormal argument
                EXPECT_TRUE (same) << functions[f].name << " (" << specials[i] << ") on " << laneMath::nameOf (path)
                                   << ": " << got << ", the C library gives " << want;
            }
    }
}

// A lane that repeats its argument keeps its bits whatever its neighbours hold.
TEST (LaneMath, LanesAreIndependent)
{
    for (const auto path : fastPaths())
    {
        PathScope scope (path);
        for (const auto& f : functions)
        {
            const Lanes a { { 0.3f, 0.7f, -0.2f, 0.9f } }, b { { 0.3f, 5.0f, 0.1f, -7.0f } };
            EXPECT_EQ (bitsOf (f.lanes (a).lane[0]), bitsOf (f.lanes (b).lane[0])) << f.name;
        }
    }
}
