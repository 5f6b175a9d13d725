#pragma once

#include <JuceHeader.h>

#include <limits>

/** A document member read as the page reads a number: JSON numbers only, so a text
    such as "60", a boolean or null is no number and reads as NaN, like anything else
    that is not a number. Any thread. */
inline double documentNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value;

    return std::numeric_limits<double>::quiet_NaN();
}
