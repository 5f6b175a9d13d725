// The knobs' value mappings and drawing geometry. Every knob value runs from 0 to 1.

/** The tone filter's cutoff in Hz, exponential from 120 Hz to 20 kHz: filterCutoff(0.5) is about 1549 Hz. */
export function filterCutoff(x: number): number {
  return 120 * Math.pow(20000 / 120, x);
}

/** The tone filter's Q for a resonance value: 0.7 to 16.7. */
export function filterQ(reso: number): number {
  return 0.7 + 16 * reso;
}

/** The reverb send's level before the patch's factor: 1 at the middle, 4 at the top: reverbAmount(0.75) is 2.5. */
export function reverbAmount(x: number): number {
  return x <= 0.5 ? 2 * x : 1 + 6 * (x - 0.5);
}

/** The Filter knob's text: "open" at the top, else the cutoff: formatCutoff(0.5) is "1.5 kHz", formatCutoff(0) is "120 Hz". */
export function formatCutoff(x: number): string {
  if (x >= 0.999) return "open";
  const hz = filterCutoff(x);
  return hz >= 1000 ? `${(hz / 1000).toFixed(1)} kHz` : `${Math.round(hz)} Hz`;
}

/** A knob value as a percentage: formatPercent(0.8) is "80%". */
export function formatPercent(x: number): string {
  return `${Math.round(x * 100)}%`;
}

/** A number clamped to 0..1: clamp01(1.2) is 1. */
export function clamp01(x: number): number {
  return Math.min(1, Math.max(0, x));
}

/** Where a knob's sweep starts, in degrees clockwise from straight up. */
export const knobStartAngle = -135;

/** How far a knob sweeps from 0 to 1, in degrees. */
export const knobSweep = 270;

/** The pointer's angle for a value, clockwise from straight up: knobAngle(0.5) is 0. */
export function knobAngle(value: number): number {
  return knobStartAngle + knobSweep * value;
}

/** The point at an angle (degrees clockwise from up) on a circle around the knob's centre (18, 18). */
export function knobPoint(angle: number, radius: number): [number, number] {
  const radians = ((angle - 90) * Math.PI) / 180;
  return [18 + radius * Math.cos(radians), 18 + radius * Math.sin(radians)];
}

/** The SVG path of a clockwise arc; "" under half a degree: knobArc(-135, 0, 14) is "M 8.10 27.90 A 14 14 0 0 1 18.00 4.00". */
export function knobArc(from: number, to: number, radius: number): string {
  const sweep = to - from;
  if (sweep < 0.5) return "";
  const [x0, y0] = knobPoint(from, radius);
  const [x1, y1] = knobPoint(to, radius);
  const large = sweep > 180 ? 1 : 0;
  const f = (n: number) => n.toFixed(2);
  return `M ${f(x0)} ${f(y0)} A ${radius} ${radius} 0 ${large} 1 ${f(x1)} ${f(y1)}`;
}

/** Value steps of the knob's arrow keys: [normal, with Shift]. */
export const knobKeySteps = [0.05, 0.01] as const;

/** Pixels of vertical travel that span a knob's range: [normal, with Shift]. */
export const knobDragSpans = [150, 600] as const;

/** Wheel delta that spans a knob's range: [normal, with Shift]. */
export const knobWheelSpans = [500, 2000] as const;

/** How a knob was turned: dragged from press to release, stepped by the wheel or a key, or reset by a double-click. */
export type KnobMotion = "drag" | "step" | "reset";

/** A value rounded to the nearest of a knob's `steps` equal steps, any value without steps: knobSnap(0.6, 4) is 0.5. */
export function knobSnap(value: number, steps?: number): number {
  return steps === undefined ? value : Math.round(value * steps) / steps;
}

/**
 * The value after a key press, or null for keys the knob leaves alone. A stepped knob
 * moves at least one of its steps and lands on one: knobKeyValue(0.5, "ArrowUp", false, 4)
 * is 0.75, knobKeyValue(0.55, "ArrowUp", false, 100) is 0.6.
 */
export function knobKeyValue(
  value: number,
  key: string,
  shift: boolean,
  steps?: number,
): number | null {
  const least = steps === undefined ? 0 : 1 / steps;
  const step = Math.max(knobKeySteps[shift ? 1 : 0], least);
  let next: number;
  if (key === "ArrowUp" || key === "ArrowRight") next = value + step;
  else if (key === "ArrowDown" || key === "ArrowLeft") next = value - step;
  else return null;
  return knobSnap(clamp01(next), steps);
}

/** The value while dragging: moving up raises it, 150 px (600 with Shift) span the whole range. */
export function knobDragValue(
  startValue: number,
  startY: number,
  y: number,
  shift: boolean,
): number {
  return clamp01(startValue + (startY - y) / knobDragSpans[shift ? 1 : 0]);
}

/**
 * The wheel's delta that turns a knob: the vertical one, except with Shift held and no
 * vertical movement, where the horizontal one counts. macOS turns a Shift+wheel into
 * horizontal scrolling, so the fine adjustment would otherwise do nothing there.
 */
export function knobWheelDelta(
  deltaX: number,
  deltaY: number,
  shift: boolean,
): number {
  return shift && deltaY === 0 ? deltaX : deltaY;
}

/** The value after a wheel turn: scrolling up (negative delta) raises it. */
export function knobWheelValue(
  value: number,
  deltaY: number,
  shift: boolean,
): number {
  return clamp01(value - deltaY / knobWheelSpans[shift ? 1 : 0]);
}

/** A wheel turn in progress: the value it last gave and where the wheel has brought it unsnapped. */
export interface WheelTurn {
  from: number;
  raw: number;
}

/**
 * The wheel turn after one more wheel event on a knob showing `value`. A stepped knob
 * gathers small deltas, a trackpad's say, until they reach the next step; a value changed
 * elsewhere starts the turn again from it. Its `from` is the value the knob should show.
 */
export function knobWheelTurn(
  turn: WheelTurn,
  value: number,
  delta: number,
  shift: boolean,
  steps?: number,
): WheelTurn {
  const start = turn.from === value ? turn.raw : value;
  const raw = knobWheelValue(start, delta, shift);
  return { from: knobSnap(raw, steps), raw };
}
