import type { PatternRecord } from "../../state/pattern";
import { inField } from "../workflow";
import {
  copySelection,
  duplicateSelection,
  eraseSelection,
  moveSelection,
  pasteClip,
  resizeSelection,
  rowUnit,
  selectAll,
  type Clip,
  type RowUnit,
  type Selection,
} from "./noteEditing";

// The roll's keyboard: which press asks for which edit, and that edit applied. Both are
// pure, so the component only forwards key events and keeps the state they return.

/** An edit a key press asks for. */
export type EditKeyAction =
  | { kind: "moveSteps"; steps: number }
  | { kind: "moveBars"; bars: number }
  | { kind: "moveRows"; rows: number }
  | { kind: "moveOctaves"; octaves: number }
  | { kind: "resize"; steps: number }
  | {
      kind:
        | "selectAll"
        | "copy"
        | "cut"
        | "paste"
        | "duplicate"
        | "erase"
        | "clearSelection";
    };

/** The members of a key event the mapping reads. */
export interface EditKeyEvent {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}

// Maps, so a key named like an object member ("constructor") finds nothing.
const commandKeys = new Map<string, EditKeyAction>([
  ["a", { kind: "selectAll" }],
  ["c", { kind: "copy" }],
  ["x", { kind: "cut" }],
  ["v", { kind: "paste" }],
  ["d", { kind: "duplicate" }],
]);

const arrowWays = new Map<string, number>([
  ["ArrowLeft", -1],
  ["ArrowRight", 1],
  ["ArrowDown", -1],
  ["ArrowUp", 1],
]);

function arrowAction(event: EditKeyEvent, way: number): EditKeyAction {
  const across = event.key === "ArrowLeft" || event.key === "ArrowRight";
  if (!across)
    return event.shiftKey
      ? { kind: "moveOctaves", octaves: way }
      : { kind: "moveRows", rows: way };
  if (event.altKey) return { kind: "resize", steps: way };
  return event.shiftKey
    ? { kind: "moveBars", bars: way }
    : { kind: "moveSteps", steps: way };
}

/**
 * What a key press asks of the roll, if anything: arrows move the selection by a grid
 * step or a row (Shift: a bar or an octave; Alt+Left/Right: shorter or longer by a
 * step); Cmd/Ctrl with A, C, X, V, D select all, copy, cut, paste and duplicate; Delete
 * and Backspace erase; Escape clears the selection. Never inside text fields and menus.
 */
export function editKeyAction(event: EditKeyEvent): EditKeyAction | null {
  if (inField(event.target)) return null;
  const command = event.metaKey || event.ctrlKey;
  if (command) {
    const action = commandKeys.get(event.key.toLowerCase());
    return event.shiftKey || event.altKey ? null : (action ?? null);
  }
  const way = arrowWays.get(event.key);
  if (way !== undefined) return arrowAction(event, way);
  if (event.key === "Delete" || event.key === "Backspace")
    return { kind: "erase" };
  return event.key === "Escape" ? { kind: "clearSelection" } : null;
}

/** What the roll's keyboard edits: the pattern, its selection and the clipboard. */
export interface RollEditState {
  pattern: PatternRecord;
  selection: Selection;
  clip: Clip | null;
}

/** The settings a key edit reads: the grid step in beats, key forcing and the playhead's beat to paste at (none: after the clip). */
export interface EditKeyContext {
  step: number;
  force: boolean;
  playhead?: number;
}

const barBeats = 4;

function moved(
  state: RollEditState,
  beats: number,
  step: number,
  rows: number,
  unit: RowUnit,
): RollEditState {
  const move = { beats, step, rows, unit };
  return { ...state, ...moveSelection(state.pattern, state.selection, move) };
}

function applyMove(
  state: RollEditState,
  action: EditKeyAction,
  context: EditKeyContext,
): RollEditState {
  const unit = rowUnit(state.pattern, context.force);
  const { step } = context;
  switch (action.kind) {
    case "moveSteps":
      return moved(state, action.steps * step, step, 0, unit);
    case "moveBars":
      return moved(state, action.bars * barBeats, barBeats, 0, unit);
    case "moveRows":
      return moved(state, 0, step, action.rows, unit);
    case "moveOctaves":
      // Drum lanes have no octaves: the move finds no lane and stays put.
      return moved(state, 0, step, action.octaves, "octave");
    default:
      return state;
  }
}

/**
 * The state after a key's edit. Pattern-changing edits follow the noteEditing rules (a
 * new cleaned pattern, or the same one when nothing changed); copy changes only the
 * clipboard, and cut and paste need a selection or a clip, else nothing changes.
 */
export function applyEditKey(
  state: RollEditState,
  action: EditKeyAction,
  context: EditKeyContext,
): RollEditState {
  const { pattern, selection, clip } = state;
  switch (action.kind) {
    case "resize":
      return {
        ...state,
        ...resizeSelection(pattern, selection, action.steps * context.step),
      };
    case "selectAll":
      return { ...state, selection: selectAll(pattern) };
    case "clearSelection":
      return { ...state, selection: [] };
    case "copy":
      return { ...state, clip: copySelection(pattern, selection) ?? clip };
    case "cut":
      return {
        clip: copySelection(pattern, selection) ?? clip,
        ...eraseSelection(pattern, selection),
      };
    case "paste":
      if (clip === null) return state;
      return { ...state, ...pasteClip(pattern, clip, context.playhead) };
    case "duplicate":
      return { ...state, ...duplicateSelection(pattern, selection) };
    case "erase":
      return { ...state, ...eraseSelection(pattern, selection) };
    default:
      return applyMove(state, action, context);
  }
}
