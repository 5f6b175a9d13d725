/*
 * Hosts a single LV2 plug-in and exchanges MIDI and transport with it block by block. Construction
 * runs in a fixed order: URI mapping, features, instance, ports, activation; a failure on the way
 * leaves a text in error and the instance inactive, after which run returns nothing. Each run
 * writes one input sequence, lets the plug-in process, and decodes the output sequence. The
 * plug-in works through pointers into this object's buffers, options and URI table, so these must
 * stay in place as long as the instance lives.
 */
#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>

namespace
{
// Room for each atom sequence; JUCE's plug-ins ask for at least 8 KiB.
constexpr std::size_t sequenceBytes = 1 << 16;

/** One state property handed to the plug-in's state interface. */
struct StateProperty
{
    // The text is borrowed, so the string has to outlive the restore call that reads it.
    LV2_URID key;
    LV2_URID type;
    const std::string& text;
};

// The plug-in calls this back during restore, with the StateProperty as handle. A null return
// tells it that the key asked for is not stored.
const void* retrieveStateProperty (LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                                   std::uint32_t* flags)
{
    const auto& property = *static_cast<const StateProperty*> (handle);

    if (key != property.key)
        return nullptr;

    // An atom:String's size counts its terminating null.
    *size = property.text.size() + 1;
    *type = property.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return property.text.c_str();
}
} // namespace

// The sequences are made of 64-bit elements because atoms need 8-byte alignment: 65536 bytes are
// 8192 elements.
Lv2Host::Lv2Host (const std::string& bundlePath, double sampleRate, std::uint32_t maxBlockLengthIn) :
    maxBlockLength (maxBlockLengthIn),
    inputSequence (sequenceBytes / sizeof (std::uint64_t)),
    outputSequence (sequenceBytes / sizeof (std::uint64_t))
{
    // The handle is this object itself, so it must keep its address while the plug-in can still
    // map URIs.
    mapFeatureData = { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                       { return static_cast<Lv2Host*> (handle)->map (uri); } };
    unmapFeatureData = { this, [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
                         { return static_cast<const Lv2Host*> (handle)->unmap (urid); } };
    // The forge maps its atom types right here, so the map feature has to be filled in first.
    lv2_atom_forge_init (&forge, &mapFeatureData);
    atomSequenceUrid = map (LV2_ATOM__Sequence);
    midiEventUrid = map (LV2_MIDI__MidiEvent);

    // Options carry pointers to their values, not the values, so these live in members instead of
    // locals.
    maxBlockLengthOption = static_cast<std::int32_t> (maxBlockLength);
    sampleRateOption = static_cast<float> (sampleRate);
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t),
                  map (LV2_ATOM__Int), &maxBlockLengthOption },
                { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), map (LV2_ATOM__Float),
                  &sampleRateOption },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

    // The bounded block length has no data; it is a promise, which run keeps by refusing blocks
    // longer than maxBlockLength.
    featureStorage = { { LV2_URID__map, &mapFeatureData },
                       { LV2_URID__unmap, &unmapFeatureData },
                       { LV2_OPTIONS__options, options.data() },
                       { LV2_BUF_SIZE__boundedBlockLength, nullptr } };

    // LV2 takes a null-terminated array of pointers. These point into featureStorage, which
    // therefore must not be refilled or resized afterwards.
    for (auto& feature : featureStorage)
        features.push_back (&feature);

    features.push_back (nullptr);

    if (! instantiate (bundlePath, sampleRate))
        return;

    connectPorts();

    // An instance can exist with an error set, when a port was of an unknown kind. It is then
    // never activated, and the destructor frees it without deactivating.
    if (error.empty())
    {
        lilv_instance_activate (instance);
        active = true;
    }
}

// Takes down in reverse order: the instance is deactivated before it is freed, and the world goes
// last because it owns the plug-in's description.
Lv2Host::~Lv2Host()
{
    if (active)
        lilv_instance_deactivate (instance);

    if (instance != nullptr)
        lilv_instance_free (instance);

    if (world != nullptr)
        lilv_world_free (world);
}

std::string Lv2Host::getPluginUri() const
{
    return plugin != nullptr ? lilv_node_as_uri (lilv_plugin_get_uri (plugin)) : std::string();
}

