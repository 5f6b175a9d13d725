import { describe, expect, it } from "vitest";
import {
  libraryNoAnswerError,
  toLibraryDone,
  toLibraryEntry,
  toLibraryFiles,
  toLibraryList,
  toLibrarySaved,
} from "./libraryAnswers";

const good = {
  id: "Dark acid",
  state: "ok",
  kind: "pattern",
  name: "Dark acid",
  part: "acid",
  root: 9,
  scale: "minor",
  bars: 4,
  bpm: 142,
  tags: ["dark", "303"],
  rating: 4,
  savedAt: "2026-12-18T10:00:00.000Z",
};

describe("toLibraryEntry", () => {
  it.each<[string, unknown, unknown]>([
    ["a good entry", good, good],
    ["a stack entry", { ...good, kind: "stack" }, { ...good, kind: "stack" }],
    [
      "a damaged entry",
      { id: "x", state: "damaged", name: "x.lumeno.json", reason: "not JSON" },
      { id: "x", state: "damaged", name: "x.lumeno.json", reason: "not JSON" },
    ],
    [
      "a plain MIDI entry",
      { id: "take 1", state: "midi", name: "take 1.mid" },
      { id: "take 1", state: "midi", name: "take 1.mid" },
    ],
    ["no id", { ...good, id: undefined }, null],
    ["an empty id", { ...good, id: "" }, null],
    ["an unknown state", { ...good, state: "lost" }, null],
    ["an unknown kind", { ...good, kind: "song" }, null],
    ["an unknown part", { ...good, part: "kazoo" }, null],
    ["an unknown scale", { ...good, scale: "dorian" }, null],
    ["a fractional root", { ...good, root: 9.5 }, null],
    ["bars as text", { ...good, bars: "4" }, null],
    ["a tempo that is not finite", { ...good, bpm: null }, null],
    ["tags holding a number", { ...good, tags: ["dark", 3] }, null],
    ["tags that are not a list", { ...good, tags: "dark" }, null],
    ["a rating of 6", { ...good, rating: 6 }, null],
    ["a fractional rating", { ...good, rating: 2.5 }, null],
    ["no time", { ...good, savedAt: undefined }, null],
    [
      "a damaged entry without reason",
      { id: "x", state: "damaged", name: "x" },
      null,
    ],
    ["a MIDI entry without name", { id: "x", state: "midi" }, null],
    ["a list", [good], null],
    ["nothing", null, null],
  ])("reads %s", (_, answer, expected) => {
    expect(toLibraryEntry(answer)).toEqual(expected);
  });

  it("copies the tags, so the answer's list is never shared", () => {
    const entry = toLibraryEntry(good);
    expect(entry?.state === "ok" && entry.tags).not.toBe(good.tags);
  });
});

describe("the library's other answers", () => {
  it("lists the entries that read and drops the others, keeping their order", () => {
    const midi = { id: "b", state: "midi", name: "b.mid" };
    expect(
      toLibraryList({
        folder: "/home/u/Music/Lumeno/Library",
        entries: [good, { id: "a" }, midi, 7],
        error: "",
      }),
    ).toEqual({
      folder: "/home/u/Music/Lumeno/Library",
      entries: [good, midi],
      error: "",
    });
  });

  it.each<[string, (answer: unknown) => unknown, unknown, unknown]>([
    [
      "a listing without entries",
      toLibraryList,
      { error: "" },
      { folder: "", entries: [], error: "" },
    ],
    [
      "no listing",
      toLibraryList,
      null,
      { folder: "", entries: [], error: libraryNoAnswerError },
    ],
    [
      "an item's files",
      toLibraryFiles,
      { item: "{}", midi: "TVRo", error: "" },
      { item: "{}", midi: Uint8Array.from([77, 84, 104]), error: "" },
    ],
    [
      "files without MIDI",
      toLibraryFiles,
      { item: "{}", midi: "", error: "" },
      { item: "{}", midi: null, error: "" },
    ],
    [
      "MIDI that is not base64",
      toLibraryFiles,
      { item: "", midi: "T*", error: "" },
      { item: "", midi: null, error: "" },
    ],
    [
      "a refused read",
      toLibraryFiles,
      { item: 3, error: "That item is no longer in the library." },
      { item: "", midi: null, error: "That item is no longer in the library." },
    ],
    [
      "a save",
      toLibrarySaved,
      { id: "Dark acid2", error: "" },
      { id: "Dark acid2", error: "" },
    ],
    [
      "a refused save",
      toLibrarySaved,
      {
        id: "",
        error: "The disk is full, so nothing was saved to the library.",
      },
      {
        id: "",
        error: "The disk is full, so nothing was saved to the library.",
      },
    ],
    [
      "a save without id or error",
      toLibrarySaved,
      { id: "", error: "" },
      { id: "", error: libraryNoAnswerError },
    ],
    [
      "no save answer",
      toLibrarySaved,
      undefined,
      { id: "", error: libraryNoAnswerError },
    ],
    ["an update", toLibraryDone, { error: "" }, { error: "" }],
    [
      "a refused update",
      toLibraryDone,
      { error: "That item is damaged, so it was left as it is." },
      { error: "That item is damaged, so it was left as it is." },
    ],
    [
      "an answer without error",
      toLibraryDone,
      true,
      { error: libraryNoAnswerError },
    ],
  ])("reads %s", (_, read, answer, expected) => {
    expect(read(answer)).toEqual(expected);
  });
});
