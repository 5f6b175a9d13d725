#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
// Two patterns that can be told apart from any one of their parts.
const auto patternA =
    ProcessorHarness::documentWith ({ { 60, 0, 0.25, 100 }, { 60, 1, 0.25, 100 }, { 60, 2, 0.25, 100 } }, 1);
const auto patternB = ProcessorHarness::documentWith (
    { { 72, 0.5, 0.25, 90 }, { 72, 1.5, 0.25, 90 }, { 72, 2.5, 0.25, 90 }, { 72, 3.5, 0.25, 90 } }, 2);

bool isWholeA (const LumenoProcessor::Pattern& p)
{
    return p.notes.size() == 3 && juce::exactlyEqual (p.lengthInBeats, 4.0) && p.notes[2].pitch == 60 &&
           p.startOrder.size() == 3;
}

bool isWholeB (const LumenoProcessor::Pattern& p)
{
    return p.notes.size() == 4 && juce::exactlyEqual (p.lengthInBeats, 8.0) && p.notes[3].pitch == 72 &&
           p.endOrder.size() == 4;
}

TEST (Concurrency, WritersAndStateSavesNeverTearThePatternTheAudioThreadSees)
{
    ProcessorHarness h (48000.0, 64);
    h.processor.setUiState (patternA);

    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> mixedBlocks { 0 };
    std::atomic<int> writes { 0 };
    std::atomic<int> saves { 0 };

    std::thread writer (
        [&]
        {
            std::mt19937 random (1234);
            while (! stop.load())
            {
                h.processor.setUiState ((random() & 1) ? patternA : patternB);
                writes.fetch_add (1);
            }
        });

    std::thread saver (
        [&]
        {
            while (! stop.load())
            {
                juce::MemoryBlock block;
                h.processor.getStateInformation (block);
                const auto text = juce::String::fromUTF8 ((const char*) block.getData() + 8, (int) block.getSize() - 9);
                if (! text.contains ("pattern"))
                    torn.fetch_add (1);
                saves.fetch_add (1);
            }
        });

    // The audio thread: every block plays notes of one pattern only.
    double beat = 0.0;
    // Run until both other threads have done plenty of work alongside the blocks.
    for (int block = 0; block < 40000 || writes.load() < 20000 || saves.load() < 2000; ++block)
    {
        const auto snapshot = h.processor.getPatternSnapshot();
        if (! isWholeA (*snapshot) && ! isWholeB (*snapshot))
            torn.fetch_add (1);

        bool sawA = false, sawB = false;
        for (const auto& m : h.runBlockAt (beat))
        {
            if (m.status == noteOn)
            {
                sawA |= m.data1 == 60;
                sawB |= m.data1 == 72;
            }
        }
        if (sawA && sawB)
            mixedBlocks.fetch_add (1);

        beat += 64.0 / 24000.0 * 37.0; // move fast through the loop so blocks hit notes
    }

    stop.store (true);
    writer.join();
    saver.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (mixedBlocks.load(), 0);
}
} // namespace
