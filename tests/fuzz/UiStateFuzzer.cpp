// Any text the page could send through "setUiState", then a transport moved block by
// block at the input's will: the MIDI that comes out must be well-formed, and no note
// may be left sounding once the transport stops.
#include "FuzzEntryPoints.h"
#include "DocumentMaker.h"
#include "FuzzHost.h"
#include "KnownJuceFaults.h"
#include "TransportMoves.h"

namespace
{
/** Hands the document to the processor, unless it could reach a known JUCE fault. */
bool intake (LumenoProcessor& processor, const juce::String& document)
{
    if (holdsIntegerTooLongForJuceJson (document.toRawUTF8(), document.getNumBytesAsUTF8()))
        return false;

    processor.setUiState (document);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    LumenoProcessor processor;
    FuzzHost host (processor, pickSampleRate (input));

    if (! intake (processor, makeDocument (input)))
        return 0;

    host.transport.playing = input.ConsumeIntegralInRange (0, 7) != 0;
    host.transport.ppq = input.ConsumeFloatingPointInRange (-4.0, 64.0);
    const auto blocks = input.ConsumeIntegralInRange (1, 32);

    for (int i = 0; i < blocks; ++i)
    {
        if (moveTransport (input, host))
            intake (processor, makeDocument (input));

        host.runBlock (pickBlockSize (input));
    }

    host.stopAndRequireSilence();
    return 0;
}
