import { describe, expect, it } from "vitest";
import type { LibraryEntry, LibraryOkEntry } from "./libraryItem";
import { entryLine } from "./entryText";

const good: LibraryOkEntry = {
  id: "a",
  state: "ok",
  kind: "pattern",
  name: "Night",
  part: "acid",
  root: 9,
  scale: "phryg",
  bars: 8,
  bpm: 127.456,
  tags: [],
  rating: 0,
  savedAt: "",
};

describe("entryLine", () => {
  it.each<[string, LibraryEntry, string]>([
    [
      "a good entry",
      good,
      "Acid line · A Phrygian (dark) · 8 bars · 127.46 BPM",
    ],
    [
      "a drum entry, without key",
      { ...good, part: "drums", bpm: 130 },
      "Techno drums · 8 bars · 130 BPM",
    ],
    [
      "a damaged entry",
      { id: "x", state: "damaged", name: "x.lumeno.json", reason: "not JSON" },
      "Damaged: not JSON",
    ],
    [
      "a plain MIDI file",
      { id: "t", state: "midi", name: "t.mid" },
      "MIDI file · loads as a lead",
    ],
  ])("describes %s", (_, entry, line) => {
    expect(entryLine(entry)).toBe(line);
  });
});
