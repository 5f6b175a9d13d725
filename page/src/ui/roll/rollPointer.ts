import { drumLanes } from "../../music/drums";
import type { Note } from "../../music/notes";
import {
  beatToX,
  xToBeat,
  yToRow,
  type RollGeometry,
  type RollOptions,
} from "./layout";
import type { RollPoint } from "./noteEditing";

// Where a pointer is on the roll, in the pattern's terms: the beat and pitch under it and
// the note it touches. Pure, so that the component only forwards events.

/** A pointer on the roll: the point under it and the modifier keys held. */
export interface RollPress {
  at: RollPoint;
  shift: boolean;
  alt: boolean;
}

/** What a press touches: a note's body, its right edge, or empty space (index -1). */
export interface RollTarget {
  kind: "body" | "edge" | "empty";
  index: number;
}

/** How close to a note's right end, in CSS pixels, a press takes its edge. */
export const edgeGrip = 5;

/** The pitch of a row: itself in a melodic roll, the lane's note in a drum roll. */
function rowPitch(options: RollOptions, row: number): number {
  if (options.drums !== true) return row;
  return drumLanes[row]?.note ?? drumLanes[0].note;
}

/**
 * The point and note under (x, y) in CSS pixels from the canvas's top left, drawn with
 * `geometry`. A note is touched from its start to its end; its last `edgeGrip` pixels
 * (when it is at least twice that wide) are its edge.
 */
export function rollTarget(
  geometry: RollGeometry,
  notes: readonly Note[],
  options: RollOptions,
  x: number,
  y: number,
  keys: { shift: boolean; alt: boolean },
): { press: RollPress; target: RollTarget } {
  const pitch = rowPitch(options, yToRow(geometry, y));
  const beat = xToBeat(geometry, x);
  const press = { at: { beat, pitch }, ...keys };
  const index = notes.findIndex((note) => {
    if (note.p !== pitch) return false;
    return (
      x >= beatToX(geometry, note.s) && x < beatToX(geometry, note.s + note.d)
    );
  });
  if (index < 0) return { press, target: { kind: "empty", index } };
  const note = notes[index];
  const start = beatToX(geometry, note.s);
  const end = beatToX(geometry, note.s + note.d);
  const edge = end - start >= 2 * edgeGrip && end - x <= edgeGrip;
  return { press, target: { kind: edge ? "edge" : "body", index } };
}
