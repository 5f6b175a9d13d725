// The Linux web view runs WebKit in a helper process. When the program holding the web
// view is killed or crashes, the helper (and WebKit's own processes under it) must end
// too instead of running on, orphaned, for ever.

#include "ProcessTree.h"

namespace
{
class HelperLifetime : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE (adoptOrphans()); }

    void TearDown() override
    {
        endLeftProcesses();
        home.deleteRecursively();
    }

    const juce::File home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumeno-holder", {}, false);
};

TEST_P (HelperLifetime, NoProcessOutlivesTheProgramHoldingTheWebView)
{
    const auto signal = GetParam();
    ASSERT_TRUE (home.createDirectory());
    const auto holder = startProgram (LUMENO_WEB_VIEW_HOLDER, home);
    ASSERT_GT (holder.pid, 0);

    const auto loaded = waitForLine (holder.output, "page loaded", std::chrono::seconds (150));
    // The page's own helper. A spare goes by its own name once it has loaded WebKit,
    // so one just launched may look like a second page helper for a moment.
    juce::StringArray helpers;
    pollUntil (std::chrono::seconds (10),
               [&]
               {
                   helpers.clear();
                   for (const auto pid : liveChildrenOf (holder.pid))
                       if (processNameOf (pid) != "web-view-spare")
                           helpers.add (commandLineOf (pid));
                   return helpers.size() == 1;
               });

    // Its processor, a plug-in instance, starts a spare helper for its next page, which
    // must not outlive the program either (it has no parent-death signal of its own).
    const auto spareStarted = pollUntil (std::chrono::seconds (15),
                                         [&]
                                         {
                                             for (const auto pid : liveChildrenOf (holder.pid))
                                                 if (processNameOf (pid) == "web-view-spare")
                                                     return true;
                                             return false;
                                         });

    kill (holder.pid, signal);
    const auto status = waitForExit (holder.pid, std::chrono::seconds (10));
    close (holder.output);

    ASSERT_TRUE (loaded) << "the holder did not show its page";
    ASSERT_EQ (helpers.size(), 1) << helpers.joinIntoString ("\n");
    EXPECT_TRUE (helpers[0].contains ("--juce-gtkwebkitfork-child")) << helpers[0];
    ASSERT_TRUE (status.has_value());
    EXPECT_TRUE (WIFSIGNALED (*status) && WTERMSIG (*status) == signal);
    EXPECT_TRUE (spareStarted) << "the holder started no spare helper";

    expectNothingLeft (std::chrono::seconds (2));
}

INSTANTIATE_TEST_SUITE_P (Signals, HelperLifetime, testing::Values (SIGKILL, SIGTERM),
                          [] (const auto& signalCase) { return std::string (sigabbrev_np (signalCase.param)); });
} // namespace
