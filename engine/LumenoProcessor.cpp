#include "LumenoProcessor.h"

#include "../ai/AiRequestRegistry.h"
#include "../editor/LibraryNativeFunctions.h"
#include "../editor/LumenoEditor.h"
#include "../editor/PageKeeper.h"

#include <algorithm>

namespace
{
const juce::Identifier stateType { "Lumeno" };
const juce::Identifier versionProperty { "version" };
const juce::Identifier uiProperty { "ui" };

// AI requests run on threads of their own and may wait minutes for a reply. Once the
// last instance is gone a host may unload this library, so that instance cancels them
// and waits for their threads, for at most this long.
constexpr int aiRequestShutdownTimeoutMs = 5000;

// Instances of the processor alive in this process, whatever their hosts.
std::atomic<int> liveProcessors { 0 };

/** The length of the UTF-8 sequence a byte starts, or 0 when no sequence starts with it. */
size_t sequenceLength (juce::uint8 lead)
{
    if (lead < 0x80)
        return 1;

    if (lead < 0xc2) // a continuation byte, or the start of an overlong form
        return 0;

    if (lead < 0xe0)
        return 2;

    if (lead < 0xf0)
        return 3;

    return lead < 0xf5 ? 4 : 0;
}

/** True when the bytes are well-formed UTF-8 (RFC 3629): no overlong form, no
    surrogate, nothing beyond U+10FFFF. */
bool isWellFormedUtf8 (const juce::uint8* bytes, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        const auto length = sequenceLength (lead);

        if (length == 0 || size - i < length)
            return false;

        // The second byte's range rules out overlong forms, surrogates and U+110000 up.
        const auto lowest = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
        const auto highest = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;

        for (size_t k = 1; k < length; ++k)
            if (bytes[i + k] < (k == 1 ? lowest : 0x80) || bytes[i + k] > (k == 1 ? highest : 0xbf))
                return false;

        i += length;
    }

    return true;
}

/** True when the text of a block laid out as copyXmlToBinary writes it (8 bytes of
    header, then the text up to a zero byte or the block's end) is well-formed UTF-8. */
bool holdsWellFormedText (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return true;

    const auto* text = static_cast<const juce::uint8*> (data) + headerSize;
    const auto* end = text + (sizeInBytes - headerSize);
    return isWellFormedUtf8 (text, (size_t) (std::find (text, end, 0) - text));
}
} // namespace

LumenoProcessor::LumenoProcessor() :
    juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    currentArrangement (std::make_shared<const Arrangement> (Arrangement { { Pattern {} }, {}, 0 })),
    pageKeeper (std::make_unique<PageKeeper> (*this))
{
    blockEvents.reserve (reservedBlockEvents);

    for (auto& channel : sentAs)
        channel.fill (-1);

    liveProcessors.fetch_add (1);
}

LumenoProcessor::~LumenoProcessor()
{
    // A kept page goes first, before the AI requests it may have started are cancelled.
    releaseKeptPage();

    if (liveProcessors.fetch_sub (1) == 1)
    {
        AiRequestRegistry::instance().cancelAllAndWait (aiRequestShutdownTimeoutMs);
        finishLibraryLists (aiRequestShutdownTimeoutMs);
    }
}

const juce::String LumenoProcessor::getName() const { return "Lumeno MIDI"; }

double LumenoProcessor::getTailLengthSeconds() const { return 0.0; }
bool LumenoProcessor::acceptsMidi() const { return true; }
bool LumenoProcessor::producesMidi() const { return true; }
bool LumenoProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* LumenoProcessor::createEditor() { return new LumenoEditor (*this); }
PageKeeper& LumenoProcessor::getPageKeeper() noexcept { return *pageKeeper; }

void LumenoProcessor::releaseKeptPage()
{
    // Hosts may delete a plug-in from a thread of their own while the message thread
    // runs: on Linux, JUCE's plug-in runs a message thread of its own whenever the host
    // lends it none (a VST3 host without a run loop, any host once the last editor has
    // closed). That thread may at the same moment run the kept page's grace-period
    // timer, a native function the page called or an AI reply for it, so the page is
    // destroyed only while the message thread is held still. Without a message manager
    // no page can ever have been made.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
        juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        pageKeeper.reset();
        return;
    }

    const juce::MessageManagerLock messageThreadHeld;
    pageKeeper.reset();
}

bool LumenoProcessor::hasEditor() const { return true; }

int LumenoProcessor::getNumPrograms() { return 1; }
int LumenoProcessor::getCurrentProgram() { return 0; }
void LumenoProcessor::setCurrentProgram (int) {}
const juce::String LumenoProcessor::getProgramName (int) { return {}; }
void LumenoProcessor::changeProgramName (int, const juce::String&) {}

bool LumenoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

void LumenoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateType);
    state.setProperty (versionProperty, versionString, nullptr);
    state.setProperty (uiProperty, getUiState(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void LumenoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's UTF-8 reading skips bytes after a lead byte without looking at
    // them, so on a text that is not well-formed UTF-8 its XML reader can run past the
    // end of the block. Nothing this plug-in saves holds such a text: refuse it.
    if (! holdsWellFormedText (data, sizeInBytes))
        return;

    // getXmlFromBinary checks the magic number and the length field, cuts the text
    // to the block's size and gives nothing for a block it cannot read.
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);

    if (! state.hasType (stateType))
        return;

    setUiState (state.getProperty (uiProperty).toString());
    ++hostRestores;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new LumenoProcessor(); }
