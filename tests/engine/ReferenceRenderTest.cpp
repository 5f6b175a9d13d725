// The processor finds a block's events through per-pattern indices and skips layers
// in spans it knows to be quiet. This checks it against the plain algorithm (every
// note of every pass of every layer examined, events sorted) on random patterns and
// stacks, including notes no page would write (which intake cleans as the page does),
// while the host plays on, relocates, jumps back to the start of its loop and changes
// tempo, and the page swaps documents.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

namespace
{
/** One block as the host asks for it. */
struct HostBlock
{
    double start; // beat
    double bpm;
    int numSamples;
    double sampleRate;
};

/** The plain algorithm, with its own sounding-note state. A block that starts playing,
    or plays an arrangement other than the one before, first ends the notes of every
    channel played since the last such reset and of the channels about to play, each
    with an All Notes Off; a block of an arrangement with no notes ends them all once. */
class ReferenceRenderer
{
public:
    std::vector<SentMessage> render (const LumenoProcessor::Arrangement& arrangement, bool isNewArrangement,
                                     const HostBlock& block)
    {
        std::vector<SentMessage> sent;
        const auto hasNotes = std::any_of (arrangement.layers.begin(), arrangement.layers.end(),
                                           [] (const auto& layer) { return ! layer.notes.empty(); });
        if (! hasNotes)
        {
            if (playing)
                endEverything (sent);
            playing = false;
            return sent;
        }

        if (! playing || isNewArrangement)
        {
            playChannelsOf (arrangement);
            endEverything (sent);
        }

        playing = true;
        playChannelsOf (arrangement);
        renderEvents (arrangement, block, sent);
        return sent;
    }

private:
    void playChannelsOf (const LumenoProcessor::Arrangement& arrangement)
    {
        for (const auto& layer : arrangement.layers)
            played[(size_t) (layer.channel - 1)] = true;
    }

    void endEverything (std::vector<SentMessage>& sent)
    {
        for (int channel = 0; channel < 16; ++channel)
        {
            if (! played[(size_t) channel])
                continue;

            for (int pitch = 0; pitch < 128; ++pitch)
                if (std::exchange (sounding[(size_t) channel][(size_t) pitch], false))
                    sent.push_back ({ 0, noteOff | channel, pitch, 0 });

            sent.push_back ({ 0, controlChange | channel, 123, 0 });
        }
        played.fill (false);
    }

    void renderEvents (const LumenoProcessor::Arrangement& arrangement, const HostBlock& block,
                       std::vector<SentMessage>& sent)
    {
        const auto [blockStart, bpm, numSamples, sampleRate] = block;
        struct Event
        {
            int offset;
            bool isNoteOn;
            int channel;
            int pitch;
            int velocity;
        };

        // A beat belongs to the block and the sample that hold it; one on a sample
        // boundary up to rounding (a millionth of a sample) counts from that sample.
        constexpr double tolerance = 1.0e-6;
        const auto beatsPerSample = bpm / 60.0 / sampleRate;
        const auto from = blockStart - tolerance * beatsPerSample;
        const auto to = blockStart + (numSamples - tolerance) * beatsPerSample;
        const auto offsetOf = [&] (double beat) {
            return (int) std::clamp (std::floor ((beat - blockStart) / beatsPerSample + tolerance), 0.0,
                                     numSamples - 1.0);
        };

        std::vector<Event> events;
        for (const auto& pattern : arrangement.layers)
        {
            const auto loopLength = std::max (pattern.lengthInBeats, 1.0);
            const auto channel = pattern.channel - 1;
            const auto firstPass = (long long) std::floor (from / loopLength) - 1;
            const auto lastPass = (long long) std::floor (to / loopLength);
            for (auto k = firstPass; k <= lastPass; ++k)
            {
                const auto passStart = (double) k * loopLength;
                for (const auto& note : pattern.notes)
                {
                    const auto end = passStart + std::min (loopLength, note.startBeat + note.durationBeats);
                    if (from <= end && end < to)
                        events.push_back ({ offsetOf (end), false, channel, note.pitch, 0 });

                    const auto start = passStart + note.startBeat;
                    if (from <= start && start < to && start >= 0.0)
                        events.push_back ({ offsetOf (start), true, channel, note.pitch, note.velocity });
                }
            }
        }

        std::stable_sort (events.begin(), events.end(),
                          [] (const Event& a, const Event& b)
                          { return a.offset != b.offset ? a.offset < b.offset : ! a.isNoteOn && b.isNoteOn; });

        for (const auto& e : events)
        {
            const auto p = std::clamp (e.pitch, 0, 127);
            auto& isSounding = sounding[(size_t) e.channel][(size_t) p];
            if (e.isNoteOn)
            {
                if (isSounding)
                    sent.push_back ({ e.offset, noteOff | e.channel, p, 0 });
                sent.push_back ({ e.offset, noteOn | e.channel, p, std::clamp (e.velocity, 1, 127) });
                isSounding = true;
            }
            else if (isSounding)
            {
                sent.push_back ({ e.offset, noteOff | e.channel, p, 0 });
                isSounding = false;
            }
        }
    }

