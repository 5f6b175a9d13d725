// Runs only inside secret_service_session.sh, which gives it a Secret Service of its
// own (or none at all); it never reaches the user's keyring.
#include "EditorTestSupport.h"
#include "ai/AiRequest.h"
#include "ai/AiRequestRegistry.h"
#include "keys/KeyStore.h"
#include "editor/PageSession.h"
#include "engine/LumenoProcessor.h"

#include <thread>

namespace
{
const juce::String service = LUMENO_KEYCHAIN_SERVICE;

/** What a command prints, run as a user would run it. */
juce::String outputOf (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return "<" + command[0] + " did not start>";

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    return output;
}

/** What the desktop's own command-line tool for secrets prints. */
juce::String secretTool (const juce::StringArray& arguments)
{
    juce::StringArray command { "secret-tool" };
    command.addArray (arguments);
    return outputOf (command);
}

/** The answer of one Secret Service method, asked over the session bus. */
juce::String askSecretService (const juce::String& method, const juce::String& argument)
{
    return outputOf ({ "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                       "/org/freedesktop/secrets", "org.freedesktop.Secret.Service." + method, argument });
}

/** The first object path in a reply of dbus-send. */
juce::String firstObjectPath (const juce::String& reply)
{
    return reply.fromFirstOccurrenceOf ("object path \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}

juce::String lookedUpWithSecretTool (const juce::String& account)
{
    return secretTool ({ "lookup", "service", service, "account", account });
}

class SecretServiceKeyStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (KeyStore::remove ("anthropic"));
        ASSERT_TRUE (KeyStore::remove ("openai"));
    }

    juce::var call (const juce::String& name, const juce::Array<juce::var>& arguments = {})
    {
        return callNative (table, name, arguments);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    LumenoProcessor processor;
    PageSession page { processor };
    std::vector<NativeFunctionRow> table = makeNativeFunctionTable (page);
};

TEST_F (SecretServiceKeyStore, SavesReplacesAndRemovesOneEntryPerProvider)
{
    EXPECT_EQ (KeyStore::load ("anthropic"), "");

    EXPECT_TRUE (KeyStore::save ("anthropic", "sk-ant-first"));
    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-ant-first");

    EXPECT_TRUE (KeyStore::save ("anthropic", "sk-ant-second"));
    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-ant-second");
    EXPECT_EQ (
        secretTool ({ "search", "--all", "service", service, "account", "anthropic" }).retainCharacters ("[").length(),
        1)
        << "one entry after saving twice";

    EXPECT_TRUE (KeyStore::remove ("anthropic"));
    EXPECT_EQ (KeyStore::load ("anthropic"), "");
    EXPECT_TRUE (KeyStore::remove ("anthropic")) << "removing nothing leaves no entry";
}

TEST_F (SecretServiceKeyStore, TheTwoProvidersAreIndependent)
{
    EXPECT_TRUE (KeyStore::save ("anthropic", "sk-ant"));
    EXPECT_TRUE (KeyStore::save ("openai", "sk-oai"));
    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-ant");
    EXPECT_EQ (KeyStore::load ("openai"), "sk-oai");

    EXPECT_TRUE (KeyStore::remove ("openai"));
    EXPECT_EQ (KeyStore::load ("openai"), "");
    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-ant");
}

TEST_F (SecretServiceKeyStore, KeysBeyondAsciiRoundTripAsUtf8)
{
    const auto key =
        juce::String::fromUTF8 ("sk-\xc3\xbc\xe2\x82\xac\xf0\x9f\x8e\xb9-\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87");
    EXPECT_TRUE (KeyStore::save ("openai", key));
    EXPECT_EQ (KeyStore::load ("openai"), key);
    EXPECT_EQ (lookedUpWithSecretTool ("openai"), key);
}

TEST_F (SecretServiceKeyStore, TheEntryIsWhereTheDesktopsToolsFindIt)
{
    EXPECT_EQ (call ("setApiKey", { "anthropic", "sk-ant-visible" }), juce::var (true));

    EXPECT_EQ (lookedUpWithSecretTool ("anthropic"), "sk-ant-visible");

    const auto listing = secretTool ({ "search", "--all", "service", service, "account", "anthropic" });
    EXPECT_TRUE (listing.contains ("label = Lumeno MIDI API key")) << listing;
    EXPECT_TRUE (listing.contains ("attribute.service = " + service)) << listing;
    EXPECT_TRUE (listing.contains ("attribute.account = anthropic")) << listing;
    // The item lies in the collection that the "default" alias names, where the
    // desktop's password manager shows it.
    const auto item = firstObjectPath (
        askSecretService ("SearchItems", "dict:string:string:service," + service + ",account,anthropic"));
    const auto defaultCollection = firstObjectPath (askSecretService ("ReadAlias", "string:default"));
    ASSERT_TRUE (defaultCollection.startsWith ("/org/freedesktop/secrets/collection/")) << defaultCollection;
    EXPECT_EQ (item.upToLastOccurrenceOf ("/", false, false), defaultCollection) << item;
}

TEST_F (SecretServiceKeyStore, AnEntryMadeByTheDesktopsToolsIsRead)
{
    juce::ChildProcess store;
    ASSERT_TRUE (store.start (juce::StringArray {
        "sh", "-c", "printf %s sk-from-tool | secret-tool store --label=x service '" + service + "' account openai" }));
    ASSERT_TRUE (store.waitForProcessToFinish (10000));

    EXPECT_EQ (KeyStore::load ("openai"), "sk-from-tool");
    EXPECT_EQ (call ("hasApiKey", { "openai" }), juce::var (true));
}

TEST_F (SecretServiceKeyStore, SetApiKeyStoresTheTrimmedKey)
{
    EXPECT_EQ (call ("hasApiKey", { "openai" }), juce::var (false));

    EXPECT_EQ (call ("setApiKey", { "openai", "  \tsk-openai-key \n" }), juce::var (true));
    EXPECT_EQ (KeyStore::load ("openai"), "sk-openai-key");
    EXPECT_EQ (call ("hasApiKey", { "openai" }), juce::var (true));
    EXPECT_EQ (call ("hasApiKey", { "anthropic" }), juce::var (false));
}

TEST_F (SecretServiceKeyStore, SetApiKeyWithABlankKeyRemovesIt)
{
    ASSERT_EQ (call ("setApiKey", { "anthropic", "sk-ant" }), juce::var (true));

    EXPECT_EQ (call ("setApiKey", { "anthropic", "   " }), juce::var (true));
    EXPECT_EQ (call ("hasApiKey", { "anthropic" }), juce::var (false));
    EXPECT_EQ (lookedUpWithSecretTool ("anthropic"), "");

    // Removing a key that is not there also succeeds.
    EXPECT_EQ (call ("setApiKey", { "anthropic", "" }), juce::var (true));
    EXPECT_EQ (call ("setApiKey", { "anthropic" }), juce::var (true));
}

TEST_F (SecretServiceKeyStore, AKeyThatWouldSplitTheRequestHeaderIsRefused)
{
    ASSERT_EQ (call ("setApiKey", { "anthropic", "sk-ant-good" }), juce::var (true));

    for (const auto* key : { "sk-ant-a\r\nx-evil: 1", "sk-ant-a\nb", "sk-ant-a\tb", "sk-ant-\x7f" })
        EXPECT_EQ (call ("setApiKey", { "anthropic", key }), juce::var (false)) << key;

    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-ant-good");
}

TEST_F (SecretServiceKeyStore, UnknownProviderIdsAreRefusedAndNothingIsWritten)
{
    for (const auto* provider : { "Anthropic", " anthropic", "anthropic ", "OpenAI", "google", "" })
    {
        EXPECT_EQ (call ("setApiKey", { provider, "sk-refused" }), juce::var (false)) << provider;
        EXPECT_EQ (call ("hasApiKey", { provider }), juce::var (false)) << provider;
    }

    EXPECT_EQ (secretTool ({ "search", "--all", "service", service }).trim(), "");
}

TEST_F (SecretServiceKeyStore, AnEntryWithEmptyDataCountsAsNoKey)
{
    juce::ChildProcess store;
    ASSERT_TRUE (store.start (juce::StringArray {
        "sh", "-c", "printf '' | secret-tool store --label=x service '" + service + "' account anthropic" }));
    ASSERT_TRUE (store.waitForProcessToFinish (10000));

    EXPECT_EQ (KeyStore::load ("anthropic"), "");
    EXPECT_EQ (call ("hasApiKey", { "anthropic" }), juce::var (false));
}

TEST_F (SecretServiceKeyStore, TheKeyAppearsInNoStateDocumentOrFile)
{
    const juce::String key = "sk-ant-must-not-leak-7f3a9c";
    ASSERT_EQ (call ("setUiState", { R"({"v":1,"settings":{"engine":"key"},"pattern":null,"midiOut":true})" }),
               juce::var (true));
    ASSERT_EQ (call ("setApiKey", { juce::String ("anthropic"), key }), juce::var (true));

    // Everything a native function answers.
    for (const auto* name : { "getUiState", "getHostInfo", "hasApiKey" })
        EXPECT_FALSE (juce::JSON::toString (call (name, { "anthropic" })).contains (key)) << name;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_FALSE (state.toString().contains (key));
    EXPECT_FALSE (processor.getUiState().contains (key));

    // Every file under this session's home folder, the keyring's own files included.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& file : home.findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        EXPECT_EQ (content.toString().indexOf (key), -1) << file.getFullPathName();
    }
}

TEST_F (SecretServiceKeyStore, ReadsOnSeveralThreadsWhileTheKeyChanges)
{
    ASSERT_TRUE (KeyStore::save ("anthropic", "sk-old"));

    std::atomic<int> unexpected { 0 };
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back (
            [&]
            {
                for (int i = 0; i < 15; ++i)
                {
                    const auto key = KeyStore::load ("anthropic");
                    if (key != "sk-old" && key != "sk-new" && key.isNotEmpty())
                        ++unexpected;
                }
            });

    EXPECT_TRUE (KeyStore::save ("anthropic", "sk-new"));

    for (auto& reader : readers)
        reader.join();

    EXPECT_EQ (unexpected.load(), 0);
    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-new");
}

// Run without a usable Secret Service (see tests/editor/CMakeLists.txt): every
// operation fails quickly, and nothing is kept anywhere else instead.
class NoSecretService : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    LumenoProcessor processor;
    PageSession page { processor };
    std::vector<NativeFunctionRow> table = makeNativeFunctionTable (page);
};

TEST_F (NoSecretService, EveryOperationFails)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (KeyStore::save ("anthropic", "sk-nowhere"));
    EXPECT_EQ (KeyStore::load ("anthropic"), "");
    EXPECT_FALSE (KeyStore::remove ("anthropic"));

    EXPECT_EQ (callNative (table, "setApiKey", { "anthropic", "sk-nowhere" }), juce::var (false));
    EXPECT_EQ (callNative (table, "setApiKey", { "anthropic", "" }), juce::var (false));
    EXPECT_EQ (callNative (table, "hasApiKey", { "anthropic" }), juce::var (false));

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& file : home.findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (file.loadFileAsString().contains ("sk-nowhere")) << file.getFullPathName();
}

// Run with a keyring that needs the desktop's unlock prompt, under a display where the
// prompt appears but nobody answers it.
TEST (UnansweredUnlockPrompt, GivesUpInsteadOfFreezingTheCaller)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (KeyStore::save ("anthropic", "sk-waiting"));
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    EXPECT_LT (seconds, 30.0);
    EXPECT_EQ (KeyStore::load ("anthropic"), "");
}

