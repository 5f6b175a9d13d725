import { describe, expect, it } from "vitest";
import {
  barAfter,
  defaultGrid,
  editStep,
  floorToGrid,
  gridBeats,
  gridIds,
  roundToGrid,
} from "./grid";

describe("grid", () => {
  it("offers the six grids in menu order, 1/16 first chosen", () => {
    expect(gridIds).toEqual(["1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T"]);
    expect(defaultGrid).toBe("1/16");
  });

  it.each([
    ["1/4", false, 1],
    ["1/8", false, 0.5],
    ["1/16", false, 0.25],
    ["1/32", false, 0.125],
    ["1/8T", false, 1 / 3],
    ["1/16T", false, 1 / 6],
    ["1/4", true, 0.03125],
    ["1/16T", true, 0.03125],
  ] as const)("a %s grid, free %s, steps %s beats", (grid, free, beats) => {
    expect(editStep(grid, free)).toBe(beats);
    if (!free) expect(gridBeats[grid]).toBe(beats);
  });

  it.each([
    [0.3, 0.25, 0.25, 0.25],
    [0.4, 0.25, 0.25, 0.5],
    [0.375, 0.25, 0.25, 0.5],
    [0, 0.25, 0, 0],
    [0.7, 1 / 3, 2 / 3, 2 / 3],
    [0.6, 1 / 3, 1 / 3, 2 / 3],
    // Three thirds summed fall a hair short of 1 and still count as on the line.
    [1 / 3 + 1 / 3 + 1 / 3, 1 / 3, 1, 1],
    [0.1, 1 / 6, 0, 1 / 6],
    [0.05, 1 / 32, 1 / 32, 1 / 16],
  ])("%s on a %s grid: cell %s, nearest %s", (beat, step, floor, round) => {
    expect(floorToGrid(beat, step)).toBeCloseTo(floor, 12);
    expect(roundToGrid(beat, step)).toBeCloseTo(round, 12);
  });

  it.each([
    [0, 0],
    [0.25, 4],
    [4, 4],
    [5, 8],
    [15.75, 16],
  ])("the bar after beat %s starts at %s", (beat, bar) => {
    expect(barAfter(beat)).toBe(bar);
  });
});
