// The editor in a real window with the platform's real web view: the page loads from
// the resource provider, and every native function is called through the framework's
// bridge exactly as the page calls it. Runs under Xvfb inside secret_service_session.sh
// (a private keyring and a temporary HOME, so the Music folder is temporary too).

#include "WebViewHarness.h"
#include "editor/PageKeeper.h"
#include "keys/KeyStore.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using namespace std::chrono_literals;

class EditorOnScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        window = onMessageThread ([this] { return std::make_unique<EditorWindow> (processor); });
        page = std::make_unique<PageDriver> (window->getEditor());
        ASSERT_TRUE (page->waitForPage()) << "the embedded page did not load: " << page->describe();
        waitForThePageToSettle();
    }

    void TearDown() override { closeWindow(); }

    void closeWindow()
    {
        page.reset();
        onMessageThread ([this] { window.reset(); });
    }

    /** The page writes its document back once after loading; tests that use the
        document start after that, so that the page does not overwrite what they set. */
    void waitForThePageToSettle()
    {
        auto last = processor.getUiState();
        auto unchangedSince = std::chrono::steady_clock::now();

        PageDriver::poll (5s,
                          [&]
                          {
                              if (const auto now = processor.getUiState(); now != last)
                              {
                                  last = now;
                                  unchangedSince = std::chrono::steady_clock::now();
                              }

                              return std::chrono::steady_clock::now() - unchangedSince > 600ms;
                          });
    }

    static juce::File midiFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
            .getChildFile ("Music")
            .getChildFile ("Lumeno");
    }

    LumenoProcessor processor;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<PageDriver> page;
};

TEST_F (EditorOnScreen, ShowsTheEmbeddedPageFillingTheEditor)
{
    const auto [editorBounds, viewBounds] = onMessageThread (
        [this]
        {
            auto& editor = window->getEditor();
            return std::pair { editor.getBounds(), editor.getWebView()->getBounds() };
        });

    EXPECT_EQ (editorBounds.getWidth(), 820);
    EXPECT_EQ (editorBounds.getHeight(), 560);
    EXPECT_EQ (viewBounds, editorBounds.withZeroOrigin());

    const auto embedded = juce::String::fromUTF8 (BinaryData::index_html, BinaryData::index_htmlSize);
    const auto embeddedTitle =
        embedded.fromFirstOccurrenceOf ("<title>", false, false).upToFirstOccurrenceOf ("</title>", false, false);
    EXPECT_EQ (page->evaluate ("document.title").toString(), embeddedTitle);
    EXPECT_EQ (page->evaluate ("document.characterSet").toString(), "UTF-8");

    const auto functions = page->evaluate ("window.__JUCE__.initialisationData.__juce__functions.join (',')");
    EXPECT_EQ (
        functions.toString(),
        "aiRequest,getHostInfo,getLiveState,getUiState,hasApiKey,libraryDelete,libraryDrag,libraryList,libraryRead,"
        "libraryReveal,librarySave,libraryUpdate,openUrl,saveMidi,setApiKey,setUiState,startDrag");
}

TEST_F (EditorOnScreen, UiStateRoundTripsThroughThePageWithItsWhiteSpace)
{
    const juce::String document =
        "  {\"v\":1,\n\t\"settings\":{\"part\":\"acid\"},\"pattern\":null,\"midiOut\":false} \n";

    EXPECT_EQ (page->invoke ("setUiState", { document }), juce::var (true));
    EXPECT_EQ (processor.getUiState(), document);
    EXPECT_FALSE (processor.isMidiOutEnabled());

    EXPECT_EQ (page->invoke ("getUiState"), juce::var (document));
    EXPECT_EQ (page->invoke ("setUiState", { document, "ignored extra" }), juce::var (true));
}

TEST_F (EditorOnScreen, HostInfoReachesThePageWithItsMembersInOrder)
{
    const auto info = page->invoke ("getHostInfo");
    auto* object = info.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray names;
    for (const auto& property : object->getProperties())
        names.add (property.name.toString());

    EXPECT_EQ (names.joinIntoString (","), "bpm,playing,version,format,midiFolder");
    EXPECT_EQ ((double) info["bpm"], 0.0);
    EXPECT_EQ (info["playing"], juce::var (false));
    EXPECT_EQ (info["version"], juce::var ("1.0.0"));
    EXPECT_EQ (info["format"], juce::var ("Undefined"));
    EXPECT_EQ (info["midiFolder"], juce::var (midiFolder().getFullPathName()));
}

