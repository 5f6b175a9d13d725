/*
 * Builds the rows of the library list and turns them into records and back. toVar picks the
 * members by state, and fromVar tests the same state texts to choose what to read, so the two must
 * change together. The index stores toVar's record and reads it through fromVar, so a member
 * missing from either side is lost there, and operator== must know it too.
 */
#include "LibraryEntry.h"

#include "LibraryMemberNames.h"

namespace member = LibraryMemberNames;

namespace
{
const char* stateName (LibraryEntry::State state)
{
    switch (state)
    {
        case LibraryEntry::State::damaged:
            return "damaged";
        case LibraryEntry::State::midi:
            return "midi";
        case LibraryEntry::State::ok:
            break;
    }

    // The ok case leaves the switch for this line, as would a value outside the enumerators, so
    // every path returns a text that fromVar knows.
    return "ok";
}
} // namespace

LibraryEntry LibraryEntry::damaged (const juce::String& id, const juce::String& reason)
{
    LibraryEntry entry;
    entry.id = id;
    entry.state = State::damaged;
    // The index keeps a stored damaged record only if it equals one built here from its id and
    // reason; a changed name makes old records fail that test and their files be read again.
    entry.name = id + ".lumeno.json";
    entry.reason = reason;
    return entry;
}

LibraryEntry LibraryEntry::plainMidi (const juce::String& id)
{
    LibraryEntry entry;
    entry.id = id;
    entry.state = State::midi;
    entry.name = id + ".mid";
    return entry;
}

juce::var LibraryEntry::toVar() const
{
    // The counted pointer owns the object until the var made at the end takes its own reference.
    auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
    record->setProperty (member::id, id);
    record->setProperty (member::state, stateName (state));

    if (state == State::ok)
    {
        record->setProperty (member::kind, kind);
        record->setProperty (member::name, name);
        record->setProperty (member::part, part);
        record->setProperty (member::root, root);
        record->setProperty (member::scale, scale);
        record->setProperty (member::bars, bars);
        record->setProperty (member::bpm, bpm);
        juce::Array<juce::var> tagList;

        for (const auto& tag : tags)
            tagList.add (tag);

        record->setProperty (member::tags, tagList);
        record->setProperty (member::rating, rating);
        record->setProperty (member::savedAt, savedAt);
    }
    else
    {
        record->setProperty (member::name, name);

        if (state == State::damaged)
            record->setProperty (member::reason, reason);
    }

    return juce::var (record.get());
}

LibraryEntry LibraryEntry::fromVar (const juce::var& record)
{
    LibraryEntry entry;
    entry.id = record[member::id].toString();
    entry.name = record[member::name].toString();
    const auto state = record[member::state].toString();

    if (state == "midi")
    {
        entry.state = State::midi;
        return entry;
    }

    // Any other text, or a missing one, which reads as empty, means damaged. With no reason
    // stored, the index refuses the entry and reads the item file.
    if (state != "ok")
    {
        entry.state = State::damaged;
        entry.reason = record[member::reason].toString();
        return entry;
    }

    entry.kind = record[member::kind].toString();
    entry.part = record[member::part].toString();
    entry.root = static_cast<int> (record[member::root]);
    entry.scale = record[member::scale].toString();
    entry.bars = static_cast<int> (record[member::bars]);
    entry.bpm = static_cast<double> (record[member::bpm]);

    if (const auto* tagList = record[member::tags].getArray())
        for (const auto& tag : *tagList)
            entry.tags.add (tag.toString());

    entry.rating = static_cast<int> (record[member::rating]);
    entry.savedAt = record[member::savedAt].toString();
    return entry;
}

bool LibraryEntry::operator== (const LibraryEntry& other) const
{
    return id == other.id && state == other.state && kind == other.kind && name == other.name && part == other.part &&
           root == other.root && scale == other.scale && bars == other.bars && juce::exactlyEqual (bpm, other.bpm) &&
           tags == other.tags && rating == other.rating && savedAt == other.savedAt && reason == other.reason;
}
