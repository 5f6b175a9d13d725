import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { cleanNotes, type LooseNote } from "./cleanNotes";
import type { Note } from "./notes";

const n = (p: number, s: number, d: number, v = 100): Note => ({ p, s, d, v });

describe("cleanNotes", () => {
  it.each<[string, LooseNote[], Note[]]>([
    [
      "keeps only the first of two notes of one pitch at one beat",
      [n(60, 1, 1, 90), n(60, 1, 2, 80)],
      [n(60, 1, 1, 90)],
    ],
    [
      "shortens a note that runs into the next of its pitch",
      [n(60, 0, 2), n(60, 1, 1)],
      [n(60, 0, 1), n(60, 1, 1)],
    ],
    ["drops a note at the pattern's end", [n(60, 16, 1)], []],
    ["rounds pitch half up", [n(61.5, 0, 1)], [n(62, 0, 1)]],
    ["clamps velocity 200 to 127", [n(60, 0, 1, 200)], [n(60, 0, 1, 127)]],
    ["raises velocity 0.2 to 1", [n(60, 0, 1, 0.2)], [n(60, 0, 1, 1)]],
    [
      "gives a missing velocity 100",
      [{ p: 60, s: 0, d: 1 }],
      [n(60, 0, 1, 100)],
    ],
    ["cuts a note at the pattern's end", [n(60, 0, 20)], [n(60, 0, 16)]],
    ["drops zero and negative durations", [n(60, 0, 0), n(61, 0, -1)], []],
    ["rounds a pitch just below 0 to 0", [n(-0.4, 0, 1)], [n(0, 0, 1)]],
    ["drops negative starts", [n(60, -0.25, 1)], []],
    [
      "drops pitches outside 0..127",
      [n(-1, 0, 1), n(128, 0, 1), n(127.4, 0, 1)],
      [n(127, 0, 1)],
    ],
    [
      "drops non-finite members",
      [n(NaN, 0, 1), n(60, Infinity, 1), n(60, 0, NaN)],
      [],
    ],
    [
      "drops texts that look like numbers",
      [{ p: "60", s: 0, d: 1, v: 100 }],
      [],
    ],
    [
      "replaces a non-finite velocity by 100",
      [n(60, 0, 1, Infinity)],
      [n(60, 0, 1, 100)],
    ],
    [
      "sorts by start then pitch",
      [n(64, 1, 1), n(67, 0, 1), n(60, 1, 1)],
      [n(67, 0, 1), n(60, 1, 1), n(64, 1, 1)],
    ],
    [
      "leaves touching notes of one pitch alone",
      [n(60, 0, 1), n(60, 1, 1)],
      [n(60, 0, 1), n(60, 1, 1)],
    ],
    [
      "survives absurd numbers: pitch 1e9, start -5, duration 1e308",
      [n(1e9, 0, 1), n(60, -5, 1), n(61, 2, 1e308), n(62, 1e308, 1)],
      [n(61, 2, 14)],
    ],
    [
      "drops infinite durations and starts",
      [n(60, 0, Infinity), n(61, -Infinity, 1), n(62, 0, -Infinity)],
      [],
    ],
    [
      "cuts the largest finite duration at the end",
      [n(60, 15.5, Number.MAX_VALUE)],
      [n(60, 15.5, 0.5)],
    ],
    ["turns a start of -0 into 0", [n(60, -0, 1)], [n(60, 0, 1)]],
  ])("%s", (_, input, expected) => {
    expect(cleanNotes(input, 16)).toEqual(expected);
  });

  it.each([NaN, Infinity, -Infinity, 0, -16])(
    "holds no note in a pattern of absurd length %s",
    (length) => {
      expect(cleanNotes([n(60, 0, 1), n(61, 1e300, 1)], length)).toEqual([]);
    },
  );

  it("keeps exactly the four note members, in order", () => {
    const [note] = cleanNotes(
      [{ v: 90, extra: 1, d: 1, s: 0, p: 60 } as LooseNote],
      16,
    );
    expect(Object.keys(note)).toEqual(["p", "s", "d", "v"]);
  });

  it("does not change the list or notes it is given", () => {
    const input = [n(60, 0, 2), n(60, 1, 1), n(61.5, 20, 1)];
    const copy = structuredClone(input);
    cleanNotes(input, 16);
    expect(input).toEqual(copy);
  });

  it("shortens an overlapped note so that it never ends past the next start, even where the difference rounds up", () => {
    // 2.0788818213963194e-281 - 3.199689010473743e-282, added back to the first start,
    // lands one step past the second start.
    const [first, second] = cleanNotes(
      [
        { p: 0, s: 3.199689010473743e-282, d: 1 },
        { p: 0, s: 2.078881821396319e-281, d: 1 },
      ],
      8,
    );
    expect(first.s + first.d).toBeLessThanOrEqual(second.s);
    expect(first.d).toBeGreaterThan(0);
  });

  it("holds its invariants for any numbers, absurd ones included", () => {
    const anyNumber = fc.oneof(
      fc.double(),
      fc.double({ min: -2, max: 140, noNaN: true }),
      fc.integer({ min: -8, max: 140 }),
    );
    const looseNote = fc.record(
      { p: anyNumber, s: anyNumber, d: anyNumber, v: anyNumber },
      { requiredKeys: ["p", "s", "d"] },
    );
    fc.assert(
      fc.property(
        fc.array(looseNote, { maxLength: 40 }),
        fc.constantFrom(8, 16, 32, 64),
        (input, length) => {
          const result = cleanNotes(input, length);
          const lastEnd = new Map<number, number>();
          result.forEach((note, i) => {
            expect(Object.keys(note)).toEqual(["p", "s", "d", "v"]);
            expect(Number.isInteger(note.p)).toBe(true);
            expect(note.p >= 0 && note.p <= 127).toBe(true);
            expect(Number.isInteger(note.v)).toBe(true);
            expect(note.v >= 1 && note.v <= 127).toBe(true);
            expect(Object.is(note.s, -0)).toBe(false);
            expect(note.s >= 0 && note.s < length).toBe(true);
            expect(note.d).toBeGreaterThan(0);
            expect(note.s + note.d).toBeLessThanOrEqual(length);
            if (i > 0) {
              const prev = result[i - 1];
              expect(
                prev.s < note.s || (prev.s === note.s && prev.p <= note.p),
              ).toBe(true);
            }
            expect(note.s).toBeGreaterThanOrEqual(lastEnd.get(note.p) ?? 0);
            lastEnd.set(note.p, note.s + note.d);
          });
        },
      ),
      { numRuns: 400 },
    );
  });
});
