import { describe, expect, it } from "vitest";
import { cleanNotes } from "../../music/cleanNotes";
import { drumLanes, isDrumNote } from "../../music/drums";
import { History } from "../../music/history";
import type { Note } from "../../music/notes";
import type { Random } from "../../music/random";
import type { PatternRecord } from "../../state/pattern";
import {
  replaceSelected,
  selectedPattern,
  selectLayer,
  type StackRecord,
} from "../../state/stack";
import { mulberry32 } from "../../test/random";
import { gridBeats, gridIds } from "../../music/grid";
import {
  addNote,
  clickSelection,
  dragVelocity,
  duplicateSelection,
  eraseSelection,
  moveSelection,
  rectSelection,
  resizeSelection,
  rowUnit,
  selectAll,
  setVelocity,
  toggleDrumHit,
  velocityLine,
  type Edit,
  type RowUnit,
  type Selection,
} from "./noteEditing";
import {
  applyEditKey,
  type EditKeyAction,
  type RollEditState,
} from "./noteEditingKeys";

// Random edit sequences on a stack of a melodic and a drum layer, each finished edit
// put in through the selected layer as the page does: every pattern stays clean, every
// selection points at notes, and the history steps back and forth byte for byte.

const between = (random: Random, low: number, high: number) =>
  low + Math.floor(random() * (high - low + 1));
const pick = <T>(random: Random, list: readonly T[]): T =>
  list[Math.floor(random() * list.length)];

function randomNotes(random: Random, drums: boolean, bars: number): Note[] {
  const notes = Array.from({ length: between(random, 0, 24) }, () => ({
    p: drums ? pick(random, drumLanes).note : between(random, 30, 90),
    s: between(random, 0, bars * 16 - 1) / 4,
    d: drums ? 0.25 : between(random, 1, 8) / 4,
    v: between(random, 1, 127),
  }));
  return cleanNotes(notes, bars * 4);
}

function startStack(random: Random): StackRecord {
  const bars = pick(random, [2, 4]);
  const layer = (part: "lead" | "drums", seed: number) => {
    const pattern: PatternRecord = {
      name: `A ${part} #${seed}`,
      bars,
      root: between(random, 0, 11),
      scale: pick(random, ["minor", "harm", "phryg", "major"] as const),
      part,
      seed,
      notes: randomNotes(random, part === "drums", bars),
    };
    return { pattern, channel: seed, muted: false, solo: false };
  };
  const layers = [layer("lead", 1), layer("drums", 10)];
  return { progression: [0, 5, 2, 6], layers, selected: 0 };
}

const keyActions: readonly EditKeyAction[] = [
  { kind: "moveSteps", steps: 1 },
  { kind: "moveSteps", steps: -1 },
  { kind: "moveBars", bars: 1 },
  { kind: "moveBars", bars: -1 },
  { kind: "moveRows", rows: 1 },
  { kind: "moveRows", rows: -1 },
  { kind: "moveOctaves", octaves: 1 },
  { kind: "moveOctaves", octaves: -1 },
  { kind: "resize", steps: 1 },
  { kind: "resize", steps: -1 },
  { kind: "selectAll" },
  { kind: "copy" },
  { kind: "cut" },
  { kind: "paste" },
  { kind: "duplicate" },
  { kind: "erase" },
  { kind: "clearSelection" },
];

