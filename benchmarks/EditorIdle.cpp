// Idle cost of an open editor: the editor runs under the message loop for a while with nothing
// changing (no audio, no parameter changes), its own timer and the meter's timer ticking, and the
// process's CPU time over that stretch is compared with the wall time.
//
// Usage: OrvellaEditorIdle [seconds]   (default 10 per measurement, four measurements)
//
// Two kinds of message loop are measured, each with nothing on the screen, with an empty window
// of the editor's size (the framework's own cost of a window: its peer repaints on a 60 to 100 Hz
// timer of its own) and with the editor:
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

// The framework installs its X error handler only in applications; a program of ours that puts
// a window on the desktop must ignore X's harmless errors itself, or Xlib's default handler quits.
extern "C"
{
    using XErrorHandlerFunction = int (*) (void*, void*);
    XErrorHandlerFunction XSetErrorHandler (XErrorHandlerFunction);
}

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
// Fills its window with one colour: what the framework's window machinery costs on its own.
struct EmptyWindowContent : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

struct Share
{
    double blocking, polling;
};

// Measures both loops with the given component on the desktop (when there is a display) or
// just alive (when there is none).
Share measureWith (juce::Component* content, bool onScreen, double seconds)
{
    if (content != nullptr && onScreen)
    {
        content->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        content->setVisible (true);
    }
    // Let the first paints, the font loading and the update check pass before measuring.
    runLoop (Loop::blocking, 2.0);
    Share share {};
    share.blocking = measure (Loop::blocking, seconds);
    share.polling = measure (Loop::polling, seconds);
    if (content != nullptr && onScreen)
        content->removeFromDesktop();
    return share;
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::max (std::atof (argv[1]), 1.0) : 10.0;
    juce::ScopedJuceInitialiser_GUI juce;
    const bool onScreen = std::getenv ("DISPLAY") != nullptr;
    if (onScreen)
        XSetErrorHandler ([] (void*, void*) { return 0; });
    Wake wake;

    auto processor = makeProcessor();
    const auto nothing = measureWith (nullptr, onScreen, seconds);

    EmptyWindowContent empty;
    empty.setSize (900, 400);
    const auto emptyWindow = measureWith (&empty, onScreen, seconds);

    HostedEditor editor (processor->createEditorIfNeeded());
    const auto withEditor = measureWith (editor.get(), onScreen, seconds);
    editor.reset();

    std::printf ("editor idle, %s, %.0f s per measurement, share of one core:\n", onScreen ? "in a window" : "headless",
                 seconds);
    std::printf ("  %-14s %10s %14s %12s\n", "loop", "no window", "empty window", "the editor");
    std::printf ("  %-14s %9.3f%% %13.3f%% %11.3f%%\n", "blocking", nothing.blocking * 100.0,
                 emptyWindow.blocking * 100.0, withEditor.blocking * 100.0);
    std::printf ("  %-14s %9.3f%% %13.3f%% %11.3f%%\n", "polling", nothing.polling * 100.0, emptyWindow.polling * 100.0,
                 withEditor.polling * 100.0);
    return 0;
}
