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
    const auto reopened = page != nullptr;

    if (! reopened)
    {
        page = std::make_unique<PageSession> (processorRef);
        page->startWebView();
    }

    addAndMakeVisible (page->getWebView());
    resized();

    if (reopened)
        page->pageReopened();
}
