/*
 * Builds the table of functions the page can call and holds the handlers for state, host
 * information, MIDI hand-off, web addresses, API keys and AI requests. A call arrives with its
 * arguments in an array; the handler reads them through argumentAt or textArgument, acts on the
 * processor, the page or the key store, and answers through the completion. Handlers that need the
 * page have it bound by withPage, so all table entries share one signature.
 */
#include "NativeFunctions.h"

#include "../ai/AiRequest.h"
#include "../ai/Providers.h"
#include "../engine/LumenoProcessor.h"
#include "../keys/KeyStore.h"
#include "LibraryNativeFunctions.h"
#include "MidiFileHandOff.h"
#include "NavigationPolicy.h"
#include "PageSession.h"

namespace
{
void getUiState (PageSession& page, const NativeArguments&, NativeCompletion complete)
{
    complete (page.getProcessor().getUiState());
}

void setUiState (PageSession& page, const NativeArguments& arguments, NativeCompletion complete)
{
    // A refused write answers false and leaves the processor's state untouched, so the page can
    // tell it from a stored one.
    if (! page.acceptsDocumentWrites())
    {
        complete (false);
        return;
    }

    page.getProcessor().setUiState (textArgument (arguments, 1));
    complete (true);
}

void getHostInfo (PageSession& page, const NativeArguments&, NativeCompletion complete)
{
    const auto& processor = page.getProcessor();

    // The page relies on this member order.
    auto info = juce::DynamicObject::Ptr (new juce::DynamicObject());
    info->setProperty ("bpm", processor.getTransportBpm());
    info->setProperty ("playing", processor.isTransportPlaying());
    info->setProperty ("version", LumenoProcessor::versionString);
    info->setProperty ("format", juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType));
    info->setProperty ("midiFolder", getMidiFolder().getFullPathName());
    complete (juce::var (info.get()));
}

const char* modeName (LiveSettings::Mode mode)
{
    // Without a default case, a compiler that checks enum switches can report a mode added later;
    // a value outside the enum still reads as "off".
    switch (mode)
    {
        case LiveSettings::Mode::transpose:
            return "transpose";
        case LiveSettings::Mode::trigger:
            return "trigger";
        case LiveSettings::Mode::off:
            break;
    }

    return "off";
}

void getLiveState (PageSession& page, const NativeArguments&, NativeCompletion complete)
{
    // All five members are read from this one local copy, not from separate calls to the
    // processor.
    const auto state = page.getProcessor().getLiveState();

    auto info = juce::DynamicObject::Ptr (new juce::DynamicObject());
    info->setProperty ("mode", modeName (state.mode));
    info->setProperty ("transposition", state.transposition);
    info->setProperty ("held", state.heldKeys);
    info->setProperty ("latched", state.latched);
    info->setProperty ("sounding", state.sounding);
    complete (juce::var (info.get()));
}

void startDrag (PageSession& page, const NativeArguments& arguments, NativeCompletion complete)
{
    complete (page.dragMidiFile (fromBase64 (argumentAt (arguments, 1)), textArgument (arguments, 2)));
}

void saveMidi (PageSession& page, const NativeArguments& arguments, NativeCompletion complete)
{
    // The answer below says only that the request was passed on, not that a file was chosen or
    // written.
    page.saveMidiWithDialog (fromBase64 (argumentAt (arguments, 1)), textArgument (arguments, 2));
    complete (true);
}

void openUrl (const NativeArguments& arguments, NativeCompletion complete)
{
    complete (openInSystemBrowser (textArgument (arguments, 1)));
}

bool hasControlCharacter (const juce::String& text)
{
    // This steps through whole characters, not bytes. Tab (0x09) and line feed (0x0a) fall below
    // 0x20; 0x7f is the delete character.
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f)
            return true;

    return false;
}

void setApiKey (const NativeArguments& arguments, NativeCompletion complete)
{
    const auto providerId = textArgument (arguments, 1);

    if (findProvider (providerId) == nullptr)
    {
        complete (false);
        return;
    }

    // Trimming comes before the check for control characters: "abc" followed by a line break is
    // accepted as "abc", while a line break between "ab" and "c" is refused.
    const auto key = textArgument (arguments, 2).trim();

    // The key goes into a request header as it is: a line break or other control
    // character inside it would start a header of its own, so such a text is refused
    // and the stored key is left as it was.
    if (hasControlCharacter (key))
    {
        complete (false);
        return;
    }

    // An empty or blank text is the page's way to delete a key, and the answer is then the result
    // of the removal.
    complete (key.isNotEmpty() ? KeyStore::save (providerId, key) : KeyStore::remove (providerId));
}

void hasApiKey (const NativeArguments& arguments, NativeCompletion complete)
{
    const auto providerId = textArgument (arguments, 1);
    // The provider is looked up first, so the key store is not asked about an unknown id. Only a
    // bool leaves this function, not the key.
    complete (findProvider (providerId) != nullptr && KeyStore::load (providerId).isNotEmpty());
}

void aiRequest (PageSession& page, const NativeArguments& arguments, NativeCompletion complete)
{
    // The job gets its own reference to the flag, read now, so it can outlive the page.
    startAiRequest (arguments, std::move (complete), page.getAliveFlag());
}

} // namespace

std::vector<NativeFunctionRow> makeNativeFunctionTable (PageSession& page)
{
    std::vector<NativeFunctionRow> table {
        { "getUiState", withPage (page, getUiState) },
        { "setUiState", withPage (page, setUiState) },
        { "getHostInfo", withPage (page, getHostInfo) },
        { "getLiveState", withPage (page, getLiveState) },
        { "startDrag", withPage (page, startDrag) },
        { "saveMidi", withPage (page, saveMidi) },
        { "openUrl", openUrl },
        { "setApiKey", setApiKey },
        { "hasApiKey", hasApiKey },
        { "aiRequest", withPage (page, aiRequest) },
    };

    addLibraryNativeFunctions (table, page);
    return table;
}

juce::var argumentAt (const NativeArguments& arguments, int position)
{
    // Positions count from 1 and the array from 0: with two arguments, position 2 reads index 1
    // and position 3 gives void. Only the upper end is checked, so callers must pass at least 1.
    return position <= arguments.size() ? arguments.getReference (position - 1) : juce::var();
}

juce::WebBrowserComponent::NativeFunction withPage (PageSession& page, PageNativeFunction function)
{
    // The page is captured by reference and must outlive the returned function; the function
    // pointer is copied. The completion is moved on, so the handler becomes its owner.
    return [&page, function] (const NativeArguments& arguments, NativeCompletion complete)
    { function (page, arguments, std::move (complete)); };
}

juce::String textArgument (const NativeArguments& arguments, int position)
{
    return argumentAt (arguments, position).toString();
}