TEST_F (EditorOnScreen, OpenUrlRefusesPlainAndCapitalisedAddresses)
{
    EXPECT_EQ (page->invoke ("openUrl", { "http://example.com/keys" }), juce::var (false));
    EXPECT_EQ (page->invoke ("openUrl", { "HTTPS://example.com/keys" }), juce::var (false));
    EXPECT_EQ (page->invoke ("openUrl", { "file:///etc/passwd" }), juce::var (false));
    EXPECT_EQ (page->invoke ("openUrl"), juce::var (false));
}

TEST_F (EditorOnScreen, NavigationAwayFromThePageIsRefused)
{
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();

    for (const auto* address : { "http://example.com/", "file:///etc/hostname", "about:blank" })
    {
        page->evaluate ("window.__staysLoaded = true; location.href = '" + juce::String (address) + "'; true");
        std::this_thread::sleep_for (300ms);
        EXPECT_EQ (page->evaluate ("location.href + '|' + window.__staysLoaded").toString(), root + "|true") << address;
    }
}

TEST_F (EditorOnScreen, HidingAndShowingDoesNotReloadThePage)
{
    page->evaluate ("window.__marker = 42; true");

    onMessageThread ([this] { window->getEditor().setVisible (false); });
    std::this_thread::sleep_for (200ms);
    onMessageThread ([this] { window->getEditor().setVisible (true); });

    EXPECT_EQ ((int) page->evaluate ("window.__marker"), 42);
}

TEST_F (EditorOnScreen, ApiKeysGoToTheKeyringAndNeverComeBack)
{
    EXPECT_EQ (page->invoke ("setApiKey", { "anthropic", "  sk-ant-e2e \n" }), juce::var (true));
    EXPECT_EQ (KeyStore::load ("anthropic"), "sk-ant-e2e");
    EXPECT_EQ (page->invoke ("hasApiKey", { "anthropic" }), juce::var (true));
    EXPECT_EQ (page->invoke ("hasApiKey", { "openai" }), juce::var (false));

    EXPECT_EQ (page->invoke ("setApiKey", { "Anthropic", "sk-refused" }), juce::var (false));
    EXPECT_EQ (page->invoke ("hasApiKey", { "anthropic " }), juce::var (false));

    for (const auto* name : { "getUiState", "getHostInfo" })
        EXPECT_FALSE (juce::JSON::toString (page->invoke (name)).contains ("sk-ant-e2e")) << name;

    EXPECT_EQ (page->invoke ("setApiKey", { "anthropic", " " }), juce::var (true));
    EXPECT_EQ (page->invoke ("hasApiKey", { "anthropic" }), juce::var (false));
    EXPECT_EQ (KeyStore::load ("anthropic"), "");
}

TEST_F (EditorOnScreen, StartDragWritesTheFileAndRemembersIt)
{
    const char midi[] = "MThd\0\0\0\6\0\1\0\2\1\xe0MTrk";
    const auto bytes = juce::MemoryBlock (midi, sizeof (midi) - 1);
    const auto base64 = juce::Base64::toBase64 (bytes.getData(), bytes.getSize());

    // Whether the system takes the drag up depends on the mouse; the file is what counts.
    page->invoke ("startDrag", { base64, "Acid A# minor 142.mid" });

    const auto file = midiFolder().getChildFile ("Acid A minor 142.mid");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock written;
    file.loadFileAsData (written);
    EXPECT_EQ (written, bytes);
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));

    page->invoke ("startDrag", { base64, "Acid A# minor 142.mid" });
    EXPECT_EQ (file.getLastModificationTime().getYear(), 2001) << "the remembered file is reused, not rewritten";

    page->invoke ("startDrag", { juce::Base64::toBase64 ("other", 5), "Acid A# minor 142.mid" });
    EXPECT_TRUE (midiFolder().getChildFile ("Acid A minor 142_2.mid").existsAsFile());
}

