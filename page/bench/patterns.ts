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

// The Shape controls at their busiest: the most notes and the most choices per note.
const busiest = {
  ...request,
  seed: 1,
  shape: { density: 1, complexity: 1, register: 1, gate: 1, accent: 1 },
};

/** Every part's generator and cleaning on one request. */
function generationCases(
  group: string,
  given: Parameters<(typeof generators)["lead"]>[0],
): Case[] {
  return partIds.map((part) => {
    const random = mulberry32(1);
    return {
      group,
      name: part,
      run: () => void cleanNotes(generators[part](given, random), 64),
    };
  });
}

/** The cases, generation first, then file writing. */
export const cases: Case[] = [
  ...generationCases("generate + cleanNotes, 16 bars", request),
  ...generationCases(
    "generate + cleanNotes, 16 bars, every Shape control at its top",
    busiest,
  ),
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
