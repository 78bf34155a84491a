#pragma once

// The whole program behind main(): parse, check, render every file, report.
#include <juce_core/juce_core.h>

#include <atomic>
#include <ostream>

struct Console
{
    std::ostream& out;                              // summaries, help, the parameter list
    std::ostream& err;                              // errors (one line each) and the progress bar
    bool showProgress = false;                      // err is a terminal
    const std::atomic<bool>* interrupted = nullptr; // set by Ctrl-C
};

namespace ExitStatus
{
constexpr int done = 0;
constexpr int failed = 1; // a file could not be read or written
constexpr int usage = 2;  // a mistake in the command line
constexpr int interrupted = 130;
} // namespace ExitStatus

int runCommandLine (const juce::StringArray& arguments, Console& console);
