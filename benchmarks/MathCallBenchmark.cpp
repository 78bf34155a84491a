// Cost of the single-precision library functions that the chain calls per sample. Their results
// are part of the output, so their price sets a floor under the whole chain's cost.
#include "dsp/LaneMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Called through a pointer, as the chain calls into the shared library (a call it cannot inline).
void mathCall (benchmark::State& state, float (*function) (float), float low, float high)
{
    std::vector<float> arguments (4096);
    for (size_t i = 0; i < arguments.size(); ++i)
        arguments[i] = low + (high - low) * (float) i / (float) arguments.size();

    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (function (arguments[i]));
        i = (i + 1) & 4095;
    }
}

float callTanh (float x) { return std::tanh (x); }
float callExp (float x) { return std::exp (x); }
float callLog10 (float x) { return std::log10 (x); }
float callPowerOfTen (float x) { return std::pow (10.0f, x); }
float callSin (float x) { return std::sin (x); }
// Four values per call through the chain's vector math, on the path in use (see --math).
void laneCall (benchmark::State& state, Lanes (*function) (const Lanes&) noexcept, float low, float high)
{
    std::vector<Lanes> arguments (1024);
    for (size_t i = 0; i < arguments.size(); ++i)
        for (int k = 0; k < 4; ++k)
            arguments[i][k] = low + (high - low) * (float) (4 * i + (size_t) k) / 4096.0f;

    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (function (arguments[i]));
        i = (i + 1) & 1023;
    }
    state.counters["values"] =
        benchmark::Counter ((double) state.iterations() * 4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (laneCall, tanh, laneMath::tanh, -3.0f, 3.0f);
BENCHMARK_CAPTURE (laneCall, log10, laneMath::log10, 1.0e-4f, 1.0f);
BENCHMARK_CAPTURE (laneCall, power_of_ten, laneMath::exp10, -2.0f, 0.0f);
BENCHMARK_CAPTURE (laneCall, sin, laneMath::sin, 0.0f, 6.28f);

BENCHMARK_CAPTURE (mathCall, tanh, callTanh, -3.0f, 3.0f);
BENCHMARK_CAPTURE (mathCall, exp, callExp, -1.0f, 0.0f);
BENCHMARK_CAPTURE (mathCall, log10, callLog10, 1.0e-4f, 1.0f);
BENCHMARK_CAPTURE (mathCall, power_of_ten, callPowerOfTen, -2.0f, 0.0f);
BENCHMARK_CAPTURE (mathCall, sin, callSin, 0.0f, 6.28f);