TEST_F (EditorOnScreen, SaveMidiOpensTheDialogAndClosingTheEditorWritesNothing)
{
    const auto filesBefore = midiFolder().findChildFiles (juce::File::findFiles, false);
    const auto helpersBefore = countChildProcesses();

    EXPECT_EQ (page->invoke ("saveMidi", { juce::Base64::toBase64 ("MThd", 4), "Lead.mid" }), juce::var (true));
    EXPECT_TRUE (midiFolder().isDirectory()) << "the dialog opens in the MIDI folder, which is made for it";

    // Where zenity or kdialog is installed the framework runs it as the system's
    // dialog; elsewhere it shows a dialog window of its own.
    const auto dialogIsOpen = [helpersBefore]
    {
        return countChildProcesses() > helpersBefore ||
               onMessageThread (
                   []
                   {
                       auto& desktop = juce::Desktop::getInstance();
                       for (int i = 0; i < desktop.getNumComponents(); ++i)
                           if (desktop.getComponent (i)->getName() == "Save MIDI file")
                               return true;
                       return false;
                   });
    };

    EXPECT_TRUE (PageDriver::poll (5s, dialogIsOpen));

    closeWindow();

    EXPECT_TRUE (PageDriver::poll (5s, [&] { return ! dialogIsOpen(); })) << "the dialog closes with the editor";
    EXPECT_EQ (midiFolder().findChildFiles (juce::File::findFiles, false), filesBefore);
}

TEST (EditorWhoseWebViewCannotStart, StaysUpWithoutAPage)
{
    // The web view's helper process inherits DISPLAY: pointed at a display that does
    // not exist, the helper ends at once, as it does wherever WebKit cannot start.
    // Anything sent to it afterwards would raise SIGPIPE and end this process.
    const juce::String display = std::getenv ("DISPLAY");
    setenv ("DISPLAY", ":4711", 1);

    LumenoProcessor processor;
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    setenv ("DISPLAY", display.toRawUTF8(), 1);

    EXPECT_FALSE (onMessageThread ([&window] { return window->getEditor().getWebView()->hasPlatformView(); }));

    std::this_thread::sleep_for (500ms);
    onMessageThread (
        [&window]
        {
            window->getEditor().setSize (900, 600);
            window->getEditor().setVisible (false);
            window->getEditor().setVisible (true);
            window.reset();
        });
}

TEST (EditorOpenedAgainAndAgain, LeavesNoThreadsOrProcessesBehind)
{
    LumenoProcessor processor;

    // Each round's document names the round; the page may rewrite it in its normalised
    // form when it loads, which keeps the idea text.
    const auto documentFor = [] (int round)
    { return R"({"v":1,"settings":{"idea":"round )" + juce::String (round) + R"("},"pattern":null,"midiOut":true})"; };

    const auto openAndClose = [&] (int round)
    {
        processor.setUiState (documentFor (round));
        auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
        PageDriver page (window->getEditor());
        EXPECT_TRUE (page.waitForPage()) << "round " << round << ": " << page.describe();
        EXPECT_TRUE (page.invoke ("getUiState").toString().contains ("\"round " + juce::String (round) + "\""))
            << "round " << round;

        // Each round releases the page the processor keeps, so that every round starts
        // and ends a web view of its own and anything one leaves behind adds up.
        onMessageThread (
            [&window, &processor]
            {
                window.reset();
                processor.getPageKeeper().keep (nullptr);
            });
    };

    // The first editor starts what lives as long as the application (the message
    // thread's helpers); later ones must add nothing.
    openAndClose (0);
    const auto threads = countThreads();
    const auto children = countChildProcesses();

    for (int round = 1; round <= 20; ++round)
        openAndClose (round);

    EXPECT_LE (countThreads(), threads);
    EXPECT_LE (countChildProcesses(), children);
}

