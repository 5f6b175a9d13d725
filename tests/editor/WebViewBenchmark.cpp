#include "WebViewBenchmark.h"

#include "EditDragBenchmark.h"
#include "PageStartBenchmark.h"
#include "WebViewHarness.h"
#include "editor/PageKeeper.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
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

    // On a busy machine the answer may not come in time; no times then, rather than a crash.
    std::vector<double> times;
    const auto parsed = juce::JSON::parse (page.evaluate ("JSON.stringify (window.__lumenoBench.times)").toString());
    if (const auto* array = parsed.getArray())
        for (const auto& time : *array)
            times.push_back ((double) time);

    return times;
}

/** Measures how long the message thread is kept from its queue: a thread of its own
    posts one message at a time, each when the previous one ran, and keeps the longest
    wait between posting and running. A constructor that blocks for 500 ms shows as one
    wait of about 500 ms. */
class MessageThreadStallProbe : private juce::Thread
{
public:
    MessageThreadStallProbe() : juce::Thread ("Stall probe") { startThread(); }
    ~MessageThreadStallProbe() override { stopThread (-1); }

    /** The longest wait so far, in milliseconds. Test thread. */
    double longestWait() const { return longest->load(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // The message owns what it touches: one still queued when the probe goes runs harmlessly.
            auto ran = std::make_shared<juce::WaitableEvent>();
            const auto posted = std::chrono::steady_clock::now();
            juce::MessageManager::callAsync (
                [longestSoFar = longest, ran, posted]
                {
                    const auto waited =
                        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - posted).count();
                    longestSoFar->store (std::max (longestSoFar->load(), waited));
                    ran->signal();
                });

            while (! ran->wait (50) && ! threadShouldExit())
            {
            }
            wait (1);
        }
    }

    std::shared_ptr<std::atomic<double>> longest = std::make_shared<std::atomic<double>> (0.0);
};

struct StartUp
{
    double webViewStarted = 0.0;   // the editor's constructor and the web view's start returned
    double scriptRunning = -1.0;   // the page's document became interactive: its script runs
    double firstGetUiState = -1.0; // the page's first document write, less its 150 ms debounce
    double longestStall = 0.0;     // the message thread's longest wait until that first write
};

/** Opens an editor of `processor` in a window, measures it, and closes it again. The
    processor's document is emptied first, so that the page's first write after reading
    it marks its first getUiState also when the processor opened an editor before. */
StartUp measureStartUp (LumenoProcessor& processor)
{
    StartUp figures;
    processor.setUiState ({});
    MessageThreadStallProbe probe;

    const auto constructed = (double) juce::Time::currentTimeMillis();
    const auto started = std::chrono::steady_clock::now();
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (processor); });
    figures.webViewStarted =
        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();

    // The page reads the empty document, then writes its defaults 150 ms after the answer.
    if (PageDriver::poll (10s, [&] { return processor.getUiState().isNotEmpty(); }))
        figures.firstGetUiState =
            std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count() - 150.0;
    figures.longestStall = probe.longestWait();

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

    onMessageThread ([&window] { window.reset(); });
    return figures;
}

/** How the measured editor opens. */
enum class Opening
{
    firstAtOnce,         // the first editor of a bare processor, opened as soon as it exists
    firstWithSpareReady, // the first editor of a plug-in instance loaded a while before
    reopened             // the second editor of a processor, the first opened and closed
};

/** The start-up figures of `editors` editors, each of a new processor. */
std::vector<StartUp> measureStartUps (int editors, Opening opening)
{
    std::vector<StartUp> runs;

    for (int i = 0; i < editors; ++i)
    {
        auto processor = opening == Opening::firstWithSpareReady
                             ? makePluginInstance()
                             : onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });

        // A producer opens the editor some seconds after the host loaded the plug-in:
        // its spare helper has started and loaded by then.
        if (opening == Opening::firstWithSpareReady && PageDriver::poll (10s, [] { return spareHelperPid() != 0; }))
            std::this_thread::sleep_for (1500ms);

        if (opening == Opening::reopened)
            measureStartUp (*processor);

        runs.push_back (measureStartUp (*processor));
        onMessageThread ([&processor] { processor.reset(); });
    }

    return runs;
}

/** Prints the start-up rows; false when a page never wrote its document. */
bool printStartUps (const juce::String& title, const std::vector<StartUp>& runs, const juce::String& firstCallGoal)
{
    std::vector<double> webView, script, firstCall, stall;
    for (const auto& figures : runs)
    {
        webView.push_back (figures.webViewStarted);
        stall.push_back (figures.longestStall);
        if (figures.scriptRunning >= 0.0)
            script.push_back (figures.scriptRunning);
        if (figures.firstGetUiState >= 0.0)
            firstCall.push_back (figures.firstGetUiState);
    }

    std::cout << "\n"
              << title << ", " << runs.size() << " editors (ms after the editor's construction began)" << std::endl;
    std::cout << "  " << juce::String().paddedRight (' ', 48) << "  median     p95     max    mean" << std::endl;
    printRow ("editor constructed, web view started", figuresOf (webView));
    printRow ("longest message-thread stall", figuresOf (stall), "goal: <= 50");
    printRow ("page script running (domInteractive)", figuresOf (script),
              script.empty() ? juce::String ("the kept page was not loaded again") : juce::String());
    printRow ("page's first getUiState (first write - 150)", figuresOf (firstCall),
              firstCall.size() == runs.size() ? firstCallGoal : juce::String ("the page wrote no document"));
    return firstCall.size() == runs.size();
}
/** Resident memory of every process below this one (the web views' helpers and the
    WebKit processes they start), in megabytes, read from /proc. */
