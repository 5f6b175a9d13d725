#include "LumenoEditor.h"

#include "../engine/LumenoProcessor.h"
#include "MidiFileHandOff.h"
#include "NativeFunctions.h"
#include "PageResources.h"
#include "WebViewLibraries.h"

LumenoEditor::LumenoEditor (LumenoProcessor& owner) : juce::AudioProcessorEditor (owner), processorRef (owner)
{
    setResizable (true, true);
    setResizeLimits (640, 440, 1800, 1400);
    setSize (820, 560);
}

LumenoEditor::~LumenoEditor()
{
    // Asynchronous work reads the flag on the message thread right before it calls back
    // into the page, so clearing it here, before the web view goes, means no callback
    // can reach a destroyed page.
    alive->exchange (false, std::memory_order_seq_cst);
    alive.reset();
    fileChooser.reset();
    webView.reset();
}

void LumenoEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

void LumenoEditor::resized()
{
    if (webView != nullptr)
        webView->setBounds (getLocalBounds());
}

void LumenoEditor::parentHierarchyChanged()
{
    if (webView == nullptr && getPeer() != nullptr)
        startWebView();
}

void LumenoEditor::startWebView()
{
    keepWebViewLibrariesLoaded();
    webView = std::make_unique<LumenoWebView> (makeWebOptions());
    addAndMakeVisible (*webView);
    resized();

    // On Linux the page lives in a child process reached through a pipe; sending it
    // anything after it failed to start would raise SIGPIPE and end the host, so a view
    // that did not start is left blank instead.
    if (webView->hasPlatformView())
        webView->goToURL (juce::WebBrowserComponent::getResourceProviderRoot());
}

juce::WebBrowserComponent::Options LumenoEditor::makeWebOptions()
{
    using Options = juce::WebBrowserComponent::Options;

    const auto webView2Folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getChildFile ("Lumeno")
                                    .getChildFile ("WebView2");

    auto options = Options {}
                       .withBackend (Options::Backend::webview2)
                       .withWinWebView2Options (Options::WinWebView2 {}
                                                    .withUserDataFolder (webView2Folder)
                                                    .withBackgroundColour (juce::Colour (backgroundColour)))
                       .withNativeIntegrationEnabled()
                       .withKeepPageLoadedWhenBrowserIsHidden()
                       .withResourceProvider (providePageResource);

    for (auto& row : makeNativeFunctionTable (*this))
        options = options.withNativeFunction (row.name, std::move (row.function));

    return options;
}

bool LumenoEditor::dragMidiFile (const juce::MemoryBlock& bytes, const juce::String& proposedName)
{
    const auto file = prepareDragFile (getMidiFolder(), bytes, proposedName, lastDragFile, lastDragBytes);

    if (! file.existsAsFile() || webView == nullptr)
        return false;

    // Moving is not allowed: the receiver copies the file, which stays in the MIDI folder.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false,
                                                                       webView.get());
}

void LumenoEditor::saveMidiWithDialog (juce::MemoryBlock bytes, const juce::String& proposedName)
{
    const auto midiFolder = getMidiFolder();
    midiFolder.createDirectory();

    fileChooser = std::make_unique<juce::FileChooser> (
        "Save MIDI file", midiFolder.getChildFile (safeFileName (proposedName)), "*.mid", true);

    // The completion owns the bytes and never refers to the editor; destroying the
    // chooser drops it, so a dialog closed with the editor writes nothing.
    const auto dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser->launchAsync (dialogFlags,
                              [bytes = std::move (bytes)] (const juce::FileChooser& chooser)
                              {
                                  if (const auto chosen = chooser.getResult(); chosen != juce::File())
                                      writeChosenMidiFile (chosen, bytes);
                              });
}
