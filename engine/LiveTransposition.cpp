#include "LiveTransposition.h"

namespace
{
/** a mod b for b > 0, never negative. */
int wrap (int a, int b) noexcept { return ((a % b) + b) % b; }

/** Floor division for b > 0. */
int floorDivide (int a, int b) noexcept { return (a - wrap (a, b)) / b; }

/** A pitch moved by octaves into 0..127. */
int foldIntoRange (int pitch) noexcept
{
    while (pitch > 127)
        pitch -= 12;

    while (pitch < 0)
        pitch += 12;

    return pitch;
}
} // namespace

int LiveTransposition::scaleStepsFor (int semitones) noexcept
{
    // The white key at or nearest each of the twelve semitones above C, as a degree.
    static constexpr std::array<int, 12> degreeOfSemitone { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };
    return floorDivide (semitones, 12) * 7 + degreeOfSemitone[(std::size_t) wrap (semitones, 12)];
}

int LiveTransposition::apply (int pitch, int semitones) const noexcept
{
    if (! transposable || semitones == 0)
        return pitch;

    return foldIntoRange (inKey ? moveInKey (pitch, scaleStepsFor (semitones)) : pitch + semitones);
}

int LiveTransposition::moveInKey (int pitch, int steps) const noexcept
{
    // The note's degree is the highest scale step at or below it; a note outside the
    // key keeps its distance above that step.
    const auto fromRoot = pitch - root;
    const auto octave = floorDivide (fromRoot, 12);
    const auto withinOctave = wrap (fromRoot, 12);
    auto degree = 0;

    while (degree < 6 && scaleSteps[(std::size_t) degree + 1] <= withinOctave)
        ++degree;

    const auto outside = withinOctave - scaleSteps[(std::size_t) degree];
    const auto moved = degree + steps;
    return root + 12 * (octave + floorDivide (moved, 7)) + scaleSteps[(std::size_t) wrap (moved, 7)] + outside;
}
