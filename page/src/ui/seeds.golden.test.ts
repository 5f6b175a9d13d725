import { describe, expect, it } from "vitest";
import type { Note } from "../music/notes";
import type { Progression } from "../music/progressions";
import {
  defaultSettings,
  type PatternRecord,
  type Settings,
} from "../state/document";
import { addLayer, stackOf } from "../state/stack";
import { redrawnStack } from "./stackWorkflow";
import {
  builtinPattern,
  finishPattern,
  planGeneration,
  variationSeed,
  type GenerationPlan,
} from "./workflow";

// Golden seeds: what the built-in engine makes from a seed, name and notes, pinned.
// Whoever wrote a seed down gets the same pattern back from any later version that
// keeps the generators; a failure here means that promise broke. Change a generator
// only knowingly, and these tables with it.

/** Four numbers per note, in the order p, s, d, v. */
type FlatNotes = readonly number[];

interface Golden {
  settings: Partial<Settings>;
  seed: number;
  name: string;
  notes: FlatNotes;
}

const flat = (notes: readonly Note[]) =>
  notes.flatMap((note) => [note.p, note.s, note.d, note.v]);

/** The plan Generate makes from the settings (A minor, 4 bars, key forcing on unless given). */
function plan(
  settings: Partial<Settings>,
  keep: PatternRecord | null = null,
  progression?: Progression,
  variation = false,
): GenerationPlan {
  const made = planGeneration(
    { ...defaultSettings, ...settings },
    keep,
    variation,
    142,
  );
  if (!made.ok) throw new Error(made.error);
  return progression === undefined
    ? made
    : { ...made, request: { ...made.request, progression } };
}

/** The pattern the built-in engine makes, as Generate, + Add part and the command line make it. */
function make(
  settings: Partial<Settings>,
  seed: number,
  keep: PatternRecord | null = null,
  progression?: Progression,
): PatternRecord {
  const p = plan(settings, keep, progression);
  return finishPattern(p, builtinPattern(p, keep, seed));
}

