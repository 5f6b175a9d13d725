// A GUI application, like the standalone plug-in, so that the framework can start the
// Linux web view's helper process from this same executable. Its message thread runs
// the application's loop while a thread of its own runs either the web-view tests or,
// with --benchmark, the bridge benchmarks.

#include "WebViewBenchmark.h"
#include "WebViewHarness.h"

#include <gtest/gtest.h>

namespace
{
class TestRunner : public juce::Thread
{
public:
    explicit TestRunner (juce::StringArray argumentsIn) : juce::Thread ("Web view tests"), arguments (argumentsIn) {}

private:
    void run() override
    {
        const auto result = arguments.contains ("--benchmark") ? runWebViewBenchmarks() : runTests();

        juce::MessageManager::callAsync (
            [result]
            {
                juce::JUCEApplicationBase::getInstance()->setApplicationReturnValue (result);
                juce::JUCEApplicationBase::quit();
            });
    }

    int runTests()
    {
        std::vector<std::string> texts { "lumeno_editor_web_view_tests" };
        for (const auto& argument : arguments)
            texts.push_back (argument.toStdString());

        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back (text.data());

        auto argc = (int) argv.size();
        testing::InitGoogleTest (&argc, argv.data());
        return RUN_ALL_TESTS();
    }

    juce::StringArray arguments;
};

class WebViewTestApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Lumeno MIDI web view tests"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        runner = std::make_unique<TestRunner> (getCommandLineParameterArray());
        runner->startThread();
    }

    void shutdown() override { runner->stopThread (-1); }

private:
    std::unique_ptr<TestRunner> runner;
};
} // namespace

// START_JUCE_APPLICATION refuses to build inside the plug-in's shared code, so the
// application is started the way that macro would start it.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new WebViewTestApp(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
