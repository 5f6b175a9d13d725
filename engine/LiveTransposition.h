#pragma once

#include <array>
#include <cstddef>

/**
    How a layer follows the live transposition. A held key k asks for k - 60 semitones
    (middle C plays the pattern as written). A layer that forces its notes into the key
    moves by scale steps instead, so it stays in its key: the key's distance from middle
    C counted in white keys (C D E F G A B are the major scale's seven degrees, a black
    key counts as the white key nearest it, ties upwards), so D moves every note one step
    of the layer's own scale up, G four, the C below seven down. Drum layers never move.
    A pitch that would leave 0..127 moves by octaves back into range. Any thread; never
    allocates.
*/
struct LiveTransposition
{
    bool transposable = false; // false for drums
    bool inKey = false;        // "Force notes into the key" was on
    int root = 0;              // 0..11
    std::array<int, 7> scaleSteps { 0, 2, 3, 5, 7, 8, 10 };

    /** The pitch (0..127) a note of `pitch` (0..127) sounds at with the held key `semitones` from middle C. */
    int apply (int pitch, int semitones) const noexcept;

    /** Scale steps for a key `semitones` from middle C, by the white-key count above. */
    static int scaleStepsFor (int semitones) noexcept;

private:
    int moveInKey (int pitch, int steps) const noexcept;
};
