// Any text the page could send through "setUiState", then a transport moved block by
// block at the input's will: the MIDI that comes out must be well-formed, and no note
// may be left sounding once the transport stops.
#include "FuzzEntryPoints.h"
#include "DocumentMaker.h"
#include "FuzzHost.h"
#include "TransportMoves.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    LumenoProcessor processor;
    FuzzHost host (processor, pickSampleRate (input));
    processor.setUiState (makeDocument (input));

    host.transport.playing = input.ConsumeIntegralInRange (0, 7) != 0;
    host.transport.ppq = input.ConsumeFloatingPointInRange (-4.0, 64.0);
    const auto blocks = input.ConsumeIntegralInRange (1, 32);

    for (int i = 0; i < blocks; ++i)
    {
        if (moveTransport (input, host))
            processor.setUiState (makeDocument (input));

        host.runBlock (pickBlockSize (input));
    }

    host.stopAndRequireSilence();
    return 0;
}
