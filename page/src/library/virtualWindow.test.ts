import { describe, expect, it } from "vitest";
import { virtualWindow } from "./virtualWindow";

describe("virtualWindow", () => {
  it.each([
    // count, row, viewport, scrollTop, spare → first, end, offset, height
    ["the top of a long list", 10_000, 40, 400, 0, 2, [0, 12, 0, 400_000]],
    ["a row scrolled half out", 10_000, 40, 400, 20, 0, [0, 11, 0, 400_000]],
    ["the middle", 10_000, 40, 400, 200_000, 2, [4998, 5012, 199_920, 400_000]],
    [
      "the very end",
      10_000,
      40,
      400,
      399_600,
      2,
      [9988, 10_000, 399_520, 400_000],
    ],
    [
      "a scroll past the end",
      10_000,
      40,
      400,
      1e9,
      0,
      [9990, 10_000, 399_600, 400_000],
    ],
    ["a scroll above the top", 100, 40, 400, -50, 1, [0, 11, 0, 4000]],
    ["a list shorter than the viewport", 3, 40, 400, 0, 2, [0, 3, 0, 120]],
    ["no rows", 0, 40, 400, 0, 2, [0, 0, 0, 0]],
    ["a viewport not laid out yet", 50, 40, 0, 0, 2, [0, 2, 0, 2000]],
  ] as const)(
    "draws the rows of %s",
    (
      _,
      count,
      row,
      viewport,
      scrollTop,
      spare,
      [first, end, offset, height],
    ) => {
      expect(virtualWindow(count, row, viewport, scrollTop, spare)).toEqual({
        first,
        end,
        offset,
        height,
      });
    },
  );

  it("draws every row that shows, wherever the list is scrolled", () => {
    const row = 36;
    const viewport = 333;
    for (let scrollTop = 0; scrollTop < 36 * 500; scrollTop += 7) {
      const { first, end, offset } = virtualWindow(
        500,
        row,
        viewport,
        scrollTop,
        0,
      );
      expect(offset).toBe(first * row);
      expect(first * row).toBeLessThanOrEqual(scrollTop);
      expect(Math.min(500 * row, scrollTop + viewport)).toBeLessThanOrEqual(
        end * row,
      );
    }
  });
});
