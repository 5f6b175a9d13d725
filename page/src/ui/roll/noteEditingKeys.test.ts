// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { Note } from "../../music/notes";
import type { PatternRecord } from "../../state/pattern";
import {
  applyEditKey,
  editKeyAction,
  type EditKeyAction,
  type EditKeyEvent,
  type RollEditState,
} from "./noteEditingKeys";

const press = (key: string, over: Partial<EditKeyEvent> = {}) => ({
  key,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  target: null,
  ...over,
});

describe("editKeyAction", () => {
  it.each([
    [press("ArrowRight"), { kind: "moveSteps", steps: 1 }],
    [press("ArrowLeft"), { kind: "moveSteps", steps: -1 }],
    [press("ArrowUp"), { kind: "moveRows", rows: 1 }],
    [press("ArrowDown"), { kind: "moveRows", rows: -1 }],
    [press("ArrowUp", { shiftKey: true }), { kind: "moveOctaves", octaves: 1 }],
    [
      press("ArrowDown", { shiftKey: true }),
      { kind: "moveOctaves", octaves: -1 },
    ],
    [press("ArrowRight", { shiftKey: true }), { kind: "moveBars", bars: 1 }],
    [press("ArrowLeft", { shiftKey: true }), { kind: "moveBars", bars: -1 }],
    [press("ArrowRight", { altKey: true }), { kind: "resize", steps: 1 }],
    [press("ArrowLeft", { altKey: true }), { kind: "resize", steps: -1 }],
    [press("a", { ctrlKey: true }), { kind: "selectAll" }],
    [press("A", { metaKey: true }), { kind: "selectAll" }],
    [press("c", { ctrlKey: true }), { kind: "copy" }],
    [press("x", { metaKey: true }), { kind: "cut" }],
    [press("v", { ctrlKey: true }), { kind: "paste" }],
    [press("d", { ctrlKey: true }), { kind: "duplicate" }],
    [press("Delete"), { kind: "erase" }],
    [press("Backspace"), { kind: "erase" }],
    [press("Escape"), { kind: "clearSelection" }],
    [press("a"), null],
    [press("z", { ctrlKey: true }), null],
    [press("c", { ctrlKey: true, shiftKey: true }), null],
    [press("Enter"), null],
    [press("constructor"), null],
    [press("constructor", { ctrlKey: true }), null],
  ])("%j asks for %j", (event, action) => {
    expect(editKeyAction(event)).toEqual(action);
  });

  it.each(["input", "textarea", "select"])(
    "leaves presses inside a %s alone",
    (tag) => {
      const field = document.createElement(tag);
      expect(editKeyAction(press("ArrowUp", { target: field }))).toBeNull();
      expect(
        editKeyAction(press("a", { ctrlKey: true, target: field })),
      ).toBeNull();
    },
  );

  it("takes presses on the page's other elements", () => {
    const roll = document.createElement("canvas");
    expect(editKeyAction(press("Delete", { target: roll }))).toEqual({
      kind: "erase",
    });
  });
});