/** Every part alone in A minor, and other keys, scales, lengths and key forcing off. */
const alone: Golden[] = [
  {
    settings: { part: "lead", bars: 2 },
    seed: 0,
    name: "A lead #188",
    notes: [
      69, 0, 0.675, 110, 69, 0.75, 0.675, 98, 69, 1.5, 0.45, 110, 76, 2, 0.675,
      98, 74, 2.75, 0.675, 110, 74, 3.5, 0.45, 98, 69, 4, 0.675, 110, 69, 4.75,
      0.675, 98, 69, 5.5, 0.45, 110, 72, 6, 0.675, 98, 77, 6.75, 0.675, 110, 71,
      7.5, 0.45, 98,
    ],
  },
  {
    settings: { part: "acid", bars: 2 },
    seed: 4294967295,
    name: "A acid #442",
    notes: [
      67, 0, 0.18, 86, 67, 0.75, 0.3, 122, 55, 1, 0.18, 86, 57, 1.25, 0.18, 122,
      60, 1.5, 0.18, 86, 60, 1.75, 0.3, 86, 55, 2, 0.18, 122, 64, 2.25, 0.55,
      86, 62, 2.75, 0.18, 122, 67, 3, 0.18, 86, 64, 3.25, 0.18, 86, 60, 3.5,
      0.18, 86, 67, 4, 0.18, 86, 67, 4.75, 0.3, 122, 55, 5, 0.18, 86, 57, 5.25,
      0.18, 122, 60, 5.5, 0.18, 86, 60, 5.75, 0.3, 86, 55, 6, 0.18, 122, 64,
      6.25, 0.55, 86, 62, 6.75, 0.18, 122, 67, 7, 0.18, 86, 64, 7.25, 0.18, 86,
      60, 7.5, 0.18, 86,
    ],
  },
  {
    settings: { part: "arp", bars: 2 },
    seed: 1234567890,
    name: "A arp #559",
    notes: [
      81, 0, 0.2, 112, 76, 0.25, 0.2, 92, 72, 0.5, 0.2, 92, 69, 0.75, 0.2, 92,
      81, 1, 0.2, 112, 76, 1.25, 0.2, 92, 72, 1.5, 0.2, 92, 69, 1.75, 0.2, 92,
      81, 2, 0.2, 112, 76, 2.25, 0.2, 92, 72, 2.5, 0.2, 92, 69, 2.75, 0.2, 92,
      81, 3, 0.2, 112, 76, 3.25, 0.2, 92, 72, 3.5, 0.2, 92, 69, 3.75, 0.2, 92,
      91, 4, 0.2, 112, 86, 4.25, 0.2, 92, 83, 4.5, 0.2, 92, 79, 4.75, 0.2, 92,
      91, 5, 0.2, 112, 86, 5.25, 0.2, 92, 83, 5.5, 0.2, 92, 79, 5.75, 0.2, 92,
      91, 6, 0.2, 112, 86, 6.25, 0.2, 92, 83, 6.5, 0.2, 92, 79, 6.75, 0.2, 92,
      91, 7, 0.2, 112, 86, 7.25, 0.2, 92, 83, 7.5, 0.2, 92, 79, 7.75, 0.2, 92,
    ],
  },
  {
    settings: { part: "bass", bars: 2 },
    seed: 2024,
    name: "A bass #698",
    notes: [
      45, 0.5, 0.22, 115, 45, 0.75, 0.22, 100, 45, 1.25, 0.22, 100, 45, 1.5,
      0.22, 115, 45, 1.75, 0.22, 100, 45, 2.25, 0.22, 100, 45, 2.5, 0.22, 115,
      45, 2.75, 0.22, 100, 45, 3.5, 0.22, 115, 45, 3.75, 0.22, 100, 45, 4.25,
      0.22, 100, 52, 4.5, 0.22, 115, 45, 4.75, 0.22, 100, 40, 5.25, 0.22, 100,
      45, 5.5, 0.22, 115, 52, 5.75, 0.22, 100, 45, 6.25, 0.22, 100, 45, 6.5,
      0.22, 115, 45, 6.75, 0.22, 100, 45, 7.5, 0.22, 115, 45, 7.75, 0.22, 100,
    ],
  },
  {
    settings: { part: "offbass", bars: 2 },
    seed: 7,
    name: "A offbass #240",
    notes: [
      45, 0.5, 0.4, 112, 45, 1.5, 0.4, 112, 45, 2.5, 0.4, 112, 45, 3.5, 0.4,
      112, 53, 4.5, 0.4, 112, 53, 5.5, 0.25, 112, 53, 5.75, 0.2, 92, 53, 6.5,
      0.4, 112, 53, 7.5, 0.25, 112, 53, 7.75, 0.2, 92,
    ],
  },
  {
    settings: { part: "rumble", bars: 2 },
    seed: 31337,
    name: "A rumble #625",
    notes: [
      33, 0.5, 0.23, 76, 33, 0.75, 0.23, 58, 33, 1.5, 0.23, 76, 33, 1.75, 0.23,
      58, 33, 2.5, 0.23, 76, 33, 2.75, 0.23, 58, 33, 3.5, 0.23, 76, 33, 3.75,
      0.23, 58, 33, 4.5, 0.23, 76, 33, 4.75, 0.23, 58, 33, 5.5, 0.23, 76, 33,
      5.75, 0.23, 58, 33, 6.5, 0.23, 76, 33, 6.75, 0.23, 58, 33, 7.5, 0.23, 76,
      33, 7.75, 0.23, 58,
    ],
  },
  {
    settings: { part: "reese", bars: 2 },
    seed: 99,
    name: "A reese #721",
    notes: [45, 0, 4, 100, 50, 4, 4, 100],
  },
  {
    settings: { part: "chords", bars: 2 },
    seed: 424242,
    name: "A chords #312",
    notes: [
      45, 0, 3.9, 95, 57, 0, 3.9, 90, 60, 0, 3.9, 85, 64, 0, 3.9, 80, 53, 4,
      3.9, 95, 65, 4, 3.9, 90, 69, 4, 3.9, 85, 72, 4, 3.9, 80,
    ],
  },
  {
    settings: { part: "stabs", bars: 2 },
    seed: 3000000000,
    name: "A stabs #401",
    notes: [
      64, 0, 0.2, 112, 69, 0, 0.2, 112, 72, 0, 0.2, 112, 76, 0, 0.2, 112, 64,
      0.75, 0.2, 100, 69, 0.75, 0.2, 100, 72, 0.75, 0.2, 100, 76, 0.75, 0.2,
      100, 64, 1.5, 0.2, 100, 69, 1.5, 0.2, 100, 72, 1.5, 0.2, 100, 76, 1.5,
      0.2, 100, 64, 2.5, 0.2, 100, 69, 2.5, 0.2, 100, 72, 2.5, 0.2, 100, 76,
      2.5, 0.2, 100, 64, 3, 0.2, 112, 69, 3, 0.2, 112, 72, 3, 0.2, 112, 76, 3,
      0.2, 112, 74, 4, 0.2, 112, 79, 4, 0.2, 112, 83, 4, 0.2, 112, 86, 4, 0.2,
      112, 74, 4.75, 0.2, 100, 79, 4.75, 0.2, 100, 83, 4.75, 0.2, 100, 86, 4.75,
      0.2, 100, 74, 5.5, 0.2, 100, 79, 5.5, 0.2, 100, 83, 5.5, 0.2, 100, 86,
      5.5, 0.2, 100, 74, 6.5, 0.2, 100, 79, 6.5, 0.2, 100, 83, 6.5, 0.2, 100,
      86, 6.5, 0.2, 100, 74, 7, 0.2, 112, 79, 7, 0.2, 112, 83, 7, 0.2, 112, 86,
      7, 0.2, 112,
    ],
  },
  {
    settings: { part: "lead", root: 0, scale: "major", bars: 4 },
    seed: 5,
    name: "C lead #112",
    notes: [
      59, 0, 0.675, 110, 60, 0.75, 0.225, 98, 65, 1, 0.675, 110, 60, 1.75,
      0.225, 98, 65, 2, 0.675, 110, 72, 2.75, 0.225, 98, 67, 3, 0.675, 110, 69,
      3.75, 0.225, 98, 59, 4, 0.675, 110, 60, 4.75, 0.225, 98, 65, 5, 0.675,
      110, 60, 5.75, 0.225, 98, 65, 6, 0.675, 110, 72, 6.75, 0.225, 98, 67, 7,
      0.675, 110, 69, 7.75, 0.225, 98, 59, 8, 0.675, 110, 60, 8.75, 0.225, 98,
      65, 9, 0.675, 110, 60, 9.75, 0.225, 98, 65, 10, 0.675, 110, 72, 10.75,
      0.225, 98, 67, 11, 0.675, 110, 69, 11.75, 0.225, 98, 59, 12, 0.675, 110,
      60, 12.75, 0.225, 98, 65, 13, 0.675, 110, 60, 13.75, 0.225, 98, 65, 14,
      0.675, 110, 74, 14.75, 0.225, 98, 72, 15, 0.675, 110, 65, 15.75, 0.225,
      98,
    ],
  },
  {
    settings: { part: "acid", root: 6, scale: "phryg", bars: 4 },
    seed: 6,
    name: "F# acid #632",
    notes: [
      71, 0, 0.18, 86, 66, 0.25, 0.18, 86, 52, 0.5, 0.3, 122, 64, 0.75, 0.18,
      86, 52, 1, 0.18, 122, 64, 1.75, 0.18, 86, 64, 2.25, 0.18, 122, 73, 2.5,
      0.18, 86, 54, 2.75, 0.25, 86, 54, 3, 0.3, 86, 69, 3.25, 0.18, 86, 54, 3.5,
      0.3, 122, 61, 3.75, 0.3, 86, 71, 4, 0.18, 86, 66, 4.25, 0.18, 86, 52, 4.5,
      0.3, 122, 64, 4.75, 0.18, 86, 52, 5, 0.18, 122, 64, 5.75, 0.18, 86, 64,
      6.25, 0.18, 122, 73, 6.5, 0.18, 86, 54, 6.75, 0.25, 86, 54, 7, 0.3, 86,
      69, 7.25, 0.18, 86, 54, 7.5, 0.3, 122, 61, 7.75, 0.3, 86, 71, 8, 0.18, 86,
      66, 8.25, 0.18, 86, 52, 8.5, 0.3, 122, 64, 8.75, 0.18, 86, 52, 9, 0.18,
      122, 64, 9.75, 0.18, 86, 64, 10.25, 0.18, 122, 73, 10.5, 0.18, 86, 54,
      10.75, 0.25, 86, 54, 11, 0.3, 86, 69, 11.25, 0.18, 86, 54, 11.5, 0.3, 122,
      61, 11.75, 0.3, 86, 71, 12, 0.18, 86, 66, 12.25, 0.18, 86, 52, 12.5, 0.3,
      122, 64, 12.75, 0.18, 86, 52, 13, 0.18, 122, 64, 13.75, 0.18, 86, 73, 14,
      0.3, 86, 64, 14.25, 0.18, 86, 54, 14.75, 0.18, 86, 61, 15.25, 0.55, 86,
      57, 15.75, 0.18, 86,
    ],
  },
  {
    settings: { part: "stabs", root: 2, scale: "harm", bars: 2 },
    seed: 8,
    name: "D stabs #726",
    notes: [
      62, 0, 0.2, 112, 65, 0, 0.2, 112, 69, 0, 0.2, 112, 62, 0.75, 0.2, 100, 65,
      0.75, 0.2, 100, 69, 0.75, 0.2, 100, 62, 1.5, 0.2, 100, 65, 1.5, 0.2, 100,
      69, 1.5, 0.2, 100, 62, 2, 0.2, 112, 65, 2, 0.2, 112, 69, 2, 0.2, 112, 62,
      2.75, 0.2, 100, 65, 2.75, 0.2, 100, 69, 2.75, 0.2, 100, 62, 3.5, 0.2, 100,
      65, 3.5, 0.2, 100, 69, 3.5, 0.2, 100, 70, 4, 0.2, 112, 74, 4, 0.2, 112,
      77, 4, 0.2, 112, 70, 4.75, 0.2, 100, 74, 4.75, 0.2, 100, 77, 4.75, 0.2,
      100, 70, 5.5, 0.2, 100, 74, 5.5, 0.2, 100, 77, 5.5, 0.2, 100, 70, 6, 0.2,
      112, 74, 6, 0.2, 112, 77, 6, 0.2, 112, 70, 6.75, 0.2, 100, 74, 6.75, 0.2,
      100, 77, 6.75, 0.2, 100, 70, 7.5, 0.2, 100, 74, 7.5, 0.2, 100, 77, 7.5,
      0.2, 100,
    ],
  },
  {
    settings: { part: "bass", root: 4, scale: "minor", bars: 2, snap: false },
    seed: 9,
    name: "E bass #539",
    notes: [
      47, 0.25, 0.22, 100, 40, 0.5, 0.22, 115, 40, 0.75, 0.22, 100, 40, 1.25,
      0.22, 100, 47, 1.5, 0.22, 115, 40, 1.75, 0.22, 100, 40, 2.25, 0.22, 100,
      40, 2.5, 0.22, 115, 47, 2.75, 0.22, 100, 40, 3.5, 0.22, 115, 40, 3.75,
      0.22, 100, 35, 4.25, 0.22, 100, 40, 4.5, 0.22, 115, 47, 4.75, 0.22, 100,
      40, 5.25, 0.22, 100, 40, 5.5, 0.22, 115, 47, 5.75, 0.22, 100, 40, 6.25,
      0.22, 100, 40, 6.5, 0.22, 115, 40, 6.75, 0.22, 100, 40, 7.5, 0.22, 115,
      40, 7.75, 0.22, 100,
    ],
  },
];

