import type { Random } from "./random";

// Seeds make built-in patterns reproducible: the same seed, part, key, scale, length
// and keep source give the same notes on every machine. Everything here is integer
// arithmetic on 32 bits, exact in every JavaScript engine.

/** The largest seed: a seed is a whole number from 0 to 2^32 − 1. */
export const maxSeed = 0xffffffff;

/** Whether a value is a seed: isSeed(4294967295) is true; isSeed(-1), isSeed(1.5) and isSeed("7") are false. */
export function isSeed(value: unknown): value is number {
  return (
    Number.isInteger(value) &&
    (value as number) >= 0 &&
    (value as number) <= maxSeed
  );
}

/**
 * The random source of a seed: mulberry32, a 32-bit generator of one word of state.
 * Each draw adds 0x6D2B79F5 to the state (mod 2^32), then, with t the new state,
 * t = imul(t ^ t >>> 15, t | 1); t ^= t + imul(t ^ t >>> 7, t | 61); and returns
 * (t ^ t >>> 14) >>> 0 divided by 2^32, a number in [0, 1) with 32 bits of resolution.
 * mulberry32(0)() is 0.26642920868471265.
 */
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

/** A seed drawn from a source, one draw scaled to 0..2^32 − 1: newSeed(() => 0.5) is 2147483648. */
export function newSeed(random: Random = Math.random): number {
  return Math.min(maxSeed, Math.floor(random() * 4294967296));
}

/**
 * A seed made from another and a number: the first draw of mulberry32 seeded with
 * seed + n × 0x9E3779B9 (mod 2^32), as a whole number. A variation's seed is
 * deriveSeed(source seed, its version); layer i of a stack action's seed s gets
 * deriveSeed(s, i + 1).
 */
export function deriveSeed(seed: number, n: number): number {
  return newSeed(mulberry32((seed + Math.imul(n, 0x9e3779b9)) >>> 0));
}
