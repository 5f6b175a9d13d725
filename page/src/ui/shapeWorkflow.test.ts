import { describe, expect, it } from "vitest";
import { defaultShape, type ShapeControl } from "../music/shape";
import { defaultSettings } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import { emptyStack, stackOf, type StackRecord } from "../state/stack";
import {
  aiKeepsNotesStatus,
  continuesGesture,
  formatRegister,
  knobFromShape,
  noSeedKeepsNotesStatus,
  replayChords,
  reshapePlan,
  reshapeStep,
  reshapeSeed,
  reshapedStack,
  shapeBurstMs,
  shapeControlIgnored,
  shapeFromKnob,
  shapeKnobSteps,
  type ShapeGesture,
} from "./shapeWorkflow";
import { seedError } from "./workflow";

describe("knobFromShape and shapeFromKnob", () => {
  it.each([
    ["register", -2, 0],
    ["register", -1, 0.25],
    ["register", 0, 0.5],
    ["register", 2, 1],
    ["density", 0, 0],
    ["gate", 0.3, 0.3],
    ["accent", 1, 1],
  ] as [ShapeControl, number, number][])(
    "%s %s sits at %s on its knob and reads back",
    (control, value, knob) => {
      expect(knobFromShape(control, value)).toBe(knob);
      expect(shapeFromKnob(control, knob)).toBe(value);
    },
  );

  it.each([
    ["register", 0.74, 1],
    ["register", 0.6, 0],
    ["register", 0.12, -2],
  ] as [ShapeControl, number, number][])(
    "%s reads a knob at %s as %s",
    (control, knob, value) => {
      expect(shapeFromKnob(control, knob)).toBe(value);
    },
  );
});

describe("shapeKnobSteps", () => {
  it("steps Register in octaves and the amounts in hundredths", () => {
    expect(
      (["density", "complexity", "register", "gate", "accent"] as const).map(
        shapeKnobSteps,
      ),
    ).toEqual([100, 100, 4, 100, 100]);
  });
});

describe("formatRegister", () => {
  it.each([
    [0, "\u22122 oct"],
    [0.25, "\u22121 oct"],
    [0.5, "0 oct"],
    [0.75, "+1 oct"],
    [1, "+2 oct"],
  ])("a knob at %s shows %s", (knob, text) => {
    expect(formatRegister(knob)).toBe(text);
  });
});

describe("shapeControlIgnored", () => {
  it("dims register and gate for drums only", () => {
    const ignored = (part: "drums" | "bass") =>
      (["density", "complexity", "register", "gate", "accent"] as const).filter(
        (control) => shapeControlIgnored(control, part),
      );
    expect(ignored("drums")).toEqual(["register", "gate"]);
    expect(ignored("bass")).toEqual([]);
  });
});

describe("reshapeSeed", () => {
  it.each([
    ["no pattern", null, "", { kind: "keep", status: null }],
    [
      "an AI pattern",
      { ai: true as const },
      "7",
      { kind: "keep", status: aiKeepsNotesStatus },
    ],
    [
      "a pattern without seed",
      {},
      "7",
      { kind: "keep", status: noSeedKeepsNotesStatus },
    ],
    ["the pattern's seed", { seed: 321 }, "  ", { kind: "seed", seed: 321 }],
    ["the field's seed", { seed: 321 }, " 42 ", { kind: "seed", seed: 42 }],
    ["a bad field", { seed: 321 }, "1.5", { kind: "error", error: seedError }],
  ])("with %s", (_, pattern, text, expected) => {
    expect(reshapeSeed(pattern, text)).toEqual(expected);
  });
});

describe("reshapePlan", () => {
  const pattern: PatternRecord = {
    name: "C bass #120",
    bars: 8,
    root: 0,
    scale: "phryg",
    part: "bass",
    seed: 9,
    notes: [{ p: 36, s: 0, d: 0.25, v: 100 }],
  };
  const shape = { ...defaultShape, density: 0.8, register: -1 };

  it("asks for the pattern's own part, key and length with the new shape and keeps nothing", () => {
    const settings = {
      ...defaultSettings,
      part: "lead" as const,
      root: 9,
      scale: "minor" as const,
      bars: 4,
      lock: "rhythm" as const,
      idea: " dark ",
    };
    const plan = reshapePlan(settings, pattern, shape, 130);
    expect(plan).toMatchObject({
      variation: false,
      keepSource: null,
      lock: "none",
      request: {
        part: "bass",
        root: 0,
        scale: "phryg",
        bars: 8,
        bpm: 130,
        idea: "dark",
        snap: defaultSettings.snap,
        drumKick: defaultSettings.drumKick,
        shape,
      },
    });
    expect(plan.keepSkipped).toBeUndefined();
  });
});

