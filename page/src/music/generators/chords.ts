import type { Note } from "../notes";
import { drawProgression } from "../progressions";
import { degreeNote, type Generator } from "./common";

/** Breakdown chords: a held triad with its root an octave below, one chord per bar. */
export const generateChords: Generator = (request, random = Math.random) => {
  const progression = request.progression ?? drawProgression(request, random);

  const notes: Note[] = [];
  for (let b = 0; b < request.bars; b++) {
    const chord = progression[b % 4];
    const start = 4 * b;
    notes.push(
      degreeNote(request, chord, 48, start, 3.9, 90),
      degreeNote(request, chord + 2, 48, start, 3.9, 85),
      degreeNote(request, chord + 4, 48, start, 3.9, 80),
      degreeNote(request, chord, 36, start, 3.9, 95),
    );
  }
  return notes;
};
