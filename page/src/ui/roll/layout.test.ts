import { describe, expect, it } from "vitest";
import type { Note } from "../../music/notes";
import {
  backingSize,
  beatToX,
  gridLines,
  noteAlpha,
  noteRects,
  pitchToY,
  rollGeometry,
  rollRows,
  type RollGeometry,
  drumGeometry,
  drumGutter,
  drumRows,
  laneNotes,
} from "./layout";

const aMinor = { root: 9, scale: "minor" as const };
const note = (p: number, s = 0, d = 1, v = 100): Note => ({ p, s, d, v });

function geometry(
  notes: Note[],
  bars: number,
  width: number,
  height: number,
): RollGeometry {
  const g = rollGeometry(notes, bars, width, height);
  if (g === null) throw new Error("no geometry");
  return g;
}

describe("rollGeometry", () => {
  it("has nothing to lay out without notes", () => {
    expect(rollGeometry([], 4, 600, 300)).toBeNull();
  });

  it("gives a single pitch 60 five rows, 58 to 62, of 76 px in a 380 px roll", () => {
    expect(geometry([note(60)], 4, 680, 380)).toEqual({
      width: 680,
      height: 380,
      bars: 4,
      low: 58,
      high: 62,
      rows: 5,
      rowHeight: 76,
      beatWidth: 40,
    });
  });

  it("spans the whole pattern across the width after the 40 px gutter", () => {
    const g = geometry([note(60)], 2, 360, 100);
    expect(g.beatWidth).toBe(40);
    expect(beatToX(g, 0)).toBe(40);
    expect(beatToX(g, 8)).toBe(360);
  });

  it("puts the highest shown pitch at the top", () => {
    const g = geometry([note(60)], 4, 680, 380);
    expect(pitchToY(g, 62)).toBe(0);
    expect(pitchToY(g, 58)).toBe(304);
  });
});

describe("rollRows", () => {
  it("labels every row taller than 11 px, the root in the accent colour", () => {
    const rows = rollRows(geometry([note(60)], 4, 680, 380), aMinor);
    expect(rows.map((r) => [r.pitch, r.y, r.label?.text])).toEqual([
      [62, 0, "D4"],
      [61, 76, "C#4"],
      [60, 152, "C4"],
      [59, 228, "B3"],
      [58, 304, "A#3"],
    ]);
    expect(rows[2].label).toEqual({
      text: "C4",
      color: "#6b707c",
      x: 4,
      y: 226,
    });
    const onA = rollRows(geometry([note(69)], 4, 680, 380), aMinor);
    expect(onA[2].label?.color).toBe("#c6ff3d");
  });

  it("fills black and white keys and tints the key's scale tones", () => {
    const rows = rollRows(geometry([note(60)], 4, 680, 380), aMinor);
    expect(rows.map((r) => r.fill)).toEqual([
      "#15171c",
      "#111318",
      "#15171c",
      "#15171c",
      "#111318",
    ]);
    // A minor: D, C and B are scale tones; C# and A# are not.
    expect(rows.map((r) => r.tinted)).toEqual([true, false, true, true, false]);
  });

  it("labels only the C rows when 40 semitones share 200 px", () => {
    const g = geometry([note(40), note(76, 1)], 4, 600, 200);
    expect(g.rowHeight).toBeLessThan(5);
    const labelled = rollRows(g, aMinor).filter((r) => r.label !== null);
    expect(labelled.map((r) => r.label?.text)).toEqual(["C5", "C4", "C3"]);
  });

  it("labels only C rows at exactly 11 px and every row above", () => {
    const at11 = rollRows(geometry([note(64)], 4, 600, 55), aMinor);
    expect(at11[0].height).toBe(11);
    expect(at11.filter((r) => r.label !== null)).toHaveLength(0);
    const above = rollRows(geometry([note(64)], 4, 600, 56), aMinor);
    expect(above.filter((r) => r.label !== null)).toHaveLength(5);
  });
});

describe("gridLines", () => {
  it("draws a line per sixteenth from the start to the end, coloured by bar and beat", () => {
    const lines = gridLines(geometry([note(60)], 2, 360, 100));
    expect(lines).toHaveLength(33);
    expect(lines[0]).toEqual({ x: 40, color: "#3a3e48" });
    expect(lines[1]).toEqual({ x: 50, color: "#1b1d22" });
    expect(lines[4]).toEqual({ x: 80, color: "#262930" });
    expect(lines[16]).toEqual({ x: 200, color: "#3a3e48" });
    expect(lines[32]).toEqual({ x: 360, color: "#3a3e48" });
  });
});

describe("noteRects", () => {
  it("places a note by start and pitch, inset by a pixel", () => {
    const g = geometry([note(60, 1, 2, 127)], 4, 680, 380);
    expect(noteRects(g, [note(60, 1, 2, 127)])).toEqual([
      {
        x: 80,
        y: 153,
        width: 79,
        height: 74,
        fill: "rgba(198, 255, 61, 0.95)",
      },
    ]);
  });

  it("draws a note shorter than 3 px 3 px wide, and rows under 4 px 2 px high", () => {
    const notes = [note(40, 0, 0.01), note(100, 1)];
    const [short] = noteRects(geometry(notes, 16, 680, 100), notes);
    expect(short.width).toBe(3);
    expect(short.height).toBe(2);
  });

  it("shades by velocity: 0.45 + v / 254", () => {
    expect(noteAlpha(127)).toBe(0.95);
    expect(noteAlpha(1)).toBeCloseTo(0.4539, 4);
    expect(noteAlpha(64)).toBeCloseTo(0.45 + 64 / 254, 12);
  });
});

describe("backingSize", () => {
  it("is the displayed size times the device pixel ratio", () => {
    expect(backingSize(600, 300, 2)).toEqual({ width: 1200, height: 600 });
    expect(backingSize(600, 300, 1)).toEqual({ width: 600, height: 300 });
  });

  it("counts a missing or broken ratio as 1", () => {
    expect(backingSize(600, 300, 0)).toEqual({ width: 600, height: 300 });
    expect(backingSize(600, 300, NaN)).toEqual({ width: 600, height: 300 });
  });
});

describe("the drum roll", () => {
  it("labels eight lane rows from Tom at the top down to Kick and puts hits on their lanes", () => {
    const geometry = drumGeometry(2, 452, 400);
    expect(beatToX(geometry, 0)).toBe(drumGutter);
    expect(beatToX(geometry, 8)).toBe(452);
    const rows = drumRows(geometry);
    expect(rows.map((row) => row.label?.text)).toEqual([
      "Tom",
      "Shaker",
      "Ride",
      "Open hat",
      "Closed hat",
      "Clap",
      "Rim",
      "Kick",
    ]);
    expect(rows.map((row) => row.y)).toEqual([
      0, 50, 100, 150, 200, 250, 300, 350,
    ]);
    const hits = laneNotes([
      { p: 36, s: 0, d: 0.25, v: 120 },
      { p: 45, s: 1, d: 0.25, v: 90 },
      { p: 60, s: 2, d: 0.25, v: 90 },
    ]);
    expect(hits.map((n) => n.p)).toEqual([0, 7]);
  });
});
