import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import type { Note } from "./notes";
import { onOffSixteenth, swingNotes } from "./swing";

// The cases the processor's tests read as well, so page and plug-in swing alike.
const pageDir = join(dirname(fileURLToPath(import.meta.url)), "../..");
const fixture = JSON.parse(
  readFileSync(join(pageDir, "../tests/fixtures/swing-cases.json"), "utf8"),
) as { cases: { name: string; swing: number; notes: Note[]; swung: Note[] }[] };

describe("swingNotes", () => {
  it("reads a fixture with cases", () => {
    expect(fixture.cases.length).toBeGreaterThan(5);
  });

  it.each(fixture.cases.map((c) => [c.name, c] as const))(
    "matches the shared case: %s",
    (_, c) => {
      const swung = swingNotes(c.notes, c.swing);
      expect(swung).toHaveLength(c.swung.length);
      swung.forEach((note, i) => {
        const want = c.swung[i];
        expect(note.p).toBe(want.p);
        expect(note.v).toBe(want.v);
        expect(Math.abs(note.s - want.s)).toBeLessThanOrEqual(1e-9);
        expect(Math.abs(note.d - want.d)).toBeLessThanOrEqual(1e-9);
      });
    },
  );

  it("moves nothing at swing 0, nor for amounts below it or no number", () => {
    const notes = fixture.cases[1].notes;
    for (const swing of [0, -0.5, NaN])
      expect(swingNotes(notes, swing)).toEqual(notes);
  });

  it("clamps amounts above 1 to full swing", () => {
    const notes = [{ p: 60, s: 0.25, d: 0.25, v: 100 }];
    expect(swingNotes(notes, 3)).toEqual(swingNotes(notes, 1));
  });

  it("leaves the given notes alone", () => {
    const notes = [{ p: 60, s: 0.25, d: 0.25, v: 100 }];
    swingNotes(notes, 1);
    expect(notes).toEqual([{ p: 60, s: 0.25, d: 0.25, v: 100 }]);
  });

  it.each([
    [0.25, true],
    [4.75, true],
    [0.2505, true],
    [0.2491, true],
    [0.2489, false],
    [0.5, false],
    [0.125, false],
    [1 / 3, false],
  ])("counts start %d as an off-sixteenth: %s", (start, expected) => {
    expect(onOffSixteenth(start)).toBe(expected);
  });
});
