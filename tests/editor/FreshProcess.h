#pragma once

// The asset loaders keep what they loaded for the life of the process, so a case that needs
// other asset files runs in a fresh copy of the test program (gtest's "threadsafe" death test
// style re-executes the program for that one test). The child points the loaders at its folder,
// runs its checks, prints each failed one and exits with 0 only when all passed.
#include "editor/Assets.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace FreshProcess
{
struct Checks
{
    std::vector<std::string> failures;

    void expect (bool ok, const std::string& what)
    {
        if (! ok)
            failures.push_back (what);
    }
};

[[noreturn]] inline void run (const std::function<juce::File()>& makeAssetFolder,
                              const std::function<void (Checks&)>& body)
{
    Checks checks;
    checks.expect (OrvellaAssets::Testing::useFolder (makeAssetFolder()),
                   "an asset was used before the folder was set");
    body (checks);

    for (const auto& failure : checks.failures)
        std::fprintf (stderr, "FAILED: %s\n", failure.c_str());
    std::fflush (stdout);
    std::fflush (stderr);
    std::_Exit (checks.failures.empty() ? 0 : 1);
}

inline juce::File sourceAssets() { return juce::File (ORVELLA_SOURCE_ASSETS); }

// A new empty folder of its own for this process.
inline juce::File scratchFolder()
{
    auto folder = juce::File::createTempFile ("orvella-assets");
    folder.createDirectory();
    return folder;
}
} // namespace FreshProcess

// Runs the checks (a callable taking FreshProcess::Checks&, after the folder) in a fresh process whose assets come
// from the folder that `makeFolder` returns.
#define EXPECT_IN_FRESH_PROCESS(makeFolder, ...)                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        GTEST_FLAG_SET (death_test_style, "threadsafe");                                                               \
        EXPECT_EXIT (FreshProcess::run (makeFolder, (__VA_ARGS__)), ::testing::ExitedWithCode (0), "");                \
    } while (false)
