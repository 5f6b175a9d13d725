#include "PageStartBenchmark.h"

#include "WebViewHarness.h"

namespace
{
using namespace std::chrono_literals;

constexpr int restoredNotes = 256;
const juce::String restoredName = "A arp #1234";

/** A document as the page saves it after generating a 16-bar arp: 256 sixteenths
    across the 64 beats, each its own pitch step, so the roll has every bar to draw. */
juce::String sixteenBarDocument()
{
    juce::String notes;
    for (int i = 0; i < restoredNotes; ++i)
        notes << (i == 0 ? "" : ",") << "{\"p\":" << (57 + (i * 5) % 24) << ",\"s\":" << (i * 0.25)
              << ",\"d\":0.25,\"v\":" << (80 + i % 4 * 10) << "}";

    return R"({"v":1,"settings":{"part":"arp","root":9,"scale":"minor","bars":16},)"
           R"("pattern":{"name":")" +
           restoredName + R"(","bars":16,"root":9,"scale":"minor","part":"arp","seed":1234,"notes":[)" + notes +
           R"(]},"midiOut":true})";
}

const auto painted = "performance.getEntriesByName ('lumeno:main-painted').length === 1";

/** The time from "lumeno:script-start" to "lumeno:main-painted" in the page, once it
    has painted, in milliseconds; negative when either mark is missing. */
double startToPaint (PageDriver& page)
{
    const auto marks = juce::JSON::parse (
        page.evaluate ("JSON.stringify ({ start: performance.getEntriesByName ('lumeno:script-start')[0]?.startTime "
                       "?? -1, painted: performance.getEntriesByName ('lumeno:main-painted')[0]?.startTime ?? -1 })")
            .toString());

    const auto start = (double) marks["start"], paint = (double) marks["painted"];
    return start >= 0.0 && paint >= 0.0 ? paint - start : -1.0;
}

/** The page's markup as it stands, without its scripts, as a document that marks
    "lumeno:script-start" as its head is parsed and "lumeno:main-painted" after its
    first paint, the way the page's own hook does. */
juce::String bareMarkupOf (PageDriver& page)
{
    const auto markup = page.evaluate ("(() => { const root = document.documentElement.cloneNode (true); "
                                       "root.querySelectorAll ('script').forEach ((s) => s.remove()); "
                                       "return root.outerHTML; })()")
                            .toString();

    const juce::String startMark = "<script>performance.mark ('lumeno:script-start');</script>";
    const juce::String paintMark =
        "<script>requestAnimationFrame (() => { const c = new MessageChannel(); c.port1.onmessage = () => "
        "performance.mark ('lumeno:main-painted'); c.port2.postMessage (null); });</script>";

    return "<!DOCTYPE html>" + markup.replaceFirstOccurrenceOf ("<head>", "<head>" + startMark)
                                   .replaceFirstOccurrenceOf ("</body>", paintMark + "</body>");
}

/** A window with a bare web view that serves `markup` as its only page, at the
    editor's size. Message thread. */
class BareMarkupWindow : public juce::DocumentWindow
{
public:
    explicit BareMarkupWindow (const juce::String& markup) :
        juce::DocumentWindow ("Bare markup", juce::Colours::black, 0),
        // On Linux the resource provider's scheme exists only with the native integration,
        // whose script the page gets as well.
        view (juce::WebBrowserComponent::Options {}.withNativeIntegrationEnabled().withResourceProvider (
            [bytes = asBytes (markup)] (const juce::String& path) -> std::optional<juce::WebBrowserComponent::Resource>
            {
                if (path != "/")
                    return std::nullopt;

                return juce::WebBrowserComponent::Resource { bytes, "text/html" };
            }))
    {
        setUsingNativeTitleBar (true);
        view.setSize (820, 560);
        setContentNonOwned (&view, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
        view.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
    }

    juce::WebBrowserComponent view;

private:
    static std::vector<std::byte> asBytes (const juce::String& text)
    {
        const auto* utf8 = reinterpret_cast<const std::byte*> (text.toRawUTF8());
        return { utf8, utf8 + text.getNumBytesAsUTF8() };
    }
};

/** The bare markup's time from its head's parse to its first paint in a fresh web view,
    in milliseconds, or a negative number when it never painted. */
double measureBareMarkupStart (const juce::String& markup)
{
    auto window = onMessageThread ([&markup] { return std::make_unique<BareMarkupWindow> (markup); });
    PageDriver page (window->view);

    auto milliseconds = -1.0;
    if (PageDriver::poll (30s, [&] { return (bool) page.evaluate (painted); }))
        milliseconds = startToPaint (page);

    onMessageThread ([&window] { window.reset(); });
    return milliseconds;
}

/** The page's time from "lumeno:script-start" to "lumeno:main-painted" in milliseconds,
    or a negative number when the main screen was not painted with the restored pattern.
    Its markup once painted goes to `markup` when that is empty. */
double measurePageStart (LumenoProcessor& processor, juce::String& markup)
{
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    PageDriver page (window->getEditor());

    auto milliseconds = -1.0;

    if (page.waitForPage() && PageDriver::poll (10s, [&] { return (bool) page.evaluate (painted); }))
    {
        const auto shown = juce::JSON::parse (
            page.evaluate ("JSON.stringify ({ name: document.querySelector ('.meta b')?.textContent ?? '', "
                           "notes: document.querySelector ('.meta > span')?.textContent ?? '' })")
                .toString());

        const auto restored = shown["name"].toString() == restoredName &&
                              shown["notes"].toString() == juce::String (restoredNotes) + " notes";
        if (restored)
        {
            milliseconds = startToPaint (page);

            if (markup.isEmpty())
                markup = bareMarkupOf (page);
        }
    }

    onMessageThread ([&window] { window.reset(); });
    return milliseconds;
}
} // namespace

PageStarts measurePageStarts (int editors)
{
    PageStarts starts;
    juce::String markup;

    // A processor of its own for each editor: a reopened editor may show the page its
    // processor kept loaded, which starts no page. Each page is followed by the bare
    // markup, so that both see the machine alike.
    for (int i = 0; i < editors; ++i)
    {
        auto processor = onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });
        processor->setUiState (sixteenBarDocument());

        if (const auto milliseconds = measurePageStart (*processor, markup); milliseconds >= 0.0)
            starts.page.push_back (milliseconds);

        onMessageThread ([&processor] { processor.reset(); });

        if (markup.isNotEmpty())
            if (const auto milliseconds = measureBareMarkupStart (markup); milliseconds >= 0.0)
                starts.bareMarkup.push_back (milliseconds);
    }

    return starts;
}
