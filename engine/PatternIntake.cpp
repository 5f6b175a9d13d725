#include "LumenoProcessor.h"

#include "Swing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace
{
using Pattern = LumenoProcessor::Pattern;
using Arrangement = LumenoProcessor::Arrangement;

/** A document value as an int; a number beyond int's range reads as its nearest end.
    juce::var would turn such a double into an int with undefined behaviour, and an
    int64 by dropping its high bits (4294967356 would play as note 60). */
int readInt (const juce::var& value)
{
    if (! value.isDouble() && ! value.isInt64())
        return (int) value;

    const auto number = (double) value;

    if (std::isnan (number))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                               number);
}

std::vector<PatternNote> readNotes (const juce::var& notesValue)
{
    std::vector<PatternNote> notes;
    const auto* list = notesValue.getArray();

    if (list == nullptr)
        return notes;

    notes.reserve ((size_t) list->size());

    // Elements are taken as they are: a missing member, or an element that is not
    // an object, reads as 0. Playback clamps pitch and velocity later.
    for (const auto& element : *list)
        notes.push_back (
            { readInt (element["p"]), (double) element["s"], (double) element["d"], readInt (element["v"]) });

    return notes;
}

std::vector<int> orderedIndices (size_t count, const std::function<double (int)>& key)
{
    std::vector<int> order (count);
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&key] (int a, int b) { return key (a) < key (b); });
    return order;
}

/** A page pattern record as one layer on `channel`, swung, with its rendering indices. */
Pattern readPattern (const juce::var& patternValue, int channel, double swing)
{
    Pattern pattern;
    pattern.notes = Swing::apply (readNotes (patternValue["notes"]), swing);
    const auto bars = readInt (patternValue["bars"]);
    pattern.lengthInBeats = bars > 0 ? bars * 4.0 : 16.0;
    pattern.channel = channel;

    const auto startOf = [&pattern] (int i) { return pattern.notes[(size_t) i].startBeat; };
    const auto endOf = [&pattern] (int i) { return pattern.endInPass (pattern.notes[(size_t) i]); };
    pattern.startOrder = orderedIndices (pattern.notes.size(), startOf);
    pattern.endOrder = orderedIndices (pattern.notes.size(), endOf);

    for (const auto i : pattern.startOrder)
        pattern.sortedStarts.push_back (startOf (i));

    for (const auto i : pattern.endOrder)
        pattern.sortedEnds.push_back (endOf (i));

    return pattern;
}

/** The stack's layer records (objects only), at most LumenoProcessor::maxLayers. */
std::vector<juce::var> readLayerRecords (const juce::var& document)
{
    std::vector<juce::var> records;

    if (const auto* layers = document["stack"]["layers"].getArray())
        for (const auto& layer : *layers)
            if (layer.isObject() && records.size() < (size_t) LumenoProcessor::maxLayers)
                records.push_back (layer);

    return records;
}

/** A layer sounds when it is not muted and, while any layer is soloed, is soloed. */
std::shared_ptr<const Arrangement> readArrangement (const juce::var& document, juce::uint64 serial)
{
    auto arrangement = std::make_shared<Arrangement>();
    arrangement->serial = serial;
    const auto records = readLayerRecords (document);
    const auto swing = Swing::readAmount (document);

    if (records.empty())
    {
        arrangement->layers.push_back (readPattern (document["pattern"], 1, swing));
        return arrangement;
    }

    const auto anySolo = std::any_of (records.begin(), records.end(), [] (const auto& r) { return (bool) r["solo"]; });

    for (const auto& record : records)
        if (! (bool) record["muted"] && (! anySolo || (bool) record["solo"]))
            arrangement->layers.push_back (
                readPattern (record["pattern"], juce::jlimit (1, 16, readInt (record["channel"])), swing));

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
    const auto* documentObject = document.getDynamicObject();
    const auto midiOut = documentObject != nullptr && documentObject->hasProperty ("midiOut")
                             ? (bool) documentObject->getProperty ("midiOut")
                             : true;
    midiOutEnabled.store (midiOut);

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
