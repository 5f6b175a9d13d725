#pragma once

#include "LumenoWebView.h"

#include <atomic>
#include <memory>

class LumenoProcessor;

/**
    The page of one processor: its web view, once started, and the native state its
    native functions need between calls (the last drag, the save dialog, the alive flag).

    An editor shows a session's web view; when the editor closes, the processor may keep
    the session for a while, so that the next editor shows the same page at once instead
    of starting WebKit again. The native functions are bound to the session, not to an
    editor, for that reason.

    Everything here runs on the message thread.
*/
class PageSession
{
public:
    /** A session without a web view yet. Message thread. */
    explicit PageSession (LumenoProcessor& owner);

    /** Clears the alive flag before anything else, then closes the save dialog (its
        choice is never written) and the page. Message thread. */
    ~PageSession();

    /** Creates the web view, which loads the page as soon as the platform's view has
        started. Needs a display on Linux, so call it only for an editor on screen.
        Message thread. */
    LumenoWebView& startWebView();

    /** The web view, or nullptr before startWebView. Message thread. */
    LumenoWebView* getWebView() const noexcept { return webView.get(); }

    /** True while the page can be shown: its web view started and its platform view
        still runs. A view whose WebKit helper has ended (crashed or was killed) loses
        its platform view and shows nothing again, so such a page is never kept.
        Message thread. */
    bool isShowable() const { return webView != nullptr && webView->hasPlatformView(); }

    /** Tells the page that it is on screen again in a new editor, so that it reads the
        document again (the host may have restored another one meanwhile). Message thread. */
    void pageReopened();

    /** Whether the page's document writes are taken: always while it is in an editor,
        and after its editor closed only until the host restores a document. So the save
        a page flushes as its editor closes lands, but never over a document the host
        restored meanwhile. Message thread. */
    bool acceptsDocumentWrites() const noexcept;

    /** Tells the page that its editor has closed, so that it stops what should not go
        on unseen, such as the preview, and closes a save dialog still open (its choice
        is never written), as closing the editor always did. Message thread. */
    void pageClosed();

    /** The web view's options: native integration with the native function table,
        the embedded page as the only resource, the page kept loaded while hidden, and
        WebView2 settings for Windows. Message thread. */
    juce::WebBrowserComponent::Options makeWebOptions();

    /** The processor whose document and transport the page reads. Message thread. */
    LumenoProcessor& getProcessor() const noexcept { return processorRef; }

    /** A reference of its own to the alive flag, for work that calls back into the page
        later: true while this session (and with it the page) exists. Read its value only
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
    void tellPage (const juce::Identifier& event);

    LumenoProcessor& processorRef;
    juce::String lastDragFile;
    juce::MemoryBlock lastDragBytes;
    std::unique_ptr<LumenoWebView> webView;
    bool inEditor = true;
    juce::uint32 hostRestoresAtClose = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSession)
};
