#include "LumenoProcessor.h"

#include "DocumentNumber.h"
#include "NoteCleaning.h"
#include "Swing.h"

#include <algorithm>
#include <cmath>
#include <map>

// The document is read by the page's rules (page/src/state/document.ts), so the host
// hears what the page shows; tests/fixtures/document-cases.json holds the cases both
// sides are tested against. Documents the page wrote play exactly as they are stored.
namespace
{
using Pattern = LumenoProcessor::Pattern;
using Arrangement = LumenoProcessor::Arrangement;

/** Whether the page can use the document: an object whose `v` is the number 1. A page
    handed anything else starts fresh, with nothing to play and MIDI out on. */
bool isUsableDocument (const juce::var& document)
{
    return document.isObject() && juce::exactlyEqual (documentNumber (document["v"]), 1.0);
}

/** The MIDI-out switch: off only when `midiOut` is false itself. */
bool readMidiOut (const juce::var& document)
{
    const auto value = document["midiOut"];
    return ! (isUsableDocument (document) && value.isBool() && ! (bool) value);
}

/** A pattern record the page keeps: an object with a note list. */
bool isPatternRecord (const juce::var& value) { return value.isObject() && value["notes"].isArray(); }

/** The pattern's length in bars: one of the page's choices, 2, 4, 8 or 16, else 4. */
double barsOf (const juce::var& patternValue)
{
    const auto bars = documentNumber (patternValue["bars"]);
    const auto isChoice = [bars] (double choice) { return juce::exactlyEqual (bars, choice); };
    return isChoice (2.0) || isChoice (8.0) || isChoice (16.0) ? bars : 4.0;
}

/** A layer's MIDI channel: a whole number 1..16, else 1. */
int channelOf (const juce::var& layer)
{
    const auto channel = documentNumber (layer["channel"]);
    const auto isWholeChannel = channel >= 1.0 && channel <= 16.0 && juce::exactlyEqual (channel, std::floor (channel));
    return isWholeChannel ? (int) channel : 1;
}

/** A value's truth as JavaScript's Boolean() sees it. */
bool truthOf (const juce::var& value)
{
    if (value.isBool())
        return (bool) value;

    if (value.isString())
        return value.toString().isNotEmpty();

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = (double) value;
        return ! std::isnan (number) && ! juce::exactlyEqual (number, 0.0);
    }

    return value.isObject() || value.isArray();
}

/** "Force notes into the key": the page's `settings.snap`, read by its truth, on when
    missing as on a fresh page. */
bool readForcesKey (const juce::var& document)
{
    const auto settings = document["settings"];
    return ! settings.isObject() || ! settings.hasProperty ("snap") || truthOf (settings["snap"]);
}

/** Mute and solo switches count only when they are true itself. */
bool isOn (const juce::var& value) { return value.isBool() && (bool) value; }

/** The pattern's starts and ends inside a pass, ordered by beat (stable, so events on
    one beat keep the order they were added in). */
void orderPassEvents (Pattern& pattern)
{
    std::vector<std::pair<double, Pattern::PassEvent>> events;
    events.reserve (pattern.notes.size() * 2);

    for (const auto& note : pattern.notes)
    {
        events.push_back ({ note.startBeat, { note.pitch, note.velocity, true } });
        events.push_back ({ pattern.endInPass (note), { note.pitch, 0, false } });
    }

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    pattern.passEvents.reserve (events.size());
    pattern.passEventBeats.reserve (events.size());

    for (const auto& [beat, event] : events)
    {
        pattern.passEventBeats.push_back (beat);
        pattern.passEvents.push_back (event);
    }
}

/** How the layer follows the live input's key: drums never move; the others move in
    their own key when the document forces notes into the key. */
LiveTransposition readTransposition (const juce::var& patternValue, bool forcesKey)
{
    static const std::map<juce::String, std::array<int, 7>> scales {
        { "minor", { 0, 2, 3, 5, 7, 8, 10 } },
        { "harm", { 0, 2, 3, 5, 7, 8, 11 } },
        { "phryg", { 0, 1, 3, 5, 7, 8, 10 } },
        { "major", { 0, 2, 4, 5, 7, 9, 11 } },
    };

    LiveTransposition transposition;
    transposition.transposable = patternValue["part"].toString() != "drums";
    transposition.inKey = forcesKey;

    const auto root = documentNumber (patternValue["root"]);
    const auto isRoot = root >= 0.0 && root <= 11.0 && juce::exactlyEqual (root, std::floor (root));
    transposition.root = isRoot ? (int) root : 0;

    // An unknown scale reads as minor, as the page reads it.
    const auto scale = scales.find (patternValue["scale"].toString());
    transposition.scaleSteps = scale != scales.end() ? scale->second : scales.at ("minor");
    return transposition;
}