describe("continuesGesture", () => {
  const stack: StackRecord = { ...emptyStack };
  const other: StackRecord = { ...emptyStack };
  const last = (more: Partial<ShapeGesture>): ShapeGesture => ({
    control: "density",
    motion: "step",
    at: 1000,
    stack,
    released: false,
    chords: "alone",
    ...more,
  });

  it.each([
    ["nothing before", null, "density", "step", 1100, stack, false],
    [
      "a quick step",
      last({}),
      "density",
      "step",
      1000 + shapeBurstMs,
      stack,
      true,
    ],
    [
      "a late step",
      last({}),
      "density",
      "step",
      1001 + shapeBurstMs,
      stack,
      false,
    ],
    ["another knob", last({}), "gate", "step", 1100, stack, false],
    ["a changed stack", last({}), "density", "step", 1100, other, false],
    [
      "a step after a drag",
      last({ motion: "drag" }),
      "density",
      "step",
      1100,
      stack,
      false,
    ],
    [
      "a held drag",
      last({ motion: "drag", at: 0 }),
      "density",
      "drag",
      9000,
      stack,
      true,
    ],
    [
      "a released drag",
      last({ motion: "drag", released: true }),
      "density",
      "drag",
      1100,
      stack,
      false,
    ],
    [
      "a reset",
      last({ motion: "reset" }),
      "density",
      "reset",
      1100,
      stack,
      false,
    ],
  ] as const)("%s", (_, before, control, motion, at, current, continues) => {
    expect(continuesGesture(before, control, motion, at, current)).toBe(
      continues,
    );
  });
});

describe("reshapedStack and replayChords", () => {
  const settings = defaultSettings;
  const placeholder: PatternRecord = {
    name: "A lead #100",
    bars: 4,
    root: 9,
    scale: "minor",
    part: "lead",
    seed: 7,
    notes: [],
  };
  // A lead made alone from seed 7, as Generate makes it, then a bass beside it over
  // other chords.
  const alone = reshapedStack(
    stackOf(placeholder),
    settings,
    defaultShape,
    7,
    142,
    "alone",
  );
  const bass: PatternRecord = { ...placeholder, part: "bass", seed: 8 };
  const two: StackRecord = {
    layers: [
      ...alone.layers,
      { pattern: bass, channel: 2, muted: false, solo: false },
    ],
    selected: 0,
    progression: [0, 3, 4, 0],
  };

  it("finds that the lead was made alone, though Generate would now follow the stack", () => {
    expect(alone.layers[0].pattern.notes.length).toBeGreaterThan(0);
    expect(replayChords(two, settings, 7, 142)).toBe("alone");
    expect(replayChords(two, settings, 8, 142)).toBe("stack");
    expect(replayChords(alone, settings, 7, 142)).toBe("alone");
  });

  it("remakes only the selected layer and keeps the stack's chords beside other layers", () => {
    const shape = { ...defaultShape, density: 0.9 };
    const denser = reshapedStack(two, settings, shape, 7, 142, "alone");
    expect(denser.progression).toEqual([0, 3, 4, 0]);
    expect(denser.layers[1]).toBe(two.layers[1]);
    expect(denser.layers[0].pattern.shape).toEqual(shape);
    expect(denser.layers[0].pattern.seed).toBe(7);
  });

  it("makes a gesture's first change a new step and keeps its chords while it goes on", () => {
    const turn = { control: "density" as const, motion: "step" as const };
    const shape = (density: number) => ({ ...defaultShape, density });
    const first = reshapeStep(
      null,
      { ...turn, at: 0 },
      two,
      settings,
      shape(0.6),
      7,
      142,
    );
    expect(first.continues).toBe(false);
    expect(first.gesture).toEqual({
      ...turn,
      at: 0,
      stack: first.stack,
      released: false,
      chords: "alone",
    });
    expect(first.stack).toEqual(
      reshapedStack(two, settings, shape(0.6), 7, 142, "alone"),
    );
    const next = reshapeStep(
      first.gesture,
      { ...turn, at: 300 },
      first.stack,
      settings,
      shape(0.7),
      7,
      142,
    );
    expect(next.continues).toBe(true);
    expect(next.gesture.chords).toBe("alone");
    const elsewhere = reshapeStep(
      first.gesture,
      { ...turn, at: 300 },
      two,
      settings,
      shape(0.7),
      7,
      142,
    );
    expect(elsewhere.continues).toBe(false);
  });
});
