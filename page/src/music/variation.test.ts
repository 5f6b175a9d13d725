import { describe, expect, it } from "vitest";
import type { Note } from "./notes";
import {
  applyKeepMode,
  groupByOnset,
  isKeepMode,
  keepFirstHalf,
  mutate,
  transferPitches,
} from "./variation";
import { constant, index, mulberry32, scripted } from "../test/random";

const aMinor = { root: 9, scale: "minor" as const };
const n = (p: number, s: number, d = 0.5, v = 100): Note => ({ p, s, d, v });
const moves = [-2, -1, 1, 2, 3];

describe("mutate", () => {
  it("returns equal copies when no draw falls below its threshold", () => {
    const notes = [n(69, 0), n(72, 1, 1, 50)];
    const result = mutate(aMinor, notes, constant(0.99));
    expect(result).toEqual(notes);
    expect(result[0]).not.toBe(notes[0]);
  });

  it("drops every note when every draw is 0", () => {
    expect(mutate(aMinor, [n(69, 0), n(72, 1)], constant(0))).toEqual([]);
  });

  it("moves by semitones, then snaps into the key; lowers velocity to at least 60", () => {
    // prettier-ignore
    const source = scripted(
      0.1, index(moves.indexOf(-1), 5), 0.9, // 69 - 1 = 68 snaps down to 67
      0.1, index(moves.indexOf(-2), 5), 0.05, // 72 - 2 = 70 snaps to 69; velocity 50 becomes 60
      0.1, index(moves.indexOf(1), 5), 0.9, // 69 + 1 = 70 snaps back to 69
      0.5, 0.5, 0.05, // the last note is dropped: only draws above 0.05 keep
    );
    const result = mutate(
      aMinor,
      [n(69, 0), n(72, 1, 1, 50), n(69, 2)],
      source,
    );
    expect(result).toEqual([n(67, 0), n(69, 1, 1, 60)]);
    expect(source.remaining()).toBe(0);
  });

  it("keeps starts, durations and extra members", () => {
    const notes = [{ ...n(60, 0.25, 0.3), tag: "x" }];
    const [note] = mutate({ root: 0, scale: "major" }, notes, constant(0.1));
    expect(note).toMatchObject({ s: 0.25, d: 0.3, tag: "x" });
  });
});

describe("groupByOnset", () => {
  it("joins onsets within a thousandth of a beat and orders each group by pitch", () => {
    const groups = groupByOnset([
      n(64, 1.0004),
      n(62, 2),
      n(67, 1),
      n(60, 1.0005),
      n(55, 1.0004),
    ]);
    expect(groups.map((g) => g.map((x) => [x.p, x.s]))).toEqual([
      [
        [55, 1.0004],
        [64, 1.0004],
        [67, 1],
      ],
      [[60, 1.0005]],
      [[62, 2]],
    ]);
  });

  it("gives no groups for no notes", () => {
    expect(groupByOnset([])).toEqual([]);
  });
});

describe("transferPitches", () => {
  it("applies the pitch chords to the rhythm's onsets in turn, stacking octaves", () => {
    const rhythm = [
      n(40, 0, 1, 90),
      n(41, 0, 1, 91),
      n(42, 0, 1, 92),
      n(50, 1.0004, 0.25, 80),
      n(51, 1.0005, 0.3, 70),
    ];
    const pitches = [n(60, 0), n(64, 0), n(67, 2)];
    expect(transferPitches(rhythm, pitches)).toEqual([
      n(60, 0, 1, 90),
      n(64, 0, 1, 91),
      n(72, 0, 1, 92),
      n(67, 1.0004, 0.25, 80),
      n(60, 1.0005, 0.3, 70),
    ]);
  });

  it("returns copies of the rhythm when there are no pitches", () => {
    const rhythm = [n(62, 1), n(60, 0)];
    const result = transferPitches(rhythm, []);
    expect(result).toEqual(rhythm);
    expect(result[0]).not.toBe(rhythm[0]);
  });
});

describe("keepFirstHalf", () => {
  it("cuts kept notes at the split and takes new notes from it on", () => {
    const kept = [n(60, 0, 1), n(62, 7.5, 1), n(64, 8, 1)];
    const fresh = [n(70, 1, 1), n(71, 7.9, 1), n(72, 8, 1)];
    expect(keepFirstHalf(kept, fresh, 8)).toEqual([
      n(60, 0, 1),
      n(62, 7.5, 0.5),
      n(72, 8, 1),
    ]);
  });
});

describe("applyKeepMode", () => {
  const kept = [n(60, 0), n(64, 1), n(67, 2)];
  const fresh = [n(72, 0.5), n(74, 3)];

  it.each([
    ["none", fresh],
    ["unknown", fresh],
    ["rhythm", [n(72, 0), n(74, 1), n(72, 2)]],
    ["melody", [n(60, 0.5), n(64, 3)]],
    ["firstHalf", [n(60, 0), n(64, 1), n(74, 3)]],
  ])("%s", (mode, expected) => {
    expect(applyKeepMode(mode, kept, fresh, 4)).toEqual(expected);
  });

  it("keeps the old notes for rhythm and gives nothing for melody when nothing new came", () => {
    expect(applyKeepMode("rhythm", kept, [], 16)).toEqual(kept);
    expect(applyKeepMode("melody", kept, [], 16)).toEqual([]);
  });

  it("never changes the lists or notes it is given", () => {
    const random = mulberry32(5);
    const a = Array.from({ length: 20 }, (_, i) =>
      n(50 + Math.floor(random() * 30), i / 2, 0.7),
    );
    const b = Array.from({ length: 13 }, (_, i) =>
      n(50 + Math.floor(random() * 30), i * 0.75, 1.5),
    );
    const before = structuredClone([a, b]);
    for (const mode of ["none", "rhythm", "melody", "firstHalf"])
      applyKeepMode(mode, a, b, 8);
    mutate(aMinor, a, mulberry32(1));
    expect([a, b]).toEqual(before);
  });
});

describe("isKeepMode", () => {
  it.each([
    ["none", true],
    ["firstHalf", true],
    ["firsthalf", false],
    ["", false],
    [null, false],
    [0, false],
  ])("%j is %s", (value, expected) => {
    expect(isKeepMode(value)).toBe(expected);
  });
});
