import { describe, expect, it } from "vitest";
import {
  majorProgressions,
  minorProgressions,
  progressionsFor,
} from "./progressions";

describe("progressionsFor", () => {
  it.each([
    ["major", majorProgressions],
    ["minor", minorProgressions],
    ["harm", minorProgressions],
    ["phryg", minorProgressions],
  ] as const)("gives %s its table", (scale, table) => {
    expect(progressionsFor({ scale })).toBe(table);
  });

  it("keeps every chord degree within the scale's seven", () => {
    const degrees = [...majorProgressions, ...minorProgressions].flat();
    expect(Math.min(...degrees)).toBe(0);
    expect(Math.max(...degrees)).toBe(6);
  });
});
