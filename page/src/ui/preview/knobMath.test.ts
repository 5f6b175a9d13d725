import { describe, expect, it } from "vitest";
import {
  filterCutoff,
  filterQ,
  formatCutoff,
  formatPercent,
  knobAngle,
  knobArc,
  knobDragValue,
  knobKeyValue,
  knobSnap,
  knobWheelDelta,
  knobWheelTurn,
  knobWheelValue,
  reverbAmount,
} from "./knobMath";

describe("filterCutoff", () => {
  it("runs exponentially from 120 Hz to 20 kHz", () => {
    expect(filterCutoff(0)).toBe(120);
    expect(filterCutoff(0.5)).toBeCloseTo(1549.19, 2);
    expect(filterCutoff(1)).toBeCloseTo(20000, 9);
  });
});

describe("filterQ", () => {
  it("runs from 0.7 to 16.7", () => {
    expect(filterQ(0)).toBe(0.7);
    expect(filterQ(1)).toBeCloseTo(16.7, 12);
  });
});

describe("reverbAmount", () => {
  it.each([
    [0, 0],
    [0.25, 0.5],
    [0.5, 1],
    [0.75, 2.5],
    [1, 4],
  ])("%s gives %s", (x, amount) => {
    expect(reverbAmount(x)).toBe(amount);
  });
});

describe("formatCutoff", () => {
  it.each([
    [0, "120 Hz"],
    [0.25, "431 Hz"],
    [0.5, "1.5 kHz"],
    [0.9, "12.0 kHz"],
    [0.998, "19.8 kHz"],
    [0.999, "open"],
    [1, "open"],
  ])("%s reads %j", (x, text) => {
    expect(formatCutoff(x)).toBe(text);
  });
});

describe("formatPercent", () => {
  it("rounds to a whole percentage", () => {
    expect(formatPercent(0)).toBe("0%");
    expect(formatPercent(0.8)).toBe("80%");
    expect(formatPercent(0.555)).toBe("56%");
  });
});

describe("knobArc", () => {
  it("draws the full track from lower left to lower right", () => {
    expect(knobArc(-135, 135, 14)).toBe(
      "M 8.10 27.90 A 14 14 0 1 1 27.90 27.90",
    );
  });

  it("draws the value arc to the pointer angle", () => {
    expect(knobArc(-135, knobAngle(0.5), 14)).toBe(
      "M 8.10 27.90 A 14 14 0 0 1 18.00 4.00",
    );
    expect(knobArc(-135, knobAngle(1), 14)).toBe(knobArc(-135, 135, 14));
  });

  it("takes the large arc only beyond 180°", () => {
    expect(knobArc(-135, 45, 14)).toContain(" 0 0 1 ");
    expect(knobArc(-135, 45.5, 14)).toContain(" 0 1 1 ");
  });

  it("is empty under half a degree", () => {
    expect(knobArc(-135, knobAngle(0), 14)).toBe("");
    expect(knobArc(-135, -134.6, 14)).toBe("");
    expect(knobArc(-135, -134.5, 14)).not.toBe("");
  });
});

describe("knobAngle", () => {
  it("sweeps 270° clockwise from -135°", () => {
    expect(knobAngle(0)).toBe(-135);
    expect(knobAngle(0.5)).toBe(0);
    expect(knobAngle(1)).toBe(135);
  });
});