/** One random gesture on the state: an edit, a selection change or a key. */
function randomGesture(random: Random, state: RollEditState): RollEditState {
  const { pattern, selection } = state;
  const length = pattern.bars * 4;
  const step = gridBeats[pick(random, gridIds)];
  const force = random() < 0.5;
  const beat = random() * (length + 1) - 0.5;
  const pitch =
    pattern.part === "drums"
      ? pick(random, drumLanes).note
      : between(random, -2, 129);
  const index = between(random, 0, pattern.notes.length - 1);
  const velocity = between(random, -20, 150);
  const edit = (result: Edit) => ({ ...state, ...result });
  const gestures: (() => RollEditState)[] = [
    () =>
      edit(
        addNote(
          pattern,
          { beat, pitch },
          {
            step,
            force,
            memory: { length: between(random, 1, 12) / 8, velocity },
          },
        ),
      ),
    () => edit(toggleDrumHit(pattern, { beat, pitch }, velocity)),
    // A click selects a note only where there is one.
    () => ({
      ...state,
      selection:
        pattern.notes.length === 0
          ? selection
          : clickSelection(selection, index, random() < 0.5),
    }),
    () => ({
      ...state,
      selection: rectSelection(pattern, {
        beats: [beat, random() * length],
        pitches: [pitch, between(random, 0, 127)],
      }),
    }),
    () => ({ ...state, selection: selectAll(pattern) }),
    () => {
      const unit: RowUnit = random() < 0.2 ? "octave" : rowUnit(pattern, force);
      const move = {
        beats: between(random, -40, 40) * step,
        step,
        rows: between(random, -9, 9),
        unit,
      };
      return edit(moveSelection(pattern, selection, move));
    },
    () =>
      edit(resizeSelection(pattern, selection, between(random, -8, 8) * step)),
    () => edit(eraseSelection(pattern, selection)),
    () => edit(duplicateSelection(pattern, selection)),
    () => edit(setVelocity(pattern, index, velocity, selection)),
    () =>
      edit(
        velocityLine(
          pattern,
          { beat, velocity },
          { beat: random() * length, velocity: between(random, 1, 127) },
          selection,
        ),
      ),
    () => edit(dragVelocity(pattern, selection, index, velocity)),
    () => {
      const playhead = random() < 0.5 ? random() * length : undefined;
      return applyEditKey(state, pick(random, keyActions), {
        step,
        force,
        playhead,
      });
    },
  ];
  return pick(random, gestures)();
}

function expectSound(before: PatternRecord, state: RollEditState): void {
  const { pattern, selection } = state;
  expect(cleanNotes(pattern.notes, pattern.bars * 4)).toEqual(pattern.notes);
  if (pattern.part === "drums")
    expect(pattern.notes.every((note) => isDrumNote(note.p))).toBe(true);
  expect(
    selection.every(
      (i, k) =>
        i >= 0 && i < pattern.notes.length && (k === 0 || i > selection[k - 1]),
    ),
  ).toBe(true);
  const sameNotes =
    JSON.stringify(pattern.notes) === JSON.stringify(before.notes);
  // Nothing changed is no step: the very record comes back.
  expect(pattern === before).toBe(sameNotes);
  if (!sameNotes)
    expect(pattern).toEqual({ ...before, notes: pattern.notes, edited: true });
}

describe("random edit sequences", () => {
  it.each(Array.from({ length: 60 }, (_, i) => i + 1))(
    "seed %s: stay clean and undo and redo byte for byte",
    (seed) => {
      const random = mulberry32(seed);
      let stack = startStack(random);
      const history = new History<StackRecord>(1000);
      // Each stack the history took, as text; the last one shown after them all.
      const pushed: string[] = [];
      let state: RollEditState = {
        pattern: selectedPattern(stack) as PatternRecord,
        selection: [],
        clip: null,
      };
      for (let step = 0; step < 80; step++) {
        if (random() < 0.05) {
          // Selecting another layer is no step and starts with nothing selected.
          stack = selectLayer(stack, 1 - stack.selected);
          const pattern = selectedPattern(stack) as PatternRecord;
          state = { ...state, pattern, selection: [] as Selection };
        }
        const before = state.pattern;
        state = randomGesture(random, state);
        expectSound(before, state);
        if (state.pattern === before) continue;
        history.push(stack);
        pushed.push(JSON.stringify(stack));
        stack = replaceSelected(stack, state.pattern);
      }
      const last = JSON.stringify(stack);
      let current = stack;
      for (let i = pushed.length - 1; i >= 0; i--) {
        current = history.undo(current) as StackRecord;
        expect(JSON.stringify(current)).toBe(pushed[i]);
      }
      expect(history.canUndo()).toBe(false);
      // Redo shows each later stack again, the one shown last at the end.
      for (const shown of [...pushed.slice(1), last]) {
        current = history.redo(current) as StackRecord;
        expect(JSON.stringify(current)).toBe(shown);
      }
      expect(pushed.length).toBeGreaterThan(10);
    },
  );
});
