import type { Note } from "./notes";

// Swing is applied where notes are heard, shown or exported, never to the stored
// notes. The processor applies the same rule to what it plays (engine/Swing.cpp);
// the shared cases in tests/fixtures/swing-cases.json keep the two equal, so the
// arithmetic below runs in the same order as there.

/** How close to an off-sixteenth (start mod 0.5 = 0.25) a start must lie to swing, in beats. */
export const offSixteenthTolerance = 0.001;

/** The shortest a swung note becomes, in beats, unless it was shorter already. */
export const shortestSwungLength = 1 / 32;

/** Whether a start lies on an off-sixteenth: onOffSixteenth(4.75) is true, onOffSixteenth(4.5) false. */
export function onOffSixteenth(start: number): boolean {
  return Math.abs((start % 0.5) - 0.25) <= offSixteenthTolerance;
}

/**
 * The notes as they sound with `swing` (0 to 1, clamped) of swing: a note starting on
 * an off-sixteenth starts swing / 12 beats later and lasts
 * max(d − swing / 12, min(d, 1/32)), so its end stays unless it is very short; every
 * other note stays. Full swing puts the off-sixteenth on the last triplet eighth.
 * Swing 0 gives a copy of the list.
 * swingNotes([{ p: 60, s: 0.25, d: 0.25, v: 100 }], 1) is [{ p: 60, s: 1/3, d: 1/6, v: 100 }].
 */
export function swingNotes<N extends Note>(
  notes: readonly N[],
  swing: number,
): N[] {
  const shift = Math.min(1, Math.max(0, swing)) / 12;
  // Also true for NaN: no usable amount is no swing.
  if (!(shift > 0)) return [...notes];
  return notes.map((note) =>
    onOffSixteenth(note.s)
      ? {
          ...note,
          s: note.s + shift,
          d: Math.max(note.d - shift, Math.min(note.d, shortestSwungLength)),
        }
      : note,
  );
}
