#include "WebViewBenchmark.h"

#include "WebViewHarness.h"

#include <algorithm>
#include <iostream>
#include <numeric>

namespace
{
using namespace std::chrono_literals;

struct Figures
{
    double median = 0.0;
    double p95 = 0.0;
    double max = 0.0;
    double mean = 0.0;
};

Figures figuresOf (std::vector<double> values)
{
    if (values.empty())
        return {};

    const auto mean = std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
    std::sort (values.begin(), values.end());
    const auto at = [&values] (double fraction)
    {
        return values[(size_t) std::min ((double) values.size() - 1.0,
                                         std::ceil (fraction * (double) values.size()) - 1.0)];
    };
    return { at (0.5), at (0.95), values.back(), mean };
}

void printRow (const juce::String& label, const Figures& figures, const juce::String& note = {})
{
    std::cout << "  " << label.paddedRight (' ', 48) << juce::String (figures.median, 2).paddedLeft (' ', 8)
              << juce::String (figures.p95, 2).paddedLeft (' ', 8) << juce::String (figures.max, 2).paddedLeft (' ', 8)
              << juce::String (figures.mean, 2).paddedLeft (' ', 8) << "   " << note << std::endl;
}

/** Calls one native function `count` times from inside the page, each call sent when
    the previous answer arrived, and returns every call's page -> native -> page time
    in milliseconds as the page's own clock measures it. WebKit rounds that clock to
    whole milliseconds, so single calls read as 0, 1 or 2; the mean is exact enough. */
std::vector<double> timeRoundTrips (PageDriver& page, const juce::String& name, int count, int firstId)
{
    page.evaluate (R"((function () {
        const juce = window.__JUCE__;
        const run = { times: [], done: false };
        window.__lumenoBench = run;
        let id = )" +
                   juce::String (firstId) + R"(;
        let started = 0;
        const send = () => {
            id += 1;
            started = performance.now();
            juce.backend.emitEvent ("__juce__invoke", { name: )" +
                   juce::JSON::toString (name) + R"(, params: [], resultId: id });
        };
        const listener = juce.backend.addEventListener ("__juce__complete", (event) => {
            if (event.promiseId !== id)
                return;
            run.times.push (performance.now() - started);
            if (run.times.length === )" +
                   juce::String (count) + R"() {
                juce.backend.removeEventListener (listener);
                run.done = true;
                return;
            }
            send();
        });
        send();
        return true;
    })())");

    if (! PageDriver::poll (120s, [&] { return (bool) page.evaluate ("window.__lumenoBench.done"); }))
        return {};

    std::vector<double> times;
    for (const auto& time :
         *juce::JSON::parse (page.evaluate ("JSON.stringify (window.__lumenoBench.times)").toString()).getArray())
        times.push_back ((double) time);

    return times;
}

struct StartUp
{
    double webViewStarted = 0.0;   // the editor's constructor and the web view's start returned
    double scriptRunning = -1.0;   // the page's document became interactive: its script runs
    double firstGetUiState = -1.0; // the page's first document write, less its 150 ms debounce
};

StartUp measureStartUp()
{
    StartUp figures;
    auto processor = onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });

    const auto constructed = (double) juce::Time::currentTimeMillis();
    const auto started = std::chrono::steady_clock::now();
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (*processor); });
    figures.webViewStarted =
        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();

    // The page reads the empty document, then writes its defaults 150 ms after the answer.
    if (PageDriver::poll (10s, [&] { return processor->getUiState().isNotEmpty(); }))
        figures.firstGetUiState =
            std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count() - 150.0;

    PageDriver page (window->getEditor());

    if (page.waitForPage())
    {
        const auto timing = juce::JSON::parse (
            // The page's clock starts at its navigation; its start on the wall clock is
            // taken from the two clocks read together, as WebKit's timeOrigin drifts.
            page.evaluate ("JSON.stringify ({ origin: Date.now() - performance.now(), "
                           "interactive: performance.getEntriesByType ('navigation')[0].domInteractive })")
                .toString());
        figures.scriptRunning = (double) timing["origin"] + (double) timing["interactive"] - constructed;
    }

    onMessageThread (
        [&window, &processor]
        {
            window.reset();
            processor.reset();
        });
    return figures;
}
} // namespace

int runWebViewBenchmarks()
{
    constexpr int calls = 1000;
    auto processor = onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (*processor); });
    PageDriver page (window->getEditor());

    if (! page.waitForPage())
    {
        std::cout << "the page did not load" << std::endl;
        return 1;
    }

    // Warm the path up, then measure the call with the smallest answer beside the host record.
    timeRoundTrips (page, "getUiState", 100, 3000000);
    const auto baseline = timeRoundTrips (page, "getUiState", calls, 4000000);
    const auto hostInfo = timeRoundTrips (page, "getHostInfo", calls, 5000000);
    onMessageThread (
        [&window, &processor]
        {
            window.reset();
            processor.reset();
        });

    std::cout << "\nBridge round trip, page -> native -> page, " << calls << " calls each (ms)" << std::endl;
    std::cout << "  " << juce::String().paddedRight (' ', 48) << "  median     p95     max    mean" << std::endl;
    printRow ("getUiState (baseline: smallest answer)", figuresOf (baseline));
    printRow ("getHostInfo", figuresOf (hostInfo), "goal: median <= 2");

    constexpr int editors = 10;
    std::vector<double> webView, script, firstCall;
    for (int i = 0; i < editors; ++i)
    {
        const auto figures = measureStartUp();
        webView.push_back (figures.webViewStarted);
        if (figures.scriptRunning >= 0.0)
            script.push_back (figures.scriptRunning);
        if (figures.firstGetUiState >= 0.0)
            firstCall.push_back (figures.firstGetUiState);
    }

    std::cout << "\nEditor start-up, " << editors << " editors (ms after the editor's construction began)" << std::endl;
    std::cout << "  " << juce::String().paddedRight (' ', 48) << "  median     p95     max    mean" << std::endl;
    printRow ("editor constructed, web view started", figuresOf (webView));
    printRow ("page script running (domInteractive)", figuresOf (script));
    printRow ("page's first getUiState (first write - 150)", figuresOf (firstCall),
              firstCall.size() == (size_t) editors ? "goal: <= 300" : "the page wrote no document");

    const auto complete =
        baseline.size() == (size_t) calls && hostInfo.size() == (size_t) calls && script.size() == (size_t) editors;
    return complete ? 0 : 1;
}
