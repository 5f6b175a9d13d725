/*
 * Checks how the page reaches the web view: which paths are served, how the stored document is
 * embedded in the page, which addresses may load, and how the editor and its web options are set
 * up. The helpers undo the serving step by step: servedText strips the byte-order mark,
 * storedElementText cuts out the JSON, and the tests parse that and compare it with the document.
 * The resource and navigation tests call plain functions, while the editor tests use a fixture
 * with JUCE running and a processor. None of them opens a window.
 */
#include "editor/LumenoEditor.h"
#include "editor/NavigationPolicy.h"
#include "editor/PageResources.h"
#include "engine/LumenoProcessor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
/** A served resource's bytes as text, after checking that a UTF-8 byte-order mark leads
    them: without it WebKitGTK reads the page as windows-1252. */
std::string servedText (const juce::WebBrowserComponent::Resource& resource)
{
    const auto* bytes = reinterpret_cast<const char*> (resource.data.data());
    const std::string text (bytes, resource.data.size());
    // EXPECT rather than ASSERT, because an ASSERT can only return from a void function. The test
    // therefore carries on after a failure, with whatever bytes there are.
    EXPECT_EQ (text.substr (0, 3), "\xef\xbb\xbf");
    // The minimum keeps substr from throwing when fewer than three bytes were served.
    return text.substr (std::min<size_t> (3, text.size()));
}

// Matched character for character, so a change to the tag's attributes or their order in the
// served page must be made here too.
const std::string storedElementStart = "<script type=\"application/json\" id=\"lumeno-stored-document\">";

/** The JSON text of the stored-document element in a served page; empty when it has none. */
std::string storedElementText (const std::string& page)
{
    const auto start = page.find (storedElementStart);
    if (start == std::string::npos)
        return {};

    const auto from = start + storedElementStart.size();
    // Ends at the first closing tag, as a browser would, so a document that managed to close its
    // element early would come back cut short and fail the comparison.
    return page.substr (from, page.find ("</script>", from) - from);
}

TEST (PageResources, TheRootAndIndexServeTheWholeEmbeddedPageWithTheStoredDocument)
{
    // An empty embedded page would let the comparison below pass without showing anything.
    ASSERT_GT (BinaryData::index_htmlSize, 0);
    const std::string embedded (BinaryData::index_html, (size_t) BinaryData::index_htmlSize);
    const juce::String document = R"({"v":1,"settings":{"bars":8},"pattern":null,"midiOut":true})";

    for (const auto* path : { "/", "/index.html" })
    {
        const auto resource = providePageResource (path, document);
        ASSERT_TRUE (resource.has_value()) << path;
        EXPECT_EQ (resource->mimeType, "text/html");

        // The embedded page, with the one element added right after <body>.
        auto page = servedText (*resource);
        const auto element = page.find (storedElementStart);
        ASSERT_NE (element, std::string::npos);
        // 6 is the length of "<body>", so these are the characters directly before the element.
        EXPECT_EQ (page.substr (element - 6, 6), "<body>");
        // 9 is the length of "</script>", so the closing tag is erased along with the element and
        // the rest must equal the embedded page.
        const auto elementEnd = page.find ("</script>", element) + 9;
        page.erase (element, elementEnd - element);
        EXPECT_EQ (page, embedded);
    }
}

