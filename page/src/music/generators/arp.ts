import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { pick } from "../random";
import { degreeNote, sixteenth, type Generator } from "./common";

/** The arp's four-step shapes, as degree offsets from the bar's chord. */
export const arpShapes: readonly (readonly number[])[] = [
  [0, 2, 4, 7],
  [0, 4, 2, 4],
  [0, 2, 4, 2],
  [7, 4, 2, 0],
];

const base = 60;

/** Arp / pluck: sixteen notes per bar cycling a four-step shape over the progression. */
export const generateArp: Generator = (request, random = Math.random) => {
  const progression = request.progression ?? drawProgression(request, random);
  const shape = pick(random, arpShapes);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    for (let u = 0; u < 16; u++) {
      notes.push(
        degreeNote(
          request,
          chord + shape[u % 4],
          base,
          sixteenth(b, u),
          0.2,
          u % 4 === 0 ? 112 : 92,
        ),
      );
    }
  }
  return notes;
};
