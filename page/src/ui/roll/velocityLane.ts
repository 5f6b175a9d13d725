import type { Note } from "../../music/notes";
import { drumGutter, gutter, rollStyle } from "./layout";
import type { RollContext } from "./draw";

// The velocity lane under an edited roll: one stem per note at its start, as tall as its
// velocity. The lane spans the roll's beats with the same gutter, so a stem stands
// under its note.

/** The lane's height in CSS pixels. */
export const laneHeight = 60;

/** How near a stem, in CSS pixels, a press takes it. */
export const stemGrip = 4;

/** The lane's horizontal scale: its gutter and the width of a beat. */
export interface LaneScale {
  left: number;
  beatWidth: number;
  height: number;
}

/** The lane's scale for a roll `width` wide over `bars` bars; drum rolls have a wider gutter. */
export function laneScale(
  width: number,
  height: number,
  bars: number,
  drums: boolean,
): LaneScale {
  const left = drums ? drumGutter : gutter;
  return { left, beatWidth: (width - left) / (bars * 4), height };
}

/** The x of a stem, or of any beat. */
export function stemX(scale: LaneScale, beat: number): number {
  return scale.left + beat * scale.beatWidth;
}

/** The beat under an x. */
export function laneBeat(scale: LaneScale, x: number): number {
  return (x - scale.left) / scale.beatWidth;
}

/** The velocity a y stands for: 127 at the top, 1 at the bottom. */
export function laneVelocity(scale: LaneScale, y: number): number {
  const share = 1 - y / scale.height;
  return Math.min(127, Math.max(1, Math.round(1 + share * 126)));
}

/** The note whose stem is nearest x, within `stemGrip` pixels, or -1. */
export function stemAt(
  scale: LaneScale,
  notes: readonly Note[],
  x: number,
): number {
  let best = -1;
  let distance = stemGrip + 0.5;
  notes.forEach((note, i) => {
    const d = Math.abs(stemX(scale, note.s) - x);
    if (d < distance) {
      best = i;
      distance = d;
    }
  });
  return best;
}

/** Paints the lane: its background and a stem per note, the selected ones in white. */
export function drawVelocityLane(
  ctx: RollContext,
  scale: LaneScale,
  width: number,
  notes: readonly Note[],
  selection: readonly number[],
  color: string,
): void {
  ctx.fillStyle = rollStyle.background;
  ctx.fillRect(0, 0, width, scale.height);
  const chosen = new Set(selection);
  notes.forEach((note, i) => {
    const top = scale.height * (1 - (note.v - 1) / 126);
    ctx.fillStyle = chosen.has(i) ? rollStyle.selection : color;
    ctx.fillRect(stemX(scale, note.s), top, 2, scale.height - top);
    ctx.fillRect(stemX(scale, note.s) - 2, top - 1, 6, 3);
  });
}
