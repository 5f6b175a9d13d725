// The threading around a request job, with a real JUCE message loop: the call returns
// at once, the result arrives later on the message thread, many requests run side by
// side, and a closed editor's results are dropped without a crash.
//
// The plug-in build has no modal loops (runDispatchLoopUntil), so the test's own thread
// runs the message loop for real and each test's steps run on a helper thread.
#include "CompactJson.h"
#include "FakeAiServer.h"
#include "TestKeys.h"

#include "ai/AiRequest.h"
#include "ai/AiRequestRegistry.h"
#include "ai/AiRequestRules.h"
#include "engine/LumenoProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** What one call's completion saw; written on the message thread, read by the steps. */
class Delivery
{
public:
    void record (juce::var newResult)
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        {
            const std::scoped_lock lock (mutex);
            stored = std::move (newResult);
        }
        ++calls;
    }

    juce::var result() const
    {
        const std::scoped_lock lock (mutex);
        return stored;
    }

    std::atomic<int> calls { 0 };
    std::atomic<bool> onMessageThread { false };

private:
    mutable std::mutex mutex;
    juce::var stored;
};

/** Waits, off the message thread, until `done` holds or `timeoutMs` has passed. */
bool waitUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    return done();
}

int statusOf (const juce::var& result) { return static_cast<int> (result["status"]); }

class AiRequestDeliveryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isReady()) << "the fake AI server did not start"; }

    /** Runs `steps` on a helper thread while this thread, the message thread, runs the
        message loop as the plug-in's would; returns once `steps` has returned. */
    static void runWithMessageLoop (const std::function<void()>& steps)
    {
        auto* messageManager = juce::MessageManager::getInstance();

        juce::Thread::launch (
            [&steps, messageManager]
            {
                steps();
                messageManager->stopDispatchLoop();
            });

        messageManager->runDispatchLoop();
    }

    /** Runs `function` on the message thread and waits for it, as native functions and
        the editor's destructor run there. */
    static void onMessageThread (std::function<void()> function)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync (
            [&]
            {
                function();
                done.signal();
            });
        done.wait (10000);
    }

    /** A completion recording into `delivery` and holding `token`, so a test can tell
        when every copy of it (the job's and its delivery task's) is gone. */
    static AiRequestJob::Completion recordInto (std::shared_ptr<Delivery> delivery, std::shared_ptr<int> token = {})
    {
        return [delivery, token] (juce::var result) { delivery->record (std::move (result)); };
    }

    AiRequestJob makeJob (const juce::Array<juce::var>& args, std::shared_ptr<Delivery> delivery,
                          std::shared_ptr<std::atomic<bool>> aliveFlag, std::shared_ptr<int> token = {}) const
    {
        return AiRequestJob::fromArguments (args, recordInto (std::move (delivery), std::move (token)),
                                            std::move (aliveFlag), keys.source());
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser; // a fresh message manager for each test
    FakeAiServer server;
    TestKeys keys;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace

TEST_F (AiRequestDeliveryTest, CallReturnsAtOnceAndTheResultArrivesOnTheMessageThread)
{
    server.setScenario ("slow-400");
    auto delivery = std::make_shared<Delivery>();

    runWithMessageLoop (
        [&]
        {
            double callMs = 0.0;
            int callsRightAfter = -1;

            onMessageThread (
                [&]
                {
                    const auto started = juce::Time::getMillisecondCounterHiRes();
                    AiRequestRegistry::instance().launch (
                        makeJob ({ "anthropic", "/v1/models?limit=100" }, delivery, alive));
                    callMs = juce::Time::getMillisecondCounterHiRes() - started;
                    callsRightAfter = delivery->calls;
                });

            EXPECT_LT (callMs, 100.0) << "the message thread never waits for the network";
            EXPECT_EQ (callsRightAfter, 0) << "no answer before the call has returned";

            ASSERT_TRUE (waitUntil ([&] { return delivery->calls > 0; }, 10000));
            juce::Thread::sleep (200);
        });

    EXPECT_EQ (delivery->calls, 1) << "exactly one answer per call";
    EXPECT_TRUE (delivery->onMessageThread);
    const auto result = delivery->result();
    EXPECT_EQ (statusOf (result), 200);
    EXPECT_EQ (result["error"].toString(), "");
    EXPECT_TRUE (juce::JSON::parse (result["body"].toString())["data"].isArray());
}

TEST_F (AiRequestDeliveryTest, NativeFunctionAnswersARefusalLaterOnTheMessageThread)
{
    // The real entry point, with the real key store behind it: a refused request never
    // reaches the store, so this runs without a keychain.
    auto delivery = std::make_shared<Delivery>();

    runWithMessageLoop (
        [&]
        {
            int callsRightAfter = -1;
            onMessageThread (
                [&]
                {
                    startAiRequest ({ "anthropic", "/v1/models" }, recordInto (delivery), alive);
                    callsRightAfter = delivery->calls;
                });

            EXPECT_EQ (callsRightAfter, 0);
            ASSERT_TRUE (waitUntil ([&] { return delivery->calls > 0; }, 5000));
        });

    EXPECT_TRUE (delivery->onMessageThread);
    EXPECT_EQ (compactJson (delivery->result()),
               juce::String (R"({"status":0,"body":"","error":"This request isn't allowed."})"));
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (AiRequestDeliveryTest, TenRequestsAtOnceAreAllAnsweredEachWithItsOwnReply)
{
    constexpr int count = 10;
    constexpr int delayMs = 500;
    server.setScenario ("slow-" + juce::String (delayMs));

    std::vector<std::shared_ptr<Delivery>> deliveries;
    for (int i = 0; i < count; ++i)
        deliveries.push_back (std::make_shared<Delivery>());

    double elapsedMs = 0.0;

    runWithMessageLoop (
        [&]
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();

            onMessageThread (
                [&]
                {
                    for (int i = 0; i < count; ++i)
                    {
                        const auto even = i % 2 == 0;
                        const auto body = "{\"model\":\"model-" + juce::String (i) + "\"}";
                        AiRequestRegistry::instance().launch (makeJob (
                            { even ? "anthropic" : "openai", even ? "/v1/messages" : "/v1/chat/completions", body },
                            deliveries[static_cast<size_t> (i)], alive));
                    }
                });

            ASSERT_TRUE (waitUntil (
                [&] {
                    return std::all_of (deliveries.begin(), deliveries.end(),
                                        [] (const auto& d) { return d->calls > 0; });
                },
                30000));

            elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
            juce::Thread::sleep (100);
        });

    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE ("request " + std::to_string (i));
        const auto& delivery = *deliveries[static_cast<size_t> (i)];
        EXPECT_EQ (delivery.calls, 1);
        EXPECT_TRUE (delivery.onMessageThread);

        const auto result = delivery.result();
        EXPECT_EQ (statusOf (result), 200);
        EXPECT_EQ (juce::JSON::parse (result["body"].toString())["model"].toString(), "model-" + juce::String (i));
    }

    EXPECT_EQ (server.requests().size(), count);
    EXPECT_LT (elapsedMs, count * delayMs * 0.6) << "the requests ran side by side, not one after another";
}

TEST_F (AiRequestDeliveryTest, ClosedEditorGetsNoCompletionWhileTheRequestStillFinishes)
{
    server.setScenario ("slow-600");

    auto dropped = std::make_shared<Delivery>();
    auto droppedToken = std::make_shared<int> (0);
    const std::weak_ptr<int> droppedCompletionExists = droppedToken;

    // A second editor that stays open: its answer shows the loop was delivering.
    auto kept = std::make_shared<Delivery>();
    auto keptAlive = std::make_shared<std::atomic<bool>> (true);

    runWithMessageLoop (
        [&]
        {
            onMessageThread (
                [&]
                {
                    AiRequestRegistry::instance().launch (makeJob ({ "anthropic", "/v1/messages", "{\"model\":\"m\"}" },
                                                                   dropped, alive, std::move (droppedToken)));
                    AiRequestRegistry::instance().launch (
                        makeJob ({ "openai", "/v1/chat/completions", "{\"model\":\"m\"}" }, kept, keptAlive));
                });

            // The editor's destructor clears its flag on the message thread first thing,
            // here while both requests are still waiting for the service.
            juce::Thread::sleep (100);
            onMessageThread ([this] { alive->store (false); });

            // Every copy of the dropped call's completion is gone once its job has ended
            // and its delivery task has run on the message thread and done nothing.
            ASSERT_TRUE (waitUntil ([&] { return droppedCompletionExists.expired() && kept->calls > 0; }, 10000));
            juce::Thread::sleep (100);
        });

    EXPECT_EQ (dropped->calls, 0);
    EXPECT_EQ (kept->calls, 1);
    EXPECT_EQ (statusOf (kept->result()), 200);
    EXPECT_EQ (server.requests().size(), 2) << "the dropped request still ran to its end";
}

TEST_F (AiRequestDeliveryTest, ResultPostedAfterTheMessageLoopIsGoneIsDiscarded)
{
    auto delivery = std::make_shared<Delivery>();
    auto token = std::make_shared<int> (0);
    const std::weak_ptr<int> completionExists = token;

    // What a request finishing during shut-down meets: the task must be thrown away at
    // once, neither run nor kept.
    juce::MessageManager::deleteInstance();
    makeJob ({ "openai", "/v1/models" }, delivery, alive, std::move (token)).deliver (juce::var ("unseen"));

    EXPECT_TRUE (completionExists.expired());
    EXPECT_EQ (delivery->calls, 0);
}

// A host may unload the plug-in's library once its last instance is gone: a request
// still waiting for a slow service must not go on running our code after that.
TEST_F (AiRequestDeliveryTest, TheLastInstanceGoingCancelsRunningRequestsAndWaitsForThem)
{
    server.setScenario ("slow-60000");
    auto delivery = std::make_shared<Delivery>();
    auto processor = std::make_unique<LumenoProcessor>();
    double destroyMs = 0.0;

    runWithMessageLoop (
        [&]
        {
            onMessageThread (
                [&] {
                    AiRequestRegistry::instance().launch (
                        makeJob ({ "anthropic", "/v1/models?limit=100" }, delivery, alive));
                });
            ASSERT_TRUE (waitUntil ([&] { return server.requests().size() == 1; }, 10000));

            const auto started = juce::Time::getMillisecondCounterHiRes();
            processor.reset();
            destroyMs = juce::Time::getMillisecondCounterHiRes() - started;

            EXPECT_EQ (AiRequestRegistry::instance().numRunning(), 0);
            ASSERT_TRUE (waitUntil ([&] { return delivery->calls > 0; }, 5000));
        });

    // Cancelling is noticed within about a second, far from the service's minute. The
    // wait for the request threads gives up at 5 s: a bound near that could pass with a
    // wait that barely made it, so this one is half of it.
    EXPECT_LT (destroyMs, 2500.0);
    EXPECT_EQ (delivery->result()["error"].toString(), AiRequestRules::unreachableMessage);
}
