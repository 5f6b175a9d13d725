// A GUI application that shows one editor with its page, as a plug-in host would (so
// its processor also keeps a spare helper), for the helper-lifetime tests to kill. It
// prints "page loaded" once the page is up and then stays until it is ended; when the page does not load it says what
// it sees and exits with 1.

#include "WebViewHarness.h"

#include <iostream>

namespace
{
class PageWaiter : public juce::Thread
{
public:
    explicit PageWaiter (LumenoEditor& editorToWatch) : juce::Thread ("Page waiter"), editor (editorToWatch) {}

private:
    void run() override
    {
        PageDriver page (editor);

        if (page.waitForPage (std::chrono::seconds (120)))
        {
            std::cout << "page loaded" << std::endl;
            return;
        }

        std::cout << "page did not load: " << page.describe() << std::endl;
        juce::MessageManager::callAsync (
            []
            {
                juce::JUCEApplicationBase::getInstance()->setApplicationReturnValue (1);
                juce::JUCEApplicationBase::quit();
            });
    }

    LumenoEditor& editor;
};

class WebViewHolderApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Lumeno MIDI web view holder"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<LumenoProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        window = std::make_unique<EditorWindow> (*processor);
        waiter = std::make_unique<PageWaiter> (window->getEditor());
        waiter->startThread();
    }

    void shutdown() override
    {
        waiter->stopThread (-1);
        window = nullptr;
        processor = nullptr;
    }

private:
    std::unique_ptr<LumenoProcessor> processor;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<PageWaiter> waiter;
};
} // namespace

// START_JUCE_APPLICATION refuses to build inside the plug-in's shared code, so the
// application is started the way that macro would start it.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new WebViewHolderApp(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
