import { cleanNotes } from "../src/music/cleanNotes";
import { generators } from "../src/music/generators";
import { partIds } from "../src/music/parts";
import { writeMidiFile } from "../src/midi/writeMidiFile";
import { mulberry32 } from "../src/test/random";

/** One measured operation: a name and a call to repeat. */
export interface Case {
  group: string;
  name: string;
  run: () => void;
}

// Every part at the longest length, since that is the largest pattern the page
// makes and writes on each Generate, Variation or tempo change.
const request = { root: 9, scale: "minor" as const, bars: 16 };

/** The cases, generation first, then file writing. */
export const cases: Case[] = [
  ...partIds.map((part) => {
    const random = mulberry32(1);
    return {
      group: "generate + cleanNotes, 16 bars",
      name: part,
      run: () => void cleanNotes(generators[part](request, random), 64),
    };
  }),
  ...partIds.map((part) => {
    const notes = cleanNotes(generators[part](request, mulberry32(1)), 64);
    return {
      group: "writeMidiFile, 16 bars",
      name: `${part} (${notes.length} notes)`,
      run: () =>
        void writeMidiFile(notes, { bpm: 142, bars: 16, name: "Lumeno bench" }),
    };
  }),
];

/** An empty call, printed as the floor of what the loop itself costs. */
export const baseline: Case = {
  group: "baseline",
  name: "empty call",
  run: () => {},
};
