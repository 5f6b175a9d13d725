// @vitest-environment jsdom
import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { defaultSettings, serializeUiState } from "../state/document";
import type { PatternRecord } from "../state/pattern";
import { sizeCanvases } from "../test/jsdomSetup";
import {
  fakeBridge,
  fakeClockPerTest,
  flush,
  lastSaved,
  renderScreen,
} from "../test/fakeScreen";

// Editing notes on the roll: the mode switch, a click that adds a note, selection and
// the keyboard, undo, and the file drag that Edit mode leaves to the hint's grip.

let bridge: ReturnType<typeof fakeBridge>;

const lead: PatternRecord = {
  name: "A lead #321",
  bars: 4,
  root: 9,
  scale: "minor",
  part: "lead",
  seed: 321,
  notes: [{ p: 57, s: 0, d: 1, v: 100 }],
};

async function mount(rollMode: "drag" | "edit" = "edit") {
  // 600 × 300 px: in Edit mode the rows run from 45 to 69, 12 px each, and a beat is
  // (600 − 40) / 16 = 35 px wide from x = 40.
  sizeCanvases(600, 300);
  const stored = serializeUiState({ ...defaultSettings, rollMode }, lead, true);
  ({ bridge } = renderScreen({ stored, seed: 5 }));
  await flush();
}

const roll = () => document.querySelector("canvas.roll") as HTMLCanvasElement;
const button = (name: string) =>
  screen.getByRole("button", { name }) as HTMLButtonElement;
const meta = () => document.querySelector(".meta")?.textContent ?? "";
const at = (beat: number, pitch: number) => ({
  clientX: 40 + beat * 35,
  clientY: (69 - pitch) * 12 + 6,
  button: 0,
  pointerId: 1,
});

function click(beat: number, pitch: number, keys: object = {}) {
  fireEvent.pointerDown(roll(), { ...at(beat, pitch), ...keys });
  fireEvent.pointerUp(roll(), { ...at(beat, pitch), ...keys });
}

fakeClockPerTest();

describe("editing the roll", () => {
  it("switches with the pencil and with E, and remembers the mode", async () => {
    await mount("drag");
    expect(button("Edit notes").getAttribute("aria-pressed")).toBe("false");
    expect(roll().getAttribute("aria-label")).toBe("Piano roll preview");
    fireEvent.keyDown(window, { key: "e" });
    expect(button("Edit notes").getAttribute("aria-pressed")).toBe("true");
    expect(roll().getAttribute("aria-label")).toBe("Piano roll, edit mode");
    expect((await lastSaved(bridge)).settings.rollMode).toBe("edit");
    fireEvent.click(button("Edit notes"));
    expect(button("Edit notes").getAttribute("aria-pressed")).toBe("false");
  });

  it("adds a note of one grid step where it is clicked, marks the pattern edited, and undoes it in one step", async () => {
    await mount();
    click(2.1, 60);
    const { pattern } = await lastSaved(bridge);
    expect(pattern?.notes).toEqual([
      { p: 57, s: 0, d: 1, v: 100 },
      { p: 60, s: 2, d: 0.25, v: 100 },
    ]);
    expect(pattern?.edited).toBe(true);
    expect(meta()).toContain("2 notes");
    expect(meta()).toContain("seed 321 · edited");
    fireEvent.click(button("Undo"));
    expect(meta()).toContain("1 notes");
    expect((await lastSaved(bridge)).pattern?.notes).toEqual(lead.notes);
  });

  it("forces a click between scale rows onto the nearest scale tone", async () => {
    await mount();
    // A♯3 (58) is no tone of A minor: the note lands on A (57) below it.
    click(1.5, 58);
    const notes = (await lastSaved(bridge)).pattern?.notes ?? [];
    expect(notes.map((n) => [n.p, n.s])).toEqual([
      [57, 0],
      [57, 1.5],
    ]);
  });

  it("selects a note with a click, moves it with the arrows and erases it with Delete", async () => {
    await mount();
    click(0.5, 57);
    expect(document.querySelector(".sr-only")?.textContent).toBe(
      "A3, bar 1 beat 1, 1/4, velocity 100",
    );
    roll().focus();
    fireEvent.keyDown(roll(), { key: "ArrowRight" });
    expect((await lastSaved(bridge)).pattern?.notes).toEqual([
      { p: 57, s: 0.25, d: 1, v: 100 },
    ]);
    fireEvent.keyDown(roll(), { key: "Delete" });
    expect((await lastSaved(bridge)).pattern?.notes).toEqual([]);
  });

  it("moves a note by dragging its body, as one undo step", async () => {
    await mount();
    fireEvent.pointerDown(roll(), at(0.5, 57));
    fireEvent.pointerMove(roll(), at(1.5, 60));
    fireEvent.pointerMove(roll(), at(2.5, 60));
    fireEvent.pointerUp(roll(), at(2.5, 60));
    expect((await lastSaved(bridge)).pattern?.notes).toEqual([
      { p: 60, s: 2, d: 1, v: 100 },
    ]);
    fireEvent.click(button("Undo"));
    expect((await lastSaved(bridge)).pattern?.notes).toEqual(lead.notes);
  });

  it("starts the file drag from the roll in Drag mode, and in Edit mode only from the hint", async () => {
    await mount("drag");
    const area = document.querySelector(".drag-src") as HTMLElement;
    const drag = (target: Element) => {
      fireEvent.mouseDown(target, { button: 0, clientX: 100, clientY: 100 });
      fireEvent.mouseMove(target, { buttons: 1, clientX: 110, clientY: 100 });
      fireEvent.mouseUp(target);
    };
    drag(roll());
    expect(bridge.startDrag).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(window, { key: "e" });
    drag(roll());
    expect(bridge.startDrag).toHaveBeenCalledTimes(1);
    drag(area.querySelector(".drag-hint") as Element);
    expect(bridge.startDrag).toHaveBeenCalledTimes(2);
    vi.restoreAllMocks();
  });
});

