import { describe, expect, it } from "vitest";
import { noteName, noteNames, sameNotes, wrap } from "./notes";

describe("wrap", () => {
  it.each([
    [0, 12, 0],
    [13, 12, 1],
    [-1, 12, 11],
    [-12, 12, 0],
    [-8, 7, 6],
  ])("wrap(%d, %d) is %d", (a, m, expected) => {
    expect(wrap(a, m)).toBe(expected);
  });
});

describe("noteName", () => {
  it.each([
    [60, "C4"],
    [69, "A4"],
    [0, "C-1"],
    [-1, "B-2"],
    [61, "C#4"],
    [127, "G9"],
    [19, "G0"],
  ])("names pitch %d %s", (pitch, name) => {
    expect(noteName(pitch)).toBe(name);
  });

  it("spells every pitch class with sharps only", () => {
    expect(noteNames.join(" ")).toBe("C C# D D# E F F# G G# A A# B");
  });
});

describe("sameNotes", () => {
  const note = { p: 60, s: 0, d: 1, v: 100 };
  it.each([
    [[], [], true],
    [[note], [{ ...note }], true],
    [[note], [], false],
    [[note], [{ ...note, p: 61 }], false],
    [[note], [{ ...note, s: 0.25 }], false],
    [[note], [{ ...note, d: 0.5 }], false],
    [[note], [{ ...note, v: 99 }], false],
    [[note, { ...note, s: 1 }], [{ ...note, s: 1 }, note], false],
  ])("%j and %j: %s", (a, b, same) => {
    expect(sameNotes(a, b)).toBe(same);
  });
});
