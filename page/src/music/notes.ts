/** One note of a pattern: pitch, start and duration in beats, velocity. */
export interface Note {
  /** MIDI note number, 0 to 127 (60 is C4). */
  p: number;
  /** Start in beats (quarter notes) from the pattern's start. */
  s: number;
  /** Duration in beats, more than 0. */
  d: number;
  /** Velocity, 1 to 127. */
  v: number;
}

/** Pitch-class names indexed 0 to 11; sharps only, so every name is one token in prompts and menus. */
export const noteNames = [
  "C",
  "C#",
  "D",
  "D#",
  "E",
  "F",
  "F#",
  "G",
  "G#",
  "A",
  "A#",
  "B",
] as const;

/** Remainder of a by m that is never negative: wrap(-1, 12) is 11. */
export function wrap(a: number, m: number): number {
  return ((a % m) + m) % m;
}

/** Note name with octave, middle C being C4: noteName(69) is "A4", noteName(0) is "C-1". */
export function noteName(pitch: number): string {
  return `${noteNames[wrap(pitch, 12)]}${Math.floor(pitch / 12) - 1}`;
}

/** Whether two note lists hold the same notes in the same order: sameNotes([{ p: 60, s: 0, d: 1, v: 100 }], []) is false. */
export function sameNotes(a: readonly Note[], b: readonly Note[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (note, i) =>
        note.p === b[i].p &&
        note.s === b[i].s &&
        note.d === b[i].d &&
        note.v === b[i].v,
    )
  );
}
