import { describe, expect, it } from "vitest";
import { chordFit, chordName, fitProgression } from "../music/chords";
import { chordToneShare } from "../music/coherence";
import { generators } from "../music/generators";
import type { PartId } from "../music/parts";
import {
  majorProgressions,
  minorProgressions,
  type Progression,
} from "../music/progressions";
import { deriveSeed } from "../music/seed";
import { defaultSettings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import {
  addLayer,
  emptyStack,
  stackOf,
  swingStack,
  toggleMute,
  type StackRecord,
} from "../state/stack";
import { writeMidiFile } from "../midi/writeMidiFile";
import { swingNotes } from "../music/swing";
import { mulberry32 } from "../test/random";
import {
  appliedStack,
  keyDiffers,
  layersUsingProgression,
  newProgression,
  newProgressionAiKeptStatus,
  newProgressionStatus,
  newProgressionStatusFor,
  progressionInScale,
  planInStack,
  progressionAfter,
  redrawnStack,
  regenerateLayers,
  stackExport,
  stackKey,
  stackKeyAction,
  underLayers,
} from "./stackWorkflow";
import { layerColors } from "./roll/layout";
import type { GenerationPlan } from "./workflow";

const pattern = (part: PartId, over: Partial<PatternRecord> = {}) => ({
  name: `A ${part} #100`,
  bars: 4,
  root: 9,
  scale: "minor" as const,
  part,
  notes: [{ p: 57, s: 0, d: 1, v: 100 }],
  ...over,
});

const plan = (part: PartId, variation = false): GenerationPlan => ({
  variation,
  keepSource: null,
  lock: "none",
  request: {
    part,
    root: 9,
    scale: "minor",
    bars: 4,
    bpm: 142,
    idea: "",
    snap: true,
  },
});

const stacked: StackRecord = {
  ...addLayer(stackOf(pattern("lead")), pattern("bass")),
  progression: [0, 6, 5, 6],
};

describe("planInStack", () => {
  it("follows the stack's progression whenever other layers play along", () => {
    for (const builtin of [true, false])
      expect(
        planInStack(plan("lead"), stacked, 1, builtin).request.progression,
      ).toEqual([0, 6, 5, 6]);
  });

  it("draws a lone built-in arp's chords from the same stream, so its notes are those it makes alone", () => {
    const random = mulberry32(4);
    const { request } = planInStack(plan("arp"), emptyStack, 0, true, random);
    expect(request.progression).toBeDefined();
    expect(generators.arp(request, random)).toEqual(
      generators.arp(plan("arp").request, mulberry32(4)),
    );
  });

  it.each<[string, GenerationPlan, number, boolean]>([
    ["a lone lead", plan("lead"), 0, true],
    ["a lone AI arp", plan("arp"), 0, false],
    ["a variation in a stack", plan("arp", true), 1, true],
  ])("gives %s no progression", (_, given, fellows, builtin) => {
    expect(planInStack(given, stacked, fellows, builtin)).toBe(given);
  });
});

describe("progressionAfter", () => {
  const made = pattern("lead", {
    notes: [0, 4, 8, 12].map((s) => ({ p: 57, s, d: 4, v: 100 })),
  });

  it.each<[string, GenerationPlan, Progression]>([
    ["a variation keeps the stack's", plan("lead", true), [0, 6, 5, 6]],
    [
      "a request's progression wins",
      {
        ...plan("arp"),
        request: { ...plan("arp").request, progression: [0, 5, 3, 4] },
      },
      [0, 5, 3, 4],
    ],
    [
      "a part made without chords gives its fit",
      plan("lead"),
      fitProgression(made),
    ],
  ])("%s", (_, given, expected) => {
    expect(progressionAfter(stacked, given, made)).toEqual(expected);
  });
});

describe("new chords", () => {
  it("never draws the progression in force while the table has others", () => {
    const random = mulberry32(1);
    for (let i = 0; i < 50; i++)
      expect(
        newProgression({ scale: "minor" }, minorProgressions[2], random),
      ).not.toEqual(minorProgressions[2]);
  });

  it.each<[string, StackRecord, number[]]>([
    ["a lone lead", stackOf(pattern("lead")), [0]],
    ["a lone arp", stackOf(pattern("arp")), [0]],
    ["a lead and a bass", stacked, [0, 1]],
    [
      "an acid, stabs and drums, but not the drums",
      addLayer(
        addLayer(stackOf(pattern("acid")), pattern("stabs")),
        pattern("drums", { notes: [{ p: 36, s: 0, d: 0.25, v: 110 }] }),
      ),
      [0, 1],
    ],
    [
      "an AI lead and a bass, but not the AI's lead",
      addLayer(stackOf(pattern("lead", { ai: true })), pattern("bass")),
      [1],
    ],
  ])("remakes %s: layers %j", (_, stack, indices) => {
    expect(layersUsingProgression(stack)).toEqual(indices);
  });

  it("says when it kept the AI's melodic layers, and only then", () => {
    const drums = pattern("drums", { ai: true });
    expect(newProgressionStatusFor(stacked)).toBe(newProgressionStatus);
    expect(newProgressionStatusFor(addLayer(stacked, drums))).toBe(
      newProgressionStatus,
    );
    const ai = addLayer(stacked, pattern("acid", { ai: true }));
    expect(newProgressionStatusFor(ai)).toBe(newProgressionAiKeptStatus);
  });
});

describe("seeded stack actions", () => {
  const options = { snap: true, bpm: 142 };

  const three: StackRecord = addLayer(
    addLayer(stacked, pattern("arp")),
    pattern("drums", { notes: [{ p: 36, s: 0, d: 0.25, v: 110 }] }),
  );

  it("remakes the layers asked for over the progression, from the seeds derived for them, leaving the others alone", () => {
    const progression: Progression = [0, 3, 5, 4];
    const remade = regenerateLayers(
      three,
      [0, 2],
      progression,
      null,
      options,
      99,
    );
    expect(remade.progression).toEqual(progression);
    for (const i of [0, 2]) {
      const { pattern: made, channel } = remade.layers[i];
      const before = three.layers[i].pattern;
      expect(made.seed).toBe(deriveSeed(99, i + 1));
      expect([made.part, made.root, made.scale, made.bars]).toEqual([
        before.part,
        before.root,
        before.scale,
        before.bars,
      ]);
      expect(channel).toBe(three.layers[i].channel);
      expect(made.notes.length).toBeGreaterThan(1);
    }
    // Played over the new chords, the remade layers are mostly chord tones.
    const fits = [0, 2].map((i) => {
      const made = remade.layers[i].pattern;
      return chordFit(made, progression, made.notes);
    });
    const total = fits.reduce((a, b) => ({
      onEighths: a.onEighths + b.onEighths,
      chordTones: a.chordTones + b.chordTones,
    }));
    expect(chordToneShare(total)).toBeGreaterThanOrEqual(0.8);
    for (const i of [1, 3]) expect(remade.layers[i]).toBe(three.layers[i]);
    // The seed alone replays them.
    expect(
      regenerateLayers(three, [0, 2], progression, null, options, 99),
    ).toEqual(remade);
  });

  it("draws the same new progression and layers from the same seed, another progression than the current, and leaves drums as they were", () => {
    const key = { scale: "minor" as const };
    const first = redrawnStack(three, key, options, 7);
    expect(redrawnStack(three, key, options, 7)).toEqual(first);
    expect(first.progression).not.toEqual(three.progression);
    expect(first.layers.map((l) => l.pattern.seed)).toEqual([
      deriveSeed(7, 1),
      deriveSeed(7, 2),
      deriveSeed(7, 3),
      undefined,
    ]);
    expect(first.layers[3]).toBe(three.layers[3]);
  });

  it("remakes a lone lead over the new chords, not only their names", () => {
    const lone = stackOf(pattern("lead"));
    const redrawn = redrawnStack(lone, { scale: "minor" }, options, 7);
    expect(redrawn.progression).not.toEqual(lone.progression);
    expect(redrawn.layers[0].pattern.notes).not.toEqual(
      lone.layers[0].pattern.notes,
    );
    expect(redrawn.layers[0].pattern.seed).toBe(deriveSeed(7, 1));
  });
});

describe("the stack's key", () => {
  const settings = { ...defaultSettings, root: 4, scale: "minor" as const };
  const drums = pattern("drums", {
    root: 9,
    notes: [{ p: 36, s: 0, d: 0.25, v: 110 }],
  });
  const acidInE = pattern("acid", { root: 4, scale: "phryg" });

  it.each<[string, StackRecord, { root: number; scale: string }]>([
    [
      "drums alone take the menus' key",
      stackOf(drums),
      { root: 4, scale: "minor" },
    ],
    [
      "drums first, then a melodic part: the melodic part's, drums selected",
      { ...addLayer(stackOf(drums), acidInE), selected: 0 },
      { root: 4, scale: "phryg" },
    ],
    [
      "a melodic part first, then drums: the melodic part's, drums selected",
      addLayer(stackOf(acidInE), drums),
      { root: 4, scale: "phryg" },
    ],
    [
      "the selected melodic layer's own",
      addLayer(stackOf(drums), pattern("lead", { root: 2 })),
      { root: 2, scale: "minor" },
    ],
  ])("%s", (_, stack, key) => {
    expect(stackKey(stack, settings)).toMatchObject(key);
  });

  it("takes the length from the selected layer, drums included", () => {
    const stack = addLayer(stackOf(acidInE), { ...drums, bars: 2 });
    expect(stackKey(stack, settings).bars).toBe(2);
  });
});

describe("progressionInScale", () => {
  it.each<[string, Progression, string, string, Progression]>([
    ["keeps it within one table", [0, 5, 2, 6], "minor", "phryg", [0, 5, 2, 6]],
    [
      "minor to major at the same index",
      [0, 5, 2, 6],
      "minor",
      "major",
      majorProgressions[0],
    ],
    [
      "major to minor at the same index",
      [5, 3, 0, 4],
      "major",
      "minor",
      minorProgressions[2],
    ],
    [
      "past the major table's end, the best fit",
      [0, 6, 5, 6],
      "minor",
      "major",
      [0, 4, 5, 3],
    ],
  ])("%s", (_, progression, from, to, expected) => {
    expect(
      progressionInScale(
        progression,
        { scale: from as "minor" },
        { scale: to as "minor" },
      ),
    ).toEqual(expected);
  });

  it("gives no major progression a diminished chord", () => {
    for (const progression of minorProgressions) {
      const moved = progressionInScale(
        progression,
        { scale: "minor" },
        { scale: "major" },
      );
      const names = moved.map((degree) =>
        chordName({ root: 9, scale: "major" }, degree),
      );
      expect(names.join(" ")).not.toMatch(/dim/);
    }
  });
});

describe("appliedStack", () => {
  const options = { snap: true, bpm: 142 };
  const drums = pattern("drums", {
    root: 9,
    notes: [{ p: 36, s: 0, d: 0.25, v: 110 }],
  });
  const stack: StackRecord = {
    ...addLayer(addLayer(stackOf(pattern("acid")), pattern("stabs")), drums),
    progression: [0, 5, 2, 6],
  };

  it("remakes the melodic layers in the new key over the progression moved into its scale, and keeps the drums", () => {
    const applied = appliedStack(
      stack,
      { root: 9, scale: "major", bars: 4 },
      options,
      5,
    );
    expect(applied.progression).toEqual(majorProgressions[0]);
    expect(
      applied.layers.slice(0, 2).map((l) => [l.pattern.scale, l.pattern.seed]),
    ).toEqual([
      ["major", deriveSeed(5, 1)],
      ["major", deriveSeed(5, 2)],
    ]);
    expect(applied.layers[2]).toBe(stack.layers[2]);
  });

  it("remakes the drums too when the length changes", () => {
    const applied = appliedStack(
      stack,
      { root: 4, scale: "minor", bars: 8 },
      options,
      5,
    );
    expect(applied.progression).toEqual(stack.progression);
    expect(applied.layers.map((l) => l.pattern.bars)).toEqual([8, 8, 8]);
    expect(
      applied.layers[2].pattern.notes.every((n) =>
        [36, 37, 39, 42, 46, 51, 70, 45].includes(n.p),
      ),
    ).toBe(true);
  });
});

describe("keyDiffers", () => {
  it.each<[string, object, boolean]>([
    ["the stack's own key", {}, false],
    ["another root", { root: 2 }, true],
    ["another scale", { scale: "major" }, true],
    ["another length", { bars: 8 }, true],
  ])("offers Apply to all layers for %s: %s", (_, change, offered) => {
    expect(keyDiffers(stacked, { ...defaultSettings, ...change })).toBe(
      offered,
    );
  });

  it("ignores a drum layer's key but not its length", () => {
    const drums = pattern("drums", { root: 2, scale: "major" });
    const withDrums = addLayer(stackOf(pattern("acid")), drums);
    const menus = { ...defaultSettings, root: 9, scale: "minor" as const };
    expect(keyDiffers(withDrums, { ...menus, bars: 4 })).toBe(false);
    expect(keyDiffers(withDrums, { ...menus, bars: 8 })).toBe(true);
  });

  it("never offers it for a single layer", () => {
    expect(
      keyDiffers(stackOf(pattern("lead")), { ...defaultSettings, root: 2 }),
    ).toBe(false);
  });
});

describe("stackExport", () => {
  it("hands over nothing from an empty stack or one whose layers are all muted", () => {
    expect(stackExport(emptyStack, "stack", 142)).toBeNull();
    expect(stackExport(emptyStack, "part", 142)).toBeNull();
    const muted = toggleMute(toggleMute(stacked, 0), 1);
    expect(stackExport(muted, "stack", 142)).toBeNull();
    expect(stackExport(muted, "part", 142)?.fileName).toBe(
      "Lumeno_A_bass_#100_A_142bpm.mid",
    );
  });

  it("writes the notes it is given as they are: swing reaches files through swingStack", () => {
    const offbeat = pattern("lead", {
      notes: [{ p: 57, s: 0.25, d: 0.25, v: 100 }],
    });
    const straight = stackExport(stackOf(offbeat), "stack", 120);
    const swung = stackExport(swingStack(stackOf(offbeat), 1), "stack", 120);
    expect(swung?.bytes).toEqual(
      writeMidiFile(swingNotes(offbeat.notes, 1), {
        bpm: 120,
        bars: 4,
        name: offbeat.name,
      }),
    );
    expect(swung?.bytes).not.toEqual(straight?.bytes);
    expect(stackExport(swingStack(stackOf(offbeat), 0), "stack", 120)).toEqual(
      straight,
    );
  });

  it("loops a shorter layer to the longest one's length", () => {
    const stack = addLayer(
      stackOf(pattern("lead", { bars: 2 })),
      pattern("bass", { bars: 8 }),
    );
    const file = stackExport(stack, "stack", 120);
    expect(file?.fileName).toBe("Lumeno_A_stack_#100_A_120bpm.mid");
    // The lead's one note repeats every 2 bars: four note-ons in 8 bars.
    const bytes = [...(file?.bytes ?? [])];
    const noteOns = bytes.filter((b, i) => b === 0x90 && bytes[i + 1] === 57);
    expect(noteOns.length).toBe(4);
  });
});

describe("stackKeyAction", () => {
  const key = (k: string, over: object = {}) => ({
    key: k,
    metaKey: false,
    ctrlKey: false,
    altKey: false,
    target: null,
    ...over,
  });

  it.each<[object, unknown]>([
    [key("1"), { select: 0 }],
    [key("6"), { select: 5 }],
    [key("7"), null],
    [key("0"), null],
    [key("m"), "mute"],
    [key("M"), "mute"],
    [key("s"), "solo"],
    [key("x"), null],
    [key("1", { ctrlKey: true }), null],
    [key("m", { metaKey: true }), null],
    [key("s", { altKey: true }), null],
  ])("reads %o as %j", (event, action) => {
    expect(
      stackKeyAction(event as Parameters<typeof stackKeyAction>[0]),
    ).toEqual(action);
  });
});

describe("underLayers", () => {
  it("draws the other melodic layers under the selected one, never a drum layer's lanes as pitches", () => {
    const kickAndHat = [
      { p: 36, s: 0, d: 0.25, v: 120 },
      { p: 42, s: 0.5, d: 0.25, v: 90 },
    ];
    const bassNotes = [{ p: 45, s: 0.25, d: 0.25, v: 100 }];
    const stack = addLayer(
      addLayer(
        stackOf(pattern("lead")),
        pattern("drums", { notes: kickAndHat }),
      ),
      pattern("bass", { notes: bassNotes }),
    );
    expect(underLayers({ ...stack, selected: 0 })).toEqual([
      { notes: bassNotes, rgb: layerColors[2] },
    ]);
  });
});
