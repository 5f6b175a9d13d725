import type { Random } from "../music/random";

// Tests and benchmarks draw from the same seeded source as the page's own seeds.
export { mulberry32 } from "../music/seed";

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