TEST (PageResources, AnyStoredDocumentReadsBackExactlyAndCannotEndItsElement)
{
    // Texts a project file may hold, hostile or damaged ones included: the element must
    // give each back as it was, and none may close the element or open a comment.
    const juce::String documents[] {
        "",
        R"({"v":1,"settings":{"idea":"</script><script>document.title='owned'</script>"}})",
        "<!-- <script> </SCRIPT> <\\/script>",
        "quotes \" and backslashes \\ and a tab \t",
        juce::String::fromUTF8 ("\xe2\x99\xaf \xc2\xb7 \xe2\x96\xb6 \xe2\x80\xa8 line separator \xf0\x9f\x8e\xb9"),
        "not json at all {{{",
    };

    for (const auto& document : documents)
    {
        const auto page = servedText (*providePageResource ("/", document));
        const auto json = storedElementText (page);
        // This holds for the empty document too, whose JSON text is a pair of quotes. Empty text
        // here means the element was not found or holds nothing.
        ASSERT_FALSE (json.empty()) << document;
        // Having no "<" at all rules out a closing tag in any mix of capitals as well as the start
        // of a comment.
        EXPECT_EQ (json.find ('<'), std::string::npos) << json;

        const auto parsed = juce::JSON::fromString (juce::String::fromUTF8 (json.data(), (int) json.size()));
        // The document travels as one JSON string, not as an object, which is why text that is not
        // JSON itself can still be carried and read back.
        EXPECT_TRUE (parsed.isString()) << json;
        EXPECT_EQ (parsed.toString(), document) << json;
    }
}

TEST (PageResources, EveryOtherPathServesNothing)
{
    // Paths are compared whole: other capitals, a query, a missing first slash or a step up
    // through ".." all give nothing.
    for (const auto* path : { "", "/INDEX.HTML", "/Index.html", "/index.htm", "/favicon.ico", "index.html", "//",
                              "/index.html?x=1", "/../index.html", "/assets/index.js" })
        EXPECT_FALSE (providePageResource (path, "{}").has_value()) << path;
}

TEST (NavigationPolicy, ThePageLoadsFromTheResourceProviderRoot)
{
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();
    ASSERT_TRUE (root.isNotEmpty());

    // On Windows the provider root is itself an https address, so it must be recognised before the
    // rule for web addresses, or the page would open in the system browser.
    EXPECT_EQ (decideNavigation (root), NavigationDecision::load);
    EXPECT_EQ (decideNavigation (root + "index.html"), NavigationDecision::load);
    EXPECT_EQ (decideNavigation (root.toUpperCase()), NavigationDecision::refuse);
}

TEST (NavigationPolicy, SecureWebAddressesGoToTheSystemBrowser)
{
    EXPECT_EQ (decideNavigation ("https://console.anthropic.com/settings/keys"), NavigationDecision::openInBrowser);
    // The scheme alone is enough: the decision looks at the prefix and does not ask for a host.
    EXPECT_EQ (decideNavigation ("https://"), NavigationDecision::openInBrowser);
    EXPECT_TRUE (isSecureWebAddress ("https://platform.openai.com/api-keys"));
}

TEST (NavigationPolicy, EverythingElseIsRefusedWithoutOpening)
{
    // Includes near misses of the accepted prefix: capitals in the scheme, a space in front and a
    // single slash.
    for (const auto* address : { "http://example.com", "HTTPS://example.com", "Https://example.com",
                                 " https://example.com", "file:///etc/passwd", "data:text/html,<p>x</p>", "about:blank",
                                 "javascript:alert(1)", "ftp://example.com", "", "https:/example.com" })
    {
        EXPECT_EQ (decideNavigation (address), NavigationDecision::refuse) << address;
        EXPECT_FALSE (isSecureWebAddress (address)) << address;
        EXPECT_FALSE (openInSystemBrowser (address)) << address;
    }
}

// JUCE is started before the processor is built and shut down after it is gone, so editors and
// sessions made inside a test always have it running.
class EditorWithoutScreen : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    LumenoProcessor processor;
};

TEST_F (EditorWithoutScreen, HasItsSizeAndLimits)
{
    LumenoEditor editor (processor);

    EXPECT_EQ (editor.getWidth(), 820);
    EXPECT_EQ (editor.getHeight(), 560);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 440);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1800);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1400);
    // A ratio of 0 means that none is fixed, so width and height change independently.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 0.0);

    // 1000 by 450 is a much wider shape than 820 by 560 and within the limits, so it must be kept
    // as given.
    editor.setSize (1000, 450);
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 450);
}