/** A pattern record as one layer on `channel`, its notes cleaned and swung, with its
    pass events. */
Pattern readPattern (const juce::var& patternValue, int channel, double swing, bool forcesKey)
{
    Pattern pattern;
    pattern.transposition = readTransposition (patternValue, forcesKey);
    pattern.lengthInBeats = barsOf (patternValue) * 4.0;
    pattern.notes = Swing::apply (NoteCleaning::clean (patternValue["notes"], pattern.lengthInBeats), swing);
    pattern.channel = channel;
    orderPassEvents (pattern);
    return pattern;
}

/** The stack's layer records that hold a pattern record, the first
    LumenoProcessor::maxLayers of them; the others the page drops. */
std::vector<juce::var> readLayerRecords (const juce::var& document)
{
    std::vector<juce::var> records;

    if (const auto* layers = document["stack"]["layers"].getArray())
        for (const auto& layer : *layers)
            if (isPatternRecord (layer["pattern"]) && records.size() < (size_t) LumenoProcessor::maxLayers)
                records.push_back (layer);

    return records;
}

/** The sounding layers: while any layer is soloed the soloed ones, else the ones not
    muted. Without usable layers, the document's pattern on channel 1, if it has one. */
std::shared_ptr<const Arrangement> readArrangement (const juce::var& document, juce::uint64 serial)
{
    auto arrangement = std::make_shared<Arrangement>();
    arrangement->serial = serial;

    if (! isUsableDocument (document))
        return arrangement;

    arrangement->live = LiveSettings::read (document);
    const auto records = readLayerRecords (document);
    const auto swing = Swing::readAmount (document);
    const auto forcesKey = readForcesKey (document);

    if (records.empty())
    {
        if (isPatternRecord (document["pattern"]))
            arrangement->layers.push_back (readPattern (document["pattern"], 1, swing, forcesKey));

        return arrangement;
    }

    const auto anySolo = std::any_of (records.begin(), records.end(), [] (const auto& r) { return isOn (r["solo"]); });

    for (const auto& record : records)
        if (anySolo ? isOn (record["solo"]) : ! isOn (record["muted"]))
            arrangement->layers.push_back (readPattern (record["pattern"], channelOf (record), swing, forcesKey));

    return arrangement;
}
} // namespace

void LumenoProcessor::setUiState (const juce::String& text)
{
    // Held until the pattern is swapped in: the page and a host restoring state may
    // write at once, and the text stored last must be the one whose switch and pattern
    // are in force, never one thread's text with the other's pattern.
    const juce::ScopedLock intake (uiStateLock);
    uiState = text;

    const auto document = juce::JSON::parse (text);
    midiOutEnabled.store (readMidiOut (document));

    auto next = readArrangement (document, ++lastArrangementSerial);

    {
        const juce::SpinLock::ScopedLockType lock (patternLock);
        std::swap (currentArrangement, next);
    }

    retire (std::move (next));
}

void LumenoProcessor::retire (std::shared_ptr<const Arrangement> arrangement)
{
    const juce::ScopedLock lock (retiredLock);

    // A retired arrangement is never handed out again, so once this list holds its
    // only reference nobody can take a new one: freeing it here is safe.
    std::erase_if (retiredArrangements, [] (const auto& retired) { return retired.use_count() == 1; });
    retiredArrangements.push_back (std::move (arrangement));
}

juce::String LumenoProcessor::getUiState() const
{
    const juce::ScopedLock lock (uiStateLock);
    return uiState;
}

std::shared_ptr<const LumenoProcessor::Arrangement> LumenoProcessor::getArrangementSnapshot() const
{
    const juce::SpinLock::ScopedLockType lock (patternLock);
    return currentArrangement;
}

std::shared_ptr<const LumenoProcessor::Pattern> LumenoProcessor::getPatternSnapshot() const
{
    auto arrangement = getArrangementSnapshot();

    if (arrangement->layers.empty())
        return std::make_shared<const Pattern>();

    // Shares ownership of the whole arrangement, which keeps the layer alive.
    const auto& first = arrangement->layers.front();
    return { std::move (arrangement), &first };
}
