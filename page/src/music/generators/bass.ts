import type { Note } from "../notes";
import { pick, chance } from "../random";
import { degreeToPitch } from "../scales";
import {
  degreeNote,
  isFillBar,
  rootShift,
  sixteenth,
  type Generator,
} from "./common";

const base = 36;

/** Rolling bass: sixteenths between the kicks, mostly on the root (each bar's chord root in a stack), with a turnaround at the end of each phrase. */
export const generateBass: Generator = (request, random = Math.random) => {
  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const shift = rootShift(request, b);
    for (let beat = 0; beat < 4; beat++) {
      // The sixteenth on the beat stays free for the kick.
      const positions = chance(random, 0.7) ? [1, 2, 3] : [2, 3];
      for (const position of positions) {
        const degree = chance(random, 0.85) ? 0 : pick(random, [4, 7, -3]);
        notes.push(
          degreeNote(
            request,
            shift + degree,
            base,
            sixteenth(b, 4 * beat + position),
            0.22,
            position === 2 ? 115 : 100,
          ),
        );
      }
    }
  }

  // The turnaround draws after the whole line, in note order, so the line itself
  // does not depend on the pattern's length.
  return notes.map((note) => {
    const bar = Math.floor(note.s / 4);
    if (!isFillBar(bar, request.bars) || note.s % 4 < 3) return note;
    const degree = rootShift(request, bar) + pick(random, [2, 4, 6]);
    return { ...note, p: degreeToPitch(request, degree, base) };
  });
};
