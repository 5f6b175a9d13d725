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

    auto* view = page->getWebView();
    removeChildComponent (view);
    page->pageClosed();

    // Only a page whose platform view started is worth keeping; its helper is what
    // takes long to start.
    if (view != nullptr && view->hasPlatformView())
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

    if (page == nullptr)
    {
        page = std::make_unique<PageSession> (processorRef);
        addAndMakeVisible (page->startWebView());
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
