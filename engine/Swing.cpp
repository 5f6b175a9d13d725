/*
 * Turns a document's swing setting into a bounded fraction and delays matching notes by it,
 * without re-sorting them.
 */
#include "Swing.h"

#include "DocumentNumber.h"

#include <cmath>

namespace
{
constexpr double offSixteenthTolerance = 0.001;
constexpr double shortestSwungLength = 1.0 / 32.0;

bool startsOnAnOffSixteenth (double startBeat)
{
    // fmod keeps the sign of the start, so a negative one never matches; 1.75 leaves 0.25 and
    // does.
    return std::abs (std::fmod (startBeat, 0.5) - 0.25) <= offSixteenthTolerance;
}
} // namespace

double Swing::readAmount (const juce::var& document)
{
    const auto amount = documentNumber (document["settings"]["swing"]);
    return std::isfinite (amount) ? juce::jlimit (0.0, 1.0, amount) : 0.0;
}

std::vector<PatternNote> Swing::apply (std::vector<PatternNote> notes, double amount)
{
    const auto shift = amount / 12.0;

    if (shift <= 0.0)
        return notes;

    for (auto& note : notes)
    {
        if (! startsOnAnOffSixteenth (note.startBeat))
            continue;

        note.startBeat += shift;
        // At full swing a length of 0.25 becomes about 0.167, 0.1 stops at 1/32 and 0.02 stays.
        note.durationBeats = std::max (note.durationBeats - shift, std::min (note.durationBeats, shortestSwungLength));
    }

    return notes;
}
