// The processor finds a block's events through per-pattern indices. This checks it
// against the plain algorithm (every note of every pass of every layer examined,
// events sorted) on random patterns and stacks, including notes no page would write
// (which intake cleans as the page does), at random tempos and blocks.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
/** The plain algorithm, with its own sounding-note state. */
class ReferenceRenderer
{
public:
    std::vector<SentMessage> render (const LumenoProcessor::Arrangement& arrangement, double blockStart, double bpm,
                                     int numSamples, double sampleRate)
    {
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

        std::vector<SentMessage> sent;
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
        return sent;
    }

private:
    std::array<std::array<bool, 128>, 16> sounding {};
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

/** The All Notes Off messages that start rendering, one per channel in use. */
std::vector<SentMessage> withoutAllNotesOff (std::vector<SentMessage> sent)
{
    std::erase_if (sent, [] (const SentMessage& m) { return (m.status & 0xf0) == controlChange && m.data1 == 123; });
    return sent;
}

TEST (ReferenceRender, IndexedRenderingSendsWhatThePlainAlgorithmSends)
{
    std::mt19937 random (20261216);

    for (int trial = 0; trial < 300; ++trial)
    {
        const std::array<int, 4> blockSizes { 1, 64, 512, 4096 };
        const auto blockSize = blockSizes[(size_t) trial % blockSizes.size()];
        ProcessorHarness h (44100.0, blockSize);
        h.processor.setUiState (randomDocument (random));
        const auto arrangement = h.processor.getArrangementSnapshot();

        const auto bpm = std::uniform_real_distribution<double> (40.0, 400.0) (random);
        h.playHead.bpm = bpm;
        ReferenceRenderer reference;

        auto beat = std::uniform_real_distribution<double> (-4.0, 100.0) (random);
        const auto blockBeats = blockSize * bpm / 60.0 / 44100.0;
        for (int block = 0; block < 200; ++block, beat += blockBeats)
        {
            auto sent = h.runBlockAt (beat);
            if (block == 0)
                sent = withoutAllNotesOff (sent);

            const auto expected = reference.render (*arrangement, beat, bpm, blockSize, 44100.0);
            ASSERT_EQ (canonical (sent), canonical (expected)) << "trial " << trial << ", block " << block;
        }
    }
}
} // namespace
