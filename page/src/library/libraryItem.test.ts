import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { defaultShape } from "../music/shape";
import type { PatternRecord } from "../state/pattern";
import type { StackRecord } from "../state/stack";
import { anyJson, storedPattern, storedStack } from "../test/documents";
import { libraryPattern } from "../test/libraryItems";
import {
  entryOf,
  libraryItemText,
  makeLibraryItem,
  readLibraryItem,
  type LibraryItem,
  type LibraryItemDetails,
} from "./libraryItem";

const lead = libraryPattern();

const drums: PatternRecord = {
  name: "drums",
  bars: 2,
  root: 0,
  scale: "major",
  part: "drums",
  notes: [{ p: 36, s: 0, d: 0.25, v: 120 }],
};

const bass: PatternRecord = {
  name: "D bass",
  bars: 8,
  root: 2,
  scale: "phryg",
  part: "bass",
  notes: [{ p: 38, s: 0, d: 0.25, v: 110 }],
};

const stack: StackRecord = {
  progression: [0, 5, 2, 6],
  layers: [
    { pattern: drums, channel: 10, muted: false, solo: false },
    { pattern: bass, channel: 2, muted: true, solo: false },
  ],
  selected: 0,
};

const details: LibraryItemDetails = {
  name: "Night drive",
  tags: ["dark", "peak"],
  rating: 4,
  bpm: 138,
  swing: 0.25,
  shape: { ...defaultShape, density: 0.75 },
  savedAt: "2026-12-18T14:00:00.000Z",
};

/** The file text of an item with some members replaced, as a hand-edited file may have them. */
function fileWith(changes: Record<string, unknown>): string {
  const item = makeLibraryItem({ pattern: lead }, details);
  return JSON.stringify({ ...item, ...changes });
}

describe("makeLibraryItem", () => {
  it("holds the pattern and the details as given", () => {
    expect(makeLibraryItem({ pattern: lead }, details)).toEqual({
      format: 1,
      kind: "pattern",
      name: "Night drive",
      savedAt: "2026-12-18T14:00:00.000Z",
      tags: ["dark", "peak"],
      rating: 4,
      bpm: 138,
      swing: 0.25,
      shape: { ...defaultShape, density: 0.75 },
      pattern: lead,
    });
  });

  it("writes a Date as ISO-8601 text and keeps a stack", () => {
    const item = makeLibraryItem(
      { stack },
      { ...details, savedAt: new Date(Date.UTC(2026, 0, 2, 3, 4, 5)) },
    );
    expect(item.kind).toBe("stack");
    expect(item.savedAt).toBe("2026-01-02T03:04:05.000Z");
    expect(item.kind === "stack" && item.stack).toBe(stack);
  });

  it.each([
    [
      ["  dark ", "", "   ", "Peak", "DARK", "peak", "warm"],
      ["dark", "Peak", "warm"],
    ],
    [[], []],
    [["Acid", "acid "], ["Acid"]],
  ])("cleans the tags %j into %j", (tags, expected) => {
    expect(
      makeLibraryItem({ pattern: lead }, { ...details, tags }).tags,
    ).toEqual(expected);
  });

  it.each([
    ["rating", 6, 0],
    ["rating", 2.5, 0],
    ["rating", -1, 0],
    ["bpm", 0, 142],
    ["bpm", NaN, 142],
    ["swing", 3, 1],
    ["savedAt", new Date(NaN), ""],
    ["savedAt", "yesterday", ""],
    ["savedAt", "2026-12-18", "2026-12-18T00:00:00.000Z"],
    ["savedAt", "2026-12-18T15:00:00+01:00", "2026-12-18T14:00:00.000Z"],
  ] as const)("stores %s %s as %j", (member, value, expected) => {
    const item = makeLibraryItem(
      { pattern: lead },
      { ...details, [member]: value },
    );
    expect(item[member]).toBe(expected);
  });
});

