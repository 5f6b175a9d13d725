// Any bytes a host could hand to setStateInformation. Whatever was loaded must save
// as a block that loads into a fresh processor and saves again byte for byte, and the
// pattern it holds must play as well-formed MIDI that ends when the transport stops.
#include "FuzzEntryPoints.h"
#include "DocumentMaker.h"
#include "FuzzChecks.h"
#include "FuzzText.h"
#include "KnownJuceFaults.h"
#include "FuzzHost.h"

namespace
{
juce::MemoryBlock savedState (LumenoProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The framework's binary XML block, "VC2!" and the text's length, around any text. */
juce::MemoryBlock blockAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Our saved-state element with the given UI-state document, saved as the framework does. */
juce::MemoryBlock stateHolding (const juce::String& document)
{
    juce::XmlElement state ("Lumeno");
    state.setAttribute ("version", LumenoProcessor::versionString);
    state.setAttribute ("ui", document);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

/** The first byte chooses what the rest becomes: the block itself (any bytes), the
    text of a well-framed block, or the UI-state document inside our own element
    (given as text, or made by makeDocument). */
juce::MemoryBlock stateBlockFor (const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};

    const std::string rest (reinterpret_cast<const char*> (data) + 1, size - 1);

    switch (data[0] % 4)
    {
        case 0:
            return { rest.data(), rest.size() };
        case 1:
            return blockAround (rest);
        case 2:
            return stateHolding (textFromBytes (rest));
        default:
        {
            FuzzedDataProvider input (data + 1, size - 1);
            return stateHolding (makeDocument (input));
        }
    }
}

void playAndStop (LumenoProcessor& processor)
{
    FuzzHost host (processor, 48000.0);
    host.transport.playing = true;

    for (int i = 0; i < 6; ++i)
        host.runBlock (1024);

    host.stopAndRequireSilence();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto block = stateBlockFor (data, size);

    if (holdsIntegerTooLongForJuceJson (static_cast<const char*> (block.getData()), block.getSize()))
        return 0;

    LumenoProcessor loaded;
    loaded.setStateInformation (block.getData(), (int) block.getSize());
    const auto saved = savedState (loaded);

    LumenoProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    requireThat (restored.getUiState() == loaded.getUiState(), "a saved state loads the document it was saved with");
    requireThat (savedState (restored) == saved, "a saved state saves again byte for byte");

    playAndStop (loaded);
    return 0;
}
