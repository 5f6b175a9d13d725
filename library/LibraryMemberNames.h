#pragma once

#include <JuceHeader.h>

/** The member names of item files, list entries and the index, made once. Reading a
    member by a literal ("name") makes an Identifier each time, which takes the lock of
    JUCE's global string pool; a list of 10,000 files on several threads would spend
    its time waiting for that lock. */
namespace LibraryMemberNames
{
inline const juce::Identifier bars { "bars" };
inline const juce::Identifier bpm { "bpm" };
inline const juce::Identifier entry { "entry" };
inline const juce::Identifier files { "files" };
inline const juce::Identifier format { "format" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier kind { "kind" };
inline const juce::Identifier layers { "layers" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier notes { "notes" };
inline const juce::Identifier part { "part" };
inline const juce::Identifier pattern { "pattern" };
inline const juce::Identifier rating { "rating" };
inline const juce::Identifier reason { "reason" };
inline const juce::Identifier root { "root" };
inline const juce::Identifier savedAt { "savedAt" };
inline const juce::Identifier scale { "scale" };
inline const juce::Identifier selected { "selected" };
inline const juce::Identifier stack { "stack" };
inline const juce::Identifier stamp { "stamp" };
inline const juce::Identifier state { "state" };
inline const juce::Identifier tags { "tags" };
} // namespace LibraryMemberNames
