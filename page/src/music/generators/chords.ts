import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { above, below } from "../shape";
import { degreeNote, type Generator, type GeneratorRequest } from "./common";
import { accentVelocity, gated, shapeOf, textureChance } from "./shaping";

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { fifth: 1, third: 2, octave: 3, restrike: 4, open: 5, top: 6 };

/** One voice of a bar's chord: degree offset from the chord, base pitch and velocity. */
type Voice = readonly [number, number, number];

/**
 * The voices of a bar's chord: a triad over its root an octave below. Density below the
 * default leaves out the fifth, then the third; above it doubles the root an octave up,
 * so a fuller chord still plays only its own tones in a stack. Complexity
 * above the default opens the voicing of up to half the bars, the third or the fifth an
 * octave up, so neighbouring bars are voiced differently.
 */
function voicing(request: GeneratorRequest, bar: number): Voice[] {
  const { density, complexity } = shapeOf(request);
  const opened = (which: number) =>
    textureChance(request, 0.5 * above(complexity), which, bar) ? 7 : 0;
  const third = 2 + opened(salt.open);
  const fifth = 4 + opened(salt.top);
  const voices: Voice[] = [[0, 48, 90]];
  if (!textureChance(request, 0.5 * below(density), salt.third, bar))
    voices.push([third, 48, 85]);
  if (!textureChance(request, below(density), salt.fifth, bar))
    voices.push([fifth, 48, 80]);
  if (textureChance(request, above(density), salt.octave, bar))
    voices.push([7, 48, 80]);
  voices.push([0, 36, 95]);
  return voices;
}

/** Breakdown chords: a held triad with its root an octave below, one chord per bar (struck twice in some bars at a high Density). */
export const generateChords: Generator = (request, random = Math.random) => {
  const { density, gate, accent } = shapeOf(request);
  const progression = request.progression ?? drawProgression(request, random);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    const twice = textureChance(
      request,
      0.6 * above(density),
      salt.restrike,
      b,
    );
    const room = twice ? 2 : 4;
    for (let start = 4 * b; start < 4 * b + 4; start += room) {
      for (const [offset, base, velocity] of voicing(request, b)) {
        notes.push(
          degreeNote(
            request,
            chord + offset,
            base,
            start,
            gated(room - 0.1, gate, room),
            accentVelocity(velocity, 85, base === 36 && b % 4 === 0, accent),
          ),
        );
      }
    }
  }
  return notes;
};