/** An acid line drawn from seed 11 while keeping the lead of seed 0 (the first table row). */
const keeping: Golden[] = [
  {
    settings: { part: "acid", bars: 2, lock: "rhythm" },
    seed: 11,
    name: "A acid #145",
    notes: [
      62, 0, 0.675, 110, 60, 0.75, 0.675, 98, 74, 1.5, 0.45, 110, 67, 2, 0.675,
      98, 57, 2.75, 0.675, 110, 79, 3.5, 0.45, 98, 69, 4, 0.675, 110, 57, 4.75,
      0.675, 98, 60, 5.5, 0.45, 110, 67, 6, 0.675, 98, 57, 6.75, 0.675, 110, 62,
      7.5, 0.45, 98,
    ],
  },
  {
    settings: { part: "acid", bars: 2, lock: "melody" },
    seed: 11,
    name: "A acid #145",
    notes: [
      69, 0, 0.18, 86, 69, 0.5, 0.18, 86, 69, 1, 0.18, 86, 76, 1.25, 0.18, 86,
      74, 1.75, 0.18, 86, 74, 2, 0.18, 86, 69, 2.25, 0.18, 86, 69, 2.5, 0.5, 86,
      69, 3, 0.18, 122, 72, 3.25, 0.18, 86, 77, 3.75, 0.18, 86, 71, 4, 0.18, 86,
      69, 4.5, 0.18, 86, 69, 5, 0.18, 86, 69, 5.25, 0.18, 86, 76, 5.75, 0.18,
      86, 74, 6, 0.18, 86, 74, 6.25, 0.18, 86, 69, 6.5, 0.5, 86, 69, 7, 0.18,
      122, 69, 7.25, 0.18, 86, 72, 7.75, 0.18, 86,
    ],
  },
  {
    settings: { part: "acid", bars: 2, lock: "firstHalf" },
    seed: 11,
    name: "A acid #145",
    notes: [
      69, 0, 0.675, 110, 69, 0.75, 0.675, 98, 69, 1.5, 0.45, 110, 76, 2, 0.675,
      98, 74, 2.75, 0.675, 110, 74, 3.5, 0.45, 98, 62, 4, 0.18, 86, 60, 4.5,
      0.18, 86, 74, 5, 0.18, 86, 67, 5.25, 0.18, 86, 57, 5.75, 0.18, 86, 79, 6,
      0.18, 86, 69, 6.25, 0.18, 86, 57, 6.5, 0.55, 86, 60, 7, 0.18, 122, 67,
      7.25, 0.18, 86, 57, 7.75, 0.18, 86,
    ],
  },
];