describe("libraryItemText and readLibraryItem", () => {
  it("writes the members in one order, indented by two spaces", () => {
    const text = libraryItemText(makeLibraryItem({ pattern: lead }, details));
    const keys = [...text.matchAll(/^ {2}"(\w+)":/gm)].map((m) => m[1]);
    expect(keys).toEqual([
      "format",
      "kind",
      "name",
      "savedAt",
      "tags",
      "rating",
      "bpm",
      "swing",
      "shape",
      "pattern",
    ]);
    expect(text.startsWith('{\n  "format": 1,\n  "kind": "pattern",\n')).toBe(
      true,
    );
  });

  it("writes the same text whatever order the item's members were built in", () => {
    const item = makeLibraryItem({ stack }, details);
    const reordered = Object.fromEntries(
      Object.entries(item).reverse(),
    ) as unknown as LibraryItem;
    expect(libraryItemText(reordered)).toBe(libraryItemText(item));
    expect(libraryItemText(item)).toMatch(/"shape": \{[^}]*\},\n {2}"stack": /);
  });

  it.each([
    ["pattern", makeLibraryItem({ pattern: lead }, details)],
    ["stack", makeLibraryItem({ stack }, details)],
  ])("reads back a %s item it wrote", (_, item) => {
    expect(readLibraryItem(libraryItemText(item))).toEqual({ item });
  });

  it.each([
    ["not JSON", "{ format: 1", "not JSON"],
    ["an array", "[1, 2]", "not a library item"],
    ["null", "null", "not a library item"],
    ["no format", fileWith({ format: undefined }), "no valid format number"],
    ["format as text", fileWith({ format: "1" }), "no valid format number"],
    ["format 0", fileWith({ format: 0 }), "no valid format number"],
    ["format 1.5", fileWith({ format: 1.5 }), "no valid format number"],
    ["a newer format", fileWith({ format: 2 }), "made by a newer version"],
    ["an unknown kind", fileWith({ kind: "song" }), "unknown kind"],
    ["no kind", fileWith({ kind: undefined }), "unknown kind"],
    [
      "a pattern without notes",
      fileWith({ pattern: { ...lead, notes: "none" } }),
      "the pattern is unreadable",
    ],
    [
      "a pattern kind holding a stack",
      fileWith({ pattern: undefined, stack }),
      "the pattern is unreadable",
    ],
    [
      "a stack without layers",
      fileWith({ kind: "stack", stack: { ...stack, layers: [] } }),
      "the stack has no readable layer",
    ],
    [
      "a stack of unusable layers",
      fileWith({ kind: "stack", stack: { layers: [{ channel: 1 }, 5] } }),
      "the stack has no readable layer",
    ],
    [
      "a stack that is a list",
      fileWith({ kind: "stack", stack: [] }),
      "the stack has no readable layer",
    ],
  ])("calls a file with %s damaged", (_, text, reason) => {
    expect(readLibraryItem(text)).toEqual({ damaged: reason });
  });

  it.each([
    ["tags with a non-text", { tags: ["dark", 5] }, { tags: [] }],
    ["tags as text", { tags: "dark" }, { tags: [] }],
    ["a rating of 9", { rating: 9 }, { rating: 0 }],
    ["a rating as text", { rating: "5" }, { rating: 0 }],
    ["a bpm of -3", { bpm: -3 }, { bpm: 142 }],
    ["no bpm", { bpm: undefined }, { bpm: 142 }],
    ["a swing of 4", { swing: 4 }, { swing: 1 }],
    ["a swing as text", { swing: "x" }, { swing: 0 }],
    ["a broken shape", { shape: { density: 9 } }, { shape: defaultShape }],
    ["a bad time", { savedAt: 12 }, { savedAt: "" }],
    ["no name", { name: undefined }, { name: "A lead #537" }],
  ])("reads a file with %s as the defaults", (_, changes, expected) => {
    const result = readLibraryItem(fileWith(changes));
    expect(result).toEqual({
      item: {
        ...makeLibraryItem({ pattern: lead }, details),
        ...expected,
      },
    });
  });

  it("cleans a stored pattern as a loaded document's", () => {
    const notes = [
      { p: 60, s: 30, d: 1, v: 100 },
      null,
      { p: 62, s: 0, d: 1, v: 90 },
    ];
    const result = readLibraryItem(fileWith({ pattern: { ...lead, notes } }));
    expect("item" in result && result.item.kind === "pattern").toBe(true);
    if (!("item" in result) || result.item.kind !== "pattern") return;
    expect(result.item.pattern.notes).toEqual([{ p: 62, s: 0, d: 1, v: 90 }]);
  });

  it("names a stack without a name after its first layer", () => {
    const text = JSON.stringify({
      ...makeLibraryItem({ stack }, details),
      name: null,
    });
    const result = readLibraryItem(text);
    expect("item" in result && result.item.name).toBe("stack");
  });

  it("never throws, whatever the text, and reads its own text of what it read alike", () => {
    fc.assert(
      fc.property(
        fc.oneof(
          fc.string(),
          anyJson.map((value) => JSON.stringify(value)),
          fc
            .record({
              format: fc.oneof(fc.constant(1), anyJson),
              kind: fc.constantFrom("pattern", "stack"),
              pattern: fc.oneof(storedPattern, anyJson),
              stack: fc.oneof(storedStack, anyJson),
              tags: anyJson,
              rating: anyJson,
            })
            .map((value) => JSON.stringify(value)),
        ),
        (text) => {
          const result = readLibraryItem(text);
          expect("item" in result || "damaged" in result).toBe(true);
          // An item read is saved again unchanged.
          if ("item" in result)
            expect(readLibraryItem(libraryItemText(result.item))).toEqual(
              result,
            );
        },
      ),
      { numRuns: 300 },
    );
  });
});

describe("entryOf", () => {
  it("lists a pattern item with its pattern's key, part and length", () => {
    expect(entryOf("a1", makeLibraryItem({ pattern: lead }, details))).toEqual({
      id: "a1",
      state: "ok",
      kind: "pattern",
      name: "Night drive",
      part: "lead",
      root: 9,
      scale: "minor",
      bars: 4,
      bpm: 138,
      tags: ["dark", "peak"],
      rating: 4,
      savedAt: "2026-12-18T14:00:00.000Z",
    });
  });

  it.each([
    ["drums selected", 0, "drums"],
    ["the bass selected", 1, "bass"],
    ["a selection off the stack", 7, "drums"],
  ])(
    "lists a stack with %s by that part, its first melodic layer's key and its longest length",
    (_, selected, part) => {
      const entry = entryOf(
        "s1",
        makeLibraryItem({ stack: { ...stack, selected } }, details),
      );
      expect(entry).toMatchObject({
        kind: "stack",
        part,
        root: 2,
        scale: "phryg",
        bars: 8,
      });
    },
  );
});
