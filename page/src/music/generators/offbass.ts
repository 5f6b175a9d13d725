import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { chance } from "../random";
import { degreeNote, type Generator } from "./common";

const base = 36;

/** Offbeat bass: one note on every off-beat eighth, with optional ghost notes a sixteenth later. */
export const generateOffbass: Generator = (request, random = Math.random) => {
  const progression = request.progression ?? drawProgression(request, random);
  const ghosts = chance(random, 0.5);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    for (let u = 0; u < 4; u++) {
      const start = 4 * b + u;
      const octave = u === 3 && b % 2 === 1 && chance(random, 0.5) ? 7 : 0;
      notes.push(
        degreeNote(request, chord + octave, base, start + 0.5, 0.4, 112),
      );
      if (ghosts && chance(random, 0.35)) {
        notes.push(degreeNote(request, chord, base, start + 0.75, 0.2, 92));
      }
    }
  }
  return notes;
};
