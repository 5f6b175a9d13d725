// processBlock at 48 kHz, 512-sample blocks, 120 BPM, host playing: the floor with
// MIDI out off (it only clears the buffers), a dense 16-bar pattern, a tiny one, a
// stack of six dense layers and the dense pattern transposed by 64 input events a block. Prints nanoseconds per block
// and the dense cases' cost relative to the floor.
//
// Where the six-layer block goes (instructions per block under callgrind's count): the
// floor's share (play head, arrangement snapshot, clearing), then one search of a
// layer's event list a block on average, since each layer has a note starting or ending
// every eighth of a beat and a block lasts a forty-seventh of one, and one MIDI event a
// block, whose
// MidiBuffer::addEvent alone counts two thirds of the floor's instructions. The README
// has the figures.
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
juce::String patternRecord (int bars, int notesPerBar)
{
    juce::String notes;
    const auto count = bars * notesPerBar;
    const auto step = 4.0 / notesPerBar;
    for (int i = 0; i < count; ++i)
        notes << (i == 0 ? "" : ",") << "{\"p\":" << (36 + (i * 7) % 48) << ",\"s\":" << (i * step)
              << ",\"d\":" << (step * 0.8) << ",\"v\":" << (80 + i % 40) << "}";
    return "{\"bars\":" + juce::String (bars) + ",\"notes\":[" + notes + "]}";
}

juce::String patternDocument (int bars, int notesPerBar, bool midiOut)
{
    return "{\"v\":1,\"pattern\":" + patternRecord (bars, notesPerBar) +
           ",\"midiOut\":" + (midiOut ? "true" : "false") + "}";
}

/** The 256-note pattern with the live input transposing it. */
juce::String liveTransposeDocument()
{
    return R"({"v":1,"settings":{"live":{"mode":"transpose"}},"pattern":)" + patternRecord (16, 16) +
           R"(,"midiOut":true})";
}

juce::String stackDocument (int layerCount)
{
    juce::String layers;
    for (int i = 0; i < layerCount; ++i)
        layers << (i == 0 ? "" : ",") << "{\"pattern\":" << patternRecord (16, 16) << ",\"channel\":" << (i + 1)
               << ",\"muted\":false,\"solo\":false}";
    return "{\"v\":1,\"stack\":{\"layers\":[" + layers + "]},\"midiOut\":true}";
}

/** Blocks at 120 BPM, each handed `input` as its MIDI input, as a host fills the buffer. */
void runBlocks (benchmark::State& state, const juce::String& document, const juce::MidiBuffer& input = {})
{
    ProcessorHarness h;
    h.processor.setUiState (document);

    const auto blockBeats = 512.0 * 120.0 / 60.0 / 48000.0;
    double beat = 0.0;
    for (auto _ : state)
    {
        h.playHead.ppq = beat;
        // The host writes the block's input as one copy of its bytes, into room the
        // buffer already has.
        h.midi.data.clearQuick();
        h.midi.data.addArray (input.data);
        h.processor.processBlock (h.buffer, h.midi);
        benchmark::DoNotOptimize (h.midi.getNumEvents());
        beat += blockBeats;
    }
}

void midiOutOff (benchmark::State& state) { runBlocks (state, patternDocument (16, 16, false)); }
void sixteenBarsOf256Notes (benchmark::State& state) { runBlocks (state, patternDocument (16, 16, true)); }
void twoNotes (benchmark::State& state) { runBlocks (state, patternDocument (2, 1, true)); }
void sixLayersOf256Notes (benchmark::State& state) { runBlocks (state, stackDocument (6)); }

/** 32 keys pressed and released across the block: every event moves the transposition. */
juce::MidiBuffer sixtyFourInputEvents()
{
    juce::MidiBuffer input;
    for (int i = 0; i < 32; ++i)
    {
        input.addEvent (juce::MidiMessage::noteOn (1, 48 + i % 24, (juce::uint8) 100), i * 16);
        input.addEvent (juce::MidiMessage::noteOff (1, 48 + i % 24), i * 16 + 8);
    }
    return input;
}

void midiOutOffWith64InputEvents (benchmark::State& state)
{
    runBlocks (state, liveTransposeDocument().replace (R"("midiOut":true)", R"("midiOut":false)"),
               sixtyFourInputEvents());
}

void sixteenBarsWith64InputEvents (benchmark::State& state)
{
    runBlocks (state, liveTransposeDocument(), sixtyFourInputEvents());
}

BENCHMARK (midiOutOff);
BENCHMARK (sixteenBarsOf256Notes);
BENCHMARK (twoNotes);
BENCHMARK (sixLayersOf256Notes);
BENCHMARK (midiOutOffWith64InputEvents);
BENCHMARK (sixteenBarsWith64InputEvents);

/** Keeps each benchmark's time per block so the ratio can be printed at the end. */
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            nanosPerBlock[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> nanosPerBlock;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto floor = reporter.nanosPerBlock["midiOutOff"];
    const auto dense = reporter.nanosPerBlock["sixteenBarsOf256Notes"];
    const auto stack = reporter.nanosPerBlock["sixLayersOf256Notes"];
    const auto live = reporter.nanosPerBlock["sixteenBarsWith64InputEvents"];
    const auto liveFloor = reporter.nanosPerBlock["midiOutOffWith64InputEvents"];
    if (floor > 0.0)
    {
        std::printf ("\n256-note pattern / MIDI out off = %.2f (goal: at most 2.00)\n", dense / floor);
        std::printf ("6 layers of 256 notes / MIDI out off = %.2f (goal: at most 3.00)\n", stack / floor);
        std::printf ("256-note pattern with 64 input events / MIDI out off = %.2f (goal: at most 2.50)\n",
                     live / floor);

        if (liveFloor > 0.0)
            std::printf ("256-note pattern with 64 input events / MIDI out off with them = %.2f\n", live / liveFloor);
    }

    benchmark::Shutdown();
    return 0;
}
