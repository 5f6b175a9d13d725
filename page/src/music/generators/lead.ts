import { followChords } from "../chords";
import type { Note } from "../notes";
import { pick, chance } from "../random";
import { degreeNote, sixteenth, type Generator } from "./common";

/** The lead's onset sets, in sixteenths from the bar's start. */
export const leadRhythms: readonly (readonly number[])[] = [
  [0, 2, 3, 6, 8, 10, 11, 14],
  [0, 3, 6, 8, 11, 14],
  [0, 2, 4, 6, 8, 10, 12, 14],
  [0, 3, 4, 7, 8, 11, 12, 15],
  [0, 1, 4, 6, 8, 9, 12, 14],
];

const callDegrees = [0, 0, 2, 4, 3, 7, -1, 5];
const answerMoves = [1, 2, -2, 3];
const base = 60;

/** Drop lead: a one-bar call, answered by a variant that changes its last three notes; in a stack its strong notes follow the chords. */
export const generateLead: Generator = (request, random = Math.random) => {
  const rhythm = pick(random, leadRhythms);
  const call = rhythm.map(() => pick(random, callDegrees));
  const answer = call.map((degree, k) =>
    k >= call.length - 3 ? degree + pick(random, answerMoves) : degree,
  );

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    // The fourth bar of a phrase always answers; other odd bars answer only sometimes,
    // and only they draw for it.
    const degrees =
      b % 4 === 3 ? answer : b % 2 === 1 && chance(random, 0.4) ? answer : call;
    for (let k = 0; k < rhythm.length; k++) {
      const n = rhythm[k];
      const gap = (k + 1 < rhythm.length ? rhythm[k + 1] : 16) - n;
      const duration = Math.max(0.2, (Math.min(gap, 3) / 4) * 0.9);
      notes.push(
        degreeNote(
          request,
          degrees[k],
          base,
          sixteenth(b, n),
          duration,
          k % 2 === 0 ? 110 : 98,
        ),
      );
    }
  }
  return request.progression === undefined
    ? notes
    : followChords(request, request.progression, notes);
};
