import { describe, expect, it } from "vitest";
import { writeMidiFile } from "../midi/writeMidiFile";
import { patternFromMidi } from "./midiPattern";

const key = { root: 2, scale: "phryg" } as const;

describe("patternFromMidi", () => {
  it("makes a lead in the menus' key, as long as the bar choice that holds its notes", () => {
    const bytes = writeMidiFile(
      [
        { p: 50, s: 0, d: 1, v: 90 },
        { p: 53, s: 9, d: 1.5, v: 70 },
      ],
      { bpm: 128, bars: 16, name: "Hook" },
    );
    expect(patternFromMidi(bytes, "take 1", key)).toEqual({
      name: "Hook",
      bars: 4,
      root: 2,
      scale: "phryg",
      part: "lead",
      notes: [
        { p: 50, s: 0, d: 1, v: 90 },
        { p: 53, s: 9, d: 1.5, v: 70 },
      ],
    });
  });

  it("takes the fallback name for a file without a track name, and cleans overlapping notes", () => {
    const bytes = writeMidiFile(
      [
        { p: 60, s: 0, d: 2, v: 100 },
        { p: 60, s: 1, d: 1, v: 100 },
      ],
      { bpm: 120, bars: 2, name: "" },
    );
    const pattern = patternFromMidi(bytes, "take 1", key);
    expect(pattern).toMatchObject({
      name: "take 1",
      bars: 2,
      notes: [
        { p: 60, s: 0, d: 1, v: 100 },
        { p: 60, s: 1, d: 1, v: 100 },
      ],
    });
  });

  it.each([
    [
      "bytes that are not MIDI",
      Uint8Array.from([1, 2, 3]),
      /could not be read/,
    ],
    [
      "a file without notes",
      writeMidiFile([], { bpm: 120, bars: 4, name: "Empty" }),
      /holds no notes/,
    ],
  ])("refuses %s with a reason", (_, bytes, reason) => {
    const result = patternFromMidi(bytes, "x", key);
    expect("error" in result && result.error).toMatch(reason);
  });
});
