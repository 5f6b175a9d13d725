#pragma once

#include <JuceHeader.h>

#include <cstddef>

/*
    Faults inside JUCE 8.0.6 that the fuzzers found and step around, so that they go on
    finding others; each is described well enough to report upstream. Remove a check
    once the JUCE in use is mended.
*/

/** True when the bytes hold a run of 19 or more digits. JUCE's JSON reader
    (JSONParser::parseNumber, juce_JSON.cpp) gathers an integer's digits in an int64
    without checking for overflow, which is undefined behaviour from the 19th digit on
    and ends the sanitized run; an input whose text may reach it is skipped. */
inline bool holdsIntegerTooLongForJuceJson (const char* bytes, size_t size)
{
    size_t run = 0;

    for (size_t i = 0; i < size; ++i)
    {
        run = bytes[i] >= '0' && bytes[i] <= '9' ? run + 1 : 0;

        if (run >= 19)
            return true;
    }

    return false;
}

/** The two blocks hold the same bytes. juce::MemoryBlock's operator== passes a null
    pointer to memcmp when both blocks are empty (MemoryBlock::matches,
    juce_MemoryBlock.cpp), which is undefined behaviour even for a length of 0. */
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || a == b);
}
