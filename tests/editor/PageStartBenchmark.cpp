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

/** The page's time from "lumeno:script-start" to "lumeno:main-painted" in milliseconds,
    or a negative number when the main screen was not painted with the restored pattern. */
double measurePageStart (LumenoProcessor& processor)
{
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    PageDriver page (window->getEditor());

    auto milliseconds = -1.0;
    const auto painted = "performance.getEntriesByName ('lumeno:main-painted').length === 1";

    if (page.waitForPage() && PageDriver::poll (10s, [&] { return (bool) page.evaluate (painted); }))
    {
        const auto marks = juce::JSON::parse (
            page.evaluate ("JSON.stringify ({ shown: document.querySelector ('.meta b')?.textContent ?? '', "
                           "notes: document.querySelector ('.meta > span')?.textContent ?? '', "
                           "start: performance.getEntriesByName ('lumeno:script-start')[0]?.startTime ?? -1, "
                           "painted: performance.getEntriesByName ('lumeno:main-painted')[0].startTime })")
                .toString());

        const auto restored = marks["shown"].toString() == restoredName &&
                              marks["notes"].toString() == juce::String (restoredNotes) + " notes";
        if (restored && (double) marks["start"] >= 0.0)
            milliseconds = (double) marks["painted"] - (double) marks["start"];
    }

    onMessageThread ([&window] { window.reset(); });
    return milliseconds;
}
} // namespace

std::vector<double> measurePageStarts (int editors)
{
    std::vector<double> times;

    // A processor of its own for each editor: a reopened editor may show the page its
    // processor kept loaded, which starts no page.
    for (int i = 0; i < editors; ++i)
    {
        auto processor = onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });
        processor->setUiState (sixteenBarDocument());

        if (const auto milliseconds = measurePageStart (*processor); milliseconds >= 0.0)
            times.push_back (milliseconds);

        onMessageThread ([&processor] { processor.reset(); });
    }

    return times;
}
