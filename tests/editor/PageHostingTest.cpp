#include "editor/LumenoEditor.h"
#include "editor/NavigationPolicy.h"
#include "editor/PageResources.h"
#include "engine/LumenoProcessor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
/** The embedded page as served: led by a UTF-8 byte-order mark, without which WebKitGTK
    reads it as windows-1252. */
std::vector<std::byte> servedPage()
{
    std::vector<std::byte> bytes (3 + (size_t) BinaryData::index_htmlSize);
    bytes[0] = std::byte { 0xef };
    bytes[1] = std::byte { 0xbb };
    bytes[2] = std::byte { 0xbf };
    std::memcpy (bytes.data() + 3, BinaryData::index_html, (size_t) BinaryData::index_htmlSize);
    return bytes;
}

TEST (PageResources, TheRootAndIndexServeTheWholeEmbeddedPage)
{
    ASSERT_GT (BinaryData::index_htmlSize, 0);

    for (const auto* path : { "/", "/index.html" })
    {
        const auto resource = providePageResource (path);
        ASSERT_TRUE (resource.has_value()) << path;
        EXPECT_EQ (resource->mimeType, "text/html");
        EXPECT_EQ (resource->data, servedPage());
    }
}

TEST (PageResources, EveryOtherPathServesNothing)
{
    for (const auto* path : { "", "/INDEX.HTML", "/Index.html", "/index.htm", "/favicon.ico", "index.html", "//",
                              "/index.html?x=1", "/../index.html", "/assets/index.js" })
        EXPECT_FALSE (providePageResource (path).has_value()) << path;
}

TEST (NavigationPolicy, ThePageLoadsFromTheResourceProviderRoot)
{
    const auto root = juce::WebBrowserComponent::getResourceProviderRoot();
    ASSERT_TRUE (root.isNotEmpty());

    EXPECT_EQ (decideNavigation (root), NavigationDecision::load);
    EXPECT_EQ (decideNavigation (root + "index.html"), NavigationDecision::load);
    EXPECT_EQ (decideNavigation (root.toUpperCase()), NavigationDecision::refuse);
}

TEST (NavigationPolicy, SecureWebAddressesGoToTheSystemBrowser)
{
    EXPECT_EQ (decideNavigation ("https://console.anthropic.com/settings/keys"), NavigationDecision::openInBrowser);
    EXPECT_EQ (decideNavigation ("https://"), NavigationDecision::openInBrowser);
    EXPECT_TRUE (isSecureWebAddress ("https://platform.openai.com/api-keys"));
}

TEST (NavigationPolicy, EverythingElseIsRefusedWithoutOpening)
{
    for (const auto* address : { "http://example.com", "HTTPS://example.com", "Https://example.com",
                                 " https://example.com", "file:///etc/passwd", "data:text/html,<p>x</p>", "about:blank",
                                 "javascript:alert(1)", "ftp://example.com", "", "https:/example.com" })
    {
        EXPECT_EQ (decideNavigation (address), NavigationDecision::refuse) << address;
        EXPECT_FALSE (isSecureWebAddress (address)) << address;
        EXPECT_FALSE (openInSystemBrowser (address)) << address;
    }
}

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
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 0.0);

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
        EXPECT_EQ (dynamic_cast<LumenoEditor&> (*editor).getWebView(), nullptr);
        EXPECT_EQ (editor->getNumChildComponents(), 1); // the corner resizer only
    }
}

TEST_F (EditorWithoutScreen, TheAliveFlagIsTrueUntilThePageGoes)
{
    auto page = std::make_unique<PageSession> (processor);
    const auto alive = page->getAliveFlag();
    EXPECT_TRUE (alive->load());

    page.reset();

    // The job that kept a reference still holds a valid flag, which now says false.
    EXPECT_FALSE (alive->load());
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
    ASSERT_NE (options.getResourceProvider(), nullptr);
    EXPECT_EQ (options.getResourceProvider() ("/")->data, servedPage());

    const auto webView2 = options.getWinWebView2BackendOptions();
    EXPECT_EQ (webView2.getUserDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                                 .getChildFile ("Lumeno")
                                                 .getChildFile ("WebView2"));
    EXPECT_EQ (webView2.getBackgroundColour(), juce::Colour (0xff0e0f12));

    juce::StringArray names;
    for (const auto& [name, function] : options.getNativeFunctions())
        names.add (name.toString());
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","),
               "aiRequest,getHostInfo,getUiState,hasApiKey,openUrl,saveMidi,setApiKey,setUiState,startDrag");
}

TEST_F (EditorWithoutScreen, PaintsThePageBackground)
{
    LumenoEditor editor (processor);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds().withSize (20, 20));
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff0e0f12));
}
} // namespace
