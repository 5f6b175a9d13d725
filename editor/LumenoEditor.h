#pragma once

#include "LumenoWebView.h"

#include <atomic>
#include <memory>

class LumenoProcessor;

/**
    The plug-in's window: one web view that fills it and shows the embedded page, and
    the native state the page's native functions need between calls (the last drag,
    the save dialog, the alive flag).

    The platform's web view starts once the editor is on screen (has a peer), not in the
    constructor: hosts and build tools create editors that are never shown (JUCE's LV2
    helper asks one for its resize flag while the plug-in is built, with no display),
    and on Linux a web view started without a display ends the whole process.

    Everything here runs on the message thread.
*/
class LumenoEditor : public juce::AudioProcessorEditor
{
public:
    /** The page's background colour, which the editor and the web view show as well. */
    static constexpr juce::uint32 backgroundColour = 0xff0e0f12;

    /** Called by the processor's createEditor. Message thread. */
    explicit LumenoEditor (LumenoProcessor& owner);

    /** Clears the alive flag before anything else, then closes the save dialog (its
        choice is never written) and the page. Message thread. */
    ~LumenoEditor() override;

    /** Fills the editor with the background colour. Message thread. */
    void paint (juce::Graphics& g) override;

    /** The web view takes the whole editor. Message thread. */
    void resized() override;

    /** Starts the web view and loads the page the first time the editor is on screen.
        Message thread. */
    void parentHierarchyChanged() override;

    /** The web view's options: native integration with the native function table,
        the embedded page as the only resource, the page kept loaded while hidden, and
        WebView2 settings for Windows. Message thread. */
    juce::WebBrowserComponent::Options makeWebOptions();

    /** The processor whose document and transport the page reads. Message thread. */
    LumenoProcessor& getProcessor() const noexcept { return processorRef; }

    /** The web view, or nullptr while the editor has not yet been on screen. Message thread. */
    LumenoWebView* getWebView() const noexcept { return webView.get(); }

    /** A reference of its own to the alive flag, for work that calls back into the page
        later: true while this editor (and with it the page) exists. Read its value only
        on the message thread, right before calling back. Message thread. */
    std::shared_ptr<std::atomic<bool>> getAliveFlag() const { return alive; }

    /** Writes (or reuses) the MIDI file for a drag of `bytes` in the MIDI folder and
        starts a system drag of it from the web view; true when the system took the drag
        up. Message thread. */
    bool dragMidiFile (const juce::MemoryBlock& bytes, const juce::String& proposedName);

    /** Opens the system's save dialog in the MIDI folder with the proposed name; the
        bytes are written when the user confirms. A dialog still open is closed and its
        choice never written. Message thread. */
    void saveMidiWithDialog (juce::MemoryBlock bytes, const juce::String& proposedName);

private:
    void startWebView();

    LumenoProcessor& processorRef;
    juce::String lastDragFile;
    juce::MemoryBlock lastDragBytes;
    std::unique_ptr<LumenoWebView> webView;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoEditor)
};
