// MIDI input of any kind a host may pass on (notes on every channel, any status byte,
// running status, sysex) into a processor playing a document with random live input
// settings on a transport moved at the input's will. What comes out must be
// well-formed, never start a key that sounds, and once every key the input pressed is
// released and the transport stops, no note may sound.
#include "FuzzEntryPoints.h"
#include "DocumentMaker.h"
#include "FuzzHost.h"
#include "KnownJuceFaults.h"
#include "TransportMoves.h"

#include <array>

namespace
{
using PressedKeys = std::array<std::array<bool, 128>, 16>;

juce::var liveSettings (FuzzedDataProvider& input)
{
    static const char* const modes[] { "off", "transpose", "trigger", "Trigger" };
    static const char* const quantiseChoices[] { "off", "1/16", "beat", "bar", "2" };

    auto live = juce::DynamicObject::Ptr (new juce::DynamicObject());
    live->setProperty ("mode", modes[input.ConsumeIntegralInRange<size_t> (0, std::size (modes) - 1)]);
    live->setProperty ("through", input.ConsumeBool());
    live->setProperty ("channel", input.ConsumeIntegralInRange (-1, 17));
    live->setProperty ("quantise",
                       quantiseChoices[input.ConsumeIntegralInRange<size_t> (0, std::size (quantiseChoices) - 1)]);
    live->setProperty ("latch", input.ConsumeBool());
    return juce::var (live.get());
}

/** A document as the page could send it, most often with live input settings. */
juce::String makeLiveDocument (FuzzedDataProvider& input)
{
    const auto document = makeDocument (input);

    if (holdsIntegerTooLongForJuceJson (document.toRawUTF8(), document.getNumBytesAsUTF8()))
        return {};

    auto parsed = juce::JSON::parse (document);
    auto* settings = parsed["settings"].getDynamicObject();

    if (parsed.isObject() && settings == nullptr && input.ConsumeBool())
    {
        parsed.getDynamicObject()->setProperty ("settings", juce::var (new juce::DynamicObject()));
        settings = parsed["settings"].getDynamicObject();
    }

    if (settings == nullptr)
        return document;

    settings->setProperty ("live", liveSettings (input));
    settings->setProperty ("snap", input.ConsumeBool());
    return juce::JSON::toString (parsed, true);
}

/** One input message at `offset`: mostly a note, else any bytes a host may hand on. */
void addInputMessage (FuzzedDataProvider& input, juce::MidiBuffer& midi, int offset, PressedKeys& pressed)
{
    std::array<juce::uint8, 16> bytes {};
    auto size = 3;

    switch (input.ConsumeIntegralInRange (0, 7))
    {
        case 0: // any status and data bytes
            size = input.ConsumeIntegralInRange (1, 3);
            for (int i = 0; i < size; ++i)
                bytes[(size_t) i] = input.ConsumeIntegral<juce::uint8>();
            break;
        case 1: // sysex, terminated or not
            size = input.ConsumeIntegralInRange (2, (int) bytes.size());
            bytes[0] = 0xf0;
            for (int i = 1; i < size; ++i)
                bytes[(size_t) i] = input.ConsumeIntegral<juce::uint8>() & 0x7f;
            if (input.ConsumeBool())
                bytes[(size_t) size - 1] = 0xf7;
            break;
        default: // a note-on or note-off on any channel
            bytes[0] = (juce::uint8) ((input.ConsumeBool() ? 0x90 : 0x80) | input.ConsumeIntegralInRange (0, 15));
            bytes[1] = input.ConsumeIntegralInRange<juce::uint8> (0, 127);
            bytes[2] = input.ConsumeIntegralInRange<juce::uint8> (0, 127);
            break;
    }

    if (size == 3 && (bytes[0] & 0xf0) == 0x90)
        pressed[(size_t) (bytes[0] & 0x0f)][(size_t) (bytes[1] & 0x7f)] = true;

    midi.addEvent (bytes.data(), size, offset);
}

void addInput (FuzzedDataProvider& input, FuzzHost& host, int numSamples, PressedKeys& pressed)
{
    const auto count = input.ConsumeIntegralInRange (0, 64);
    auto offset = 0;

    for (int i = 0; i < count; ++i)
    {
        offset = input.ConsumeIntegralInRange (offset, juce::jmax (offset, numSamples - 1));
        addInputMessage (input, host.input, offset, pressed);
    }
}

/** Note-offs for every key the input pressed, at the block's start. */
void releaseEveryKey (FuzzHost& host, const PressedKeys& pressed)
{
    for (int channel = 0; channel < 16; ++channel)
        for (int pitch = 0; pitch < 128; ++pitch)
            if (pressed[(size_t) channel][(size_t) pitch])
                host.input.addEvent (juce::MidiMessage::noteOff (channel + 1, pitch), 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    LumenoProcessor processor;
    FuzzHost host (processor, pickSampleRate (input));
    processor.setUiState (makeLiveDocument (input));

    host.transport.playing = input.ConsumeIntegralInRange (0, 7) != 0;
    host.transport.ppq = input.ConsumeFloatingPointInRange (-4.0, 64.0);
    const auto blocks = input.ConsumeIntegralInRange (1, 32);
    PressedKeys pressed {};

    for (int i = 0; i < blocks; ++i)
    {
        if (moveTransport (input, host))
            processor.setUiState (makeLiveDocument (input));

        const auto blockSize = pickBlockSize (input);
        addInput (input, host, blockSize, pressed);
        host.runBlock (blockSize);
    }

    releaseEveryKey (host, pressed);
    host.runBlock (FuzzHost::maxBlockSize / 8);
    host.stopAndRequireSilence();
    return 0;
}
