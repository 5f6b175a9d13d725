// The plug-in's editor in a host's window under Xvfb: it shows the page, survives being
// opened and closed again and again (closed while starting, and reopened with the page
// the plug-in kept), and two instances show theirs side by side.
#include "HostHarness.h"
#include "ProcessInspection.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace host
{
namespace
{
/** Writes pixels read from the screen as <build folder>/test-artifacts/<name>.png and
    returns the file's path. */
juce::String saveScreenshot (juce::Rectangle<int> area, const std::vector<std::uint32_t>& pixels,
                             const juce::String& name)
{
    if (pixels.size() != (size_t) area.getWidth() * (size_t) area.getHeight())
        return "(none: the screen could not be read)";

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * area.getWidth() + x)]));

    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (! folder.getChildFile ("CMakeCache.txt").existsAsFile() && ! folder.isRoot())
        folder = folder.getParentDirectory();

    const auto file = folder.getChildFile ("test-artifacts").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return "(none: " + file.getFullPathName() + " could not be written)";

    return file.getFullPathName();
}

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

    /** What the window shows, for the message of a failed wait: the share of its pixels
        in their most common colour, this process's helper processes and a screenshot. */
    std::string describe (const juce::String& screenshotName) const
    {
        const auto area = editor->getScreenBounds();
        const auto pixels = readScreenPixels (area.getX(), area.getY(), area.getWidth(), area.getHeight());

        std::map<std::uint32_t, size_t> counts;
        for (const auto pixel : pixels)
            ++counts[pixel];

        const auto mostCommon = std::max_element (counts.begin(), counts.end(),
                                                  [] (const auto& a, const auto& b) { return a.second < b.second; });

        juce::String text;
        text << "the editor at " << area.toString() << " shows ";
        if (mostCommon == counts.end())
            text << "nothing readable";
        else
            text << juce::String (100.0 * (double) mostCommon->second / (double) pixels.size(), 1) << " % #"
                 << juce::String::toHexString ((int) mostCommon->first).paddedLeft ('0', 6);
        text << "; " << countChildProcesses() << " child processes (WebKit helpers); screenshot "
             << saveScreenshot (area, pixels, screenshotName);
        return text.toStdString();
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "Lumeno MIDI in a host", juce::Colours::black, 0 };
};

/** Runs the message loop until every window shows its page; a failure that describes
    what each window showed after 60 seconds (a loaded two-core machine has been seen to
    need more than 30 to start WebKit). The page draws its controls over the editor's
    background once the web view has started and loaded it. */
testing::AssertionResult waitUntilShown (std::initializer_list<const EditorWindow*> windows,
                                         const juce::String& name = "editor")
{
    for (int waited = 0; waited < 60000; waited += 250)
    {
        runMessageLoop (250);
        if (std::all_of (windows.begin(), windows.end(), [] (const auto* window) { return window->showsPage(); }))
            return testing::AssertionSuccess();
    }

    auto failure = testing::AssertionFailure() << "no page after 60 s:";
    int index = 0;
    for (const auto* window : windows)
        failure << "\n  " << window->describe (name + "-" + juce::String (index++));

    return failure;
}

/** Runs the message loop until this process has no more children than `count`, for at
    most ten seconds, and tells how many it has then. */
int waitForChildProcessesToEnd (int count)
{
    // A spare helper, which a plug-in starts two seconds after an editor started a page,
    // looks like a page's helper until it has loaded WebKit and named itself; it then
    // leaves the count. A second count after the wait could catch one just born, so the
    // count that ended the wait is the answer.
    auto children = countChildProcesses();

    for (int waited = 0; waited < 10000 && children > count; waited += 100)
    {
        runMessageLoop (100);
        children = countChildProcesses();
    }

    return children;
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
        // reopen the first instance's editor, whose page a VST3 plug-in keeps in between
        // (an LV2 plug-in starts a page for every editor).
        const auto closesWhileStarting = round % 2 == 1;
        auto fresh = closesWhileStarting ? loadPlugin (format) : nullptr;
        auto& instance = closesWhileStarting ? *fresh : *plugin;

        {
            EditorWindow window (instance, { 40, 40 });
            ASSERT_TRUE (window.hasEditor()) << "round " << round;

            if (closesWhileStarting)
                runMessageLoop (50);
            else
                EXPECT_TRUE (waitUntilShown ({ &window }, "reopened-" + juce::String (nameOf (format)) + "-round-" +
                                                              juce::String (round)))
                    << "round " << round;
        }

        fresh.reset();
    }

    // The helper processes of the pages started end with them: only the page the first
    // instance keeps for its next editor, in a VST3 host, still has its helper.
    const auto keptHelpers = format == Format::vst3 ? 1 : 0;
    EXPECT_EQ (waitForChildProcessesToEnd (childrenBefore + keptHelpers), childrenBefore + keptHelpers);

    // The processor behind the editors still takes and keeps its state.
    const auto document = uiDocumentFor ({ { 60, 0.0, 1.0, 100 } }, 2);
    restoreDocument (*plugin, format, document);
    EXPECT_TRUE (hostStateContains (*plugin, format, stateBlockHolding (document)));

    // The kept page goes with its plug-in.
    plugin.reset();
    EXPECT_EQ (waitForChildProcessesToEnd (childrenBefore), childrenBefore);
}

/** The pid of this process's spare helper, or 0 when it has none. */
int spareHelperPid()
{
    for (const auto& child : childProcesses())
        if (child.isSpareHelper())
            return child.pid;

    return 0;
}

TEST_P (Editor, ShowsItsFirstPageFromTheSpareHelper)
{
    auto plugin = loadPlugin (GetParam());
    ASSERT_NE (plugin, nullptr);

    // A moment after loading, the plug-in starts a helper for its first editor.
    int spare = 0;
    for (int waited = 0; waited < 10000 && (spare = spareHelperPid()) == 0; waited += 100)
        runMessageLoop (100);
    ASSERT_NE (spare, 0) << "no spare helper was started";

    {
        EditorWindow window (*plugin, { 40, 40 });
        EXPECT_TRUE (waitUntilShown ({ &window }, "from-spare-" + juce::String (nameOf (GetParam()))));

        // The editor took the spare over: it is the page's helper now.
        const auto children = childProcesses();
        EXPECT_TRUE (std::any_of (children.begin(), children.end(),
                                  [spare] (const auto& child)
                                  { return child.pid == spare && ! child.isSpareHelper(); }))
            << "the page does not run in the spare helper";
    }

    plugin.reset();
    EXPECT_EQ (waitForChildProcessesToEnd (0), 0);
    EXPECT_EQ (spareHelperPid(), 0) << "the spare outlived the plug-in";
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
