import { drumLanes } from "../../music/drums";
import { gridBeats, gridIds } from "../../music/grid";
import { noteName } from "../../music/notes";
import type { PatternRecord } from "../../state/pattern";
import type { Selection } from "./noteEditing";

// What a screen reader hears of the roll's selection, in a polite live region.

/** A length as the grid names it ("1/16", "1/8T"), else in beats ("1.5 beats"). */
export function lengthName(beats: number): string {
  const named = gridIds.find((id) => Math.abs(gridBeats[id] - beats) < 1e-9);
  if (named !== undefined) return named;
  return beats === 1 ? "1 beat" : `${Number(beats.toFixed(3))} beats`;
}

/** Where a start falls: "bar 3 beat 2", "bar 1 beat 1.5". */
export function placeName(start: number): string {
  const bar = Math.floor(start / 4) + 1;
  const beat = Number(((start % 4) + 1).toFixed(3));
  return `bar ${bar} beat ${beat}`;
}

/**
 * The announcement of a selection: for one note its name (a drum lane's label), place,
 * length and velocity, "A3, bar 3 beat 2, 1/16, velocity 100"; for several their count,
 * "4 notes selected"; nothing without a selection.
 */
export function selectionAnnouncement(
  pattern: PatternRecord,
  selection: Selection,
): string {
  if (selection.length > 1) return `${selection.length} notes selected`;
  const note = pattern.notes[selection[0]];
  if (note === undefined) return "";
  const lane = drumLanes.find((l) => l.note === note.p);
  const name =
    pattern.part === "drums" && lane !== undefined
      ? lane.label
      : noteName(note.p);
  return `${name}, ${placeName(note.s)}, ${lengthName(note.d)}, velocity ${note.v}`;
}
