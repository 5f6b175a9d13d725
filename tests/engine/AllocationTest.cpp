#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Every heap allocation of this program passes through here while counting is on.
// Frees are counted only on a thread that marks itself as the audio thread.
namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };
thread_local bool isAudioThread = false;
std::atomic<long> audioThreadAllocations { 0 };
std::atomic<long> audioThreadFrees { 0 };

void countFree (void* p) noexcept
{
    if (p != nullptr && isAudioThread)
        audioThreadFrees.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

void* operator new (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);

    if (isAudioThread)
        audioThreadAllocations.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept
{
    countFree (p);
    std::free (p);
}

// Clang before 19 leaves sized deallocation off, so <new> does not declare this one.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void operator delete (void* p, std::size_t) noexcept
{
    countFree (p);
    std::free (p);
}

// The other forms must come here too, or a sanitizer runtime's own versions take them:
// those allocations would go uncounted, and memory from its nothrow form (the
// temporary buffer of std::stable_sort) would be freed above with free(), a mismatch
// that AddressSanitizer reports.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new (size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size) { return operator new (size); }

void operator delete[] (void* p) noexcept { operator delete (p); }

void operator delete[] (void* p, std::size_t) noexcept { operator delete (p); }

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
// Blocks full of input in every live mode, with keys held across blocks, latched,
// released and played through, and a stop while keys are held: nothing allocates.
TEST (Allocation, BlocksWithInputAllocateNothing)
{
    for (const auto* live : { R"("mode":"transpose","through":true)", R"("mode":"trigger","quantise":"1/16")",
                              R"("mode":"trigger","quantise":"off","latch":true,"through":true)" })
    {
        SCOPED_TRACE (live);
        ProcessorHarness h;
        auto document = sixteenBarsOf256Notes();
        h.processor.setUiState (
            document.replace (R"("v":1,)", R"("v":1,"settings":{"live":{)" + juce::String (live) + "}},"));

        const auto blockBeats = 512.0 * 120.0 / 60.0 / 48000.0;
        double beat = 0.0;
        allocations.store (0);

        for (int block = 0; block < 4000; ++block)
        {
            h.midi.clear();
            for (int i = 0; i < 64; ++i)
            {
                const auto pitch = 40 + (block * 7 + i * 5) % 48;
                const juce::uint8 message[] { (juce::uint8) ((i % 3 == 0 ? 0x80 : 0x90) | (i % 2)), (juce::uint8) pitch,
                                              100 };
                h.midi.addEvent (message, 3, i * 8);
            }

            h.playHead.ppq = beat;
            h.playHead.playing = (block % 1000) < 950;
            counting.store (true);
            h.processor.processBlock (h.buffer, h.midi);
            counting.store (false);
            beat += blockBeats;
        }

        EXPECT_EQ (allocations.load(), 0);
    }
}

// A pattern replaced while the audio thread still holds it must not have its last
// reference dropped there: that would free the whole pattern inside a block.
TEST (Allocation, TheAudioThreadNeverFreesAReplacedPattern)
{
    ProcessorHarness h (48000.0, 64);
    const auto document = sixteenBarsOf256Notes();
    h.processor.setUiState (document);
    h.runBlockAt (0.0); // the first rendering block

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };

    std::thread audio (
        [&]
        {
            isAudioThread = true;
            while (! stop.load())
            {
                h.processor.processBlock (h.buffer, h.midi);
                h.midi.clear();
                blocks.fetch_add (1);
            }
            isAudioThread = false;
        });

    // Replace the pattern over and over while blocks are being rendered.
    for (int write = 0; write < 3000 || blocks.load() < 3000; ++write)
        h.processor.setUiState (document);

    stop.store (true);
    audio.join();

    EXPECT_EQ (audioThreadFrees.load(), 0);
    EXPECT_EQ (audioThreadAllocations.load(), 0);
}
} // namespace
