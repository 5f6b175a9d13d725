import { wrap } from "./notes";

/** Scale ids in menu order. */
export const scaleIds = ["minor", "harm", "phryg", "major"] as const;

/** One of the four scale ids. */
export type ScaleId = (typeof scaleIds)[number];

/** Menu labels of the scales. */
export const scaleLabels: Readonly<Record<ScaleId, string>> = {
  minor: "Minor",
  harm: "Harmonic minor",
  phryg: "Phrygian (dark)",
  major: "Major",
};

/** Semitones above the root of each scale's seven degrees. */
export const scaleSteps: Readonly<Record<ScaleId, readonly number[]>> = {
  minor: [0, 2, 3, 5, 7, 8, 10],
  harm: [0, 2, 3, 5, 7, 8, 11],
  phryg: [0, 1, 3, 5, 7, 8, 10],
  major: [0, 2, 4, 5, 7, 9, 11],
};

/** Anything that names a key: a generation request or a pattern record both qualify. */
export interface KeyRecord {
  root: number;
  scale: ScaleId;
}

/** Whether a value is one of the four scale ids: isScaleId("harm") is true. */
export function isScaleId(value: unknown): value is ScaleId {
  return (scaleIds as readonly unknown[]).includes(value);
}

// A stored pattern's scale is not validated on load, so an unknown id reads as
// minor here instead of breaking every drawing and export of that pattern.
function stepsOf(key: KeyRecord): readonly number[] {
  return isScaleId(key.scale) ? scaleSteps[key.scale] : scaleSteps.minor;
}

/** Whether a pitch belongs to the key: inScale({ root: 9, scale: "minor" }, 67) is true. */
export function inScale(key: KeyRecord, pitch: number): boolean {
  return stepsOf(key).includes(wrap(pitch - key.root, 12));
}

/** Pitch of a scale degree above a base; degrees below 0 or above 6 move by octaves: A minor, base 60, degree -1 gives 67. */
export function degreeToPitch(
  key: KeyRecord,
  degree: number,
  base: number,
): number {
  return (
    base +
    key.root +
    stepsOf(key)[wrap(degree, 7)] +
    12 * Math.floor(degree / 7)
  );
}

/** Nearest pitch of the key, the lower one on a tie: in C major 61 gives 60. */
export function snapToScale(key: KeyRecord, pitch: number): number {
  for (let distance = 0; distance <= 6; distance++) {
    if (inScale(key, pitch - distance)) return pitch - distance;
    if (inScale(key, pitch + distance)) return pitch + distance;
  }
  return pitch;
}
