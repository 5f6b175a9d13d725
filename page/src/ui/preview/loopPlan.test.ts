import { describe, expect, it } from "vitest";
import type { Note } from "../../music/notes";
import { patchFor, planLoop } from "./loopPlan";

const note = (p: number, s: number, d = 1, v = 127): Note => ({ p, s, d, v });

describe("patchFor", () => {
  it.each([
    ["auto", "flute", "supersaw"],
    ["auto", "reese", "reese"],
    ["pad", "flute", "pad"],
    ["nonsense", "acid", "acid"],
    ["pad", "drums", "kit"],
  ])("plays sound %s with part %s on %s", (sound, part, patch) => {
    expect(patchFor(sound, part)).toBe(patch);
  });
});

describe("planLoop", () => {
  it("plays one pattern as it is, with the chosen sound and the kick", () => {
    const notes = [note(60, 0), note(62, 3)];
    const plan = planLoop({ notes, bars: 2, part: "lead" }, "pad", [], true);
    expect(plan).toEqual({
      loopBars: 2,
      layers: [{ notes, sound: "pad" }],
      kick: true,
    });
    expect(plan.layers[0].notes).toBe(notes);
  });

  it("loops every layer over the longest, gives the others their parts' sounds and leaves the lists untouched", () => {
    const lead = [note(60, 0)];
    const arp = [note(69, 1)];
    const bass = [note(45, 7.5, 1)];
    const plan = planLoop(
      { notes: lead, bars: 2, part: "lead" },
      "auto",
      [
        { notes: arp, bars: 4, part: "arp" },
        { notes: bass, bars: 2, part: "bass" },
      ],
      true,
    );
    expect(plan.loopBars).toBe(4);
    expect(plan.layers.map((layer) => layer.sound)).toEqual([
      "supersaw",
      "pluck",
      "rumble",
    ]);
    expect(plan.layers[0].notes).toEqual([note(60, 0), note(60, 8)]);
    expect(plan.layers[1].notes).toBe(arp);
    expect(plan.layers[2].notes).toEqual([
      note(45, 7.5, 1),
      note(45, 15.5, 0.5),
    ]);
    expect(bass).toEqual([note(45, 7.5, 1)]);
  });

  it.each([
    ["a drum pattern", "drums", "lead"],
    ["a drum layer beside it", "lead", "drums"],
  ])(
    "leaves out the separate kick with %s, which brings its own",
    (_case, first, other) => {
      const plan = planLoop(
        { notes: [note(36, 0)], bars: 2, part: first },
        "supersaw",
        [{ notes: [note(36, 0)], bars: 2, part: other }],
        true,
      );
      expect(plan.kick).toBe(false);
      expect(plan.layers.map((layer) => layer.sound)).toContain("kit");
    },
  );
});
