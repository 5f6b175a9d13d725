// @vitest-environment jsdom
import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { defaultShape } from "../music/shape";
import { defaultSettings, serializeUiState } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import type { StackRecord } from "../state/stack";
import {
  fakeBridge,
  fakeClockPerTest,
  fakePlayer,
  flush,
  lastSaved,
  renderScreen,
  wait,
} from "../test/fakeScreen";
import { swingSettleMs } from "./App";
import {
  aiKeepsNotesStatus,
  noSeedKeepsNotesStatus,
  reshapedStatus,
  shapeBurstMs,
} from "./shapeWorkflow";

// The Shape row: five knobs in the first card that reshape the selected pattern from its
// seed as they turn, one undo step per gesture, and follow the selected layer.

let bridge: ReturnType<typeof fakeBridge>;
let player: ReturnType<typeof fakePlayer>;

async function mount(stored = "") {
  ({ bridge, player } = renderScreen({ stored, seed: 11 }));
  await flush();
}

const saved = () => lastSaved(bridge);
const knob = (name: string) => screen.getByRole("slider", { name });
const shown = (name: string) => knob(name).getAttribute("aria-valuetext");
const button = (name: string) =>
  screen.getByRole("button", { name }) as HTMLButtonElement;
const click = (name: string) => fireEvent.click(button(name));
const status = () => screen.getByRole("status").textContent;

/** Drags a knob up by `steps` of `px` pixels each, then lets go. */
function drag(name: string, steps: number, px: number) {
  const target = knob(name);
  fireEvent.pointerDown(target, { clientY: 500, pointerId: 1 });
  for (let i = 1; i <= steps; i++)
    fireEvent.pointerMove(target, { clientY: 500 - i * px, pointerId: 1 });
  fireEvent.pointerUp(target, { pointerId: 1 });
}

/** A new lead from the screen's own seed, as saved. */
async function generatedLead(): Promise<PatternRecord> {
  await mount();
  click("Generate");
  const pattern = (await saved()).pattern;
  if (pattern === null) throw new Error("Generate made nothing");
  return pattern;
}

const pitchesUp = (pattern: PatternRecord, semitones: number) =>
  pattern.notes.map((note) => ({ ...note, p: note.p + semitones }));

fakeClockPerTest();