TEST (EditorFirstOpen, ShowsTheStoredDocumentServedInsideThePageExactly)
{
    // The page's first render reads the document the page was served with; markup in
    // it must come back as text, neither ending its element nor running.
    const juce::String name =
        juce::String::fromUTF8 ("</script><script>document.title='owned'</script><!-- \xe2\x99\xaf");
    LumenoProcessor processor;
    processor.setUiState (R"({"v":1,"settings":{"part":"arp","root":9,"scale":"minor","bars":1},)"
                          R"("pattern":{"name":)" +
                          juce::JSON::toString (name) +
                          R"(,"bars":1,"root":9,"scale":"minor","part":"arp","seed":1,)"
                          R"("notes":[{"p":57,"s":0,"d":1,"v":100}]},"midiOut":true})");

    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    PageDriver page (window->getEditor());
    ASSERT_TRUE (page.waitForPage()) << page.describe();
    const auto shownName = "document.querySelector ('.meta b')?.textContent";
    EXPECT_TRUE (PageDriver::poll (10s, [&] { return page.evaluate (shownName) == juce::var (name); }))
        << page.evaluate (shownName).toString();
    EXPECT_NE (page.evaluate ("document.title").toString(), "owned");
    onMessageThread ([&window] { window.reset(); });
}

TEST (EditorReopened, ShowsTheKeptPageWithTheDocumentRestoredMeanwhile)
{
    LumenoProcessor processor;
    const auto open = [&processor]
    { return onMessageThread ([&] { return std::make_unique<EditorWindow> (processor); }); };
    const auto viewOf = [] (EditorWindow& w) { return onMessageThread ([&w] { return w.getEditor().getWebView(); }); };

    auto window = open();
    PageDriver first (window->getEditor());
    ASSERT_TRUE (first.waitForPage()) << first.describe();
    first.evaluate ("window.__lumenoMarker = 'the same page'");
    const auto* firstView = viewOf (*window);
    const auto helpers = countChildProcesses();

    onMessageThread ([&window] { window.reset(); });
    EXPECT_TRUE (onMessageThread ([&processor] { return processor.getPageKeeper().isKeeping(); }));
    EXPECT_EQ (countChildProcesses(), helpers) << "the kept page's helper stays";

    // The host restores another document while the editor is closed.
    processor.setUiState (R"({"v":1,"settings":{"bars":8},"pattern":null,"midiOut":false})");

    window = open();
    PageDriver reopened (window->getEditor());
    EXPECT_EQ (viewOf (*window), firstView);
    EXPECT_FALSE (onMessageThread ([&processor] { return processor.getPageKeeper().isKeeping(); }));
    EXPECT_EQ (reopened.evaluate ("window.__lumenoMarker").toString(), "the same page") << "not loaded again";
    EXPECT_TRUE (PageDriver::poll (
        10s, [&] { return reopened.evaluate ("document.getElementById ('bars').value") == juce::var ("8"); }));

    // The page saves what it now holds, the restored document in its normal form.
    EXPECT_TRUE (PageDriver::poll (5s,
                                   [&] {
                                       return processor.getUiState().contains ("\"midiOut\":false") &&
                                              processor.getUiState().contains ("\"bars\":8");
                                   }))
        << processor.getUiState();
    EXPECT_FALSE (processor.isMidiOutEnabled());
    onMessageThread ([&window] { window.reset(); });
}

TEST (EditorReopened, AKeptPageEndsWithItsProcessor)
{
    const auto helpersBefore = countChildProcesses();
    auto processor = std::make_unique<LumenoProcessor>();
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (*processor); });
    PageDriver page (window->getEditor());
    ASSERT_TRUE (page.waitForPage()) << page.describe();

    onMessageThread ([&window] { window.reset(); });
    EXPECT_GT (countChildProcesses(), helpersBefore);

    onMessageThread ([&processor] { processor.reset(); });
    EXPECT_TRUE (PageDriver::poll (5s, [&] { return countChildProcesses() == helpersBefore; }));
}

