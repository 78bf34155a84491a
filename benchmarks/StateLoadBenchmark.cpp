// Cost of setStateInformation for the shapes of state whose reading time could grow faster than
// their size, each at the largest text the loader takes (256 KiB), next to an ordinary saved state.
// Loading should stay in the milliseconds; a quadratic shape shows as seconds here.
#include "StateBlobs.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t largestText = 256 * 1024;

std::string fillTo (const std::string& head, const std::string& piece, const std::string& tail)
{
    const auto count = (largestText - head.size() - tail.size()) / piece.size();
    return head + repeated (piece, (int) count) + tail;
}

std::string distinctAttributes()
{
    std::string text = "<r";
    for (int i = 0; text.size() + 16 < largestText; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    return text + "/>";
}

void loadRepeatedly (benchmark::State& state, const juce::MemoryBlock& blob)
{
    auto processor = makeProcessor (48000.0, 512);
    for (auto _ : state)
        loadState (*processor, blob);
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) blob.getSize());
}

void BM_LoadOrdinaryState (benchmark::State& state)
{
    auto source = makeProcessor();
    loadRepeatedly (state, saveState (*source));
}

void BM_LoadCharacterReferences (benchmark::State& state)
{
    loadRepeatedly (state, wrapStateText (fillTo ("<r a=\"", "a&#1;", "\"/>")));
}

void BM_LoadDistinctAttributes (benchmark::State& state)
{
    loadRepeatedly (state, wrapStateText (distinctAttributes()));
}

void BM_LoadDeepNesting (benchmark::State& state)
{
    // Refused by the depth bound after 256 levels, however long the rest.
    loadRepeatedly (state, wrapStateText (fillTo ("<r>", "<a>", "</r>")));
}

void BM_LoadLongComment (benchmark::State& state)
{
    loadRepeatedly (state, wrapStateText (fillTo ("<PARAMETERS><!--", "x", "--></PARAMETERS>")));
}
} // namespace

BENCHMARK (BM_LoadOrdinaryState)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadCharacterReferences)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadDistinctAttributes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadDeepNesting)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadLongComment)->Unit (benchmark::kMillisecond);
