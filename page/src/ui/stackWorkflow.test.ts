import { describe, expect, it } from "vitest";
import { fitProgression } from "../music/chords";
import { generators } from "../music/generators";
import type { PartId } from "../music/parts";
import { minorProgressions, type Progression } from "../music/progressions";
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
  keyDiffers,
  layersUsingProgression,
  newProgression,
  planInStack,
  progressionAfter,
  redrawnStack,
  regenerateLayers,
  stackExport,
  stackKeyAction,
  underLayers,
} from "./stackWorkflow";
import { layerColors } from "./roll/layout";
import { builtinPattern, finishPattern, type GenerationPlan } from "./workflow";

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
    ["a lone lead", stackOf(pattern("lead")), []],
    ["a lone arp", stackOf(pattern("arp")), [0]],
    ["a lead and a bass", stacked, [0, 1]],
  ])("remakes %s: layers %j", (_, stack, indices) => {
    expect(layersUsingProgression(stack)).toEqual(indices);
  });
});

describe("seeded stack actions", () => {
  const options = { snap: true, bpm: 142 };

  it("remakes layer i from the seed derived for it, which with the progression replays it", () => {
    const progression: Progression = [0, 3, 5, 4];
    const remade = regenerateLayers(
      stacked,
      [0, 1],
      progression,
      null,
      options,
      99,
    );
    expect(remade.progression).toEqual(progression);
    remade.layers.forEach((layer, i) => {
      const alone = plan(layer.pattern.part);
      const own = {
        ...alone,
        request: { ...alone.request, progression },
      };
      expect(layer.pattern.seed).toBe(deriveSeed(99, i + 1));
      expect(layer.pattern).toEqual(
        finishPattern(own, builtinPattern(own, null, deriveSeed(99, i + 1))),
      );
      expect(layer.channel).toBe(stacked.layers[i].channel);
    });
  });

  it("draws the same new progression and layers from the same seed, another progression than the current", () => {
    const key = { scale: "minor" as const };
    const first = redrawnStack(stacked, key, options, 7);
    expect(redrawnStack(stacked, key, options, 7)).toEqual(first);
    expect(first.progression).not.toEqual(stacked.progression);
    expect(first.layers.map((l) => l.pattern.seed)).toEqual([
      deriveSeed(7, 1),
      deriveSeed(7, 2),
    ]);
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
