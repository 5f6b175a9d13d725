/*
 * Turns fuzz input into sample rates, block sizes and single transport changes, so the same bytes
 * replay the same moves. A moveTransport call makes at most one change to the host and runs no
 * block itself; that is left to the caller.
 */
#include "TransportMoves.h"

#include <limits>

namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();
// Every ordered comparison with this is false, so it slips through a check written as x < low || x
// > high.
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

// Entries are picked by index, so adding or reordering them changes what a saved input replays.
const double usualRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 22050.0, 32000.0 };
const int usualBlockSizes[] = { 1, 16, 32, 64, 128, 256, 480, 512, 1024, 2048, 4096 };

// Positions just around the edges playback guards: the usable range, 64-bit pass
// numbers, a count-in, and values no host should send.
const double oddPositions[] = { 1.0e15,   -1.0e15,      9.99e14,    -9.99e14, 1.0e300,  -0.0,
                                -1.0e-12, 63.999999999, notANumber, infinity, -infinity };

// Tempos around the edge of the usable range, none at all, and garbage.
const double oddTempos[] = { 0.0, -120.0, 999.999, 1000.0, 1000.0001, 1.0e9, 1.0e-9, notANumber, infinity, -infinity };
} // namespace

double pickSampleRate (FuzzedDataProvider& input)
{
    return input.ConsumeIntegralInRange (0, 7) == 0 ? input.ConsumeFloatingPointInRange (1000.0, 384000.0)
                                                    : input.PickValueInArray (usualRates);
}

int pickBlockSize (FuzzedDataProvider& input)
{
    // Table sizes are used unclamped, so none may exceed FuzzHost::maxBlockSize.
    return input.ConsumeBool() ? input.PickValueInArray (usualBlockSizes)
                               : input.ConsumeIntegralInRange (0, FuzzHost::maxBlockSize);
}

bool moveTransport (FuzzedDataProvider& input, FuzzHost& host)
{
    auto& transport = host.transport;

    // Values 8 to 15 change nothing, about half the draws. Used-up input yields the low end of
    // each range, so it lands on case 0 with a position of -8.0.
    switch (input.ConsumeIntegralInRange (0, 15))
    {
        case 0:
            transport.ppq = input.ConsumeFloatingPointInRange (-8.0, 520.0);
            break;
        case 1:
            transport.ppq = input.ConsumeBool() ? std::optional<double>() : input.PickValueInArray (oddPositions);
            break;
        case 2:
            transport.bpm = input.ConsumeFloatingPointInRange (20.0, 400.0);
            break;
        case 3:
            transport.bpm = input.ConsumeBool() ? std::optional<double>() : input.PickValueInArray (oddTempos);
            break;
        case 4:
            transport.playing = ! transport.playing;
            break;
        case 5:
            transport.reportsPosition = ! transport.reportsPosition;
            break;
        case 6:
            host.prepare (pickSampleRate (input));
            break;
        case 7:
            return true;
        default:
            break;
    }

    return false;
}