/** Parts made inside a stack whose progression is [0, 3, 5, 4]. */
const stackProgression: Progression = [0, 3, 5, 4];

const inStack: Golden[] = [
  {
    settings: { part: "lead", bars: 2 },
    seed: 21,
    name: "A lead #406",
    notes: [
      76, 0, 0.45, 110, 72, 0.5, 0.45, 98, 76, 1, 0.45, 110, 76, 1.5, 0.45, 98,
      76, 2, 0.45, 110, 69, 2.5, 0.45, 98, 72, 3, 0.45, 110, 76, 3.5, 0.45, 98,
      77, 4, 0.45, 110, 74, 4.5, 0.45, 98, 77, 5, 0.45, 110, 77, 5.5, 0.45, 98,
      77, 6, 0.45, 110, 65, 6.5, 0.45, 98, 74, 7, 0.45, 110, 77, 7.5, 0.45, 98,
    ],
  },
  {
    settings: { part: "bass", bars: 2 },
    seed: 22,
    name: "A bass #140",
    notes: [
      45, 0.25, 0.22, 100, 45, 0.5, 0.22, 115, 45, 0.75, 0.22, 100, 57, 1.25,
      0.22, 100, 45, 1.5, 0.22, 115, 45, 1.75, 0.22, 100, 45, 2.25, 0.22, 100,
      45, 2.5, 0.22, 115, 45, 2.75, 0.22, 100, 45, 3.25, 0.22, 100, 45, 3.5,
      0.22, 115, 45, 3.75, 0.22, 100, 50, 4.25, 0.22, 100, 50, 4.5, 0.22, 115,
      50, 4.75, 0.22, 100, 50, 5.25, 0.22, 100, 50, 5.5, 0.22, 115, 50, 5.75,
      0.22, 100, 50, 6.25, 0.22, 100, 50, 6.5, 0.22, 115, 50, 6.75, 0.22, 100,
      50, 7.25, 0.22, 100, 50, 7.5, 0.22, 115, 50, 7.75, 0.22, 100,
    ],
  },
  {
    settings: { part: "acid", bars: 2 },
    seed: 23,
    name: "A acid #668",
    notes: [
      69, 0, 0.18, 86, 57, 0.25, 0.18, 86, 76, 0.5, 0.18, 122, 79, 1.25, 0.18,
      86, 57, 1.5, 0.18, 86, 57, 2, 0.18, 86, 67, 2.25, 0.18, 86, 64, 2.5, 0.3,
      86, 62, 2.75, 0.18, 86, 69, 3, 0.3, 86, 57, 3.25, 0.8, 122, 69, 4, 0.18,
      86, 57, 4.25, 0.18, 86, 77, 4.5, 0.18, 122, 79, 5.25, 0.18, 86, 53, 5.5,
      0.18, 86, 53, 6, 0.18, 86, 67, 6.25, 0.18, 86, 65, 6.5, 0.3, 86, 62, 6.75,
      0.18, 86, 69, 7, 0.3, 86, 53, 7.25, 0.75, 122,
    ],
  },
  {
    settings: { part: "arp", bars: 2 },
    seed: 24,
    name: "A arp #967",
    notes: [
      69, 0, 0.2, 112, 76, 0.25, 0.2, 92, 72, 0.5, 0.2, 92, 76, 0.75, 0.2, 92,
      69, 1, 0.2, 112, 76, 1.25, 0.2, 92, 72, 1.5, 0.2, 92, 76, 1.75, 0.2, 92,
      69, 2, 0.2, 112, 76, 2.25, 0.2, 92, 72, 2.5, 0.2, 92, 76, 2.75, 0.2, 92,
      69, 3, 0.2, 112, 76, 3.25, 0.2, 92, 72, 3.5, 0.2, 92, 76, 3.75, 0.2, 92,
      74, 4, 0.2, 112, 81, 4.25, 0.2, 92, 77, 4.5, 0.2, 92, 81, 4.75, 0.2, 92,
      74, 5, 0.2, 112, 81, 5.25, 0.2, 92, 77, 5.5, 0.2, 92, 81, 5.75, 0.2, 92,
      74, 6, 0.2, 112, 81, 6.25, 0.2, 92, 77, 6.5, 0.2, 92, 81, 6.75, 0.2, 92,
      74, 7, 0.2, 112, 81, 7.25, 0.2, 92, 77, 7.5, 0.2, 92, 81, 7.75, 0.2, 92,
    ],
  },
];