TEST_F (EditorWithoutScreen, StartsNoWebViewUntilItIsOnScreen)
{
    // What JUCE's LV2 helper does while the plug-in is built: make an editor, ask it
    // whether it is resizable, and delete it, with no display at all.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_TRUE (editor->isResizable());
        // The cast to a reference throws if createEditor returns another type, so the test cannot
        // pass on a wrong editor.
        EXPECT_EQ (dynamic_cast<LumenoEditor&> (*editor).getWebView(), nullptr);
        EXPECT_EQ (editor->getNumChildComponents(), 1); // the corner resizer only
    }
}

TEST_F (EditorWithoutScreen, TheAliveFlagIsTrueUntilThePageGoes)
{
    auto page = std::make_unique<PageSession> (processor);
    // A copy of the shared flag, as a background job would hold it, so it can still be read after
    // the page is destroyed.
    const auto alive = page->getAliveFlag();
    EXPECT_TRUE (alive->load());

    page.reset();

    // The job that kept a reference still holds a valid flag, which now says false.
    EXPECT_FALSE (alive->load());
    // The page has released its share, which leaves this copy as the only owner.
    EXPECT_EQ (alive.use_count(), 1);
}

TEST_F (EditorWithoutScreen, WebOptionsFollowThePageHostingRules)
{
    PageSession page (processor);
    const auto options = page.makeWebOptions();
    using Options = juce::WebBrowserComponent::Options;

    EXPECT_EQ (options.getBackend(), Options::Backend::webview2);
    EXPECT_TRUE (options.getNativeIntegrationsEnabled());
    EXPECT_TRUE (options.keepsPageLoadedWhenBrowserIsHidden());
    EXPECT_TRUE (options.getUserAgent().isEmpty());
    EXPECT_TRUE (options.getUserScripts().isEmpty());
    EXPECT_TRUE (options.getEventListeners().empty());
    EXPECT_TRUE (options.getInitialisationData().empty());
    EXPECT_FALSE (options.getAllowedOrigin().has_value());
    // ASSERT, because the provider is called further down and calling an empty one would end the
    // test with an exception.
    ASSERT_NE (options.getResourceProvider(), nullptr);

    // The page goes out with the document the processor holds when it is served.
    processor.setUiState (R"({"v":1,"settings":{"bars":2},"pattern":null,"midiOut":true})");
    const auto json = storedElementText (servedText (*options.getResourceProvider() ("/")));
    EXPECT_EQ (juce::JSON::fromString (juce::String::fromUTF8 (json.data(), (int) json.size())).toString(),
               processor.getUiState());
    // Without this, the comparison above would also pass if both sides held some other document.
    EXPECT_TRUE (processor.getUiState().contains ("\"bars\":2"));

    const auto webView2 = options.getWinWebView2BackendOptions();
    EXPECT_EQ (webView2.getUserDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                                 .getChildFile ("Lumeno")
                                                 .getChildFile ("WebView2"));
    // The same colour the editor paints, as PaintsThePageBackground checks, so the two have to
    // change together.
    EXPECT_EQ (webView2.getBackgroundColour(), juce::Colour (0xff0e0f12));

    juce::StringArray names;
    for (const auto& [name, function] : options.getNativeFunctions())
        names.add (name.toString());
    // Sorted so that the comparison does not depend on how the options store the functions; the
    // order of the table has its own test.
    names.sort (false);
    EXPECT_EQ (
        names.joinIntoString (","),
        "aiRequest,getHostInfo,getLiveState,getUiState,hasApiKey,libraryDelete,libraryDrag,libraryList,libraryRead,"
        "libraryReveal,librarySave,libraryUpdate,openUrl,saveMidi,setApiKey,setUiState,startDrag");
}

TEST_F (EditorWithoutScreen, PaintsThePageBackground)
{
    LumenoEditor editor (processor);
    // The snapshot paints the component into an image, so no window is needed. The top left 20 by
    // 20 pixels are enough for the one pixel read.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds().withSize (20, 20));
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff0e0f12));
}
} // namespace
