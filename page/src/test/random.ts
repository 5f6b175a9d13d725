import type { Random } from "../music/random";

/** A small seeded PRNG (mulberry32) so that sweeps over many patterns are repeatable. */
export function mulberry32(seed: number): Random {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A source that returns the given values in order and fails loudly when a test draws more than it scripted. */
export function scripted(
  ...values: number[]
): Random & { remaining(): number } {
  let next = 0;
  const source = () => {
    if (next >= values.length)
      throw new Error(`draw ${next + 1} was not scripted`);
    return values[next++];
  };
  return Object.assign(source, { remaining: () => values.length - next });
}

/** A source that always returns the same value. */
export function constant(value: number): Random {
  return () => value;
}

/** The draw that makes pick(random, list) choose index i. */
export function index(i: number, length: number): number {
  return (i + 0.5) / length;
}
