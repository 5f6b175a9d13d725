#include "NoteCleaning.h"

#include "DocumentNumber.h"

#include <cmath>
#include <optional>

namespace
{
/** Math.round as the page rounds: to the nearest whole number, halves up (-0.5 to 0). */
double roundHalfUp (double value)
{
    const auto down = std::floor (value);
    return value - down >= 0.5 ? down + 1.0 : down;
}

/** The length from `start` that ends at `end` (start < end) and not after it, as the page
    computes it: end - start may round so that start plus it lands one step past end,
    which would leave the two notes of one pitch overlapping by that step. */
double lengthUntil (double start, double end)
{
    auto length = end - start;

    while (start + length > end)
        length = std::nextafter (length, 0.0);

    return length;
}

int velocityOf (const juce::var& value)
{
    const auto velocity = roundHalfUp (documentNumber (value));
    return std::isfinite (velocity) ? (int) juce::jlimit (1.0, 127.0, velocity) : 100;
}

/** The note a list member makes, or nothing when the page would drop it. The range
    checks come before any conversion to int, so no number is ever out of int's range. */
std::optional<PatternNote> noteOf (const juce::var& element, double lengthInBeats)
{
    if (! element.isObject())
        return {};

    const auto pitch = roundHalfUp (documentNumber (element["p"]));
    // Adding 0 makes a start of -0 a plain 0, as the page does.
    const auto start = documentNumber (element["s"]) + 0.0;
    const auto duration = documentNumber (element["d"]);

    if (! (std::isfinite (pitch) && std::isfinite (start) && std::isfinite (duration)))
        return {};

    if (duration <= 0.0 || start < 0.0 || start >= lengthInBeats || pitch < 0.0 || pitch > 127.0)
        return {};

    return PatternNote { (int) pitch, start, std::min (duration, lengthInBeats - start), velocityOf (element["v"]) };
}
} // namespace

std::vector<PatternNote> NoteCleaning::clean (const juce::var& notes, double lengthInBeats)
{
    std::vector<PatternNote> valid;

    if (const auto* list = notes.getArray())
        for (const auto& element : *list)
            if (const auto note = noteOf (element, lengthInBeats))
                valid.push_back (*note);

    std::stable_sort (valid.begin(), valid.end(),
                      [] (const PatternNote& a, const PatternNote& b) {
                          return juce::exactlyEqual (a.startBeat, b.startBeat) ? a.pitch < b.pitch
                                                                               : a.startBeat < b.startBeat;
                      });

    std::vector<PatternNote> result;
    result.reserve (valid.size());
    std::array<size_t, 128> lastOfPitch;
    lastOfPitch.fill (valid.size()); // none yet

    for (const auto& note : valid)
    {
        auto& last = lastOfPitch[(size_t) note.pitch];

        if (last != valid.size())
        {
            auto& previous = result[last];

            if (juce::exactlyEqual (previous.startBeat, note.startBeat))
                continue;

            if (previous.startBeat + previous.durationBeats > note.startBeat)
                previous.durationBeats = lengthUntil (previous.startBeat, note.startBeat);
        }

        last = result.size();
        result.push_back (note);
    }

    return result;
}