// Run with a Secret Service that never answers. Saving first removes the old entry;
// when that step has already timed out, the store step must not wait a second time
// (the host's message thread waits for both).
TEST (UnresponsiveSecretService, SaveGivesUpAfterOneTimeOut)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (KeyStore::save ("anthropic", "sk-waiting"));
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // One time-out is 20 s; two would be 40 s.
    EXPECT_LT (seconds, 30.0);
}

// A load waiting for a store that does not answer returns as soon as another thread
// cancels it, rather than at the store's 20 s time-out; one cancelled before it starts
// does not wait at all.
TEST (UnresponsiveSecretService, ACancelledLoadReturnsAtOnce)
{
    struct Case
    {
        const char* name;
        int cancelAfterMs; // negative: cancelled before the load starts
    };

    for (const auto& c : { Case { "cancelled before the load", -1 }, Case { "cancelled while it waits", 300 } })
    {
        KeyStore::Cancellation cancellation;
        std::thread canceller;

        if (c.cancelAfterMs < 0)
            cancellation.cancel();
        else
            canceller = std::thread (
                [&]
                {
                    juce::Thread::sleep (c.cancelAfterMs);
                    cancellation.cancel();
                });

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (KeyStore::load ("anthropic", &cancellation), "") << c.name;
        const auto loadMs = juce::Time::getMillisecondCounterHiRes() - started;

        if (canceller.joinable())
            canceller.join();

        EXPECT_LT (loadMs, 2000.0) << c.name;
    }
}

// A request's thread reads the key from the real key store, which may keep it waiting
// up to 20 s. The last instance going must stop that lookup and see the thread end: a
// host may unload the library right after, and the instance waits 5 s at most.
TEST (UnresponsiveSecretService, TheLastInstanceGoingStopsARequestWaitingForItsKey)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto processor = std::make_unique<LumenoProcessor>();
    const auto alive = std::make_shared<std::atomic<bool>> (true);

    startAiRequest (
        { "anthropic", "/v1/models?limit=100" }, [] (const juce::var&) {}, alive);

    // An allowed request that is still running after this long is waiting for its key.
    juce::Thread::sleep (500);
    ASSERT_EQ (AiRequestRegistry::instance().numRunning(), 1);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto destroyMs = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_EQ (AiRequestRegistry::instance().numRunning(), 0) << "a request thread is still inside the key store";
    EXPECT_LT (destroyMs, 2000.0);
}
} // namespace
