import { describe, expect, it } from "vitest";
import { drumLanes } from "../../music/drums";
import { drumVoices, noteOfFrequency } from "./kit";

describe("the preview kit", () => {
  it("has a voice for every lane and finds each lane again from its frequency", () => {
    for (const { note } of drumLanes) {
      expect(drumVoices[note]).toBeTypeOf("function");
      expect(noteOfFrequency(440 * 2 ** ((note - 69) / 12))).toBe(note);
    }
  });
});