describe("applyEditKey", () => {
  const n = (p: number, s: number, d: number): Note => ({ p, s, d, v: 100 });
  const pattern: PatternRecord = {
    name: "A lead #1",
    bars: 2,
    root: 9,
    scale: "minor",
    part: "lead",
    seed: 5,
    notes: [n(57, 0, 1), n(60, 1, 0.5), n(64, 5, 1)],
  };
  const state = (selection: number[]): RollEditState => ({
    pattern,
    selection,
    clip: null,
  });
  const context = { step: 0.25, force: false };

  it.each<[string, number[], EditKeyAction, Note[], number[]]>([
    [
      "a step later",
      [1],
      { kind: "moveSteps", steps: 1 },
      [n(57, 0, 1), n(60, 1.25, 0.5), n(64, 5, 1)],
      [1],
    ],
    [
      "a bar later",
      [0],
      { kind: "moveBars", bars: 1 },
      [n(60, 1, 0.5), n(57, 4, 1), n(64, 5, 1)],
      [1],
    ],
    [
      "a semitone up",
      [1],
      { kind: "moveRows", rows: 1 },
      [n(57, 0, 1), n(61, 1, 0.5), n(64, 5, 1)],
      [1],
    ],
    [
      "an octave down",
      [2],
      { kind: "moveOctaves", octaves: -1 },
      [n(57, 0, 1), n(60, 1, 0.5), n(52, 5, 1)],
      [2],
    ],
    [
      "a step longer",
      [0, 1],
      { kind: "resize", steps: 1 },
      [n(57, 0, 1.25), n(60, 1, 0.75), n(64, 5, 1)],
      [0, 1],
    ],
    ["erased", [0, 2], { kind: "erase" }, [n(60, 1, 0.5)], []],
    [
      "duplicated",
      [1],
      { kind: "duplicate" },
      [n(57, 0, 1), n(60, 1, 0.5), n(60, 1.5, 0.5), n(64, 5, 1)],
      [2],
    ],
  ])("moves or changes notes: %s", (_, selection, action, notes, after) => {
    const next = applyEditKey(state(selection), action, context);
    expect(next.pattern.notes).toEqual(notes);
    expect(next.pattern.edited).toBe(true);
    expect(next.selection).toEqual(after);
  });

  it("moves by a scale tone with key forcing on", () => {
    const action = { kind: "moveRows", rows: 1 } as const;
    const next = applyEditKey(state([1]), action, { ...context, force: true });
    // A minor: C up a tone is D.
    expect(next.pattern.notes[1]).toEqual(n(62, 1, 0.5));
  });

  it("selects all and clears without touching the pattern", () => {
    const all = applyEditKey(state([]), { kind: "selectAll" }, context);
    expect(all).toEqual({ pattern, selection: [0, 1, 2], clip: null });
    expect(all.pattern).toBe(pattern);
    const none = applyEditKey(all, { kind: "clearSelection" }, context);
    expect(none.selection).toEqual([]);
  });

  it("copies, then pastes at the bar after the copy or at the playhead", () => {
    const copied = applyEditKey(state([0, 1]), { kind: "copy" }, context);
    expect(copied.pattern).toBe(pattern);
    expect(copied.clip).toEqual({
      notes: [n(57, 0, 1), n(60, 1, 0.5)],
      start: 0,
      end: 1.5,
    });
    const pasted = applyEditKey(copied, { kind: "paste" }, context);
    expect(pasted.pattern.notes).toEqual([
      n(57, 0, 1),
      n(60, 1, 0.5),
      n(57, 4, 1),
      n(60, 5, 0.5),
      n(64, 5, 1),
    ]);
    expect(pasted.selection).toEqual([2, 3]);
    const atPlayhead = applyEditKey(
      copied,
      { kind: "paste" },
      { ...context, playhead: 6 },
    );
    expect(atPlayhead.pattern.notes.slice(3)).toEqual([
      n(57, 6, 1),
      n(60, 7, 0.5),
    ]);
  });

  it("cuts into the clipboard", () => {
    const cut = applyEditKey(state([2]), { kind: "cut" }, context);
    expect(cut.clip).toEqual({ notes: [n(64, 5, 1)], start: 5, end: 6 });
    expect(cut.pattern.notes).toEqual([n(57, 0, 1), n(60, 1, 0.5)]);
    expect(cut.selection).toEqual([]);
  });

  it.each<[string, number[], EditKeyAction]>([
    ["paste without a clip", [], { kind: "paste" }],
    ["cut without a selection", [], { kind: "cut" }],
    ["a move without a selection", [], { kind: "moveSteps", steps: 1 }],
    ["a step earlier from the start", [0], { kind: "moveSteps", steps: -1 }],
    ["a bar later past the end", [2], { kind: "moveBars", bars: 1 }],
  ])("changes nothing on %s", (_, selection, action) => {
    const before = state(selection);
    const next = applyEditKey(before, action, context);
    expect(next.pattern).toBe(pattern);
    expect(next.clip).toBeNull();
    expect(next.selection).toEqual(selection);
  });
});
