// Idle cost of an open editor: the editor runs under the message loop for a while with nothing
// changing (no audio, no parameter changes), its own timer and the meter's timer ticking, and the
// process's CPU time over that stretch is compared with the wall time.
//
// Usage: OrvellaEditorIdle [seconds]   (default 10 per measurement, four measurements)
//
// Two kinds of message loop are measured, each without and with the editor:
// - blocking: the loop sleeps until the next event, as the Standalone app's loop does;
// - polling: the loop looks for events and sleeps 1 ms when there are none, as the message
//   thread that the framework starts for a plug-in inside a Linux host does.
// With a DISPLAY the editor is put in a window on the desktop, so its repaints really reach the
// screen (run it under xvfb-run on a machine without one); without a DISPLAY it runs headless.
#include "support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace juce
{
// The framework's Linux event loop step: handles pending events, or waits for the next one.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) * 1e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

enum class Loop
{
    blocking,
    polling
};

void runLoop (Loop loop, double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (loop == Loop::polling))
            juce::Thread::sleep (1);
}

// Runs the message loop for the given time; returns the share of one core the process used.
double measure (Loop loop, double seconds)
{
    const auto cpuStart = processCpuSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    runLoop (loop, seconds);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 1e-3;
    return (processCpuSeconds() - cpuStart) / wall;
}

// Wakes a blocking loop now and then, so that a loop without the editor ends on time too.
struct Wake : juce::Timer
{
    Wake() { startTimer (250); }
    void timerCallback() override {}
};
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::max (std::atof (argv[1]), 1.0) : 10.0;
    juce::ScopedJuceInitialiser_GUI juce;
    const bool onScreen = std::getenv ("DISPLAY") != nullptr;
    Wake wake;

    auto processor = makeProcessor();
    const auto blockingWithout = measure (Loop::blocking, seconds);
    const auto pollingWithout = measure (Loop::polling, seconds);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    if (onScreen)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    // Let the first paints, the font loading and the update check pass before measuring.
    runLoop (Loop::blocking, 2.0);
    const auto blockingWith = measure (Loop::blocking, seconds);
    const auto pollingWith = measure (Loop::polling, seconds);
    editor.reset();

    std::printf ("editor idle, %s, %.0f s per measurement, share of one core:\n", onScreen ? "in a window" : "headless",
                 seconds);
    std::printf ("  blocking loop: %.3f %% with the editor, %.3f %% without\n", blockingWith * 100.0,
                 blockingWithout * 100.0);
    std::printf ("  polling loop:  %.3f %% with the editor, %.3f %% without\n", pollingWith * 100.0,
                 pollingWithout * 100.0);
    return 0;
}
