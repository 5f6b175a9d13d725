import { describe, expect, it } from "vitest";
import { defaultShape } from "../music/shape";
import type { PatternRecord } from "../state/pattern";
import {
  addLayer,
  emptyStack,
  stackOf,
  swingStack,
  toggleMute,
} from "../state/stack";
import { stackExport } from "../ui/stackWorkflow";
import { libraryPattern } from "../test/libraryItems";
import { readLibraryItem } from "./libraryItem";
import {
  clampRating,
  initialDraft,
  librarySaveFiles,
  nothingSoundsError,
  nothingToSaveError,
  tagsOfText,
  tagsText,
} from "./saveDraft";

// Off the beat, so that swing moves them in the saved file.
const lead = libraryPattern({
  notes: [
    { p: 69, s: 0.5, d: 0.25, v: 100 },
    { p: 72, s: 1.5, d: 0.25, v: 90 },
  ],
});
const bass: PatternRecord = {
  ...lead,
  name: "A bass #12",
  part: "bass",
  seed: 12,
};
const single = stackOf(lead);
const two = { ...addLayer(single, bass), selected: 0 };
const settings = { swing: 0.5, shape: defaultShape };
const at = new Date("2026-12-18T10:00:00.000Z");

describe("the save form's defaults", () => {
  it.each([
    [
      "a single pattern",
      single,
      "stack",
      { name: "A lead #537", scope: "stack" },
    ],
    ["the whole stack", two, "stack", { name: "A stack #537", scope: "stack" }],
    ["the selected part", two, "part", { name: "A lead #537", scope: "part" }],
    ["an empty page", emptyStack, "stack", { name: "", scope: "stack" }],
  ] as const)("names %s", (_, stack, scope, expected) => {
    expect(initialDraft(stack, scope)).toEqual({
      ...expected,
      tags: "",
      rating: 0,
    });
  });
});

describe("tags and ratings", () => {
  it.each([
    ["", []],
    [" dark, 303,,Dark ", ["dark", "303"]],
    ["warehouse techno", ["warehouse techno"]],
  ])("reads the tags of %j", (text, tags) => {
    expect(tagsOfText(text)).toEqual(tags);
  });

  it("shows tags comma-separated, and reads them back", () => {
    expect(tagsText(["dark", "303"])).toBe("dark, 303");
    expect(tagsOfText(tagsText(["dark", "303"]))).toEqual(["dark", "303"]);
  });

  it.each([
    [3, 3],
    [2.6, 3],
    [-1, 0],
    [9, 5],
    [NaN, 0],
  ])("brings the rating %d to %d stars", (rating, stars) => {
    expect(clampRating(rating)).toBe(stars);
  });
});

describe("librarySaveFiles", () => {
  it("saves the selected pattern straight, with its MIDI file as Save .mid writes it, swung", () => {
    const draft = {
      name: "  Night lead ",
      tags: "dark, 303",
      rating: 4,
      scope: "part" as const,
    };
    const files = librarySaveFiles(two, settings, 128, draft, at);
    if ("error" in files) throw new Error(files.error);
    expect(files.name).toBe("Night lead");
    expect(files.midi).toEqual(
      stackExport(swingStack(two, 0.5), "part", 128)?.bytes,
    );
    const read = readLibraryItem(files.itemText);
    expect(read).toEqual({
      item: {
        format: 1,
        kind: "pattern",
        name: "Night lead",
        savedAt: "2026-12-18T10:00:00.000Z",
        tags: ["dark", "303"],
        rating: 4,
        bpm: 128,
        swing: 0.5,
        shape: defaultShape,
        pattern: lead,
      },
    });
  });

  it("saves the whole stack with a format-1 file of its sounding layers", () => {
    const draft = { ...initialDraft(two, "stack"), name: "" };
    const files = librarySaveFiles(two, settings, 140, draft, at);
    if ("error" in files) throw new Error(files.error);
    expect(files.name).toBe("A stack #537");
    expect(files.midi).toEqual(
      stackExport(swingStack(two, 0.5), "stack", 140)?.bytes,
    );
    const read = readLibraryItem(files.itemText);
    expect(
      "item" in read && read.item.kind === "stack" && read.item.stack,
    ).toEqual(two);
  });

  it("saves a single layer as a pattern, whatever the scope", () => {
    const files = librarySaveFiles(
      single,
      settings,
      140,
      initialDraft(single, "stack"),
      at,
    );
    expect("itemText" in files && JSON.parse(files.itemText).kind).toBe(
      "pattern",
    );
  });

  it.each([
    ["an empty page", emptyStack, nothingToSaveError],
    [
      "a stack whose every layer is muted",
      toggleMute(toggleMute(two, 0), 1),
      nothingSoundsError,
    ],
  ])("refuses %s", (_, stack, error) => {
    expect(
      librarySaveFiles(stack, settings, 140, initialDraft(stack, "stack"), at),
    ).toEqual({
      error,
    });
  });
});
