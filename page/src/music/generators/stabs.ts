import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { pick } from "../random";
import { above } from "../shape";
import { degreeNote, sixteenth, type Generator } from "./common";
import {
  accentVelocity,
  densityRhythm,
  gated,
  shapeOf,
  syncopated,
  textureChance,
} from "./shaping";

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

// Each of the Shape controls' choices hashes its own number, so they never coincide.
const salt = { density: 1, syncopation: 2, spread: 3 };

/** Chord stabs: short chords on a syncopated rhythm over the progression. */
export const generateStabs: Generator = (request, random = Math.random) => {
  const { complexity, gate, accent } = shapeOf(request);
  const progression = request.progression ?? drawProgression(request, random);
  const drawn = pick(random, stabRhythms);
  const voicing = pick(random, stabVoicings);
  const onsets = syncopated(
    request,
    densityRhythm(request, drawn, salt.density, 0.6, 0.3).map((n) => ({ n })),
    salt.syncopation,
  ).map((step) => step.n);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    // Above the default Complexity some bars spread the voicing, its top an octave up.
    const spread = textureChance(
      request,
      0.6 * above(complexity),
      salt.spread,
      b,
    )
      ? 7
      : 0;
    onsets.forEach((onset, k) => {
      const room = ((onsets[k + 1] ?? 16) - onset) / 4;
      const velocity = accentVelocity(
        onset % 4 === 0 ? 112 : 100,
        100,
        onset === 0,
        accent,
      );
      voicing.forEach((offset, v) => {
        const top = v === voicing.length - 1 ? spread : 0;
        notes.push(
          degreeNote(
            request,
            chord + offset + top,
            base,
            sixteenth(b, onset),
            gated(0.2, gate, room),
            velocity,
          ),
        );
      });
    });
  }
  return notes;
};
