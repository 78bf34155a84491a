#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of the message loop (juce_linux_Messaging.cpp). The shipped plug-in is built
// without JUCE_MODAL_LOOPS_PERMITTED, so runDispatchLoopUntil does not exist in the code the tests
// link; this step is what it calls.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Runs the message loop on this (the message) thread for the given time: delivers posted messages,
// timer callbacks and asynchronous updates, as a host's event loop would.
inline void runMessageLoopFor (int milliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::currentTimeMillis() < end);
}
