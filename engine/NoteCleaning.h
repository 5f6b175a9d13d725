#pragma once

#include "LumenoProcessor.h"

/**
    The page's note cleaning (page/src/music/cleanNotes.ts), so the processor plays a
    stored pattern exactly as the page shows it. Of the note list's objects, a note is
    dropped unless its pitch (rounded, halves up) lies in 0..127, its start is a number
    from 0 up to the pattern's end and its duration a number above 0; a duration is cut
    at the pattern's end; a velocity is rounded and kept in 1..127, 100 where it is no
    number. The notes are sorted by start, then pitch; of two notes of one pitch that
    start together the later in the list is dropped, and one that still sounds when
    the next of its pitch starts is cut there. Notes the page made pass unchanged.
*/
namespace NoteCleaning
{
/** The notes of a document's note list as they play in a pattern of `lengthInBeats`
    (above 0). Any thread but the audio thread: it allocates. */
std::vector<PatternNote> clean (const juce::var& notes, double lengthInBeats);
} // namespace NoteCleaning
