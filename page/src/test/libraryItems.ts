import {
  libraryItemText,
  makeLibraryItem,
  type LibraryItemDetails,
} from "../library/libraryItem";
import { writeMidiFile } from "../midi/writeMidiFile";
import { defaultShape } from "../music/shape";
import type { PatternRecord } from "../state/pattern";
import type { FakeFiles } from "./fakeLibrary";

// Small library items for the drawer's tests: a pattern item with its MIDI file.

/** A four-bar pattern of two notes. */
export function libraryPattern(
  changes: Partial<PatternRecord> = {},
): PatternRecord {
  return {
    name: "A lead #537",
    bars: 4,
    root: 9,
    scale: "minor",
    part: "lead",
    seed: 537,
    notes: [
      { p: 69, s: 0, d: 0.5, v: 100 },
      { p: 72, s: 1, d: 0.25, v: 90 },
    ],
    ...changes,
  };
}

/** A pattern item's files: its text as the page writes it and its MIDI file. */
export function patternFiles(
  pattern: PatternRecord,
  details: Partial<LibraryItemDetails> = {},
): FakeFiles {
  const item = makeLibraryItem(
    { pattern },
    {
      name: pattern.name,
      tags: [],
      rating: 0,
      bpm: 140,
      swing: 0,
      shape: defaultShape,
      savedAt: "2026-12-01T10:00:00.000Z",
      ...details,
    },
  );
  return {
    item: libraryItemText(item),
    midi: writeMidiFile(pattern.notes, {
      bpm: 140,
      bars: pattern.bars,
      name: pattern.name,
    }),
  };
}
