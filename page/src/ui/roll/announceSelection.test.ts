import { describe, expect, it } from "vitest";
import type { PatternRecord } from "../../state/pattern";
import {
  lengthName,
  placeName,
  selectionAnnouncement,
} from "./announceSelection";

const pattern = (part: "lead" | "drums"): PatternRecord => ({
  name: "x",
  bars: 4,
  root: 9,
  scale: "minor",
  part,
  notes: [
    { p: 45, s: 9, d: 0.25, v: 100 },
    { p: 36, s: 0.5, d: 1 / 3, v: 90 },
    { p: 60, s: 14.25, d: 1.5, v: 1 },
  ],
});

describe("selectionAnnouncement", () => {
  it.each<[string, "lead" | "drums", number[], string]>([
    ["one note", "lead", [0], "A2, bar 3 beat 2, 1/16, velocity 100"],
    ["a triplet", "lead", [1], "C2, bar 1 beat 1.5, 1/8T, velocity 90"],
    [
      "an odd length",
      "lead",
      [2],
      "C4, bar 4 beat 3.25, 1.5 beats, velocity 1",
    ],
    [
      "a drum hit by its lane",
      "drums",
      [1],
      "Kick, bar 1 beat 1.5, 1/8T, velocity 90",
    ],
    ["several", "lead", [0, 2], "2 notes selected"],
    ["nothing", "lead", [], ""],
  ])("announces %s", (_, part, selection, text) => {
    expect(selectionAnnouncement(pattern(part), selection)).toBe(text);
  });

  it("names whole lengths and places", () => {
    expect(lengthName(1)).toBe("1/4");
    expect(lengthName(4)).toBe("4 beats");
    expect(placeName(0)).toBe("bar 1 beat 1");
    expect(placeName(7.5)).toBe("bar 2 beat 4.5");
  });
});
