#include "editor/UpdateCheck.h"
#include "editor/UpdateCheckLifetime.h"

#include "UpdateCheckBuildSettings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if JUCE_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

constexpr const char* requestPath = "/api/updates/latest";
constexpr int redirectsToFollow = 5; // the framework's default
constexpr int readChunkBytes = 1024;
// Deeper JSON is not a reply of the service; the framework's recursive parser could run out of stack.
constexpr int maxJsonNesting = 32;
// How often the watch thread looks for checks past their time limit or cancelled.
constexpr auto watchInterval = std::chrono::milliseconds (50);
// How long the last processor's destructor waits for pending checks to end.
constexpr int shutdownWaitMs = 5000;

// One running check, shared by its worker thread, the watch thread and the registry.
struct PendingCheck
{
    explicit PendingCheck (Clock::time_point end) : deadline (end) {}

    bool shouldStop() const { return cancelled.load() || Clock::now() >= deadline; }

    // The worker attaches its open stream, so that a stop can abort a blocking connect or read.
    // Returns false when the check is already stopping.
    bool attach (juce::WebInputStream* stream)
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        openStream = stream;
        streamAborted = false;
        return ! shouldStop();
    }

    void detach()
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        openStream = nullptr;
    }

    // Called by the watch thread only: the framework's cancel can wait for the network library.
    void abortStream()
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        if (openStream != nullptr && ! streamAborted)
        {
            openStream->cancel();
            streamAborted = true;
        }
    }

    const Clock::time_point deadline;
    std::atomic<bool> cancelled { false };
    std::atomic<long> threadId { 0 };

private:
    std::mutex streamLock;
    juce::WebInputStream* openStream = nullptr;
    bool streamAborted = false;
};

// Every check of the library, the watch thread that enforces their limits, and the processors
// whose lifetime bounds them.
class CheckRegistry
{
public:
    // Last resort at library unload, for checks that no processor bounded.
    ~CheckRegistry()
    {
        cancelAll (shutdownWaitMs);
        if (watch.joinable())
            watch.detach();
    }

    std::shared_ptr<PendingCheck> add (Clock::time_point deadline)
    {
        auto check = std::make_shared<PendingCheck> (deadline);
        const std::lock_guard<std::mutex> lock (mutex);
        forgetEndedThreads();
        pending.push_back (check);

        if (! watchRunning)
        {
            if (watch.joinable())
                watch.join(); // it has left its loop already and ends at once
            watchRunning = true;
            watch = std::thread ([this] { runWatch(); });
        }
        return check;
    }

    // The worker's last step. It takes the registry's reference and its own, so that nothing of
    // the check is left for the thread to release afterwards.
    void finish (std::shared_ptr<PendingCheck>&& check)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (const auto id = check->threadId.load(); id != 0)
            endingThreads.push_back (id);
        pending.erase (std::remove (pending.begin(), pending.end(), check), pending.end());
        check.reset();
        changed.notify_all();
    }

    int numPending()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return (int) pending.size();
    }

    bool cancelAll (int maxWaitMs)
    {
        const auto until = Clock::now() + std::chrono::milliseconds (maxWaitMs);
        std::unique_lock<std::mutex> lock (mutex);
        for (auto& check : pending)
            check->cancelled = true;
        changed.notify_all();

        if (! changed.wait_until (lock, until, [this] { return pending.empty() && ! watchRunning; }))
            return false;

        if (watch.joinable())
            watch.join();
        lock.unlock();
        return waitForEndingThreads (until);
    }

    void addUser()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++users;
    }

    // Returns true when the last user has gone.
    bool removeUser()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return --users == 0;
    }

private:
    void runWatch()
    {
        juce::Thread::setCurrentThreadName ("Orvella watch");
        std::unique_lock<std::mutex> lock (mutex);
        while (! pending.empty())
        {
            std::vector<std::shared_ptr<PendingCheck>> stopping;
            for (auto& check : pending)
                if (check->shouldStop())
                    stopping.push_back (check);

            // Aborting a stream can wait for the network library: never while holding the registry.
            lock.unlock();
            for (auto& check : stopping)
                check->abortStream();
            stopping.clear();
            lock.lock();

            if (! pending.empty())
                changed.wait_for (lock, watchInterval);
        }
        watchRunning = false;
        changed.notify_all();
    }

    // A worker signals its end a few instructions before its thread is gone. Where the system
    // shows the threads of the process, wait for those to disappear too.
    bool waitForEndingThreads (Clock::time_point until)
    {
#if JUCE_LINUX
        for (;;)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                forgetEndedThreads();
                if (endingThreads.empty())
                    return true;
            }
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
#else
        juce::ignoreUnused (until);
        return true;
