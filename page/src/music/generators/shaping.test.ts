import { describe, expect, it } from "vitest";
import {
  accentVelocity,
  gated,
  octaveShifted,
  texture,
  textureChance,
} from "./shaping";

describe("gated", () => {
  it.each([
    // length, gate, room → length
    [0.2, 0.5, 0.25, 0.2],
    [0.2, 0, 0.25, 0.07],
    [0.2, 0.25, 0.25, 0.135],
    [0.2, 1, 0.25, 0.25],
    [0.2, 0.75, 0.25, 0.225],
    // A note already filling its room is not stretched past it.
    [3.9, 1, 3.9, 3.9],
    [4, 1, 2, 4],
  ])("gated(%s, gate %s, room %s) is %s", (length, gate, room, expected) => {
    expect(gated(length, gate, room)).toBeCloseTo(expected, 12);
  });
});

describe("accentVelocity", () => {
  it.each([
    // velocity, reference, strong, accent → velocity
    [110, 98, false, 0.5, 110],
    [110, 98, true, 0.5, 110],
    [110, 98, false, 0, 98],
    [110, 98, false, 0.25, 104],
    [110, 98, false, 1, 127],
    [98, 98, true, 0.75, 106],
    [92, 112, false, 1, 62],
    [46, 80, false, 1, 1],
  ])(
    "accentVelocity(%s, ref %s, strong %s, accent %s) is %s",
    (velocity, reference, strong, accent, expected) => {
      expect(accentVelocity(velocity, reference, strong, accent)).toBe(
        expected,
      );
    },
  );
});

describe("textureChance", () => {
  it("never happens at probability 0 and always at 1", () => {
    const request = { root: 0, scale: "minor" as const, bars: 4, seed: 9 };
    for (let bar = 0; bar < 200; bar++) {
      expect(textureChance(request, 0, 1, bar)).toBe(false);
      expect(textureChance(request, 1, 1, bar)).toBe(true);
    }
  });
});

describe("octaveShifted", () => {
  it("moves by whole octaves and folds what falls off the keyboard back by octaves", () => {
    const notes = [
      { p: 60, s: 0, d: 1, v: 100 },
      { p: 120, s: 1, d: 1, v: 100 },
      { p: 5, s: 2, d: 1, v: 100 },
    ];
    expect(octaveShifted(notes, 1).map((n) => n.p)).toEqual([72, 120, 17]);
    expect(octaveShifted(notes, -2).map((n) => n.p)).toEqual([36, 96, 5]);
    expect(octaveShifted(notes, 0)).toEqual(notes);
  });
});

describe("texture", () => {
  it("is fixed by seed and place, and differs between seeds and places", () => {
    const at = (seed: number, purpose: number, bar: number) =>
      texture({ root: 0, scale: "minor", bars: 4, seed }, purpose, bar);
    expect(at(7, 1, 2)).toBe(at(7, 1, 2));
    expect(at(7, 1, 2)).not.toBe(at(8, 1, 2));
    expect(at(7, 1, 2)).not.toBe(at(7, 2, 1));
    const values = Array.from({ length: 4000 }, (_, i) => at(3, 1, i));
    expect(Math.min(...values)).toBeGreaterThanOrEqual(0);
    expect(Math.max(...values)).toBeLessThan(1);
    // Roughly uniform: each quarter holds about a quarter of the values.
    for (let q = 0; q < 4; q++) {
      const share =
        values.filter((v) => v >= q / 4 && v < (q + 1) / 4).length / 4000;
      expect(share).toBeGreaterThan(0.22);
      expect(share).toBeLessThan(0.28);
    }
  });
});
