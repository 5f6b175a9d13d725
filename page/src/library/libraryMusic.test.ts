import { describe, expect, it } from "vitest";
import { readMidiFile } from "../midi/readMidiFile";
import { writeMidiFile } from "../midi/writeMidiFile";
import { defaultShape } from "../music/shape";
import type { PatternRecord } from "../state/pattern";
import { addLayer, emptyStack, stackOf } from "../state/stack";
import { libraryPattern } from "../test/libraryItems";
import {
  entryOf,
  libraryItemText,
  makeLibraryItem,
  type LibraryEntry,
} from "./libraryItem";
import {
  auditionStack,
  fallbackDragFile,
  loadedStack,
  musicOfFiles,
} from "./libraryMusic";

const lead = libraryPattern({ notes: [{ p: 69, s: 0.25, d: 0.25, v: 100 }] });
const bass: PatternRecord = { ...lead, name: "A bass #12", part: "bass" };
const stack = { ...addLayer(stackOf(lead), bass), selected: 0 };
const details = {
  name: "Night",
  tags: [],
  rating: 0,
  bpm: 120,
  swing: 0.5,
  shape: defaultShape,
  savedAt: "2026-12-18T10:00:00.000Z",
};
const patternItem = makeLibraryItem({ pattern: lead }, details);
const stackItem = makeLibraryItem({ stack }, details);
const key = { root: 4, scale: "major" } as const;
const files = (item: string, midi: Uint8Array<ArrayBuffer> | null = null) => ({
  item,
  midi,
  error: "",
});
const midiEntry: LibraryEntry = { id: "take", state: "midi", name: "take.mid" };
const damaged: LibraryEntry = {
  id: "x",
  state: "damaged",
  name: "x.lumeno.json",
  reason: "not JSON",
};
const take = writeMidiFile([{ p: 64, s: 0, d: 1, v: 80 }], {
  bpm: 120,
  bars: 2,
  name: "",
});

describe("musicOfFiles", () => {
  it.each<[string, LibraryEntry, ReturnType<typeof files>, unknown]>([
    [
      "a pattern item",
      entryOf("Night", patternItem),
      files(libraryItemText(patternItem)),
      { name: "Night", pattern: lead },
    ],
    [
      "a stack item",
      entryOf("Night", stackItem),
      files(libraryItemText(stackItem)),
      { name: "Night", stack },
    ],
    [
      "a plain MIDI file, as a lead in the menus' key named by its file",
      midiEntry,
      files("", take),
      {
        name: "take",
        pattern: {
          name: "take",
          bars: 2,
          root: 4,
          scale: "major",
          part: "lead",
          notes: [{ p: 64, s: 0, d: 1, v: 80 }],
        },
      },
    ],
    [
      "a damaged entry",
      damaged,
      files("{"),
      { error: "x.lumeno.json is damaged (not JSON)." },
    ],
    [
      "an item damaged since it was listed",
      entryOf("Night", patternItem),
      files('{"format": 9}'),
      { error: '"Night" is damaged (made by a newer version).' },
    ],
    [
      "a plain entry whose file is gone",
      midiEntry,
      files(""),
      { error: "take.mid is missing." },
    ],
    [
      "a refused read",
      midiEntry,
      { item: "", midi: null, error: "That item is no longer in the library." },
      { error: "That item is no longer in the library." },
    ],
  ])("reads %s", (_, entry, given, expected) => {
    expect(musicOfFiles(entry, given, key)).toEqual(expected);
  });
});

describe("loading and auditioning", () => {
  it("puts a pattern into the selected layer, keeping the other layers", () => {
    const selectedBass = { ...stack, selected: 1 };
    const loaded = loadedStack(selectedBass, { name: "n", pattern: bass });
    expect(loaded.layers.map((l) => l.pattern)).toEqual([lead, bass]);
    expect(loaded.selected).toBe(1);
    expect(loaded.layers[1].channel).toBe(stack.layers[1].channel);
  });

  it("gives an empty page the pattern as its first layer", () => {
    expect(
      loadedStack(emptyStack, { name: "n", pattern: lead }).layers,
    ).toEqual(stackOf(lead).layers);
  });

  it("replaces the whole stack with a stack", () => {
    expect(loadedStack(stackOf(bass), { name: "n", stack })).toBe(stack);
  });

  it("auditions a pattern alone and a stack whole", () => {
    expect(auditionStack({ name: "n", pattern: lead })).toEqual(stackOf(lead));
    expect(auditionStack({ name: "n", stack })).toBe(stack);
  });
});

describe("fallbackDragFile", () => {
  it("writes a pattern item's file at the item's tempo and swing", () => {
    const file = fallbackDragFile(
      entryOf("Night", patternItem),
      files(libraryItemText(patternItem)),
    );
    expect(file?.fileName).toBe("Night.mid");
    const read = readMidiFile(file?.bytes ?? new Uint8Array());
    if ("error" in read) throw new Error(read.error);
    expect(read.bpm).toBe(120);
    // Swing plays the off-sixteenth at beat 0.25 late.
    expect(read.notes).toHaveLength(1);
    expect(read.notes[0].s).toBeGreaterThan(0.25);
  });

  it("hands over a plain entry's own bytes, and nothing without them", () => {
    expect(fallbackDragFile(midiEntry, files("", take))).toEqual({
      bytes: take,
      fileName: "take.mid",
    });
    expect(fallbackDragFile(midiEntry, files(""))).toBeNull();
    expect(fallbackDragFile(damaged, files("{"))).toBeNull();
  });
});