// Needs an instance but not an active one. False means that there is no instance, that the plug-in
// offers no way to restore, or that it reported a failure.
bool Lv2Host::restoreStateProperty (const std::string& propertyUri, const std::string& text)
{
    if (instance == nullptr)
        return false;

    const auto* state =
        static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    if (state == nullptr || state->restore == nullptr)
        return false;

    StateProperty property { map (propertyUri.c_str()), map (LV2_ATOM__String), text };
    const LV2_Feature* const noFeatures[] { nullptr };
    return state->restore (lilv_instance_get_handle (instance), retrieveStateProperty, &property,
                           LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, noFeatures) == LV2_STATE_SUCCESS;
}

std::vector<SentMidi> Lv2Host::run (std::uint32_t numFrames, const std::optional<TransportPosition>& position,
                                    std::uint32_t positionFrame, const std::vector<SentMidi>& input)
{
    // The position must fall inside the block: 100 frames allow 0 to 99, and an empty block allows
    // no position at all.
    if (! active || numFrames > maxBlockLength || (position.has_value() && positionFrame >= numFrames))
        return {};

    writeInput (position, positionFrame, input);

    // The output sequence's size tells the plug-in how much room it has.
    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (outputSequence.data());
    // No URID is 0, so if the plug-in writes no sequence, readOutput sees that and does not decode
    // the previous block's events again.
    output->atom.type = 0;
    output->atom.size = static_cast<std::uint32_t> (sequenceBytes - sizeof (LV2_Atom));

    lilv_instance_run (instance, numFrames);
    return readOutput();
}

// A URID is the URI's place in the list counted from 1, as LV2 reserves 0 for "none". The first
// URI gets 1, the second 2, and asking again for a known one returns the same number, so entries
// must never be removed or reordered.
LV2_URID Lv2Host::map (const char* uri)
{
    const auto found = std::find (mappedUris.begin(), mappedUris.end(), uri);

    if (found != mappedUris.end())
        return static_cast<LV2_URID> (found - mappedUris.begin()) + 1;

    mappedUris.emplace_back (uri);
    return static_cast<LV2_URID> (mappedUris.size());
}

const char* Lv2Host::unmap (LV2_URID urid) const
{
    return urid >= 1 && urid <= mappedUris.size() ? mappedUris[urid - 1].c_str() : nullptr;
}

bool Lv2Host::instantiate (const std::string& bundlePath, double sampleRate)
{
    // Only this bundle is loaded: never lilv_world_load_all, which would read the user's
    // LV2 path, where an installed copy of the plug-in could stand in for the one under test.
    world = lilv_world_new();
    // A bundle URI names a folder and must end in a slash, or file names inside it would resolve
    // against the parent folder.
    const auto bundleFolder = bundlePath.ends_with ('/') ? bundlePath : bundlePath + '/';
    auto* bundleUri = lilv_new_file_uri (world, nullptr, bundleFolder.c_str());
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);

    const auto* plugins = lilv_world_get_all_plugins (world);

    if (lilv_plugins_size (plugins) != 1)
    {
        error = "expected one plug-in in " + bundleFolder + ", found " + std::to_string (lilv_plugins_size (plugins));
        return false;
    }

    plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));
    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());

    if (instance == nullptr)
        error = "the plug-in could not be instantiated";

    return instance != nullptr;
}

void Lv2Host::connectPorts()
{
    auto* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
    auto* controlPort = lilv_new_uri (world, LV2_CORE__ControlPort);
    auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
    auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // Lilv puts NaN where a port declares no default; such a control starts at 0 below.
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    // Both vectors get their full size, indexed by port, before any address is handed out: growing
    // them later would move the control values the plug-in points to. Entries of other kinds of
    // port stay unused.
    audioBuffers.resize (numPorts);
    controlValues.assign (numPorts, 0.0f);

    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);

        if (lilv_port_is_a (plugin, port, audioPort))
        {
            audioBuffers[index].assign (maxBlockLength, 0.0f);
            lilv_instance_connect_port (instance, index, audioBuffers[index].data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort))
        {
            controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controlValues[index]);
        }
        else if (lilv_port_is_a (plugin, port, atomPort))
        {
            // Atom ports of one direction share one buffer, and a port that is not an input counts
            // as an output.
            auto& sequence = lilv_port_is_a (plugin, port, inputPort) ? inputSequence : outputSequence;
            lilv_instance_connect_port (instance, index, sequence.data());
        }
        else
        {
            // The loop goes on, so with several unknown ports the message names the last.
            error = "port " + std::to_string (index) + " is of a kind this host does not know";
        }
    }

    for (auto* node : { audioPort, controlPort, atomPort, inputPort })
        lilv_node_free (node);
}

