// orvella-render: runs audio files through the Orvella processor from the command line.
#include "render/CommandLine.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
std::atomic<bool> interrupted { false };

// The render loop looks at the flag after every block and removes its unfinished output;
// a second Ctrl-C ends the program at once.
extern "C" void onInterrupt (int signalNumber)
{
    interrupted = true;
    std::signal (signalNumber, SIG_DFL);
}
} // namespace

int main (int argc, char* argv[])
{
    // The parameter tree needs a message manager; no window is ever opened.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    Console console { std::cout, std::cerr, isatty (STDERR_FILENO) != 0, &interrupted };
    return runCommandLine (arguments, console);
}
