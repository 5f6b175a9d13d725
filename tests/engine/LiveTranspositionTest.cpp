// How one layer's pitch follows the held key, worked out by hand from the scales.
#include "engine/LiveTransposition.h"

#include <gtest/gtest.h>

namespace
{
constexpr std::array<int, 7> minorSteps { 0, 2, 3, 5, 7, 8, 10 };
constexpr std::array<int, 7> phrygianSteps { 0, 1, 3, 5, 7, 8, 10 };

struct Case
{
    LiveTransposition layer;
    int pitch;
    int semitones;
    int expected;
};

TEST (LiveTransposition, MovesEachNoteAsTheHeldKeyAsks)
{
    const LiveTransposition chromatic { true, false, 9, minorSteps };
    const LiveTransposition aMinorInKey { true, true, 9, minorSteps };
    const LiveTransposition ePhrygianInKey { true, true, 4, phrygianSteps };
    const LiveTransposition drums { false, true, 9, minorSteps };

    const std::vector<Case> cases {
        { chromatic, 60, 2, 62 },        // D: two semitones up
        { chromatic, 60, -13, 47 },      // B an octave and a semitone down
        { chromatic, 120, 67, 127 },     // 187 folds down five octaves
        { chromatic, 10, -60, 10 },      // -50 folds up five octaves
        { chromatic, 60, 0, 60 },        // middle C plays as written
        { aMinorInKey, 57, 2, 59 },      // D: one step, A to B
        { aMinorInKey, 60, 2, 62 },      // C to D
        { aMinorInKey, 64, 2, 65 },      // E to F, a semitone, as A minor has it
        { aMinorInKey, 57, 7, 64 },      // G: four steps, A to E
        { aMinorInKey, 57, 12, 69 },     // an octave is seven steps
        { aMinorInKey, 57, -1, 55 },     // B below: one step down, A to G
        { aMinorInKey, 57, 1, 59 },      // C#: the white key above, D
        { aMinorInKey, 58, 2, 60 },      // A# (outside) keeps its semitone above A, now above B
        { aMinorInKey, 127, 12, 127 },   // 139 folds down an octave
        { ePhrygianInKey, 64, 2, 65 },   // E to F in E phrygian
        { ePhrygianInKey, 64, -12, 52 }, // the C below: seven steps down
        { drums, 36, 12, 36 },           // drums never move
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pitch " << c.pitch << " by " << c.semitones);
        EXPECT_EQ (c.layer.apply (c.pitch, c.semitones), c.expected);
    }
}

TEST (LiveTransposition, WhiteKeysCountOneStepEach)
{
    const std::vector<std::pair<int, int>> stepsForSemitones {
        { 0, 0 }, { 2, 1 }, { 4, 2 },   { 5, 3 },    { 7, 4 },    { 9, 5 },   { 11, 6 },    { 12, 7 },
        { 1, 1 }, { 6, 4 }, { -1, -1 }, { -12, -7 }, { -13, -8 }, { 67, 39 }, { -60, -35 },
    };

    for (const auto& [semitones, steps] : stepsForSemitones)
        EXPECT_EQ (LiveTransposition::scaleStepsFor (semitones), steps) << semitones;
}
} // namespace
