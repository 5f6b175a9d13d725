// The editing grid of the piano roll: which steps the user may snap to and how a beat
// or a length lands on them. Everything is in beats (quarter notes).

/** The grid menu's choices, in menu order. */
export const gridIds = ["1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T"] as const;

/** One grid choice, named as the menu shows it. */
export type GridId = (typeof gridIds)[number];

/** Whether a stored value names a grid choice. */
export function isGridId(value: unknown): value is GridId {
  return gridIds.some((id) => id === value);
}

/** The grid a fresh roll edits on. */
export const defaultGrid: GridId = "1/16";

/** The length of one step of each grid, in beats: a 1/8 triplet is a third of a beat. */
export const gridBeats: Readonly<Record<GridId, number>> = {
  "1/4": 1,
  "1/8": 0.5,
  "1/16": 0.25,
  "1/32": 0.125,
  "1/8T": 1 / 3,
  "1/16T": 1 / 6,
};

/**
 * The step with the grid off (Alt held): a 128th note, 1/32 beat. It is also the shortest
 * note an edit makes, the same floor swing keeps.
 */
export const fineStep = 1 / 32;

/** The step an edit snaps to: the grid's, or `fineStep` while Alt holds the grid off. */
export function editStep(grid: GridId, free: boolean): number {
  return free ? fineStep : gridBeats[grid];
}

// A beat computed from triplet steps lands a hair beside its line (1/3 * 3 is fine, but
// sums of thirds are not always); this much counts as on the line.
const onLine = 1e-9;

/** The grid line at or before a beat, the cell a pointer is in: floorToGrid(0.3, 0.25) is 0.25. */
export function floorToGrid(beat: number, step: number): number {
  return Math.floor(beat / step + onLine) * step;
}

/** The grid line nearest a beat, the later on a tie: roundToGrid(0.3, 0.25) is 0.25. */
export function roundToGrid(beat: number, step: number): number {
  return Math.round(beat / step) * step;
}

/** The start of the bar (four beats) after a beat; a beat on a bar line gives that line: barAfter(5) is 8. */
export function barAfter(beat: number): number {
  // Adding 0 turns the -0 that Math.ceil gives just under a line into a plain 0.
  return Math.ceil(beat / 4 - onLine) * 4 + 0;
}
