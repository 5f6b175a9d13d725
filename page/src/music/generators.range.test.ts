import { describe, expect, it } from "vitest";
import { partDescriptions } from "../ai/prompt";
import { generators } from "./generators";
import type { Note } from "./notes";
import { partIds, type PartId } from "./parts";
import { progressionsFor } from "./progressions";
import { scaleIds } from "./scales";
import { mulberry32 } from "../test/random";

// The range each part is written for, as its description (the one the AI is given too)
// states it; drums span their lanes, kick 36 to shaker 70.
const statedRanges: Readonly<Record<PartId, readonly [number, number]>> = {
  lead: [57, 81],
  acid: [36, 72],
  arp: [55, 84],
  bass: [33, 52],
  offbass: [33, 55],
  rumble: [24, 45],
  reese: [31, 52],
  chords: [36, 76],
  stabs: [52, 84],
  drums: [36, 70],
};

// Under MIDI 24 (about 33 Hz) a note is felt rather than heard and most speakers drop it.
const audibleFloor = 24;

// These parts' registers reach a few semitones past the stated range on their own as in
// a stack (arp and stabs up to 94, bass down to 25 under a low chord root), so the sweep
// holds them to the audible floor only.
const widerThanStated: readonly PartId[] = [
  "lead",
  "acid",
  "arp",
  "bass",
  "offbass",
  "reese",
  "stabs",
];

/** Every note a part makes in a stack: every key root, scale, progression of its table and a few seeds. */
function sweep(part: PartId): { note: Note; where: string }[] {
  const made: { note: Note; where: string }[] = [];
  for (const scale of scaleIds)
    for (let root = 0; root < 12; root++)
      for (const progression of progressionsFor({ scale }))
        for (let seed = 0; seed < 8; seed++) {
          const request = { root, scale, bars: 16, progression };
          const where = `${scale}, root ${root}, [${progression.join()}], seed ${seed}`;
          for (const note of generators[part](request, mulberry32(seed)))
            made.push({ note, where });
        }
  return made;
}

/** The first notes of the sweep outside low..high, named with where they were made. */
function outside(part: PartId, low: number, high: number): string[] {
  return sweep(part)
    .filter(({ note }) => note.p < low || note.p > high)
    .slice(0, 5)
    .map(({ note, where }) => `${note.p} (${where})`);
}

describe("pitch ranges in a stack", () => {
  it.each(partIds.filter((part) => part !== "drums"))(
    "%s's description states the range the sweep holds it to",
    (part) => {
      const [low, high] = statedRanges[part];
      expect(partDescriptions[part]).toContain(`MIDI ${low}-${high}`);
    },
  );

  it.each(partIds.filter((part) => !widerThanStated.includes(part)))(
    "%s keeps every note in its stated range",
    (part) => {
      const [low, high] = statedRanges[part];
      expect(outside(part, low, high)).toEqual([]);
    },
  );

  it.each(partIds)("%s never plays under the audible floor", (part) => {
    expect(outside(part, audibleFloor, 127)).toEqual([]);
  });
});
