#include "LibraryEntry.h"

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

    return "ok";
}
} // namespace

LibraryEntry LibraryEntry::damaged (const juce::String& id, const juce::String& reason)
{
    LibraryEntry entry;
    entry.id = id;
    entry.state = State::damaged;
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
    auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
    record->setProperty ("id", id);
    record->setProperty ("state", stateName (state));

    if (state == State::ok)
    {
        record->setProperty ("kind", kind);
        record->setProperty ("name", name);
        record->setProperty ("part", part);
        record->setProperty ("root", root);
        record->setProperty ("scale", scale);
        record->setProperty ("bars", bars);
        record->setProperty ("bpm", bpm);
        juce::Array<juce::var> tagList;

        for (const auto& tag : tags)
            tagList.add (tag);

        record->setProperty ("tags", tagList);
        record->setProperty ("rating", rating);
        record->setProperty ("savedAt", savedAt);
    }
    else
    {
        record->setProperty ("name", name);

        if (state == State::damaged)
            record->setProperty ("reason", reason);
    }

    return juce::var (record.get());
}

LibraryEntry LibraryEntry::fromVar (const juce::var& record)
{
    LibraryEntry entry;
    entry.id = record["id"].toString();
    entry.name = record["name"].toString();
    const auto state = record["state"].toString();

    if (state == "midi")
    {
        entry.state = State::midi;
        return entry;
    }

    if (state != "ok")
    {
        entry.state = State::damaged;
        entry.reason = record["reason"].toString();
        return entry;
    }

    entry.kind = record["kind"].toString();
    entry.part = record["part"].toString();
    entry.root = static_cast<int> (record["root"]);
    entry.scale = record["scale"].toString();
    entry.bars = static_cast<int> (record["bars"]);
    entry.bpm = static_cast<double> (record["bpm"]);

    if (const auto* tagList = record["tags"].getArray())
        for (const auto& tag : *tagList)
            entry.tags.add (tag.toString());

    entry.rating = static_cast<int> (record["rating"]);
    entry.savedAt = record["savedAt"].toString();
    return entry;
}
