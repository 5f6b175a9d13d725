import { pick, type Random } from "./random";
import type { ScaleId } from "./scales";

/** A four-chord progression as scale degrees; bar b plays chord b mod 4. */
export type Progression = readonly [number, number, number, number];

/** Progressions for the minor-family scales (minor, harmonic minor, phrygian). */
export const minorProgressions: readonly Progression[] = [
  [0, 5, 2, 6],
  [0, 3, 5, 4],
  [0, 5, 3, 4],
  [0, 6, 5, 6],
];

/** Progressions for the major scale. */
export const majorProgressions: readonly Progression[] = [
  [0, 4, 5, 3],
  [0, 5, 3, 4],
  [5, 3, 0, 4],
];

/** The progression table that suits a key: progressionsFor({ scale: "major" }) is majorProgressions. */
export function progressionsFor(request: {
  scale: ScaleId;
}): readonly Progression[] {
  return request.scale === "major" ? majorProgressions : minorProgressions;
}

/**
 * A progression from the key's table, drawing exactly once. Every generator that
 * follows chords draws its own this way first when the request brings none.
 */
export function drawProgression(
  request: { scale: ScaleId },
  random: Random = Math.random,
): Progression {
  return pick(random, progressionsFor(request));
}