#endif
    }

    // Called with the mutex held.
    void forgetEndedThreads()
    {
#if JUCE_LINUX
        endingThreads.erase (
            std::remove_if (endingThreads.begin(), endingThreads.end(),
                            [] (long id)
                            { return ! juce::File ("/proc/self/task/" + juce::String (id)).isDirectory(); }),
            endingThreads.end());
#else
        endingThreads.clear();
#endif
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<PendingCheck>> pending;
    std::vector<long> endingThreads;
    std::thread watch;
    bool watchRunning = false;
    int users = 0;
};

CheckRegistry& registry()
{
    static CheckRegistry instance;
    return instance;
}

long currentThreadId() noexcept
{
#if JUCE_LINUX
    return (long) ::syscall (SYS_gettid);
#else
    return 0;
#endif
}

std::mutex defaultSettingsLock;
std::optional<UpdateCheckSettings> replacedDefaultSettings;

// The whole reply as text, or nothing when no stream opens, the reply is too long or not UTF-8,
// or the check is stopped meanwhile.
std::optional<juce::String> fetchReply (PendingCheck& check, const juce::String& baseAddress,
                                        const UpdateCheckSettings& settings)
{
    juce::WebInputStream stream (makeUpdateRequest (baseAddress, settings), false);
    stream.withConnectionTimeout (settings.connectionTimeoutMs);
    stream.withNumRedirectsToFollow (redirectsToFollow);

    struct Detach
    {
        PendingCheck& owner;
        ~Detach() { owner.detach(); }
    } detachOnReturn { check };

    if (! check.attach (&stream))
        return {};
    if (! stream.connect (nullptr) || stream.isError())
        return {};

    juce::MemoryBlock body;
    char chunk[readChunkBytes];
    while (! stream.isExhausted() && ! check.shouldStop())
    {
        const auto numRead = stream.read (chunk, readChunkBytes);
        if (numRead <= 0)
            break;
        if ((int) body.getSize() + numRead > settings.maxResponseBytes)
            return {};
        body.append (chunk, (size_t) numRead);
    }

    if (check.shouldStop())
        return {};
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (body.getData()), (int) body.getSize()))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());
}

UpdateCheckResult runCheck (PendingCheck& check, const UpdateCheckSettings& settings)
{
    for (const auto& baseAddress : settings.baseAddresses)
    {
        if (check.shouldStop())
            break;
        if (baseAddress.isEmpty())
            continue;
        if (const auto reply = fetchReply (check, baseAddress, settings))
            if (const auto result = readUpdateReply (*reply, settings.maxVersionLength))
                return *result;
    }
    return {};
}

struct CheckJob
{
    std::shared_ptr<PendingCheck> check;
    UpdateCheckSettings settings;
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void (const UpdateCheckResult&)> deliver;
};

void runJob (std::shared_ptr<CheckJob> job)
{
    juce::Thread::setCurrentThreadName ("Orvella update");
    auto check = job->check;
    check->threadId = currentThreadId();

    {
        const auto result = runCheck (*check, job->settings);

        // A cancelled check belongs to a library that is going away: it posts nothing. Otherwise the
        // result goes to the message thread, and is dropped there when the owner has been deleted
        // (or here, when the message system is not running).
        if (! check->cancelled)
            juce::MessageManager::callAsync (
                [owner = std::move (job->owner), deliver = std::move (job->deliver), result]
                {
                    if (owner != nullptr && deliver != nullptr)
                        deliver (result);
                });
        job.reset();
    }
    // Nothing of the check is left to release after this.
    registry().finish (std::move (check));
}

// Cuts the version to maxLength characters and drops control characters: it is drawn as text.
juce::String cleanVersionText (const juce::String& text, int maxLength)
{
    juce::String cleaned;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && cleaned.length() < maxLength;)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7f)
            cleaned += juce::String::charToString (c);
    }
    return cleaned;
}

