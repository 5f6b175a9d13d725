#include "LumenoEditor.h"

#include "../engine/LumenoProcessor.h"
#include "PageKeeper.h"

LumenoEditor::LumenoEditor (LumenoProcessor& owner) : juce::AudioProcessorEditor (owner), processorRef (owner)
{
    setResizable (true, true);
    setResizeLimits (640, 440, 1800, 1400);
    setSize (820, 560);
}

LumenoEditor::~LumenoEditor()
{
    if (page == nullptr)
        return;

    removeChildComponent (page->getWebView());
    page->pageClosed();

    // Only a page that can still be shown is worth keeping; its helper is what takes
    // long to start. In LV2 hosts every editor starts its own: JUCE's LV2 plug-in hands
    // its message thread between the host and a thread of its own at every editor open
    // and close, and a page kept across that came back, now and then, inside a host
    // window left one pixel wide: a black editor (seen in JUCE's LV2 hosting, in two
    // runs of three on a fresh machine).
    if (page->isShowable() && processorRef.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        processorRef.getPageKeeper().keep (std::move (page));
}

void LumenoEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

void LumenoEditor::resized()
{
    if (auto* view = getWebView())
        view->setBounds (getLocalBounds());
}

void LumenoEditor::parentHierarchyChanged()
{
    if (page == nullptr && getPeer() != nullptr)
        showPage();
}

void LumenoEditor::showPage()
{
    page = processorRef.getPageKeeper().take();

    // A page whose WebKit helper ended while it was kept would show nothing.
    if (page != nullptr && ! page->isShowable())
        page.reset();

    if (page == nullptr)
    {
        page = std::make_unique<PageSession> (processorRef);
        addAndMakeVisible (page->startWebView());
        processorRef.getPageKeeper().pageStarted();
        resized();
        return;
    }

    // A kept page's window is embedded once the host has finished setting up the
    // editor's own window, as a new page's is: some hosts size the editor's window
    // only after it is on screen.
    juce::MessageManager::callAsync (
        [editor = juce::Component::SafePointer<LumenoEditor> (this)]
        {
            if (editor != nullptr)
                editor->attachKeptPage();
        });
}

void LumenoEditor::attachKeptPage()
{
    addAndMakeVisible (page->getWebView());
    resized();
    page->pageReopened();
}
