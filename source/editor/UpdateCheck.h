#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Asks the maker's update service, once and in the background, whether a newer release exists.
//
// The request is an HTTP GET of base address + "/api/updates/latest" with the query parameters
// pluginSlug, platform, channel and currentVersion, in that order. The base addresses are asked in
// order (empty ones are skipped) until one answers with a JSON object; that answer ends the search
// even when it reports no update. Every failure is silent and reads as "no update".
struct UpdateCheckSettings
{
    juce::StringArray baseAddresses; // asked in this order; an empty entry is skipped
    juce::String pluginSlug { "orvella" };
    juce::String platform; // the platform this build runs on ("linux", "macos", "windows")
    juce::String channel { "stable" };
    juce::String currentVersion; // the product version
    int connectionTimeoutMs = 3000;
    int totalTimeLimitMs = 10000;     // the whole check, over all addresses
    int maxResponseBytes = 64 * 1024; // a longer reply is treated as no answer
    int maxVersionLength = 32;        // characters of "latestVersion" that are kept
    bool enabled = true;
};

struct UpdateCheckResult
{
    bool hasUpdate = false;
    juce::String version; // the reply's "latestVersion", cut and cleaned; only ever drawn as text
};

// This build's configuration: the CMake cache settings of cmake/UpdateCheck.cmake.
UpdateCheckSettings buildUpdateCheckSettings();

// The settings an editor's check uses: the build's configuration unless replaced. The test suite
// replaces them, so that no editor it opens asks anything beyond this machine.
UpdateCheckSettings defaultUpdateCheckSettings();
void replaceDefaultUpdateCheckSettings (const UpdateCheckSettings& settings);
void restoreDefaultUpdateCheckSettings();

// The platform name sent with the request, taken from the compile target.
juce::String updateCheckPlatformName();

// The request for one base address.
juce::URL makeUpdateRequest (const juce::String& baseAddress, const UpdateCheckSettings& settings);

// Reads one reply. Returns nothing when the text is not a JSON object (the next address is asked).
std::optional<UpdateCheckResult> readUpdateReply (const juce::String& replyText, int maxVersionLength);

// Starts one check on a background thread. When it ends, deliverOnMessageThread receives the result
// on the message thread, but only while owner still exists; after owner is deleted nothing is
// delivered. The function object may be destroyed on any thread. Returns false, and delivers
// nothing, when the check is switched off, has no address to ask or no thread could be started.
// Call on the message thread.
bool startUpdateCheck (juce::Component& owner, std::function<void (const UpdateCheckResult&)> deliverOnMessageThread,
                       const UpdateCheckSettings& settings = defaultUpdateCheckSettings());

// Checks whose threads have not yet ended.
int getNumPendingUpdateChecks();

// Cancels every pending check and waits up to maxWaitMs for their threads to end. A cancelled
// check delivers nothing. Returns true when no check is left.
bool cancelPendingUpdateChecks (int maxWaitMs);