/** Variation after variation of the lead of seed 0. */
const variations: Omit<Golden, "settings">[] = [
  {
    seed: 1933532237,
    name: "A lead #188 v2",
    notes: [
      69, 0, 0.675, 110, 69, 0.75, 0.675, 98, 69, 1.5, 0.45, 110, 76, 2, 0.675,
      98, 77, 2.75, 0.675, 110, 72, 3.5, 0.45, 98, 69, 4, 0.675, 110, 69, 4.75,
      0.675, 98, 69, 5.5, 0.45, 110, 72, 6, 0.675, 98, 77, 6.75, 0.675, 110, 71,
      7.5, 0.45, 98,
    ],
  },
  {
    seed: 1335708245,
    name: "A lead #188 v3",
    notes: [
      72, 0, 0.675, 110, 69, 0.75, 0.675, 98, 72, 1.5, 0.45, 110, 76, 2, 0.675,
      98, 77, 2.75, 0.675, 110, 72, 3.5, 0.45, 98, 69, 4, 0.675, 110, 71, 4.75,
      0.675, 98, 69, 5.5, 0.45, 110, 69, 6, 0.675, 98, 74, 6.75, 0.675, 110, 71,
      7.5, 0.45, 98,
    ],
  },
];

/** "New progression" with seed 42 on a stack of the lead of seed 0 and the bass of seed 2024. */
const newProgression = {
  from: [0, 5, 2, 6],
  progression: [0, 5, 3, 4],
  layers: [
    {
      seed: 2048288538,
      name: "A lead #458",
      notes: [
        76, 0, 0.675, 110, 69, 0.75, 0.675, 98, 72, 1.5, 0.45, 110, 69, 2,
        0.675, 98, 72, 2.75, 0.675, 110, 81, 3.5, 0.45, 98, 77, 4, 0.675, 110,
        69, 4.75, 0.675, 98, 72, 5.5, 0.45, 110, 69, 6, 0.675, 98, 72, 6.75,
        0.675, 110, 81, 7.5, 0.45, 98,
      ],
    },
    {
      seed: 949084671,
      name: "A bass #749",
      notes: [
        45, 0.25, 0.22, 100, 45, 0.5, 0.22, 115, 45, 0.75, 0.22, 100, 45, 1.5,
        0.22, 115, 45, 1.75, 0.22, 100, 40, 2.5, 0.22, 115, 45, 2.75, 0.22, 100,
        45, 3.5, 0.22, 115, 45, 3.75, 0.22, 100, 41, 4.5, 0.22, 115, 41, 4.75,
        0.22, 100, 41, 5.25, 0.22, 100, 41, 5.5, 0.22, 115, 41, 5.75, 0.22, 100,
        48, 6.25, 0.22, 100, 41, 6.5, 0.22, 115, 41, 6.75, 0.22, 100, 41, 7.5,
        0.22, 115, 41, 7.75, 0.22, 100,
      ],
    },
  ],
};

