#pragma once

#include "LumenoProcessor.h"

/**
    Swing as the processor plays it, the same rule the page applies to what it draws,
    previews and exports: a note whose start lies on an off-sixteenth (start mod 0.5
    within 0.001 of 0.25) starts later by swing / 12 beats, and its length becomes
    max (length - swing / 12, min (length, 1/32)), so its end stays where it was unless
    the note is very short. Nothing else moves; swing 0 changes nothing. 100 % swing
    puts the off-sixteenth on the last eighth-note triplet.
*/
namespace Swing
{
/** The document's `settings.swing` as a fraction 0..1; 0 when missing or unusable. */
double readAmount (const juce::var& document);

/** The notes as they sound with `amount` (0..1) of swing. Any thread. */
std::vector<PatternNote> apply (std::vector<PatternNote> notes, double amount);
} // namespace Swing
