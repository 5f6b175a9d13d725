#pragma once

#include <JuceHeader.h>

/** A stored save time as the page's readSavedAt gives it: full ISO-8601 text in UTC with
    milliseconds ("2026-12-18" gives "2026-12-18T00:00:00.000Z"), or "" for a value that
    is not such a text. Reads the ISO-8601 forms JavaScript's Date.parse must take (a
    date; a date and time with or without seconds and fraction, in local time without a
    zone, with "Z" or an offset); the other, browser-specific texts Date.parse may guess
    at read as "". Any thread. */
juce::String readLibrarySavedAt (const juce::var& value);
