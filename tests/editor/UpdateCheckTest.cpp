// The update check against a small HTTP server on the loopback interface that each test starts and
// stops itself. Nothing here reaches beyond this machine.
#include "editor/UpdateCheck.h"
#include "support/MessagePump.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
// No editor opened by the suite asks the build's configured addresses.
class NoNetworkForEditors : public ::testing::Environment
{
public:
    void SetUp() override
    {
        auto settings = buildUpdateCheckSettings();
        settings.enabled = false;
        replaceDefaultUpdateCheckSettings (settings);
    }

    // Before the process's statics go, so the framework's leak count at exit sees nothing held.
    void TearDown() override { restoreDefaultUpdateCheckSettings(); }
};
[[maybe_unused]] auto* const noNetworkForEditors = ::testing::AddGlobalTestEnvironment (new NoNetworkForEditors);

// Bounds for the server's loops and the tests' waits: far above what a loaded machine needs, and
// only ever reached when something is broken.
constexpr int waitBoundMs = 30000;
constexpr int pollMs = 10;

// One accepted connection, handed to the test's reply function.
class Connection
{
public:
    Connection (juce::StreamingSocket& s, const std::atomic<bool>& stop) : socket (s), stopping (stop) {}

    bool send (const juce::String& text) { return sendBytes (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()); }

    bool sendBytes (const char* data, int size)
    {
        for (int sent = 0; sent < size;)
        {
            if (stopping || socket.waitUntilReady (false, 100) < 0)
                return false;
            const auto n = socket.write (data + sent, size - sent);
            if (n <= 0)
                return false;
            sent += n;
            bytesSent += n;
        }
        return true;
    }

    void sendJson (const juce::String& body)
    {
        send ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
              juce::String ((int) body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    // Waits, reading and dropping anything, until the client closes the connection or the server stops.
    void holdOpen()
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) waitBoundMs;
        char scratch[256];
        while (! stopping && juce::Time::getMillisecondCounter() < until)
        {
            const auto ready = socket.waitUntilReady (true, 50);
            if (ready < 0 || (ready > 0 && socket.read (scratch, (int) sizeof (scratch), false) <= 0))
                return;
        }
    }

    bool shouldStop() const { return stopping; }

    int bytesSent = 0;

private:
    juce::StreamingSocket& socket;
    const std::atomic<bool>& stopping;
};

// A one-thread HTTP server on 127.0.0.1 and an ephemeral port. It records each request line and
// answers through the test's function, one connection at a time.
class LoopbackServer
{
public:
    using Reply = std::function<void (const juce::String& requestLine, Connection&)>;

    explicit LoopbackServer (Reply replyToUse) : reply (std::move (replyToUse))
    {
        std::signal (SIGPIPE, SIG_IGN); // writing to a connection the client dropped must not end the suite
        listening = listener.createListener (0, "127.0.0.1");
        thread = std::thread ([this] { serve(); });
    }

    ~LoopbackServer()
    {
        stopping = true;
        thread.join();
        listener.close();
    }

    bool isListening() const { return listening; }
    juce::String address (const juce::String& prefix) const
    {
        return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + prefix;
    }

    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requestLines;
    }

    std::vector<int> bytesSentPerConnection() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return sentCounts;
    }

private:
    void serve()
    {
        constexpr int maxConnections = 16;
        for (int served = 0; served < maxConnections && ! stopping;)
        {
            if (listener.waitUntilReady (true, 20) <= 0)
                continue;
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                continue;
            ++served;

            const auto requestLine = readRequestLine (*client);
            {
                const std::lock_guard<std::mutex> lock (mutex);
                requestLines.add (requestLine);
            }
            Connection connection (*client, stopping);
            reply (requestLine, connection);
            {
                const std::lock_guard<std::mutex> lock (mutex);
                sentCounts.push_back (connection.bytesSent);
            }
        }
    }

    // The first line of the request, after the whole header has arrived (bounded in size and time).
    juce::String readRequestLine (juce::StreamingSocket& client)
    {
        juce::MemoryOutputStream header;
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) waitBoundMs;
        char byte = 0;
        while (! stopping && header.getDataSize() < 8192 && juce::Time::getMillisecondCounter() < until &&
               ! header.toString().endsWith ("\r\n\r\n"))
        {
            if (client.waitUntilReady (true, 50) <= 0)
                continue;
            if (client.read (&byte, 1, false) <= 0)
                break;
            header.writeByte (byte);
        }
        return header.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    }

    Reply reply;
    juce::StreamingSocket listener;
    bool listening = false;
    std::atomic<bool> stopping { false };
    std::thread thread;
    mutable std::mutex mutex;
    juce::StringArray requestLines;
    std::vector<int> sentCounts;
};