double helperProcessesRssMb()
{
    std::map<int, std::vector<int>> children;
    for (const auto& [pid, parent] : liveProcessParents())
        children[parent].push_back (pid);

    double totalKb = 0.0;
    std::vector<int> pending { (int) getpid() };

    while (! pending.empty())
    {
        const auto parent = pending.back();
        pending.pop_back();

        for (const auto child : children[parent])
        {
            const auto status = juce::File ("/proc/" + juce::String (child) + "/status").loadFileAsString();
            totalKb += status.fromFirstOccurrenceOf ("VmRSS:", false, false).trim().getDoubleValue();
            pending.push_back (child);
        }
    }

    return totalKb / 1024.0;
}

/** Prints the helpers' memory with one editor open, with its page kept after the
    editor closed, once the kept page is released, and for a plug-in instance whose
    spare helper waits. */
void printKeptPageMemory()
{
    auto processor = onMessageThread ([] { return std::make_unique<LumenoProcessor>(); });
    auto window = onMessageThread ([&processor] { return std::make_unique<EditorWindow> (*processor); });
    PageDriver page (window->getEditor());
    page.waitForPage();
    std::this_thread::sleep_for (std::chrono::seconds (2));
    const auto open = helperProcessesRssMb();

    onMessageThread ([&window] { window.reset(); });
    std::this_thread::sleep_for (std::chrono::seconds (2));
    const auto kept = helperProcessesRssMb();

    onMessageThread ([&processor] { processor->getPageKeeper().keep (nullptr); });
    PageDriver::poll (std::chrono::seconds (5), [] { return countChildProcesses() == 0; });
    const auto released = helperProcessesRssMb();
    onMessageThread ([&processor] { processor.reset(); });

    auto instance = makePluginInstance();
    PageDriver::poll (std::chrono::seconds (10), [] { return spareHelperPid() != 0; });
    std::this_thread::sleep_for (std::chrono::seconds (2));
    const auto spare = helperProcessesRssMb();
    onMessageThread ([&instance] { instance.reset(); });

    std::cout << "\nHelper processes' resident memory (helper and WebKit processes, MB)" << std::endl;
    std::cout << "  " << juce::String ("editor open").paddedRight (' ', 48)
              << juce::String (open, 1).paddedLeft (' ', 8) << std::endl;
    std::cout << "  " << juce::String ("editor closed, page kept").paddedRight (' ', 48)
              << juce::String (kept, 1).paddedLeft (' ', 8) << std::endl;
    std::cout << "  " << juce::String ("kept page released").paddedRight (' ', 48)
              << juce::String (released, 1).paddedLeft (' ', 8) << std::endl;
    std::cout << "  " << juce::String ("plug-in instance, no editor: its spare helper").paddedRight (' ', 48)
              << juce::String (spare, 1).paddedLeft (' ', 8) << std::endl;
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

    constexpr int editors = 20;
    const auto firstOpens = printStartUps ("Editor start-up, first open of a plug-in instance loaded before "
                                           "(its spare helper ready)",
                                           measureStartUps (editors, Opening::firstWithSpareReady), "goal: <= 600");
    const auto firstOpensAtOnce =
        printStartUps ("Editor start-up, first open of a processor at once (no spare helper)",
                       measureStartUps (editors, Opening::firstAtOnce), "helper, WebKit and page started");
    const auto reopens = printStartUps ("Editor start-up, reopened for the same processor",
                                        measureStartUps (editors, Opening::reopened), "goal: <= 200");

    const auto pageStarts = measurePageStarts (editors);
    const auto pageStart = figuresOf (pageStarts.page), bareStart = figuresOf (pageStarts.bareMarkup);
    std::cout << "\nPage start with a restored 16-bar pattern, " << editors
              << " editors, each followed by its bare markup in a fresh web view (ms)" << std::endl;
    std::cout << "  " << juce::String().paddedRight (' ', 48) << "  median     p95     max    mean" << std::endl;
    printRow ("page: script start -> main screen painted", pageStart);
    printRow ("bare markup: head parsed -> first paint", bareStart);
    std::cout
        << "  " << juce::String ("page / bare markup, medians").paddedRight (' ', 48)
        << juce::String (bareStart.median > 0.0 ? pageStart.median / bareStart.median : 0.0, 2).paddedLeft (' ', 8)
        << "   goal: <= 1.30" << std::endl;

    const auto editDrag = measureEditDrag();
    std::cout << "\nEdit drag with 6 layers x 256 notes, 16 bars: pointer move -> roll repainted, " << editDrag.size()
              << " of 120 moves repainted before the next frame (ms)" << std::endl;
    std::cout << "  " << juce::String().paddedRight (' ', 48) << "  median     p95     max    mean" << std::endl;
    printRow ("pointer move -> roll repainted", figuresOf (editDrag), "goal: p95 <= 16.7");

    printKeptPageMemory();

    const auto complete = baseline.size() == (size_t) calls && hostInfo.size() == (size_t) calls && firstOpens &&
                          firstOpensAtOnce && reopens && pageStarts.page.size() == (size_t) editors &&
                          pageStarts.bareMarkup.size() == (size_t) editors && ! editDrag.empty();
    return complete ? 0 : 1;
}
