// The WebKit helper a plug-in starts ahead: the first editor of an instance takes it
// over and shows the page from it, the next spare follows, and the spare ends with the
// last instance. Runs in the web-view test application, under Xvfb.

#include "WebViewHarness.h"
#include "editor/SpareWebViewHelper.h"

#include <gtest/gtest.h>

namespace
{
using namespace std::chrono_literals;

TEST (SpareHelper, TheFirstEditorShowsThePageFromTheSpareAndTheNextSpareFollows)
{
    auto processor = makePluginInstance();

    int spare = 0;
    ASSERT_TRUE (PageDriver::poll (10s, [&] { return (spare = spareHelperPid()) != 0; }))
        << "no spare helper was started for the plug-in instance";

    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (*processor); });
    PageDriver page (window->getEditor());
    ASSERT_TRUE (page.waitForPage()) << page.describe();

    // The page runs in the spare, which now goes by its own name again.
    EXPECT_EQ (childProcesses(), std::vector<int> { spare });
    EXPECT_NE (processName (spare), "web-view-spare");
    EXPECT_EQ (page.evaluate ("typeof window.__JUCE__.backend.emitEvent").toString(), "function");

    int next = 0;
    EXPECT_TRUE (PageDriver::poll (10s, [&] { return (next = spareHelperPid()) != 0; })) << "no next spare was started";
    EXPECT_NE (next, spare);

    onMessageThread ([&window] { window.reset(); });
    onMessageThread ([&processor] { processor.reset(); });
    EXPECT_TRUE (PageDriver::poll (5s, [] { return childProcesses().empty(); }))
        << "the kept page's helper or the spare outlived the instance";
}

TEST (SpareHelper, BareProcessorsAndTheStandaloneAppKeepNoSpare)
{
    for (const auto type :
         { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto processor = makeProcessorAs (type);

        std::this_thread::sleep_for (std::chrono::milliseconds (SpareWebViewHelper::firstStartDelayMs + 1500));
        EXPECT_TRUE (childProcesses().empty());
        onMessageThread ([&processor] { processor.reset(); });
    }
}

TEST (SpareHelper, AnInstanceRemovedBeforeTheSpareStartedLeavesNone)
{
    makePluginInstance().reset();
    std::this_thread::sleep_for (std::chrono::milliseconds (SpareWebViewHelper::firstStartDelayMs + 1500));
    EXPECT_TRUE (childProcesses().empty());
}
} // namespace
