#pragma once

// Drives a LumenoEditor in a real window with the platform's real web view. The test
// code runs on a thread of its own and waits, while the message thread runs the
// application's loop as it would in a host; every call that touches a component or
// the web view is handed to the message thread.

#include "editor/LumenoEditor.h"
#include "engine/LumenoProcessor.h"
#include "tests/OnMessageThread.h"

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <vector>

/** A desktop window holding one editor, the way the standalone application shows it.
    Message thread. */
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (LumenoProcessor& processor) : juce::DocumentWindow ("Lumeno MIDI", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (processor.createEditor(), true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    LumenoEditor& getEditor() const { return dynamic_cast<LumenoEditor&> (*getContentComponent()); }
};

/** The page inside an editor, or inside a bare web view, seen from the test thread. */
class PageDriver
{
public:
    explicit PageDriver (LumenoEditor& editorToDrive) :
        editor (&editorToDrive), view ([&editorToDrive] { return editorToDrive.getWebView(); })
    {
    }

    /** A driver for a web view of the test's own (`describe` needs an editor). */
    explicit PageDriver (juce::WebBrowserComponent& viewToDrive) : view ([&viewToDrive] { return &viewToDrive; }) {}

    /** The value of a script evaluated in the page, or void when it failed, the page
        went away or no answer came in time. Test thread. */
    juce::var evaluate (const juce::String& script, std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        auto answer = std::make_shared<std::promise<juce::var>>();
        auto future = answer->get_future();

        onMessageThread (
            [&]
            {
                if (auto* webView = view())
                    webView->evaluateJavascript (script,
                                                 [answer] (juce::WebBrowserComponent::EvaluationResult result)
                                                 {
                                                     const auto* value = result.getResult();
                                                     answer->set_value (value != nullptr ? *value : juce::var());
                                                 });
                else
                    answer->set_value ({});
            });

        if (future.wait_for (timeout) != std::future_status::ready)
            return {};

        try
        {
            return future.get();
        }
        catch (const std::future_error&)
        {
            return {}; // the web view was destroyed before it answered
        }
    }

    /** Waits until the embedded page has loaded from the resource provider and the
        framework's bridge object is in place. Test thread. */
    bool waitForPage (std::chrono::milliseconds timeout = std::chrono::seconds (30))
    {
        const auto expected = juce::WebBrowserComponent::getResourceProviderRoot() + "|complete|object";

        return poll (timeout,
                     [&]
                     {
                         return evaluate ("location.href + '|' + document.readyState + '|' + typeof window.__JUCE__")
                                    .toString() == expected;
                     });
    }

    /** What the web view shows, for messages of failed tests. Test thread. */
    juce::String describe()
    {
        const auto started = onMessageThread (
            [this]
            {
                auto* webView = editor->getWebView();
                return webView == nullptr ? juce::String ("no web view")
                                          : (webView->hasPlatformView() ? juce::String ("platform view started")
                                                                        : juce::String ("platform view did not start"));
            });
        const auto shown = evaluate ("location.href + ' ' + document.readyState", std::chrono::seconds (5));
        return started + ", showing " + (shown.isVoid() ? juce::String ("nothing that answers") : shown.toString());
    }

    /** Calls a native function exactly as the page's bridge does (a "__juce__invoke"
        event) and returns the `result` of the matching "__juce__complete" event, or
        void when none came in time. Call ids start far above the page's own. Test thread. */
    juce::var invoke (const juce::String& name, const juce::Array<juce::var>& params = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds (20))
    {
        const auto id = nextCallId++;
        const auto call = juce::JSON::toString (juce::var (params), true);

        const auto sent =
            evaluate (R"((function () {
                const juce = window.__JUCE__;
                if (! window.__lumenoTest) {
                    window.__lumenoTest = { results: {} };
                    juce.backend.addEventListener ("__juce__complete", (event) => {
                        window.__lumenoTest.results[event.promiseId] = event.result;
                    });
                }
                juce.backend.emitEvent ("__juce__invoke", { name: )" +
                      juce::JSON::toString (name) + ", params: " + call + ", resultId: " + juce::String (id) + R"( });
                return true;
            })())");

        if (! (bool) sent)
            return {};

        juce::var result;
        poll (timeout,
              [&]
              {
                  const auto text =
                      evaluate ("(function () { const r = window.__lumenoTest.results; return (" + juce::String (id) +
                                " in r) ? JSON.stringify ({ result: r[" + juce::String (id) + "] }) : ''; })()")
                          .toString();

                  if (text.isEmpty())
                      return false;

                  result = juce::JSON::parse (text)["result"];
                  return true;
              });
        return result;
    }

    /** Calls `condition` every few milliseconds until it holds or time runs out. */
    template <typename Condition>
    static bool poll (std::chrono::milliseconds timeout, Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return true;
    }

private:
    LumenoEditor* editor = nullptr;
    std::function<juce::WebBrowserComponent*()> view;
    juce::int64 nextCallId = 1000000;
};

/** Threads of this process right now. Any thread. */
inline int countThreads() { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); }

/** Every live (not zombie) process with its parent, read from /proc. Any thread. */
inline std::map<int, int> liveProcessParents()
{
    std::map<int, int> parents;

    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ")".
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        const auto pid = entry.getFileName().getIntValue();

        if (pid > 0 && fields.size() > 1 && fields[0] != "Z")
            parents[pid] = fields[1].getIntValue();
    }

    return parents;
}

/** Live processes whose parent is this process (the web views' helpers). Any thread. */
inline std::vector<int> childProcesses()
{
    std::vector<int> children;

    for (const auto& [pid, parent] : liveProcessParents())
        if (parent == (int) getpid())
            children.push_back (pid);

    return children;
}

/** How many live processes have this process as their parent. Any thread. */
inline int countChildProcesses() { return (int) childProcesses().size(); }

/** A process's name as /proc shows it (its "comm"). Any thread. */
inline juce::String processName (int pid)
{
    return juce::File ("/proc/" + juce::String (pid) + "/comm").loadFileAsString().trim();
}

/** The pid of this process's spare web-view helper, which goes by "web-view-spare"
    until a web view takes it over, or 0 when there is none. Any thread. */
inline int spareHelperPid()
{
    for (const auto pid : childProcesses())
        if (processName (pid) == "web-view-spare")
            return pid;

    return 0;
}

/** A processor made as the given wrapper makes it: only a plug-in host's (VST3, LV2,
    AU) keeps a spare helper; a bare processor's (Undefined) and the standalone app's
    never do. Any thread. */
inline std::unique_ptr<LumenoProcessor> makeProcessorAs (juce::AudioProcessor::WrapperType type)
{
    return onMessageThread (
        [type]
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (type);
            auto processor = std::make_unique<LumenoProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            return processor;
        });
}

/** A processor made as a VST3 host makes it, which keeps a spare helper. Any thread. */
inline std::unique_ptr<LumenoProcessor> makePluginInstance()
{
    return makeProcessorAs (juce::AudioProcessor::wrapperType_VST3);
}
