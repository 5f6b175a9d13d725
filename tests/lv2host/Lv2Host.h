#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

/**
    A time:Position object as Ardour 7 and jalv send it: bar, beat in bar, metre, tempo,
    speed and frame, but no time:beat. A host may leave the beat unit out, or add
    time:beat as JUCE's own LV2 host does.
*/
struct TransportPosition
{
    std::int64_t bar = 0;
    float barBeat = 0.0f;
    float beatsPerBar = 4.0f;
    std::optional<std::int32_t> beatUnit = 4;
    float beatsPerMinute = 120.0f;
    float speed = 1.0f;
    std::int64_t frame = 0;
    std::optional<double> beat;
};

/** One MIDI message the plug-in sent, at its frame inside the block. */
struct SentMidi
{
    std::uint32_t frame = 0;
    std::vector<std::uint8_t> bytes;
};

/**
    A small LV2 host built on lilv: it loads one bundle (and nothing from the user's LV2
    path), instantiates its only plug-in with the features JUCE's LV2 plug-ins require
    (URID map, options with the block length, bounded block length), restores a state
    property through the plug-in's state interface and runs blocks with an atom sequence
    of transport positions going in and the MIDI coming out.

    Single-threaded: one thread creates it and makes every call.
*/
class Lv2Host
{
public:
    Lv2Host (const std::string& bundlePath, double sampleRate, std::uint32_t maxBlockLength);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    /** Empty when the plug-in is loaded and activated, else what went wrong. */
    const std::string& getError() const { return error; }

    /** The URI of the loaded plug-in. */
    std::string getPluginUri() const;

    /** Hands one state property to the plug-in's state interface, as a host restoring a
        session does; true when the plug-in accepted it. */
    bool restoreStateProperty (const std::string& propertyUri, const std::string& text);

    /** Runs one block of numFrames (at most the maximum block length), sending the
        position at frame positionFrame of the block (which it must lie inside) when one is
        given and the input MIDI messages (in frame order, inside the block), and returns
        the MIDI messages the plug-in wrote to its output in that block. */
    std::vector<SentMidi> run (std::uint32_t numFrames, const std::optional<TransportPosition>& position = {},
                               std::uint32_t positionFrame = 0, const std::vector<SentMidi>& input = {});

private:
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;
    bool instantiate (const std::string& bundlePath, double sampleRate);
    void connectPorts();
    void writeInput (const std::optional<TransportPosition>& position, std::uint32_t positionFrame,
                     const std::vector<SentMidi>& midiInput);
    void writePosition (const TransportPosition& position, std::uint32_t frame);
    std::vector<SentMidi> readOutput() const;

    std::uint32_t maxBlockLength;
    std::string error;
    std::deque<std::string> mappedUris; // a deque keeps each string in place for unmap

    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};
    std::vector<LV2_Options_Option> options;
    std::int32_t maxBlockLengthOption = 0;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> features;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;

    std::vector<std::vector<float>> audioBuffers;
    std::vector<float> controlValues;
    std::vector<std::uint64_t> inputSequence, outputSequence;
    LV2_Atom_Forge forge {};
    LV2_URID atomSequenceUrid = 0, midiEventUrid = 0;
};
