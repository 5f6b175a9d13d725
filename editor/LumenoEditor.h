#pragma once

#include "PageSession.h"

#include <memory>

class LumenoProcessor;

/**
    The plug-in's window: shows its processor's page in a web view that fills it.

    The page starts once the editor is on screen (has a peer), not in the constructor:
    hosts and build tools create editors that are never shown (JUCE's LV2 helper asks
    one for its resize flag while the plug-in is built, with no display), and on Linux
    a web view started without a display ends the whole process. An editor takes the
    page its processor kept from the last editor when there is one, and hands its own
    page to the processor to keep when it closes.

    Everything here runs on the message thread.
*/
class LumenoEditor : public juce::AudioProcessorEditor
{
public:
    /** The page's background colour, which the editor and the web view show as well. */
    static constexpr juce::uint32 backgroundColour = 0xff0e0f12;

    /** Called by the processor's createEditor. Message thread. */
    explicit LumenoEditor (LumenoProcessor& owner);

    /** Hands a started page to the processor to keep; any other page ends here.
        Message thread. */
    ~LumenoEditor() override;

    /** Fills the editor with the background colour. Message thread. */
    void paint (juce::Graphics& g) override;

    /** The web view takes the whole editor. Message thread. */
    void resized() override;

    /** Shows the page the first time the editor is on screen. Message thread. */
    void parentHierarchyChanged() override;

    /** The page's web view, or nullptr while the editor has not yet been on screen.
        Message thread. */
    LumenoWebView* getWebView() const noexcept { return page != nullptr ? page->getWebView() : nullptr; }

private:
    void showPage();
    void attachKeptPage();

    LumenoProcessor& processorRef;
    std::unique_ptr<PageSession> page;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoEditor)
};