void Lv2Host::writeInput (const std::optional<TransportPosition>& position, std::uint32_t positionFrame,
                          const std::vector<SentMidi>& midiInput)
{
    // Starts again at the front of the buffer, so each block overwrites the events of the one
    // before.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (inputSequence.data()), sequenceBytes);

    LV2_Atom_Forge_Frame sequenceFrame;
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

    // A sequence's events go in frame order; the position comes before MIDI of its frame.
    auto positionSent = ! position.has_value();

    // The MIDI must already be in frame order, as nothing sorts it here. With the position at
    // frame 50 and MIDI at 20, 50 and 70, the events go out as 20, position, 50, 70.
    for (const auto& midi : midiInput)
    {
        if (! positionSent && positionFrame <= midi.frame)
        {
            writePosition (*position, positionFrame);
            positionSent = true;
        }

        // An event is a time stamp, an atom header and a body padded to 8 bytes, so a three-byte
        // message takes 8 + 8 + 8 = 24 bytes while its header still says 3.
        lv2_atom_forge_frame_time (&forge, midi.frame);
        lv2_atom_forge_atom (&forge, static_cast<std::uint32_t> (midi.bytes.size()), midiEventUrid);
        lv2_atom_forge_write (&forge, midi.bytes.data(), static_cast<std::uint32_t> (midi.bytes.size()));
    }

    // Reached when there is no MIDI, or when all of it comes before the position.
    if (! positionSent)
        writePosition (*position, positionFrame);

    // The forge keeps a pointer to this local frame, so it has to be popped before the function
    // returns.
    lv2_atom_forge_pop (&forge, &sequenceFrame);
}

void Lv2Host::writePosition (const TransportPosition& position, std::uint32_t frame)
{
    // The keys and atom types Ardour and jalv write.
    lv2_atom_forge_frame_time (&forge, frame);
    // This frame nests in the sequence's open one: the forge adds what is written here to the
    // sizes of both, and the inner one must be popped first.
    LV2_Atom_Forge_Frame objectFrame;
    lv2_atom_forge_object (&forge, &objectFrame, 0, map (LV2_TIME__Position));
    lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
    lv2_atom_forge_long (&forge, position.frame);
    lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
    lv2_atom_forge_float (&forge, position.speed);
    lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
    lv2_atom_forge_float (&forge, position.barBeat);
    lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
    lv2_atom_forge_long (&forge, position.bar);

    // An empty value leaves the key out altogether, so the plug-in can tell "not given" from a
    // number.
    if (position.beatUnit.has_value())
    {
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, *position.beatUnit);
    }

    lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
    lv2_atom_forge_float (&forge, position.beatsPerBar);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float (&forge, position.beatsPerMinute);

    if (position.beat.has_value())
    {
        lv2_atom_forge_key (&forge, map (LV2_TIME__beat));
        lv2_atom_forge_double (&forge, *position.beat);
    }

    lv2_atom_forge_pop (&forge, &objectFrame);
}

std::vector<SentMidi> Lv2Host::readOutput() const
{
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (outputSequence.data());
    std::vector<SentMidi> sent;

    if (sequence->atom.type != atomSequenceUrid)
        return sent;

    for (const auto* event = lv2_atom_sequence_begin (&sequence->body);
         ! lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
         event = lv2_atom_sequence_next (event))
    {
        // A sequence may mix event types; those other than MIDI are dropped.
        if (event->body.type != midiEventUrid)
            continue;

        const auto* bytes = static_cast<const std::uint8_t*> (LV2_ATOM_BODY_CONST (&event->body));
        // The bytes are copied because the next run reuses the buffer. The frame counts from the
        // start of the block, not of the song.
        sent.push_back ({ static_cast<std::uint32_t> (event->time.frames), { bytes, bytes + event->body.size } });
    }

    return sent;
}