TEST (KeptPage, IsReleasedWhenTheGracePeriodEndsUnlessTakenBefore)
{
    LumenoProcessor processor;
    auto keeper = std::make_unique<PageKeeper> (processor, 200);
    const auto keepNewPage = [&]
    {
        return onMessageThread (
            [&]
            {
                auto page = std::make_unique<PageSession> (processor);
                auto alive = page->getAliveFlag();
                keeper->keep (std::move (page));
                return alive;
            });
    };

    const auto released = keepNewPage();
    EXPECT_TRUE (PageDriver::poll (5s, [&] { return ! released->load(); }));
    EXPECT_FALSE (onMessageThread ([&] { return keeper->isKeeping(); }));

    // Kept and taken in one message-thread call, so that a slow round trip on a loaded
    // machine cannot let the 200 ms pass in between.
    auto [page, taken] = onMessageThread (
        [&]
        {
            auto kept = std::make_unique<PageSession> (processor);
            auto alive = kept->getAliveFlag();
            keeper->keep (std::move (kept));
            return std::pair { keeper->take(), alive };
        });
    std::this_thread::sleep_for (600ms);
    EXPECT_TRUE (taken->load());

    const auto keptAtTheEnd = keepNewPage();
    onMessageThread (
        [&]
        {
            page.reset();
            keeper.reset();
        });
    EXPECT_FALSE (keptAtTheEnd->load()) << "the keeper releases its page when it goes";
}

TEST (EditorClosedWhileItsPageStarts, LeavesNoHelperBehind)
{
    LumenoProcessor processor;
    const auto helpersBefore = countChildProcesses();

    // Closed before the helper has sent its window, and while it may be sending it.
    for (const auto wait : { 0ms, 50ms, 150ms, 300ms })
    {
        auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
        std::this_thread::sleep_for (wait);
        onMessageThread ([&window] { window.reset(); });
        onMessageThread ([&processor] { processor.getPageKeeper().keep (nullptr); });
    }

    EXPECT_TRUE (PageDriver::poll (5s, [&] { return countChildProcesses() == helpersBefore; }));
}

TEST (EditorWhoseHelperDied, ClosesWithoutEndingTheHost)
{
    LumenoProcessor processor;
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    PageDriver page (window->getEditor());
    ASSERT_TRUE (page.waitForPage()) << page.describe();

    // WebKit's helper crashes while the editor is open.
    const auto helpers = childProcesses();
    ASSERT_FALSE (helpers.empty());
    kill (helpers.front(), SIGKILL);
    std::this_thread::sleep_for (500ms);

    // Closing the editor, and ending the page it would otherwise keep, must not write to
    // the dead helper's pipe: SIGPIPE would end this process.
    onMessageThread (
        [&window, &processor]
        {
            window.reset();
            processor.getPageKeeper().keep (nullptr);
        });
    EXPECT_TRUE (PageDriver::poll (5s, [] { return countChildProcesses() == 0; }));
}
} // namespace

namespace
{
enum class HelperEnds
{
    whileTheEditorIsOpen,
    whileThePageIsKept
};

class PageWhoseHelperEnded : public testing::TestWithParam<HelperEnds>
{
};

// A page whose WebKit helper crashed can show nothing any more. Reused by the next
// editor, it left a blank window on every reopen for as long as it was kept.
TEST_P (PageWhoseHelperEnded, IsStartedAfreshByTheNextEditor)
{
    LumenoProcessor processor;
    const auto open = [&processor]
    { return onMessageThread ([&] { return std::make_unique<EditorWindow> (processor); }); };

    auto window = open();
    PageDriver first (window->getEditor());
    ASSERT_TRUE (first.waitForPage()) << first.describe();

    if (GetParam() == HelperEnds::whileThePageIsKept)
        onMessageThread ([&window] { window.reset(); });

    for (const auto pid : childProcesses())
        kill (pid, SIGKILL);

    // The view finds out from its helper's pipe, at once; a user takes longer than this
    // to open the editor again.
    ASSERT_TRUE (PageDriver::poll (5s, [] { return countChildProcesses() == 0; }));
    std::this_thread::sleep_for (500ms);
    onMessageThread ([&window] { window.reset(); });

    window = open();
    PageDriver reopened (window->getEditor());
    EXPECT_TRUE (reopened.waitForPage()) << reopened.describe();
    onMessageThread ([&window] { window.reset(); });
}

INSTANTIATE_TEST_SUITE_P (Cases, PageWhoseHelperEnded,
                          testing::Values (HelperEnds::whileTheEditorIsOpen, HelperEnds::whileThePageIsKept),
                          [] (const testing::TestParamInfo<HelperEnds>& testCase)
                          {
                              return testCase.param == HelperEnds::whileTheEditorIsOpen
                                         ? std::string ("WhileTheEditorIsOpen")
                                         : std::string ("WhileThePageIsKept");
                          });
} // namespace