// Whether the brackets of a JSON text nest no deeper than the limit (brackets in strings do not count).
bool nestsWithin (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}
} // namespace

UpdateCheckSettings buildUpdateCheckSettings()
{
    UpdateCheckSettings settings;
    settings.baseAddresses = { ORVELLA_UPDATE_BASE_URL, ORVELLA_UPDATE_BASE_URL_ALT, ORVELLA_UPDATE_DEV_URL };
    settings.platform = updateCheckPlatformName();
    settings.currentVersion = JucePlugin_VersionString;
    settings.enabled = ORVELLA_UPDATE_CHECK_ENABLED != 0;
    return settings;
}

UpdateCheckSettings defaultUpdateCheckSettings()
{
    const std::lock_guard<std::mutex> lock (defaultSettingsLock);
    return replacedDefaultSettings.has_value() ? *replacedDefaultSettings : buildUpdateCheckSettings();
}

void replaceDefaultUpdateCheckSettings (const UpdateCheckSettings& settings)
{
    const std::lock_guard<std::mutex> lock (defaultSettingsLock);
    replacedDefaultSettings = settings;
}

void restoreDefaultUpdateCheckSettings()
{
    const std::lock_guard<std::mutex> lock (defaultSettingsLock);
    replacedDefaultSettings.reset();
}

juce::String updateCheckPlatformName()
{
#if JUCE_LINUX
    return "linux";
#elif JUCE_MAC
    return "macos";
#elif JUCE_WINDOWS
    return "windows";
#elif JUCE_BSD
    return "bsd";
#else
    return "unknown";
#endif
}

juce::URL makeUpdateRequest (const juce::String& baseAddress, const UpdateCheckSettings& settings)
{
    return juce::URL (baseAddress + requestPath)
        .withParameter ("pluginSlug", settings.pluginSlug)
        .withParameter ("platform", settings.platform)
        .withParameter ("channel", settings.channel)
        .withParameter ("currentVersion", settings.currentVersion);
}

std::optional<UpdateCheckResult> readUpdateReply (const juce::String& replyText, int maxVersionLength)
{
    if (! nestsWithin (replyText, maxJsonNesting))
        return {};

    // The framework counts arrays as objects too: only a JSON object carries a dynamic object.
    const auto reply = juce::JSON::parse (replyText);
    if (reply.getDynamicObject() == nullptr)
        return {};

    UpdateCheckResult result;
    result.version = cleanVersionText (reply.getProperty ("latestVersion", {}).toString(), maxVersionLength);
    result.hasUpdate = static_cast<bool> (reply.getProperty ("updateAvailable", false)) && result.version.isNotEmpty();
    return result;
}

bool startUpdateCheck (juce::Component& owner, std::function<void (const UpdateCheckResult&)> deliverOnMessageThread,
                       const UpdateCheckSettings& settings)
{
    const auto hasAddress = std::any_of (settings.baseAddresses.begin(), settings.baseAddresses.end(),
                                         [] (const juce::String& address) { return address.isNotEmpty(); });
    if (! settings.enabled || ! hasAddress)
        return false;

    const auto deadline = Clock::now() + std::chrono::milliseconds (settings.totalTimeLimitMs);
    auto check = registry().add (deadline);
    auto job = std::make_shared<CheckJob> (CheckJob {
        check, settings, juce::Component::SafePointer<juce::Component> (&owner), std::move (deliverOnMessageThread) });

    // The worker moves the job out of its function object, so that its thread holds nothing of ours
    // once it has signalled its end.
    if (juce::Thread::launch ([job]() mutable { runJob (std::move (job)); }))
        return true;

    registry().finish (std::move (check));
    return false;
}

int getNumPendingUpdateChecks() { return registry().numPending(); }

bool cancelPendingUpdateChecks (int maxWaitMs) { return registry().cancelAll (maxWaitMs); }

UpdateCheckLifetime::UpdateCheckLifetime() { registry().addUser(); }

UpdateCheckLifetime::~UpdateCheckLifetime()
{
    if (registry().removeUser())
        cancelPendingUpdateChecks (shutdownWaitMs);
}
