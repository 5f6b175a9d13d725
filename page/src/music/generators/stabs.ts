import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { pick } from "../random";
import { degreeNote, sixteenth, type Generator } from "./common";

/** Stab rhythms, in sixteenths of the bar. */
export const stabRhythms: readonly (readonly number[])[] = [
  [2, 6, 10, 14],
  [0, 3, 6, 10, 12],
  [3, 6, 11, 14],
  [0, 3, 6, 8, 11, 14],
  [2, 5, 8, 10, 13],
];

/** Stab voicings, as degree offsets from the bar's chord. */
export const stabVoicings: readonly (readonly number[])[] = [
  [0, 2, 4],
  [0, 2, 4, 7],
  [-3, 0, 2, 4],
];

const base = 60;

/** Chord stabs: short chords on a syncopated rhythm over the progression. */
export const generateStabs: Generator = (request, random = Math.random) => {
  const progression = request.progression ?? drawProgression(request, random);
  const rhythm = pick(random, stabRhythms);
  const voicing = pick(random, stabVoicings);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    for (const onset of rhythm) {
      const velocity = onset % 4 === 0 ? 112 : 100;
      for (const offset of voicing) {
        notes.push(
          degreeNote(
            request,
            chord + offset,
            base,
            sixteenth(b, onset),
            0.2,
            velocity,
          ),
        );
      }
    }
  }
  return notes;
};