// Runs the message loop until the condition holds or the bound passes.
template <typename Condition>
bool runMessagesUntil (Condition condition)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) waitBoundMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        runMessageLoopFor (pollMs);
    }
    return true;
}

// Delivers every message already posted: messages run in the order they were posted.
void deliverPostedMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    runMessagesUntil ([done] { return *done; });
}

// Settings for the loopback server: short limits, and an empty first address that must be skipped.
UpdateCheckSettings loopbackSettings (const LoopbackServer& server)
{
    auto settings = buildUpdateCheckSettings();
    settings.baseAddresses = { "", server.address ("/first"), server.address ("/second") };
    settings.enabled = true;
    settings.connectionTimeoutMs = 1000;
    settings.totalTimeLimitMs = waitBoundMs;
    return settings;
}

// Runs one check with an owner that stays open; returns what was delivered.
std::optional<UpdateCheckResult> checkOnce (const UpdateCheckSettings& settings)
{
    juce::Component owner;
    std::optional<UpdateCheckResult> delivered;
    EXPECT_TRUE (startUpdateCheck (
        owner, [&delivered] (const UpdateCheckResult& r) { delivered = r; }, settings));
    EXPECT_TRUE (runMessagesUntil ([&] { return delivered.has_value(); }));
    EXPECT_TRUE (runMessagesUntil ([] { return getNumPendingUpdateChecks() == 0; }));
    return delivered;
}

juce::String updateJson (bool available, const juce::String& version, int paddingBytes = 0)
{
    return "{\"updateAvailable\": " + juce::String (available ? "true" : "false") + ", \"latestVersion\": \"" +
           version + "\", \"notes\": \"" + juce::String::repeatedString ("x", paddingBytes) + "\"}";
}

// The threads of this process whose names the update check gives its threads.
int countUpdateCheckThreads()
{
    int count = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto name = task.getChildFile ("comm").loadFileAsString().trim();
        if (name == "Orvella update" || name == "Orvella watch")
            ++count;
    }
    return count;
}

bool wasAsked (const juce::StringArray& requests, const juce::String& prefix)
{
    for (const auto& line : requests)
        if (line.startsWith ("GET " + prefix + "/"))
            return true;
    return false;
}
} // namespace

TEST (UpdateCheck, RequestNamesPathAndParametersInOrder)
{
    LoopbackServer server ([] (const juce::String&, Connection& c) { c.sendJson (updateJson (false, "1.0.0")); });
    ASSERT_TRUE (server.isListening());

    const auto result = checkOnce (loopbackSettings (server));
    ASSERT_TRUE (result.has_value());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1);
    // The build's platform (this suite runs on Linux) and product version, in a GET query string.
    EXPECT_EQ (requests[0], "GET /first/api/updates/latest?pluginSlug=orvella&platform=linux&channel=stable"
                            "&currentVersion=" JucePlugin_VersionString " HTTP/1.1");
}