describe("the Shape row", () => {
  it("is a row of five knobs in the first card, at their defaults", async () => {
    await mount();
    const row = screen.getByRole("group", { name: "Shape" });
    expect(row.closest(".card")?.querySelector("#part")).not.toBeNull();
    const knobs = [...row.querySelectorAll("[role=slider]")];
    expect(knobs.map((k) => k.getAttribute("aria-label"))).toEqual([
      "Density",
      "Complexity",
      "Register",
      "Gate",
      "Accent",
    ]);
    expect(knobs.map((k) => k.getAttribute("aria-valuetext"))).toEqual([
      "50%",
      "50%",
      "0 oct",
      "50%",
      "50%",
    ]);
  });

  it("reshapes the pattern from its own seed: Register moves every pitch an octave, Density adds notes", async () => {
    const first = await generatedLead();
    fireEvent.keyDown(knob("Register"), { key: "ArrowUp" });
    const higher = await saved();
    expect(shown("Register")).toBe("+1 oct");
    expect(higher.settings.shape).toEqual({ ...defaultShape, register: 1 });
    expect(higher.pattern).toEqual({
      ...first,
      shape: { ...defaultShape, register: 1 },
      notes: pitchesUp(first, 12),
    });
    expect(status()).toBe(reshapedStatus);

    drag("Density", 1, 75);
    const denser = (await saved()).pattern;
    expect(shown("Density")).toBe("100%");
    expect(denser?.seed).toBe(first.seed);
    expect(denser?.name).toBe(first.name);
    expect(denser?.shape).toEqual({ ...defaultShape, density: 1, register: 1 });
    expect(denser?.notes.length).toBeGreaterThan(first.notes.length);
  });

  it.each([
    ["a lead made alone, a bass added", "lead", ["+ Add part"], "1"],
    ["an arp made alone, a bass added", "arp", ["+ Add part"], "1"],
    ["an arp remade over new chords", "arp", ["New progression"], "1"],
    ["a bass added beside a lead", "lead", ["+ Add part"], "2"],
  ])(
    "gives %s its own notes back when the knob returns to where it was",
    async (_, part, actions, layer) => {
      await mount();
      fireEvent.change(document.getElementById("part") as HTMLElement, {
        target: { value: part },
      });
      click("Generate");
      fireEvent.change(document.getElementById("addpart") as HTMLElement, {
        target: { value: "bass" },
      });
      for (const action of actions) click(action);
      fireEvent.keyDown(window, { key: layer });
      const before = await saved();
      const complexity = knob("Complexity");
      for (let i = 0; i < 4; i++)
        fireEvent.keyDown(complexity, { key: "ArrowUp" });
      const turned = await saved();
      expect(turned.pattern?.notes).not.toEqual(before.pattern?.notes);
      await wait(shapeBurstMs);
      for (let i = 0; i < 4; i++)
        fireEvent.keyDown(complexity, { key: "ArrowDown" });
      const back = await saved();
      expect(back.pattern).toEqual(before.pattern);
      expect(back.stack).toEqual(before.stack);
    },
  );

  it("makes one undo step of a drag however many moves it has, and shows the shape undone", async () => {
    const first = await generatedLead();
    drag("Density", 5, 12);
    expect(shown("Density")).toBe("90%");
    const turned = (await saved()).pattern;
    expect(turned?.notes).not.toEqual(first.notes);
    click("Undo");
    expect((await saved()).pattern).toEqual(first);
    expect(shown("Density")).toBe("50%");
    expect((await saved()).settings.shape).toEqual(defaultShape);
    click("Redo");
    expect((await saved()).pattern).toEqual(turned);
    expect(shown("Density")).toBe("90%");
    click("Undo");
    click("Undo");
    expect((await saved()).pattern).toBeNull();
    expect(button("Undo").disabled).toBe(true);
  });

  it("makes one undo step of quick wheel turns and keys, and a new one after a pause or a reset", async () => {
    const first = await generatedLead();
    const complexity = knob("Complexity");
    for (let i = 0; i < 3; i++) {
      fireEvent.keyDown(complexity, { key: "ArrowUp" });
      await wait(300);
    }
    fireEvent.wheel(complexity, { deltaY: -25 });
    const burst = (await saved()).pattern;
    expect(burst?.shape?.complexity).toBe(0.7);
    await wait(shapeBurstMs);
    fireEvent.keyDown(complexity, { key: "ArrowUp" });
    const later = (await saved()).pattern;
    fireEvent.doubleClick(complexity);
    expect(shown("Complexity")).toBe("50%");
    expect((await saved()).pattern).toEqual(first);
    click("Undo");
    expect((await saved()).pattern).toEqual(later);
    click("Undo");
    expect((await saved()).pattern).toEqual(burst);
    click("Undo");
    expect((await saved()).pattern).toEqual(first);
  });

  it("steps Register in whole octaves, −2 to +2", async () => {
    const first = await generatedLead();
    const register = knob("Register");
    // Wheel turns under half an octave's travel move nothing yet.
    fireEvent.wheel(register, { deltaY: 40 });
    expect(shown("Register")).toBe("0 oct");
    fireEvent.wheel(register, { deltaY: 40 });
    expect(shown("Register")).toBe("\u22121 oct");
    for (let i = 0; i < 3; i++)
      fireEvent.keyDown(register, { key: "ArrowDown" });
    expect(shown("Register")).toBe("\u22122 oct");
    const low = await saved();
    expect(low.settings.shape.register).toBe(-2);
    expect(low.pattern?.notes).toEqual(pitchesUp(first, -24));
    drag("Register", 1, 120);
    expect(shown("Register")).toBe("+1 oct");
    expect((await saved()).settings.shape.register).toBe(1);
  });

  it("moves the amounts in hundredths, gathering a trackpad's small wheel turns", async () => {
    await generatedLead();
    const density = knob("Density");
    // 2 of the wheel's 500 per full turn is 0.004: four of them reach 0.52.
    for (let i = 0; i < 4; i++) fireEvent.wheel(density, { deltaY: -2 });
    expect(shown("Density")).toBe("52%");
    for (let i = 0; i < 3; i++) fireEvent.keyDown(density, { key: "ArrowUp" });
    expect((await saved()).settings.shape.density).toBe(0.67);
  });

  it("reshapes from the Seed field's seed when it holds one, and says so when it holds none", async () => {
    const first = await generatedLead();
    fireEvent.change(document.getElementById("seed") as HTMLElement, {
      target: { value: "42" },
    });
    fireEvent.keyDown(knob("Gate"), { key: "ArrowUp" });
    const fromField = (await saved()).pattern;
    expect(fromField?.seed).toBe(42);
    expect(fromField?.seed).not.toBe(first.seed);
    fireEvent.change(document.getElementById("seed") as HTMLElement, {
      target: { value: "x" },
    });
    fireEvent.keyDown(knob("Gate"), { key: "ArrowUp" });
    expect(status()).toMatch(/^Seed must be/);
    expect((await saved()).pattern).toEqual(fromField);
  });

  const lead: PatternRecord = {
    name: "A lead #100",
    bars: 4,
    root: 9,
    scale: "minor",
    part: "lead",
    notes: [{ p: 57, s: 0, d: 1, v: 100 }],
  };
  it.each([
    ["an AI pattern", { ...lead, ai: true as const }, aiKeepsNotesStatus],
    ["a pattern stored before seeds", lead, noSeedKeepsNotesStatus],
  ])(
    "leaves the notes of %s and keeps the turn for the next Generate",
    async (_, pattern, note) => {
      await mount(serializeUiState(defaultSettings, pattern, true));
      fireEvent.keyDown(knob("Accent"), { key: "ArrowUp" });
      const document_ = await saved();
      expect(document_.pattern).toEqual(pattern);
      expect(document_.settings.shape).toEqual({
        ...defaultShape,
        accent: 0.55,
      });
      expect(status()).toBe(note);
      expect(button("Undo").disabled).toBe(true);
    },
  );

  it("dims Register and Gate for drums and still reshapes them with Density", async () => {
    await mount();
    fireEvent.change(document.getElementById("part") as HTMLElement, {
      target: { value: "drums" },
    });
    click("Generate");
    const first = (await saved()).pattern;
    for (const name of ["Register", "Gate"]) {
      expect(knob(name).getAttribute("aria-disabled")).toBe("true");
      expect(knob(name).closest(".knob")?.getAttribute("title")).toBe(
        `${name} does not apply to drums`,
      );
    }
    fireEvent.keyDown(knob("Gate"), { key: "ArrowUp" });
    expect(shown("Gate")).toBe("50%");
    expect(knob("Density").getAttribute("aria-disabled")).toBeNull();
    drag("Density", 1, 60);
    const denser = (await saved()).pattern;
    expect(denser?.seed).toBe(first?.seed);
    expect(denser?.notes.length).toBeGreaterThan(first?.notes.length ?? 0);
  });

  it("follows the selected layer, and the layer undo returns to", async () => {
    const pattern = (part: "lead" | "bass", shape?: object): PatternRecord => ({
      name: `A ${part} #100`,
      bars: 4,
      root: 9,
      scale: "minor",
      part,
      seed: part === "lead" ? 100 : 200,
      ...(shape === undefined ? {} : { shape: { ...defaultShape, ...shape } }),
      notes: [{ p: part === "lead" ? 69 : 33, s: 0, d: 0.25, v: 100 }],
    });
    const stack: StackRecord = {
      layers: [
        { pattern: pattern("lead"), channel: 1, muted: false, solo: false },
        {
          pattern: pattern("bass", { density: 0.2, register: -1 }),
          channel: 2,
          muted: false,
          solo: false,
        },
      ],
      selected: 0,
      progression: [0, 5, 2, 6],
    };
    await mount(
      serializeUiState(defaultSettings, stack.layers[0].pattern, true, stack),
    );
    fireEvent.click(button("Layer 2: Rolling bass (16ths), A bass #100"));
    expect([shown("Density"), shown("Register")]).toEqual([
      "20%",
      "\u22121 oct",
    ]);
    fireEvent.keyDown(knob("Density"), { key: "ArrowUp" });
    expect(shown("Density")).toBe("25%");
    fireEvent.click(button("Layer 1: Drop lead, A lead #100"));
    expect([shown("Density"), shown("Register")]).toEqual(["50%", "0 oct"]);
    click("Undo");
    const undone = await saved();
    expect(undone.stack.selected).toBe(1);
    expect([shown("Density"), shown("Register")]).toEqual([
      "20%",
      "\u22121 oct",
    ]);
    expect(undone.settings.shape).toEqual(undone.stack.layers[1].pattern.shape);
  });

  it("restarts a running preview once the knob rests, not at every step", async () => {
    await generatedLead();
    click("▶ Preview");
    expect(player.play).toHaveBeenCalledTimes(1);
    const target = knob("Density");
    fireEvent.pointerDown(target, { clientY: 500, pointerId: 1 });
    for (let i = 1; i <= 4; i++) {
      fireEvent.pointerMove(target, { clientY: 500 - 10 * i, pointerId: 1 });
      await wait(swingSettleMs - 50);
    }
    expect(player.play).toHaveBeenCalledTimes(1);
    await wait(50);
    expect(player.play).toHaveBeenCalledTimes(2);
    fireEvent.pointerUp(target, { pointerId: 1 });
    expect(player.play.mock.calls[1][0]).toEqual(
      (await saved()).pattern?.notes,
    );
  });
});