describe("knob input", () => {
  it("steps by 0.05 on arrow keys, 0.01 with Shift, clamped, and ignores other keys", () => {
    expect(knobKeyValue(0.5, "ArrowUp", false)).toBeCloseTo(0.55, 12);
    expect(knobKeyValue(0.5, "ArrowRight", true)).toBeCloseTo(0.51, 12);
    expect(knobKeyValue(0.5, "ArrowDown", false)).toBeCloseTo(0.45, 12);
    expect(knobKeyValue(0.5, "ArrowLeft", true)).toBeCloseTo(0.49, 12);
    expect(knobKeyValue(0.98, "ArrowUp", false)).toBe(1);
    expect(knobKeyValue(0.02, "ArrowDown", false)).toBe(0);
    expect(knobKeyValue(0.5, "Enter", false)).toBeNull();
  });

  it("spans the range over 150 px of upward drag, 600 px with Shift", () => {
    expect(knobDragValue(0, 200, 50, false)).toBe(1);
    expect(knobDragValue(0.5, 200, 215, false)).toBeCloseTo(0.4, 12);
    expect(knobDragValue(0.5, 200, 140, true)).toBeCloseTo(0.6, 12);
    expect(knobDragValue(0.5, 200, 0, false)).toBe(1);
    expect(knobDragValue(0.5, 0, 400, false)).toBe(0);
  });

  it("turns down with a positive wheel delta: 500 per range, 2000 with Shift", () => {
    expect(knobWheelValue(0.5, 100, false)).toBeCloseTo(0.3, 12);
    expect(knobWheelValue(0.5, -100, true)).toBeCloseTo(0.55, 12);
    expect(knobWheelValue(0.9, -500, false)).toBe(1);
  });

  it.each<[number, number, boolean, number]>([
    [0, 100, false, 100],
    [30, 100, false, 100],
    [30, 0, false, 0],
    [30, 100, true, 100],
    [30, 0, true, 30],
    [-30, 0, true, -30],
  ])(
    "turns with deltaX %s, deltaY %s, Shift %s by %s (macOS scrolls sideways with Shift)",
    (deltaX, deltaY, shift, delta) => {
      expect(knobWheelDelta(deltaX, deltaY, shift)).toBe(delta);
    },
  );
});

describe("knobSnap", () => {
  it.each([
    [0.6, 4, 0.5],
    [0.63, 4, 0.75],
    [0, 4, 0],
    [1, 4, 1],
    [0.4567, undefined, 0.4567],
  ])("%s on %s steps is %s", (value, steps, snapped) => {
    expect(knobSnap(value, steps)).toBe(snapped);
  });
});

describe("knobKeyValue on a stepped knob", () => {
  it.each([
    [0.5, "ArrowUp", false, 4, 0.75],
    [0.5, "ArrowLeft", true, 4, 0.25],
    [1, "ArrowRight", false, 4, 1],
    [0, "ArrowDown", false, 4, 0],
    // Hundredths: the usual 5 % and 1 % steps, landing on whole hundredths.
    [0.55, "ArrowUp", false, 100, 0.6],
    [0.55, "ArrowUp", true, 100, 0.56],
    [0.98, "ArrowUp", false, 100, 1],
    [0.03, "ArrowDown", false, 100, 0],
  ])(
    "%s with %s (Shift %s) on %s steps gives %s",
    (value, key, shift, steps, next) => {
      expect(knobKeyValue(value, key, shift, steps)).toBe(next);
    },
  );
});

describe("knobWheelTurn", () => {
  it("gathers a stepped knob's small deltas until they pass half a step", () => {
    let turn = { from: 0.5, raw: 0.5 };
    turn = knobWheelTurn(turn, 0.5, -40, false, 4);
    expect(turn).toEqual({ from: 0.5, raw: 0.58 });
    turn = knobWheelTurn(turn, 0.5, -40, false, 4);
    expect(turn.from).toBe(0.75);
    expect(turn.raw).toBeCloseTo(0.66, 9);
  });

  it("starts again from a value changed elsewhere", () => {
    const turn = knobWheelTurn({ from: 0.75, raw: 0.7 }, 0.25, -40, false, 4);
    expect(turn).toEqual({ from: 0.25, raw: 0.33 });
  });

  it("gives an unstepped knob the wheel's value, as knobWheelValue does", () => {
    const turn = knobWheelTurn({ from: 0.5, raw: 0.5 }, 0.5, 100, false);
    expect(turn.from).toBeCloseTo(0.3, 9);
    expect(turn.raw).toBe(turn.from);
  });
});