TEST (UpdateCheck, BuildSettingsUseSecureAddressesAndSaneLimits)
{
    const auto settings = buildUpdateCheckSettings();
    ASSERT_EQ (settings.baseAddresses.size(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (settings.baseAddresses[i].isEmpty() || settings.baseAddresses[i].startsWith ("https://"))
            << settings.baseAddresses[i];
    const auto& dev = settings.baseAddresses[2];
    EXPECT_TRUE (dev.isEmpty() || dev.startsWith ("http://127.") || dev.startsWith ("http://localhost") ||
                 dev.startsWith ("http://[::1]"))
        << dev;
#if JUCE_LINUX
    EXPECT_EQ (settings.platform, "linux");
#endif
    EXPECT_EQ (settings.currentVersion, JucePlugin_VersionString);
    EXPECT_EQ (settings.connectionTimeoutMs, 3000);
    EXPECT_EQ (settings.maxResponseBytes, 64 * 1024);
    EXPECT_EQ (settings.maxVersionLength, 32);
    EXPECT_GT (settings.totalTimeLimitMs, settings.connectionTimeoutMs);
}

// What each base address answers, and what the check makes of it.
struct ReplyCase
{
    const char* name;
    std::function<void (Connection&)> first;
    std::function<void (Connection&)> second;
    bool expectUpdate;
    juce::String expectVersion;
    bool expectSecondAsked;
};

TEST (UpdateCheck, RepliesDecideTheResultAndWhichAddressesAreAsked)
{
    const auto json = [] (bool available, juce::String version, int padding = 0)
    { return [=] (Connection& c) { c.sendJson (updateJson (available, version, padding)); }; };
    const auto text = [] (juce::String body)
    {
        return [=] (Connection& c)
        {
            c.send ("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                    juce::String ((int) body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body);
        };
    };
    const auto silent = [] (Connection& c) { c.holdOpen(); };
    // A reply that never ends, sent as fast as the client reads it (bounded at 64 MiB).
    const auto endless = [] (Connection& c)
    {
        if (! c.send ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"notes\": \""))
            return;
        const juce::String block = juce::String::repeatedString ("a", 4096);
        while (c.bytesSent < 64 * 1024 * 1024 && c.send (block))
        {
        }
    };
    // Headers that never end: the framework waits for them before it hands out a stream.
    const auto endlessHeader = [] (Connection& c)
    {
        if (! c.send ("HTTP/1.1 200 OK\r\n"))
            return;
        while (c.bytesSent < 64 * 1024 && c.send ("X-Padding: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n"))
            juce::Thread::sleep (50);
    };
    const auto deep = [] (Connection& c)
    { c.sendJson (juce::String::repeatedString ("[", 20000) + juce::String::repeatedString ("]", 20000)); };

    const juce::String longVersion = "1.2.3-" + juce::String::repeatedString ("r", 40);

    // The service's cap is 64 KiB: a complete object a little below it is read, one above is not.
    const ReplyCase cases[] = {
        { "update available", json (true, "1.2.0"), json (false, "9.9.9"), true, "1.2.0", false },
        { "no update ends the search", json (false, "1.2.0"), json (true, "9.9.9"), false, "1.2.0", false },
        { "empty version shows no badge", json (true, ""), json (true, "9.9.9"), false, "", false },
        { "version cut to 32 characters", json (true, longVersion), json (true, "9.9.9"), true,
          longVersion.substring (0, 32), false },
        { "control characters dropped", json (true, "2.0\\n\\u0007.1"), json (true, "9.9.9"), true, "2.0.1", false },
        { "plain text, then JSON", text ("Service moved"), json (true, "2.0.0"), true, "2.0.0", true },
        { "JSON that is not an object", text ("[\"1.2.0\"]"), json (true, "2.0.0"), true, "2.0.0", true },
        { "a time-out, then JSON", silent, json (true, "2.1.0"), true, "2.1.0", true },
        { "endless reply", endless, json (true, "2.2.0"), true, "2.2.0", true },
        { "endless header", endlessHeader, json (true, "2.2.1"), true, "2.2.1", true },
        { "oversized object", json (true, "8.0.0", 70 * 1024), json (true, "2.3.0"), true, "2.3.0", true },
        { "object just under the cap", json (true, "2.4.0", 60 * 1024), json (true, "9.9.9"), true, "2.4.0", false },
        { "deep nesting", deep, json (true, "2.5.0"), true, "2.5.0", true },
        { "no answer anywhere", text ("busy"), text ("busy"), false, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackServer server (
            [&c] (const juce::String& requestLine, Connection& connection)
            {
                if (requestLine.startsWith ("GET /first/"))
                    c.first (connection);
                else
                    c.second (connection);
            });
        ASSERT_TRUE (server.isListening());

        const auto result = checkOnce (loopbackSettings (server));
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (result->hasUpdate, c.expectUpdate);
        EXPECT_EQ (result->version, c.expectVersion);

        const auto requests = server.requests();
        EXPECT_TRUE (wasAsked (requests, "/first"));
        EXPECT_EQ (wasAsked (requests, "/second"), c.expectSecondAsked);
    }
}

// A reply body that keeps coming slowly, faster than the connection's stall limit (100 bytes per
// second), is ended by the check's total time limit, and nothing is asked after it.
TEST (UpdateCheck, ASlowEndlessReplyEndsAtTheTotalTimeLimit)
{
    LoopbackServer server (
        [] (const juce::String& requestLine, Connection& c)
        {
            if (! requestLine.startsWith ("GET /first/"))
            {
                c.sendJson (updateJson (true, "9.9.9"));
                return;
            }
            if (! c.send (
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"notes\": \""))
                return;
            while (c.bytesSent < 64 * 1024 && c.send (juce::String::repeatedString ("a", 50)))
                juce::Thread::sleep (50);
        });
    ASSERT_TRUE (server.isListening());

    auto settings = loopbackSettings (server);
    settings.totalTimeLimitMs = 1500;
    const auto result = checkOnce (settings);
    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->hasUpdate);
    EXPECT_TRUE (result->version.isEmpty());

    // The time limit ended the check, not the size cap.
    ASSERT_TRUE (runMessagesUntil ([&server] { return server.bytesSentPerConnection().size() == 1; }));
    EXPECT_LT (server.bytesSentPerConnection()[0], settings.maxResponseBytes);
    EXPECT_FALSE (wasAsked (server.requests(), "/second"));
}

TEST (UpdateCheck, NothingIsDeliveredToAClosedOwner)
{
    juce::WaitableEvent answer;
    LoopbackServer server (
        [&answer] (const juce::String&, Connection& c)
        {
            answer.wait (waitBoundMs);
            c.sendJson (updateJson (true, "3.0.0"));
        });
    ASSERT_TRUE (server.isListening());

    auto owner = std::make_unique<juce::Component>();
    bool delivered = false;
    ASSERT_TRUE (startUpdateCheck (
        *owner, [&delivered] (const UpdateCheckResult&) { delivered = true; }, loopbackSettings (server)));
    ASSERT_TRUE (runMessagesUntil ([&server] { return server.requests().size() == 1; }));

    owner.reset();
    answer.signal();
    ASSERT_TRUE (runMessagesUntil ([] { return getNumPendingUpdateChecks() == 0; }));
    deliverPostedMessages();
    EXPECT_FALSE (delivered);
}

// The host closes the editor and destroys the processor while the service has not answered: the
// processor's destruction ends the check, and no thread of the check is left to run into an
// unloaded library.
TEST (UpdateCheck, DestroyingTheProcessorEndsAPendingCheck)
{
    LoopbackServer server ([] (const juce::String&, Connection& c) { c.holdOpen(); });
    ASSERT_TRUE (server.isListening());

    auto processor = makeProcessor();
    HostedEditor editor (processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    auto settings = loopbackSettings (server);
    settings.connectionTimeoutMs = waitBoundMs; // only the processor's destruction can end this check
    bool delivered = false;
    ASSERT_TRUE (startUpdateCheck (
        *editor, [&delivered] (const UpdateCheckResult&) { delivered = true; }, settings));
    ASSERT_TRUE (runMessagesUntil ([&server] { return server.requests().size() == 1; }));
    ASSERT_EQ (getNumPendingUpdateChecks(), 1);

    editor.reset();
    processor.reset();

    EXPECT_EQ (getNumPendingUpdateChecks(), 0);
    EXPECT_EQ (countUpdateCheckThreads(), 0);
    deliverPostedMessages();
    EXPECT_FALSE (delivered);
    EXPECT_FALSE (wasAsked (server.requests(), "/second"));
}

TEST (UpdateCheck, SwitchedOffOrWithoutAddressesStartsNothing)
{
    juce::Component owner;
    bool delivered = false;
    const auto deliver = [&delivered] (const UpdateCheckResult&) { delivered = true; };

    auto off = buildUpdateCheckSettings();
    off.enabled = false;
    off.baseAddresses = { "http://127.0.0.1:9/unused" };
    EXPECT_FALSE (startUpdateCheck (owner, deliver, off));

    auto empty = buildUpdateCheckSettings();
    empty.baseAddresses = { "", "" };
    EXPECT_FALSE (startUpdateCheck (owner, deliver, empty));

    EXPECT_EQ (getNumPendingUpdateChecks(), 0);
    deliverPostedMessages();
    EXPECT_FALSE (delivered);
}
