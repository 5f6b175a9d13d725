import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { pick, chance } from "../random";
import { degreeNote, type Generator } from "./common";

const base = 36;

/** Reese bass: one long note per bar, sometimes cut short by a pickup that fills the bar exactly. */
export const generateReese: Generator = (request, random = Math.random) => {
  const progression = request.progression ?? drawProgression(request, random);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    const length = chance(random, 0.5) ? pick(random, [2, 2.5, 3, 3.5]) : 4;
    notes.push(degreeNote(request, chord, base, 4 * b, length, 100));
    if (length < 4) {
      const move = pick(random, [2, 4, -1, 7, 1]);
      notes.push(
        degreeNote(request, chord + move, base, 4 * b + length, 4 - length, 96),
      );
    }
  }
  return notes;
};
