// The plug-in's editor in a host's window under Xvfb: it shows the page, survives being
// opened and closed again and again (closed while starting, and reopened with the page
// the plug-in kept), and two instances show theirs side by side.
#include "HostHarness.h"
#include "ProcessInspection.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

namespace host
{
namespace
{
/** A host's plug-in window: the plug-in's editor in a desktop window of its own. */
class EditorWindow
{
public:
    EditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (topLeft);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        // A host takes the editor out of its window and deletes it before the plug-in.
        window.clearContentComponent();
        editor.reset();
    }

    bool hasEditor() const { return editor != nullptr; }
    juce::Rectangle<int> editorBounds() const { return editor->getBounds(); }

    bool showsPage() const
    {
        const auto area = editor->getScreenBounds();
        return showsDrawnContent (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "Lumeno MIDI in a host", juce::Colours::black, 0 };
};

/** Runs the message loop until every window shows its page; false after 60 seconds (a
    loaded two-core machine has been seen to need more than 30 to start WebKit).
    The page draws its controls over the editor's background once the web view has
    started and loaded it. */
bool waitUntilShown (std::initializer_list<const EditorWindow*> windows)
{
    for (int waited = 0; waited < 60000; waited += 250)
    {
        runMessageLoop (250);
        if (std::all_of (windows.begin(), windows.end(), [] (const auto* window) { return window->showsPage(); }))
            return true;
    }

    return false;
}

/** Runs the message loop until this process has no more children than `count`, for at
    most ten seconds, and tells how many it has then. */
int waitForChildProcessesToEnd (int count)
{
    for (int waited = 0; waited < 10000 && countChildProcesses() > count; waited += 100)
        runMessageLoop (100);

    return countChildProcesses();
}

class Editor : public testing::TestWithParam<Format>
{
};

// The first editor test: while this fault lasts, the process crashes some seconds after
// the first plug-in that showed its editor has gone, in whichever test runs then.
TEST_P (Editor, LeavesTheWebViewLibrariesLoadedWhenThePluginGoes)
{
    {
        auto plugin = loadPlugin (GetParam());
        ASSERT_NE (plugin, nullptr);
        EditorWindow window (*plugin, { 40, 40 });
        ASSERT_TRUE (waitUntilShown ({ &window }));
        ASSERT_TRUE (mapsLibrary ("libjavascriptcoregtk"));
    }

    runMessageLoop (200);

    // Loading WebKitGTK into the host process starts a thread of its memory allocator
    // that never ends. Unloading the library when the plug-in's last instance goes
    // leaves that thread without its code: at its next wake-up, seconds later, the
    // host crashes.
    EXPECT_TRUE (mapsLibrary ("libjavascriptcoregtk"))
        << "the web view's libraries were unloaded while a thread of theirs still runs";
}

TEST_P (Editor, OpensAndShowsThePage)
{
    auto plugin = loadPlugin (GetParam());
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    EditorWindow window (*plugin, { 40, 40 });
    ASSERT_TRUE (window.hasEditor());
    EXPECT_EQ (window.editorBounds().getWidth(), 820);
    EXPECT_EQ (window.editorBounds().getHeight(), 560);
    EXPECT_TRUE (waitUntilShown ({ &window })) << "the editor showed no page";
}

TEST_P (Editor, OpensAndClosesAgainAndAgain)
{
    const auto format = GetParam();
    auto plugin = loadPlugin (format);
    ASSERT_NE (plugin, nullptr);
    const auto childrenBefore = countChildProcesses();

    for (int round = 0; round < 8; ++round)
    {
        // Every other editor belongs to a new instance and closes while its web view is
        // still starting, as when a user clicks a plug-in's button twice; the others
        // reopen the first instance's editor, whose page the plug-in keeps in between.
        const auto closesWhileStarting = round % 2 == 1;
        auto fresh = closesWhileStarting ? loadPlugin (format) : nullptr;
        auto& instance = closesWhileStarting ? *fresh : *plugin;

        {
            EditorWindow window (instance, { 40, 40 });
            ASSERT_TRUE (window.hasEditor()) << "round " << round;

            if (closesWhileStarting)
                runMessageLoop (50);
            else
                EXPECT_TRUE (waitUntilShown ({ &window })) << "round " << round;
        }

        fresh.reset();
    }

    // The helper processes of the pages started end with them: only the page the first
    // instance keeps for its next editor still has its helper.
    EXPECT_LE (waitForChildProcessesToEnd (childrenBefore + 1), childrenBefore + 1);

    // The processor behind the editors still takes and keeps its state.
    const auto document = uiDocumentFor ({ { 60, 0.0, 1.0, 100 } }, 2);
    restoreDocument (*plugin, format, document);
    EXPECT_TRUE (hostStateContains (*plugin, format, stateBlockHolding (document)));

    // The kept page goes with its plug-in.
    plugin.reset();
    EXPECT_LE (waitForChildProcessesToEnd (childrenBefore), childrenBefore);
}

TEST_P (Editor, TwoInstancesShowTheirEditorsAtOnce)
{
    auto first = loadPlugin (GetParam());
    auto second = loadPlugin (GetParam());
    ASSERT_TRUE (first != nullptr && second != nullptr);

    // Side by side on the 1920-pixel screen, so that neither hides the other.
    EditorWindow left (*first, { 40, 40 });
    EditorWindow right (*second, { 960, 40 });
    ASSERT_TRUE (left.hasEditor() && right.hasEditor());
    EXPECT_TRUE (waitUntilShown ({ &left, &right })) << "the two editors did not both show the page";
}

INSTANTIATE_TEST_SUITE_P (Formats, Editor, testing::ValuesIn (allFormats), formatCaseName);
} // namespace
} // namespace host
