#include "PageSession.h"

#include "../engine/LumenoProcessor.h"
#include "LumenoEditor.h"
#include "MidiFileHandOff.h"
#include "NativeFunctions.h"
#include "PageResources.h"
#include "WebViewLibraries.h"

PageSession::PageSession (LumenoProcessor& owner) : processorRef (owner) {}

PageSession::~PageSession()
{
    // Native functions, timers and AI replies for this page run on the message thread;
    // destroying the page anywhere else would race them.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Asynchronous work reads the flag on the message thread right before it calls back
    // into the page, so clearing it here, before the web view goes, means no callback
    // can reach a destroyed page.
    alive->exchange (false, std::memory_order_seq_cst);
    alive.reset();
    fileChooser.reset();
    webView.reset();
}

LumenoWebView& PageSession::startWebView()
{
    jassert (webView == nullptr);
    keepWebViewLibrariesLoaded();
    webView = std::make_unique<LumenoWebView> (makeWebOptions());
    webView->loadPageIfStarted();
    return *webView;
}

void PageSession::pageReopened()
{
    inEditor = true;
    tellPage ("editorReopened");
}

bool PageSession::acceptsDocumentWrites() const noexcept
{
    return inEditor || processorRef.getHostRestoreCount() == hostRestoresAtClose;
}

void PageSession::pageClosed()
{
    inEditor = false;
    hostRestoresAtClose = processorRef.getHostRestoreCount();
    fileChooser.reset();
    tellPage ("editorClosed");
}

void PageSession::tellPage (const juce::Identifier& event)
{
    // A view whose platform part never started has no page to tell.
    if (webView != nullptr && webView->hasPlatformView())
        webView->emitEventIfBrowserIsVisible (event, juce::var());
}

juce::WebBrowserComponent::Options PageSession::makeWebOptions()
{
    using Options = juce::WebBrowserComponent::Options;

    const auto webView2Folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getChildFile ("Lumeno")
                                    .getChildFile ("WebView2");

    auto options =
        Options {}
            .withBackend (Options::Backend::webview2)
            .withWinWebView2Options (Options::WinWebView2 {}
                                         .withUserDataFolder (webView2Folder)
                                         .withBackgroundColour (juce::Colour (LumenoEditor::backgroundColour)))
            .withNativeIntegrationEnabled()
            .withKeepPageLoadedWhenBrowserIsHidden()
            .withResourceProvider ([this] (const juce::String& path)
                                   { return providePageResource (path, processorRef.getUiState()); });

    for (auto& row : makeNativeFunctionTable (*this))
        options = options.withNativeFunction (row.name, std::move (row.function));

    return options;
}

bool PageSession::dragMidiFile (const juce::MemoryBlock& bytes, const juce::String& proposedName)
{
    const auto file = prepareDragFile (getMidiFolder(), bytes, proposedName, lastDragFile, lastDragBytes);

    if (! file.existsAsFile() || webView == nullptr)
        return false;

    // Moving is not allowed: the receiver copies the file, which stays in the MIDI folder.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false,
                                                                       webView.get());
}

void PageSession::saveMidiWithDialog (juce::MemoryBlock bytes, const juce::String& proposedName)
{
    const auto midiFolder = getMidiFolder();
    midiFolder.createDirectory();

    fileChooser = std::make_unique<juce::FileChooser> (
        "Save MIDI file", midiFolder.getChildFile (safeFileName (proposedName)), "*.mid", true);

    // The completion owns the bytes and never refers to the session; destroying the
    // chooser drops it, so a dialog closed with the page writes nothing.
    const auto dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser->launchAsync (dialogFlags,
                              [bytes = std::move (bytes)] (const juce::FileChooser& chooser)
                              {
                                  if (const auto chosen = chooser.getResult(); chosen != juce::File())
                                      writeChosenMidiFile (chosen, bytes);
                              });
}
