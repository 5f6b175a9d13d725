#pragma once

#include "engine/LumenoProcessor.h"

#include <optional>
#include <vector>

/** A play head whose transport the test sets by hand. */
struct ScriptedPlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq = 0.0;
    bool playing = true;
    bool reportsPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reportsPosition)
            return {};

        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        if (ppq)
            info.setPpqPosition (*ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

/** One MIDI message the processor sent, with its place in the block. */
struct SentMessage
{
    int offset;
    int status;
    int data1;
    int data2;

    bool operator== (const SentMessage&) const = default;
};

inline void PrintTo (const SentMessage& m, std::ostream* os)
{
    *os << "{" << m.offset << ", 0x" << std::hex << m.status << std::dec << ", " << m.data1 << ", " << m.data2 << "}";
}

constexpr int noteOn = 0x90;
constexpr int noteOff = 0x80;
constexpr int controlChange = 0xb0;

/** A processor driven block by block with a scripted transport. */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double sampleRate = 48000.0, int samplesPerBlock = 512) :
        blockSize (samplesPerBlock), buffer (2, samplesPerBlock)
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        processor.prepareToPlay (sampleRate, samplesPerBlock);
        midi.ensureSize (8192);
    }

    /** Runs one block starting at the given beat and returns what it sent. */
    std::vector<SentMessage> runBlockAt (double beat)
    {
        playHead.ppq = beat;
        return runBlock();
    }

    /** Runs one block starting at the given beat with these input messages. */
    std::vector<SentMessage> runBlockAt (double beat, const std::vector<SentMessage>& input)
    {
        playHead.ppq = beat;
        return runBlock (input);
    }

    std::vector<SentMessage> runBlock (const std::vector<SentMessage>& input = {})
    {
        midi.clear();

        for (const auto& message : input)
        {
            const juce::uint8 bytes[] { (juce::uint8) message.status, (juce::uint8) message.data1,
                                        (juce::uint8) message.data2 };
            midi.addEvent (bytes, 3, message.offset);
        }

        processor.processBlock (buffer, midi);
        return sentMessages();
    }

    std::vector<SentMessage> sentMessages() const
    {
        std::vector<SentMessage> sent;
        for (const auto metadata : midi)
        {
            const auto* data = metadata.data;
            sent.push_back ({ metadata.samplePosition, data[0], data[1], data[2] });
        }
        return sent;
    }

    /** A document holding one pattern of the given notes {p, s, d, v}. */
    static juce::String documentWith (std::initializer_list<std::array<double, 4>> notes, int bars = 4,
                                      bool midiOut = true)
    {
        juce::String list;
        for (const auto& n : notes)
            list << (list.isEmpty() ? "" : ",") << "{\"p\":" << n[0] << ",\"s\":" << n[1] << ",\"d\":" << n[2]
                 << ",\"v\":" << n[3] << "}";

        return "{\"v\":1,\"pattern\":{\"bars\":" + juce::String (bars) + ",\"notes\":[" + list +
               "]},\"midiOut\":" + (midiOut ? "true" : "false") + "}";
    }

    LumenoProcessor processor;
    ScriptedPlayHead playHead;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