describe("golden seeds", () => {
  it.each(alone.map((g) => [g.seed, g.name, g] as const))(
    "seed %d makes %s",
    (_, __, golden) => {
      const pattern = make(golden.settings, golden.seed);
      expect([pattern.seed, pattern.name, flat(pattern.notes)]).toEqual([
        golden.seed,
        golden.name,
        golden.notes,
      ]);
    },
  );

  const lead = () => make({ part: "lead", bars: 2 }, 0);

  it.each(keeping.map((g) => [g.settings.lock, g] as const))(
    "seed 11 keeping the %s of the lead of seed 0 makes the same acid line",
    (_, golden) => {
      const pattern = make(golden.settings, golden.seed, lead());
      expect([pattern.name, flat(pattern.notes)]).toEqual([
        golden.name,
        golden.notes,
      ]);
    },
  );

  it.each(inStack.map((g) => [g.settings.part, g.seed, g] as const))(
    "a %s of seed %d in the stack follows its progression the same way",
    (_, __, golden) => {
      const pattern = make(
        golden.settings,
        golden.seed,
        null,
        stackProgression,
      );
      expect([pattern.name, flat(pattern.notes)]).toEqual([
        golden.name,
        golden.notes,
      ]);
    },
  );

  it("replays a chain of variations from the first seed", () => {
    let current = lead();
    for (const golden of variations) {
      const seed = variationSeed(current, -1);
      const p = plan({ bars: 2 }, current, undefined, true);
      current = finishPattern(p, builtinPattern(p, current, seed));
      expect([current.seed, current.name, flat(current.notes)]).toEqual([
        golden.seed,
        golden.name,
        golden.notes,
      ]);
    }
  });

  it("draws the same new progression and layers from the same seed", () => {
    const stack = addLayer(
      stackOf(lead()),
      make({ part: "bass", bars: 2 }, 2024),
    );
    expect(stack.progression).toEqual(newProgression.from);
    const redrawn = redrawnStack(
      stack,
      { scale: "minor" },
      { snap: true, bpm: 142 },
      42,
    );
    expect(redrawn.progression).toEqual(newProgression.progression);
    expect(
      redrawn.layers.map(({ pattern }) => ({
        seed: pattern.seed,
        name: pattern.name,
        notes: flat(pattern.notes),
      })),
    ).toEqual(newProgression.layers);
  });
});
