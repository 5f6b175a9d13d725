import { describe, expect, it } from "vitest";
import {
  above,
  along,
  below,
  defaultShape,
  isDefaultShape,
  readShape,
} from "./shape";

describe("readShape", () => {
  it.each([
    ["nothing stored", undefined, {}],
    ["a text", "dense", {}],
    ["a list", [1, 1, 1, 1, 1], {}],
    ["null", null, {}],
    [
      "a full shape",
      { density: 0.9, complexity: 0, register: -2, gate: 1, accent: 0.25 },
      { density: 0.9, complexity: 0, register: -2, gate: 1, accent: 0.25 },
    ],
    [
      "amounts out of range",
      { density: 1.5, complexity: -0.1, gate: NaN, accent: Infinity },
      {},
    ],
    ["amounts as texts", { density: "0.9", accent: true }, {}],
    ["a register out of range", { register: 3 }, {}],
    ["a register between octaves", { register: 0.5 }, {}],
    ["a register as a text", { register: "1" }, {}],
    ["one good member among bad", { density: 2, gate: 0.8 }, { gate: 0.8 }],
  ])("reads %s member by member", (_, stored, good) => {
    expect(readShape(stored)).toEqual({ ...defaultShape, ...good });
  });

  it("drops members it does not know", () => {
    expect(readShape({ swing: 1, density: 0.2 })).toEqual({
      ...defaultShape,
      density: 0.2,
    });
  });
});

describe("isDefaultShape", () => {
  it("holds only with every control at its default", () => {
    expect(isDefaultShape({ ...defaultShape })).toBe(true);
    expect(isDefaultShape({ ...defaultShape, register: 1 })).toBe(false);
    expect(isDefaultShape({ ...defaultShape, accent: 0.51 })).toBe(false);
  });
});

describe("a control's travel", () => {
  it.each([
    [0, 0.2, 0.62, 0.95, 0.2],
    [0.25, 0, 0.4, 0.9, 0.2],
    [0.5, 0.2, 0.62, 0.95, 0.62],
    [0.75, 0, 0.6, 1, 0.8],
    [1, 0.2, 0.62, 0.95, 0.95],
  ])("along(%s, %s, %s, %s) is %s", (amount, a, b, c, expected) => {
    expect(along(amount, a, b, c)).toBeCloseTo(expected, 12);
  });

  it("gives exactly the default's value at 0.5, as the original draws need", () => {
    expect(along(0.5, 0.2, 0.62, 0.95)).toBe(0.62);
    expect(along(0.5, 0, 0.18, 0.6)).toBe(0.18);
  });

  it.each([
    [0, 1, 0],
    [0.25, 0.5, 0],
    [0.5, 0, 0],
    [0.75, 0, 0.5],
    [1, 0, 1],
  ])("below(%s) is %s and above(%s) is %s", (amount, down, up) => {
    expect(below(amount)).toBe(down);
    expect(above(amount)).toBe(up);
  });
});