    std::array<std::array<bool, 128>, 16> sounding {};
    std::array<bool, 16> played {};
    bool playing = false;
};

/** Events equal in offset and kind may go out in any order; compare them as sets. */
std::vector<SentMessage> canonical (std::vector<SentMessage> messages)
{
    std::sort (
        messages.begin(), messages.end(),
        [] (const SentMessage& a, const SentMessage& b)
        { return std::tie (a.offset, a.status, a.data1, a.data2) < std::tie (b.offset, b.status, b.data1, b.data2); });
    return messages;
}

juce::String randomPattern (std::mt19937& random)
{
    std::uniform_int_distribution<int> noteCount (1, 40), pitch (-3, 130), velocity (-5, 140), bars (-1, 16);
    std::uniform_real_distribution<double> start (-2.0, 70.0), duration (0.0, 20.0);
    const auto grid = [&random] (double value) { return (random() % 3 == 0) ? std::round (value * 4.0) / 4.0 : value; };

    juce::String notes;
    for (int i = noteCount (random); i > 0; --i)
        notes << (notes.isEmpty() ? "" : ",") << "{\"p\":" << pitch (random) << ",\"s\":" << grid (start (random))
              << ",\"d\":" << grid (duration (random)) << ",\"v\":" << velocity (random) << "}";

    return "{\"bars\":" + juce::String (bars (random)) + ",\"notes\":[" + notes + "]}";
}

/** Half the documents hold a stack of 1 to 6 layers on random channels, some of them
    shared, with random mute and solo. */
juce::String randomDocument (std::mt19937& random)
{
    if (random() % 2 == 0)
        return "{\"v\":1,\"pattern\":" + randomPattern (random) + "}";

    std::uniform_int_distribution<int> layerCount (1, 6), channel (0, 17);
    juce::String layers;
    for (int i = layerCount (random); i > 0; --i)
        layers << (layers.isEmpty() ? "" : ",") << "{\"pattern\":" << randomPattern (random)
               << ",\"channel\":" << channel (random) << ",\"muted\":" << (random() % 4 == 0 ? "true" : "false")
               << ",\"solo\":" << (random() % 5 == 0 ? "true" : "false") << "}";

    return "{\"v\":1,\"pattern\":{\"bars\":4,\"notes\":[]},\"stack\":{\"layers\":[" + layers + "]}}";
}

/** Where the host's play head goes from one block to the next: mostly straight on;
    now and then to a random beat, up to 20 beats back or on at a new tempo; and back
    to the start of its loop on reaching the loop's end. */
struct HostTransport
{
    double beat;
    double bpm;
    double loopStart;
    double loopEnd;

    /** Moves past a block of `numSamples` and then, now and then, elsewhere. */
    void advance (std::mt19937& random, int numSamples, double sampleRate)
    {
        beat += numSamples * bpm / 60.0 / sampleRate;

        switch (random() % 16)
        {
            case 0:
                beat = std::uniform_real_distribution<double> (-4.0, 100.0) (random);
                break;
            case 1:
                beat -= std::uniform_real_distribution<double> (0.0, 20.0) (random);
                break;
            case 2:
                bpm = std::uniform_real_distribution<double> (40.0, 400.0) (random);
                break;
            default:
                break;
        }

        // A host looping a range jumps back by the range's length on reaching its end,
        // keeping the part of the block that overshot it.
        if (beat >= loopEnd && beat - loopEnd < loopEnd - loopStart)
            beat -= loopEnd - loopStart;
    }
};

TEST (ReferenceRender, IndexedRenderingSendsWhatThePlainAlgorithmSends)
{
    std::mt19937 random (20261216);

    for (int trial = 0; trial < 300; ++trial)
    {
        const std::array<int, 4> blockSizes { 1, 64, 512, 4096 };
        const auto blockSize = blockSizes[(size_t) trial % blockSizes.size()];
        ProcessorHarness h (44100.0, blockSize);
        h.processor.setUiState (randomDocument (random));
        auto arrangement = h.processor.getArrangementSnapshot();
        auto isNewArrangement = true;

        const auto loopStart = std::uniform_real_distribution<double> (-2.0, 60.0) (random);
        HostTransport transport { std::uniform_real_distribution<double> (-4.0, 100.0) (random),
                                  std::uniform_real_distribution<double> (40.0, 400.0) (random), loopStart,
                                  loopStart + std::uniform_real_distribution<double> (0.5, 33.0) (random) };
        ReferenceRenderer reference;

        for (int block = 0; block < 200; ++block)
        {
            h.playHead.bpm = transport.bpm;
            const auto sent = h.runBlockAt (transport.beat);

            const auto expected = reference.render (*arrangement, isNewArrangement,
                                                    { transport.beat, transport.bpm, blockSize, 44100.0 });
            ASSERT_EQ (canonical (sent), canonical (expected)) << "trial " << trial << ", block " << block;

            isNewArrangement = random() % 24 == 0;
            if (isNewArrangement)
            {
                h.processor.setUiState (randomDocument (random));
                arrangement = h.processor.getArrangementSnapshot();
            }

            transport.advance (random, blockSize, 44100.0);
        }
    }
}
} // namespace
