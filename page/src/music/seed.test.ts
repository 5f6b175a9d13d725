import { describe, expect, it } from "vitest";
import { deriveSeed, isSeed, maxSeed, mulberry32, newSeed } from "./seed";

describe("mulberry32", () => {
  it("draws the algorithm's published words, scaled to [0, 1)", () => {
    const random = mulberry32(0);
    const words = [random(), random(), random()].map((x) => x * 2 ** 32);
    expect(words).toEqual([1144304738, 1416247, 958946056]);
  });

  it("gives each seed its own stream, the same every time", () => {
    const draws = (seed: number) => {
      const random = mulberry32(seed);
      return Array.from({ length: 8 }, () => random());
    };
    expect(draws(maxSeed)).toEqual(draws(maxSeed));
    expect(draws(1)).not.toEqual(draws(2));
    for (const x of draws(maxSeed)) expect(x >= 0 && x < 1).toBe(true);
  });
});

describe("seeds", () => {
  it.each([
    [0, true],
    [maxSeed, true],
    [1234567890, true],
    [maxSeed + 1, false],
    [-1, false],
    [1.5, false],
    [NaN, false],
    ["7", false],
    [null, false],
  ])("isSeed(%s) is %s", (value, expected) => {
    expect(isSeed(value)).toBe(expected);
  });

  it.each([
    [0, 0],
    [0.5, 2147483648],
    [1 - 2 ** -53, maxSeed],
  ])("newSeed scales the draw %d to %d", (draw, seed) => {
    expect(newSeed(() => draw)).toBe(seed);
  });

  it.each([
    [0, 0, 1144304738],
    [0, 2, 1933532237],
    [1234567890, 2, 364889060],
    [maxSeed, 3, 1507725592],
  ])("deriveSeed(%d, %d) is %d", (seed, n, derived) => {
    expect(deriveSeed(seed, n)).toBe(derived);
  });
});