describe("the velocity lane", () => {
  // The lane is 600 × 60 px: a stem stands at x = 40 + 35 × beat, and y = 0 is 127.
  const lane = () =>
    document.querySelector("canvas.velocity-lane") as HTMLCanvasElement;
  const stem = (beat: number, velocity: number) => ({
    clientX: 40 + beat * 35,
    clientY: 60 * (1 - (velocity - 1) / 126),
    button: 0,
    pointerId: 2,
  });

  it("shows only in Edit mode, and sets a note's velocity by dragging its stem, as one undo step", async () => {
    await mount("drag");
    expect(lane()).toBeNull();
    fireEvent.keyDown(window, { key: "e" });
    sizeCanvases(600, 60);
    fireEvent.pointerDown(lane(), stem(0, 100));
    fireEvent.pointerMove(lane(), stem(0, 80));
    fireEvent.pointerUp(lane(), stem(0, 64));
    expect((await lastSaved(bridge)).pattern?.notes).toEqual([
      { p: 57, s: 0, d: 1, v: 64 },
    ]);
    fireEvent.click(button("Undo"));
    expect((await lastSaved(bridge)).pattern?.notes).toEqual(lead.notes);
  });

  it("folds away and back with its switch", async () => {
    await mount();
    const toggle = button("Velocities");
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(toggle);
    expect(lane()).toBeNull();
    expect(toggle.getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(toggle);
    expect(lane()).not.toBeNull();
  });

  it("draws a line across the stems between two points", async () => {
    await mount();
    click(1, 60);
    click(2, 60);
    click(3, 60);
    fireEvent.keyDown(roll(), { key: "Escape" });
    sizeCanvases(600, 60);
    fireEvent.pointerDown(lane(), stem(0.5, 20));
    fireEvent.pointerUp(lane(), stem(3.5, 110));
    const notes = (await lastSaved(bridge)).pattern?.notes ?? [];
    // The line runs from 20 at beat 0.5 to 110 at beat 3.5: 30 velocity a beat.
    expect(notes.map((n) => [n.s, n.v])).toEqual([
      [0, 100],
      [1, 35],
      [2, 65],
      [3, 95],
    ]);
  });
});

describe("editing drums", () => {
  it("toggles a hit on a lane's sixteenth with a click", async () => {
    sizeCanvases(600, 300);
    const drums: PatternRecord = {
      ...lead,
      name: "A drums #1",
      part: "drums",
      notes: [{ p: 36, s: 0, d: 0.25, v: 110 }],
    };
    const stored = serializeUiState(
      { ...defaultSettings, part: "drums", rollMode: "edit" },
      drums,
      true,
    );
    ({ bridge } = renderScreen({ stored, seed: 5 }));
    await flush();
    // Eight lanes of 37.5 px, Kick at the bottom; beats 34.25 px wide from x = 52.
    const lane = (index: number, beat: number) => ({
      clientX: 52 + beat * 34.25,
      clientY: (7 - index + 0.5) * 37.5,
      button: 0,
      pointerId: 1,
    });
    const hit = (index: number, beat: number) => {
      fireEvent.pointerDown(roll(), lane(index, beat));
      fireEvent.pointerUp(roll(), lane(index, beat));
    };
    hit(2, 1.1);
    expect((await lastSaved(bridge)).pattern?.notes).toEqual([
      { p: 36, s: 0, d: 0.25, v: 110 },
      { p: 39, s: 1, d: 0.25, v: 100 },
    ]);
    hit(0, 0.1);
    expect((await lastSaved(bridge)).pattern?.notes).toEqual([
      { p: 39, s: 1, d: 0.25, v: 100 },
    ]);
  });
});

describe("zooming the edited roll", () => {
  it("widens the roll and its velocity lane with the buttons and Ctrl+wheel, from 1 to 8 times, and fits it again", async () => {
    await mount();
    const widths = () => [
      roll().style.width,
      (document.querySelector("canvas.velocity-lane") as HTMLElement).style
        .width,
    ];
    expect(widths()).toEqual(["100%", "100%"]);
    fireEvent.click(button("Zoom in"));
    expect(widths()).toEqual(["200%", "200%"]);
    fireEvent.wheel(roll(), { ctrlKey: true, deltaY: -100 });
    expect(widths()).toEqual(["250%", "250%"]);
    // A wheel without Ctrl scrolls as usual.
    fireEvent.wheel(roll(), { deltaY: -100 });
    expect(widths()).toEqual(["250%", "250%"]);
    for (let i = 0; i < 5; i++) fireEvent.click(button("Zoom in"));
    expect(widths()).toEqual(["800%", "800%"]);
    fireEvent.click(button("Fit the pattern"));
    expect(widths()).toEqual(["100%", "100%"]);
    fireEvent.click(button("Zoom out"));
    expect(widths()).toEqual(["100%", "100%"]);
  });
});
