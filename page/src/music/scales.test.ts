import { describe, expect, it } from "vitest";
import {
  degreeToPitch,
  inScale,
  scaleIds,
  snapToScale,
  type ScaleId,
} from "./scales";

const aMinor = { root: 9, scale: "minor" as const };

describe("degreeToPitch", () => {
  it.each([
    [0, 69],
    [7, 81],
    [-1, 67],
    [-7, 57],
    [-8, 55],
    [2, 72],
    [14, 93],
  ])("A minor at base 60, degree %d gives %d", (degree, pitch) => {
    expect(degreeToPitch(aMinor, degree, 60)).toBe(pitch);
  });

  it.each([
    ["minor", [0, 2, 3, 5, 7, 8, 10]],
    ["harm", [0, 2, 3, 5, 7, 8, 11]],
    ["phryg", [0, 1, 3, 5, 7, 8, 10]],
    ["major", [0, 2, 4, 5, 7, 9, 11]],
  ] as const)("walks the %s scale from C", (scale, steps) => {
    const key = { root: 0, scale };
    expect([0, 1, 2, 3, 4, 5, 6].map((d) => degreeToPitch(key, d, 60))).toEqual(
      steps.map((s) => 60 + s),
    );
  });
});

describe("snapToScale", () => {
  it.each([
    ["harm", 0, 9, 8],
    ["harm", 0, 10, 11],
    ["major", 0, 61, 60],
    ["major", 0, 60, 60],
    ["minor", 9, 68, 67],
    ["minor", 9, 70, 69],
    ["phryg", 2, 4, 3],
  ] as const)(
    "in %s with root %d turns %d into %d",
    (scale, root, pitch, expected) => {
      expect(snapToScale({ root, scale }, pitch)).toBe(expected);
    },
  );

  it("returns a pitch of the key for every pitch, never more than a tone away", () => {
    for (const scale of scaleIds) {
      for (let root = 0; root < 12; root++) {
        const key = { root, scale: scale as ScaleId };
        for (let pitch = 0; pitch < 128; pitch++) {
          const snapped = snapToScale(key, pitch);
          expect(inScale(key, snapped)).toBe(true);
          expect(Math.abs(snapped - pitch)).toBeLessThanOrEqual(2);
          if (inScale(key, pitch)) expect(snapped).toBe(pitch);
        }
      }
    }
  });
});

describe("inScale", () => {
  it("treats pitches below 0 by pitch class", () => {
    expect(inScale({ root: 0, scale: "major" }, -1)).toBe(true);
    expect(inScale({ root: 0, scale: "major" }, -2)).toBe(false);
  });

  it("reads an unknown scale id from an unchecked stored pattern as minor", () => {
    const stored = { root: 9, scale: "dorian" } as unknown as typeof aMinor;
    expect(degreeToPitch(stored, 2, 60)).toBe(72);
  });
});
