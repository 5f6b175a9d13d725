#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of this program passes through here while counting is on.
namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
juce::String sixteenBarsOf256Notes()
{
    juce::String notes;
    for (int i = 0; i < 256; ++i)
        notes << (i == 0 ? "" : ",") << "{\"p\":" << (48 + i % 24) << ",\"s\":" << (i * 0.25)
              << ",\"d\":0.2,\"v\":100}";
    return "{\"v\":1,\"pattern\":{\"bars\":16,\"notes\":[" + notes + "]},\"midiOut\":true}";
}

TEST (Allocation, SteadyStateBlocksAllocateNothing)
{
    ProcessorHarness h;
    h.processor.setUiState (sixteenBarsOf256Notes());

    double beat = 0.0;
    const auto blockBeats = 512.0 * 120.0 / 60.0 / 48000.0;
    h.runBlockAt (beat); // the first rendering block

    // Playing through many passes, a pattern change, stopping and starting again:
    // no block may allocate. Only the document intake itself (not counted) does.
    counting.store (true);
    for (int block = 0; block < 20000; ++block)
    {
        if (block == 10000)
        {
            counting.store (false);
            h.processor.setUiState (sixteenBarsOf256Notes());
            counting.store (true);
        }

        beat += blockBeats;
        h.playHead.playing = (block % 5000) < 4900;
        h.processor.processBlock (h.buffer, h.midi);
        h.playHead.ppq = beat;
    }
    counting.store (false);

    EXPECT_EQ (allocations.load(), 0);
}
} // namespace
