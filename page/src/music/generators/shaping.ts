import type { Note } from "../notes";
import { above, below, defaultShape, type Shape } from "../shape";
import type { GeneratorRequest } from "./common";

/** The request's shape, or the default one that gives a generator's original notes. */
export function shapeOf(request: GeneratorRequest): Shape {
  return request.shape ?? defaultShape;
}

/**
 * A value in [0, 1) fixed by the request's seed and a note's place (bar, step, purpose):
 * the Shape controls' own choices, such as which steps a lower density leaves out, come
 * from here rather than from the generator's random stream, so turning a control never
 * shifts the draws that make the pattern's idea. Integer hashing, the same everywhere.
 */
export function texture(
  request: GeneratorRequest,
  purpose: number,
  bar = 0,
  step = 0,
): number {
  let h = (request.seed ?? 0) ^ 0x2545f491;
  h = mix(h, purpose);
  h = mix(h, bar);
  h = mix(h, step);
  h = Math.imul(h ^ (h >>> 13), 0x85ebca6b);
  h ^= h >>> 16;
  return (h >>> 0) / 4294967296;
}

function mix(h: number, n: number): number {
  const mixed = Math.imul(h ^ (n | 0), 0x9e3779b1);
  return mixed ^ (mixed >>> 15);
}

/**
 * Whether a Shape choice at a note's place happens, with the given probability: true
 * when texture falls below it. A probability of 0 (a control at its default, where most
 * choices have none) answers at once without hashing, so the default shape costs little.
 */
export function textureChance(
  request: GeneratorRequest,
  probability: number,
  purpose: number,
  bar = 0,
  step = 0,
): boolean {
  return probability > 0 && texture(request, purpose, bar, step) < probability;
}

/**
 * A note length under the Gate control: at the default exactly `length`; down to 35 % of
 * it at 0 (staccato); up to all of `room`, the time until the next note starts, at 1
 * (legato). A note already filling its room stays as it is above the default.
 */
export function gated(length: number, gate: number, room: number): number {
  if (gate < 0.5) return length * (1 - 0.65 * below(gate));
  if (room <= length) return length;
  return length + (room - length) * above(gate);
}

/**
 * A velocity under the Accent control: its distance from the part's plain level
 * `reference` shrinks to nothing at 0 and grows to 2.5 times at 1, and above the default
 * a `strong` note (an accent of the part's own rhythm) rises up to 16 more. Exactly
 * `velocity` at the default; always a whole 1..127.
 */
export function accentVelocity(
  velocity: number,
  reference: number,
  strong: boolean,
  accent: number,
): number {
  if (accent === 0.5) return velocity;
  const factor = accent < 0.5 ? 2 * accent : 1 + 1.5 * above(accent);
  const boost = strong ? 16 * above(accent) : 0;
  const shaped = Math.round(
    reference + (velocity - reference) * factor + boost,
  );
  return Math.min(127, Math.max(1, shaped));
}

/**
 * The notes moved by whole octaves, each pitch folded back by octaves into 0..127, so a
 * bass a register up is the same bass an octave higher and never falls off the keyboard.
 */
export function octaveShifted(notes: readonly Note[], octaves: number): Note[] {
  if (octaves === 0) return [...notes];
  return notes.map((note) => {
    let p = note.p + 12 * octaves;
    while (p > 127) p -= 12;
    while (p < 0) p += 12;
    return { ...note, p };
  });
}

/**
 * The onsets of a one-bar rhythm (sixteenths 0..15, ascending) under Density: below the
 * default each onset but the first is left out with a chance up to `thin`; above it each
 * free sixteenth is added with a chance up to `fill`. Texture decides, so the same seed
 * keeps the same onsets as the control moves: a denser rhythm holds every onset of a
 * sparser one. `salt` keeps the choices of two rhythms in one pattern apart.
 */
export function densityRhythm(
  request: GeneratorRequest,
  rhythm: readonly number[],
  salt: number,
  thin: number,
  fill: number,
): number[] {
  const { density } = shapeOf(request);
  const keep = (n: number, k: number) =>
    k === 0 || !textureChance(request, thin * below(density), salt, n, 1);
  const add = (n: number) =>
    textureChance(request, fill * above(density), salt, n, 2);
  return Array.from({ length: 16 }, (_, n) => n).filter((n) => {
    const k = rhythm.indexOf(n);
    return k >= 0 ? keep(n, k) : add(n);
  });
}

/**
 * Onsets (sixteenths of a bar) under Complexity: below the default an onset off the
 * eighth-note lines moves back onto the line before it, above it an onset on a line (not
 * the bar's first) moves a sixteenth later, off it; only into a free sixteenth. The
 * result is in onset order.
 */
export function syncopated<T extends { n: number }>(
  request: GeneratorRequest,
  steps: readonly T[],
  salt: number,
): T[] {
  const { complexity } = shapeOf(request);
  const taken = new Set(steps.map((step) => step.n));
  const moved = steps.map((step) => {
    const off = step.n % 2 === 1;
    let target = step.n;
    if (off && textureChance(request, below(complexity), salt, step.n))
      target = step.n - 1;
    const late = 0.5 * above(complexity);
    if (!off && step.n > 0 && textureChance(request, late, salt, step.n))
      target = step.n + 1;
    if (target === step.n || taken.has(target)) return step;
    taken.delete(step.n);
    taken.add(target);
    return { ...step, n: target };
  });
  return moved.sort((a, b) => a.n - b.n);
}
